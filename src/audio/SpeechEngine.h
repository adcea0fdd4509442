#pragma once
// Japanese speech for the characters: text with speech tags in, audio into the output mix,
// with events that pace the characters' requests, balloons and mouths.
//
// Speech tags: "\Spd=N\ " (80 slow … 190 fast), "\Pit=N\ " (50 low … 150 high), and the map
// form ` \map="spoken"="balloon"\` that speaks the first text and shows the second.
//
// Synthesis runs on a thread of its own; the utterance plays as soon as its first audio is
// there. On a virtual clock (tests) the mix waits for the synthesis instead, so every run
// raises the same events at the same clock times.
#include <QObject>
#include <QString>

namespace talvora::audio {

// One utterance on its way through the output mix. Events arrive on the UI thread, paced by
// the clock service: audio time, not synthesis time.
class Utterance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The text the balloon shows: the sentence without tags, or the map form's second text.
    virtual QString balloonText() const = 0;
    // Ends the utterance now; `finished` follows (once) if it has not been raised yet.
    virtual void stop() = 0;

signals:
    void started();
    // A word reaches the listener; position and length count characters of balloonText().
    void word(int position, int length);
    void finished();
};

class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    // Starts speaking `taggedText` with the voice `modeId` (see modeIds()). The utterance is
    // owned by `parent`; it starts at once.
    virtual Utterance* speak(const QString& taggedText, const QString& modeId, QObject* parent) = 0;
    // The engine mode identifiers: the male voice, then the female voice.
    virtual QStringList modeIds() const = 0;
};

// The engine of this process, speaking into the audio engine's output mix.
SpeechEngine& speechEngine();

} // namespace talvora::audio
