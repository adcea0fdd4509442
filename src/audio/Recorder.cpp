#include "audio/Recorder.h"

#include "audio/AudioEngine.h"
#include "audio/AudioSource.h"
#include "audio/Mixer.h"
#include "audio/OutputDevice.h"
#include "audio/Resampler.h"
#include "support/TextTable.h"

#include <QAudioSource>
#include <QMediaDevices>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace talvora::audio {

namespace {

constexpr size_t kBufferFrames = kSampleRate / 10; // 100 ms

} // namespace

class Recorder::MixInput final : public MixTap {
public:
    explicit MixInput(Recorder& recorder)
        : m_recorder(recorder)
    {
    }
    void hear(const float* mix, int frames) override { m_recorder.take(mix, frames); }

private:
    Recorder& m_recorder;
};

Recorder::Recorder(QObject* parent)
    : QObject(parent)
    , m_mixInput(std::make_unique<MixInput>(*this))
{
}

Recorder::~Recorder()
{
    closeFile();
}

bool Recorder::recordToFile(const QString& path)
{
    stop();
    const bool fromMicrophone = mixer().recordingSource() == LineRole::Microphone;
    if (fromMicrophone && !openMicrophone())
        return false;

    if (!m_file.open(path)) {
        m_error = tx(Text::RecordingFileError).arg(path);
        m_microphone.reset();
        return false;
    }
    m_error.clear();
    m_frames = 0;
    m_buffer.clear();
    if (!fromMicrophone)
        audioEngine().addTap(m_mixInput.get());
    QMetaObject::invokeMethod(this, [this] { emit activated(); }, Qt::QueuedConnection);
    return true;
}

bool Recorder::microphoneAvailable()
{
    return !QMediaDevices::defaultAudioInput().isNull();
}

bool Recorder::openMicrophone()
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        m_error = tx(Text::NoMicrophoneError);
        return false;
    }
    QAudioFormat format = mixAudioFormat();
    if (!device.isFormatSupported(format))
        format = device.preferredFormat();
    m_microphone = std::make_unique<QAudioSource>(device, format);
    m_microphone->setBufferSize(format.bytesForDuration(100000));
    m_microphoneIo = m_microphone->start();
    const bool usable = format.sampleFormat() == QAudioFormat::Int16 || format.sampleFormat() == QAudioFormat::Float;
    if (!m_microphoneIo || !usable || m_microphone->error() != QAudio::NoError) {
        m_microphone.reset();
        m_microphoneIo = nullptr;
        m_error = tx(Text::MicrophoneOpenError);
        return false;
    }
    m_microphoneChannels = format.channelCount();
    m_microphoneResampler = std::make_unique<Resampler>(format.sampleRate(), format.channelCount());
    m_microphoneRest.clear();
    connect(m_microphoneIo, &QIODevice::readyRead, this, &Recorder::readMicrophone);
    connect(m_microphone.get(), &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && m_microphone && m_microphone->error() != QAudio::NoError && m_file.isOpen())
            microphoneLost();
    });
    return true;
}

void Recorder::microphoneLost()
{
    // The stream is dead: no call may reach it any more, not even stop(); its reading device
    // may be gone already.
    m_microphone->disconnect(this);
    m_microphone.release()->deleteLater();
    m_microphoneIo = nullptr;
    m_error = tx(Text::RecordingCut).arg(QString::number(static_cast<double>(position()) / 1000.0, 'f', 1));
    closeFile();
    QMetaObject::invokeMethod(this, [this] {
        emit cut(m_error);
        emit deactivated();
    }, Qt::QueuedConnection);
}

void Recorder::readMicrophone()
{
    if (!m_microphone)
        return;
    const QAudioFormat format = m_microphone->format();
    m_microphoneRest += m_microphoneIo->readAll();
    const int frameBytes = format.bytesPerFrame();
    const int frames = static_cast<int>(m_microphoneRest.size() / frameBytes);
    std::vector<float> in(static_cast<size_t>(frames) * static_cast<size_t>(m_microphoneChannels));
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = format.normalizedSampleValue(m_microphoneRest.constData() + i * static_cast<size_t>(format.bytesPerSample()));
    m_microphoneRest.remove(0, static_cast<qsizetype>(frames) * frameBytes);
    std::vector<float> out;
    m_microphoneResampler->push(in.data(), frames, out);
    take(out.data(), static_cast<int>(out.size() / kChannels));
}

void Recorder::take(const float* frames, int count)
{
    if (!m_file.isOpen())
        return;
    const float gain = mixer().recordingGain();
    for (int i = 0; i < count * kChannels; ++i)
        m_buffer.push_back(frames[i] * gain);
    m_frames += count;

    const QPointer<Recorder> self(this);
    while (self && m_file.isOpen() && m_buffer.size() >= kBufferFrames * kChannels) {
        const auto end = m_buffer.begin() + static_cast<std::ptrdiff_t>(kBufferFrames * kChannels);
        m_file.write(m_buffer.data(), static_cast<qint64>(kBufferFrames));
        float peak = 0.0f;
        for (auto it = m_buffer.begin(); it != end; ++it)
            peak = std::max(peak, std::abs(*it));
        m_buffer.erase(m_buffer.begin(), end);
        emit level(static_cast<int>(std::lround(std::min(peak, 1.0f) * 100)));
    }
}

void Recorder::stop()
{
    if (!m_file.isOpen())
        return;
    closeFile();
    QMetaObject::invokeMethod(this, [this] { emit deactivated(); }, Qt::QueuedConnection);
}

void Recorder::closeFile()
{
    audioEngine().removeTap(m_mixInput.get());
    if (m_microphone) {
        m_microphone->stop();
        m_microphone.reset();
        m_microphoneIo = nullptr;
    }
    if (!m_file.isOpen())
        return;
    m_file.write(m_buffer.data(), static_cast<qint64>(m_buffer.size() / kChannels));
    m_buffer.clear();
    m_file.close();
}

qint64 Recorder::position() const
{
    return m_frames * 1000 / kSampleRate;
}

} // namespace talvora::audio
