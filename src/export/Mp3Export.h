#pragma once
// The export itself, without widgets: the record-to-MP3 window and lxexport both run it.
//
// For each scene, the sentences are read in order (repeats, pauses, the speakers taking
// turns) and the lyric time of each reading is noted; the MP3 is encoded, tagged, and the
// lyric file written when asked for. Two ways to make the sound:
//   - fast: every utterance is synthesised and encoded straight away, the pauses as silence,
//     so audio time is the encoder's sample count (a clock of its own) and the lyric times are
//     exact; no sound card, no waiting;
//   - real time: the voices speak into the output mix, which is recorded into a temporary
//     wave file, then encoded. The voices' request events pace the reading, with the pause
//     from the end of each utterance.
// A failure or a cancel leaves no temporary file and no partial MP3 behind.
#include "export/ExportChoices.h"
#include "export/LrcLyrics.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace talvora {
class ClockTimer;
}
namespace talvora::audio {
class Recorder;
class Utterance;
}

namespace talvora::mp3 {

class Mp3Export;
class TLameCoder;

// Who speaks in a real-time export. The export hears back through its requestStarted() and
// requestCompleted() (the current speaker's events only).
class ExportVoices {
public:
    virtual ~ExportVoices() = default;
    virtual void speak(bool speakerA, const QString& utterance) = 0;
    virtual void stopAll() = 0;

    // The export that speaks through these voices now (set by the export).
    QPointer<Mp3Export> listener;
};

class Mp3Export : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Recording, Encoding, Rendering };
    enum class Outcome { Done, Cancelled, Failed };

    // `voices` (not owned) speaks in real-time mode; fast mode needs none.
    Mp3Export(ExportChoices choices, QList<ExportScene> scenes, ExportVoices* voices = nullptr,
              QObject* parent = nullptr);
    // An export still running is cancelled: nothing of it stays.
    ~Mp3Export() override;

    // Starts the first scene; `finished` follows once (maybe before this returns in fast mode).
    void start();
    // Stops at once; the scene in progress leaves no files. Scenes already finished stay.
    void cancel();

    // The current speaker's request events (real-time mode).
    void requestStarted();
    void requestCompleted();

    State state() const { return m_state; }
    bool isRunning() const { return m_running; }
    // The voices' events belong to this export.
    bool isReading() const { return m_state == State::Recording; }
    // The MP3 and lyric files of the finished scenes.
    const QStringList& writtenFiles() const { return m_written; }
    // Milliseconds of audio in the finished scenes' files.
    qint64 audioMs() const { return m_audioMs; }

signals:
    void sceneStarted(int index, const QString& title);
    // Reading `sentence` (its index in the scene) begins.
    void reading(int sentence);
    void recordingStarted();
    void level(int percent);
    void encodingStarted();
    // Overall progress of the export, 0..100.
    void progress(int percent);
    void sceneFinished(const QString& mp3, const QString& lyrics);
    void finished(Outcome outcome, const QString& message);

private:
    void startScene();
    void renderScene();
    void recordingActive();
    void readNext();
    void recordingStopped();
    void encode();
    void finishScene();
    void WriteTags();
    void fail(const QString& message);
    void end(Outcome outcome, const QString& message);
    void stopSound();
    void dropRecorder();
    void reportProgress(int scenePercent);
    void addLyric(qint64 ms, int sentence);

    ExportChoices m_choices;
    QList<ExportScene> m_scenes;
    ExportVoices* m_voices;
    int m_scene = 0;
    std::optional<ExportFiles> m_files;
    std::optional<ReadingSequence> m_sequence;
    ReadingSequence::Reading m_current;
    LrcLyrics m_lyrics;
    std::unique_ptr<audio::Recorder> m_recorder;
    ClockTimer* m_readTimer;
    TLameCoder* m_coder = nullptr;
    State m_state = State::Idle;
    bool m_running = false;
    bool m_speaking = false;
    bool m_cancelled = false;
    qint64 m_sceneMs = 0;
    qint64 m_audioMs = 0;
    QStringList m_written;
};

// Voices straight from the process's speech engine (lxexport, tests): A and B speak with the
// choices' two modes.
class EngineVoices final : public QObject, public ExportVoices {
public:
    EngineVoices(const ExportChoices& choices, QObject* parent = nullptr);
    void speak(bool speakerA, const QString& utterance) override;
    void stopAll() override;

private:
    QString m_voiceA;
    QString m_voiceB;
    QPointer<audio::Utterance> m_utterance;
};

} // namespace talvora::mp3
