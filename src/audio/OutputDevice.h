#pragma once
// The system's default audio output through Qt Multimedia. The engine keeps the pace; the
// device plays what it is given and drops what does not fit, so a device that runs a little
// slower than the clock never delays the program.
#include <QObject>

#include <memory>

class QAudioSink;
class QIODevice;

namespace talvora::audio {

class OutputDevice : public QObject {
    Q_OBJECT
public:
    // The default output device opened for 44.1 kHz stereo, or nullptr when there is none or
    // it does not open.
    static std::unique_ptr<OutputDevice> openDefault();
    ~OutputDevice() override;

    void write(const float* mix, int frames);
    // Writes a little silence ahead of the sound, after opening and whenever the mix starts
    // again after a rest, so the first blocks never run dry.
    void lead();

signals:
    // The device stopped with an error (unplugged, sound server gone).
    void failed();

private:
    OutputDevice();

    std::unique_ptr<QAudioSink> m_sink;
    QIODevice* m_io = nullptr;
};

} // namespace talvora::audio
