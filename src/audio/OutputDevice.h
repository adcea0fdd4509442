#pragma once
// The system's default audio output through Qt Multimedia. The engine keeps the pace; the
// device plays what it is given, holding back what does not fit yet, up to a limit, so a
// device that stalls or runs a little slower than the clock never delays the program.
#include <QAudioFormat>
#include <QByteArray>
#include <QObject>

#include <memory>

class QAudioSink;
class QIODevice;

namespace talvora {
class ClockTimer;
}

namespace talvora::audio {

// The mix format as sound devices take it: 44.1 kHz, stereo, 16-bit.
QAudioFormat mixAudioFormat();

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
    // The device stopped with an error (unplugged, sound server gone); it takes no more
    // sound and is to be replaced.
    void failed();

private:
    OutputDevice();
    void flush();

    std::unique_ptr<QAudioSink> m_sink;
    QIODevice* m_io = nullptr; // none once the device has failed
    QByteArray m_pending; // 16-bit frames not yet taken by the device
    ClockTimer* m_flushTimer;
};

} // namespace talvora::audio
