#pragma once
// The language repeater without its window: the dialogue and the sentence on show, and the
// learner's recording, its playback and the comparison with the model sentence, as a small
// state machine. The window shows the state and forwards the buttons and keys.
#include "reader/ReadingEngine.h"
#include "tools/SceneTests.h"

#include <QObject>
#include <QString>

namespace talvora {

class ClockTimer;

// What the session drives: the recorder, the player and character A.
class RepeaterDevices {
public:
    virtual ~RepeaterDevices() = default;
    // False with `error` when the recording cannot start (no microphone, no file).
    virtual bool startRecording(const QString& path, QString& error) = 0;
    // Stops the recording; the milliseconds recorded.
    virtual qint64 stopRecording() = 0;
    virtual bool play(const QString& path, QString& error) = 0;
    // Stops the player; its end is reported through playerStopped() all the same.
    virtual void stopPlayer() = 0;
    // Ends every request of the characters; A speaks `sentence`, B waits for A.
    virtual void speakModel(const QString& sentence) = 0;
    virtual void stopSpeech() = 0;
};

class RepeaterSession : public QObject, public CharacterEventSink {
    Q_OBJECT
public:
    enum class Phase { Idle, Recording, Playing, ComparingSpeech, ComparingWait, ComparingPlayback };
    // The pause between the end of the model sentence and the recording in a comparison.
    static constexpr int kCompareWaitMs = 666;
    // A shorter recording is no recording.
    static constexpr qint64 kShortestRecordingMs = 100;

    // `microphone`: whether the system offers an input device at all.
    RepeaterSession(SceneTestSource& source, RepeaterDevices& devices, QString recordingFile, bool microphone,
                    QObject* parent = nullptr);
    // Ends what runs and deletes the recording file.
    ~RepeaterSession() override;

    const SceneTests& scenes() const { return m_scenes; }
    // The reader's dialogue at its first sentence, spoken at once.
    void start(const ReaderScene& scene);
    // A dialogue from the menu, at its first sentence.
    void choose(int group, int test);

    int index() const { return m_index; }
    int count() const { return m_scenes.count(); }
    QString sentence() const { return m_scenes.japanese().value(m_index); }
    QString translation() const { return m_scenes.chinese().value(m_index); }

    // Navigation ends a playback and a comparison, never a recording.
    void readModel();
    void back();
    void next();

    void toggleRecording();
    void togglePlayback();
    void toggleCompare();

    // Character A finished a request.
    void modelFinished();
    // The characters' events while the window is open: A's completion ends the model sentence
    // of a comparison; nothing else concerns the repeater.
    void requestCompleted(Speaker speaker) override;
    // The player ended (end of file or stopped).
    void playerStopped();
    // The recording ended by itself (the sound server went away): what it holds is kept, and
    // the learner reads `message` instead of being shown a whole recording.
    void recordingCut(const QString& message);

    Phase phase() const { return m_phase; }
    bool comparing() const;
    bool playbackPending() const { return m_phase == Phase::ComparingSpeech; }
    bool hasRecording() const { return m_recordedMs >= kShortestRecordingMs; }
    qint64 recordedMs() const { return m_recordedMs; }
    const QString& recordingFile() const { return m_recordingFile; }
    bool microphone() const { return m_microphone; }

    bool canRecord() const;
    bool canPlay() const;
    bool canCompare() const;
    bool canGoBack() const { return m_index > 0; }
    bool canGoNext() const { return m_index < count() - 1; }
    QString status() const { return m_status; }

signals:
    // A sentence was put on show (and spoken).
    void sentenceShown();
    // The phase, the buttons or the status changed.
    void changed();
    // A recording of at least the shortest length was stopped.
    void recorded();

private:
    void ShowSentence();
    void StopPlayback();
    void StopCompare();
    void endNavigation();
    void setPhase(Phase phase, const QString& status);
    void idle();

    SceneTests m_scenes;
    RepeaterDevices& m_devices;
    QString m_recordingFile;
    bool m_microphone;
    ClockTimer* m_waitAPlay;
    Phase m_phase = Phase::Idle;
    int m_index = 0;
    qint64 m_recordedMs = 0;
    QString m_status;
};

} // namespace talvora
