#pragma once
// The reading engine: reads the current scene sentence by sentence, the two characters
// taking turns, each sentence as often as AgentRepeat says, with AgentInterval ms of pause
// measured from the end of each utterance; after the last sentence the scene starts again or
// the next one follows. Paced by ReadTimer and the characters' request events.
#include "library/SceneCatalogue.h"
#include "support/Settings.h"

#include <QObject>

#include <functional>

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

// A tool window whose being open changes where request events go.
enum class OpenMark { None, Dictation, Repeater, Mp3, FullText, PrintPreview };

// Which tool windows are open over the main window (full text and its print preview may be
// open together).
struct OpenMarks {
    bool dictation = false;
    bool repeater = false;
    bool mp3 = false;
    bool fullText = false;
    bool printPreview = false;
};

// The commands that move the reading within the scene.
enum class SentenceStep { Back = 1, Next = 2, First = 3, Last = 4 };

// The readers of the tool windows that share the characters' request events.
struct ToolReader {
    std::function<bool()> isReading;
    std::function<void()> requestStarted;
    std::function<void()> requestCompleted;
};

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
    void N47Click(int tag);
    // The repeat items: Tag 1..6 readings.
    void N55Click(int tag);
    void setInterval(int ms);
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

    const OpenMarks& marks() const { return m_marks; }
    void setMark(OpenMark mark, bool open);

    ToolReader mp3Reader;
    ToolReader fullTextReader;
    // The repeater waits for a completion of A to play the user's recording.
    std::function<bool()> repeaterPlaybackPending;
    std::function<void()> repeaterStartPlayback;

    // The map form: spoken, with an empty balloon.
    static QString mapForm(const QString& sentence);

signals:
    void playStopTagChanged(int tag);

private:
    void setPlayStopTag(int tag);
    bool ignored(Speaker speaker) const;
    // The tool window whose reader takes the request events, if any.
    ToolReader* activeToolReader();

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
    OpenMarks m_marks;
};

} // namespace talvora
