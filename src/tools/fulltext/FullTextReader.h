#pragma once
// The reading loop of the full-text window: the two characters read the scene aloud in turn,
// each sentence `repeats` times in a row (the speaker changing with every reading), with the
// interval between readings counted from the end of each; after the last sentence the scene
// starts again. A reading step does nothing before the window is shown or while a character
// request is under way. With looping off, reading stops after one reading. The main window
// routes the characters' request events to `events()` while the window is open.
#include "library/SceneCatalogue.h"
#include "reader/ReadingEngine.h"
#include "reader/ToolReadingEvents.h"
#include "support/Settings.h"

#include <QObject>

#include <optional>

namespace talvora {

class ClockTimer;

class FullTextReader : public QObject {
    Q_OBJECT
public:
    FullTextReader(ReadingEngine& engine, ReadingHost& host, const Settings& settings, QObject* parent = nullptr);

    // The characters' request events pace this reading while the window is open.
    CharacterEventSink& events() { return m_events; }

    // The window's choices.
    bool autoRead = true;
    bool looping = true;
    int repeats = 1;
    bool balloon = false;
    void setIntervalSeconds(int seconds);
    ClockTimer* readTimer() const { return m_timer; }

    // The window is shown: reading may start.
    void setShown(bool shown) { m_shown = shown; }
    bool isShown() const { return m_shown; }

    // A small scene was chosen: its sentences when the package has them (else the previous
    // ones stay). Reading starts over from its first sentence with A, at once when automatic
    // reading is on.
    void startScene(const std::optional<QList<SentencePair>>& pairs);
    // A big scene was chosen: only the repeat counter starts over.
    void resetRepeats() { m_repeatCounter = 0; }
    // The user picked sentence `index` in a list: reading goes on from there, at once when
    // automatic reading is on; the repeat counter and the next speaker stay.
    void clickSentence(int index);
    // One reading.
    void ReadTimerTimer();

    const QList<SentencePair>& pairs() const { return m_pairs; }
    int shownIndex() const { return m_shownIndex; }
    int readingPosition() const { return m_position; }
    int repeatCounter() const { return m_repeatCounter; }
    Speaker nextSpeaker() const { return m_nextSpeaker; }

signals:
    // The pair at `index` is being read (select it in the lists, show it on the bar).
    void reading(int index);

private:
    ReadingEngine& m_engine;
    ReadingHost& m_host;
    const Settings& m_settings;
    ClockTimer* m_timer;
    ToolReadingEvents m_events;
    QList<SentencePair> m_pairs;
    bool m_shown = false;
    int m_shownIndex = 0;
    int m_position = 0;
    int m_repeatCounter = 0;
    Speaker m_nextSpeaker = Speaker::A;
};

} // namespace talvora
