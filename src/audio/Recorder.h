#pragma once
// Records the mixer's selected recording source into a WAV file: PCM 16-bit stereo 44.1 kHz,
// in 100 ms buffers. The sources are the microphone (the system's default input device) and
// the output mix (exactly what the program plays, so it records on a machine without a sound
// card too). The recording line's volume and the recording master apply; the source is the
// one selected when recording starts.
#include "audio/WavWriter.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QAudioSource;
class QIODevice;

namespace talvora::audio {

class Resampler;

class Recorder : public QObject {
    Q_OBJECT
public:
    explicit Recorder(QObject* parent = nullptr);
    // Whether the system offers an input device to record the microphone from.
    static bool microphoneAvailable();
    // Closes the file of an active recording without further events.
    ~Recorder() override;

    // Creates (or truncates) the WAV file `path` and starts recording into it; `activated`
    // follows. False, with errorText(), when the file cannot be created or the microphone is
    // selected and missing.
    bool recordToFile(const QString& path);
    // Stops and closes the file; `deactivated` follows through the event loop, after the
    // file is closed.
    void stop();
    bool isActive() const { return m_file.isOpen(); }
    // Milliseconds recorded so far.
    qint64 position() const;
    QString errorText() const { return m_error; }

signals:
    void activated();
    void deactivated();
    // The microphone stopped before stop() was called (the sound server went away): the file
    // holds what came until then, errorText() tells the learner so in a sentence, and
    // `deactivated` follows.
    void cut(const QString& message);
    // The highest level of each 100 ms buffer, 0..100, while active.
    void level(int percent);

private:
    class MixInput;

    bool openMicrophone();
    void readMicrophone();
    void microphoneLost();
    void take(const float* frames, int count);
    void closeFile();

    std::unique_ptr<MixInput> m_mixInput;
    std::unique_ptr<QAudioSource> m_microphone;
    QIODevice* m_microphoneIo = nullptr;
    std::unique_ptr<Resampler> m_microphoneResampler;
    int m_microphoneChannels = 0;
    QByteArray m_microphoneRest;
    WavWriter m_file;
    std::vector<float> m_buffer;
    qint64 m_frames = 0;
    QString m_error;
};

} // namespace talvora::audio
