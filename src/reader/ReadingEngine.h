#pragma once
// The reading engine: reads the current scene sentence by sentence, the two characters
// taking turns, each sentence as often as AgentRepeat says, with AgentInterval ms of pause
// measured from the end of each utterance; after the last sentence the scene starts again or
// the next one follows. Paced by ReadTimer and the characters' request events.
#include "library/SceneCatalogue.h"
#include "support/Settings.h"
#include "support/SettingsChange.h"

#include <QObject>

namespace talvora {

class ClockTimer;

enum class Speaker { A, B };

// What the engine asks of the characters and of the word bar.
class ReadingHost {
public:
    virtual ~ReadingHost() = default;
    virtual void showCharacters() = 0;
    virtual void setVoiceMode(bool showBalloon) = 0;
    virtual QString speedTag() const = 0;
    virtual QString pitchTag() const = 0;
    virtual void playSpeakingGesture(Speaker speaker) = 0;
    // Queues the utterance on the speaker; returns its request.
    virtual int speak(Speaker speaker, const QString& utterance) = 0;
    // Later requests of `waiter` start after `request` of the other character has completed.
    virtual void wait(Speaker waiter, int request) = 0;
    virtual void stopAllRequests() = 0;
    virtual void hideSceneLabel() = 0;
    // Puts the pair on the word bar: fitted and placed, or only its hints while the user drags
    // the bar or has its menu open.
    virtual void showSentence(const QString& japanese, const QString& chinese) = 0;
};

// Where the characters' request events go while a tool window reads with the characters
// instead of the reader. The defaults swallow the events: a tool that speaks without a loop of
// its own (the dictation's model sentence) keeps them from the paused reader.
class CharacterEventSink {
public:
    virtual ~CharacterEventSink() = default;
    virtual void requestStarted(Speaker) {}
    virtual void requestCompleted(Speaker) {}
};

// The commands that move the reading within the scene.
enum class SentenceStep { Back = 1, Next = 2, First = 3, Last = 4 };

class ReadingEngine : public QObject {
    Q_OBJECT
public:
    ReadingEngine(SceneCatalogue& catalogue, ReadingHost& host, Settings& settings, QObject* parent = nullptr);

    ClockTimer* readTimer() const { return m_readTimer; }

    void ReadTimerTimer();
    void StartReading();
    void StopReading();
    // "停止朗读" / its start caption.
    void PlayStopReadClick();
    // "上一句", "下一句", "第一句", "最后一句": stops what is being said and reads from there.
    void stepSentence(SentenceStep step);
    // The pause items: Tag t in 1..6 gives t seconds.
    void chooseIntervalSeconds(int tag);
    // The repeat items: Tag 1..6 readings.
    void chooseRepeats(int tag);
    void setInterval(int ms);
    // The pause between utterances follows AgentInterval.
    void settingsChanged(const SettingsChange& change);
    // StopAllRequests of the characters: every request ends, speaking is off, the start/stop
    // item shows its start caption.
    void stopAllRequests();

    // The start/stop item back to "停止朗读" (the word bar does this whenever it is laid out).
    void showStopCaption() { setPlayStopTag(0); }
    // The characters stopped every request on their own: speaking is over.
    void allRequestsStopped();

    // A tool's reading: only `speaker`'s request events are the reading's now.
    void setCurrentSpeaker(Speaker speaker);
    void requestStarted(Speaker speaker);
    void requestCompleted(Speaker speaker);

    // The first reading after start-up: A speaks sentence `sentence` of the scene at once, no
    // tool window open.
    void startAt(int sentence);
    // A new scene was loaded: reading goes on from its first sentence.
    void restartScene() { m_sentenceIndex = 0; }
    // A tool window opens: the reading timer and every request stop, reading is off.
    void pauseForTool();

    bool isReading() const { return m_reading; }
    bool isSpeaking() const { return m_speaking; }
    // The sentence that is read next (one past the one being spoken, once its readings are done).
    int sentenceIndex() const { return m_sentenceIndex; }
    int repeatCounter() const { return m_repeatCounter; }
    // The start/stop item: Tag 0 shows "停止朗读", Tag 1 the start caption.
    int playStopTag() const { return m_playStopTag; }

    // While a tool window's sink is set, every request event goes there instead (nullptr: back
    // to the reading). The tool frame sets it while such a window is open.
    void setEventSink(CharacterEventSink* sink) { m_sink = sink; }
    CharacterEventSink* eventSink() const { return m_sink; }
    // For a tool's own reading loop: whether `speaker` is the one speaking now (the other's
    // events are not the reading's), and the speaking state it keeps.
    bool isCurrentSpeaker(Speaker speaker) const { return !ignored(speaker); }
    void setSpeaking(bool speaking) { m_speaking = speaking; }

    // The map form: spoken, with an empty balloon.
    static QString mapForm(const QString& sentence);

signals:
    void playStopTagChanged(int tag);

private:
    void setPlayStopTag(int tag);
    bool ignored(Speaker speaker) const;

    SceneCatalogue& m_catalogue;
    ReadingHost& m_host;
    Settings& m_settings;
    ClockTimer* m_readTimer;

    bool m_reading = false;
    bool m_speaking = false;
    int m_sentenceIndex = 0;
    int m_repeatCounter = 0;
    Speaker m_nextSpeaker = Speaker::A;
    // The request events of the character that is not speaking are not the reading's.
    bool m_ignoreA = false;
    bool m_ignoreB = false;
    int m_playStopTag = 1;
    CharacterEventSink* m_sink = nullptr;
};

} // namespace talvora
