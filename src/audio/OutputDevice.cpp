#include "audio/OutputDevice.h"

#include "audio/AudioEngine.h"

#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>
#include <vector>

namespace talvora::audio {

namespace {

constexpr int kBytesPerFrame = kChannels * 2;
// Device buffer and the silence written ahead of the first block: room for the jitter of a
// busy UI thread without delaying the sound noticeably behind the program's events.
constexpr int kBufferMs = 150;
constexpr int kLeadMs = 50;

} // namespace

OutputDevice::OutputDevice() = default;
OutputDevice::~OutputDevice() = default;

std::unique_ptr<OutputDevice> OutputDevice::openDefault()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(kChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return nullptr;

    std::unique_ptr<OutputDevice> out(new OutputDevice);
    out->m_sink = std::make_unique<QAudioSink>(device, format);
    out->m_sink->setBufferSize(kSampleRate * kBytesPerFrame * kBufferMs / 1000);
    out->m_io = out->m_sink->start();
    if (!out->m_io || out->m_sink->error() != QAudio::NoError || out->m_sink->state() == QAudio::StoppedState)
        return nullptr;
    out->lead();
    OutputDevice* self = out.get();
    connect(out->m_sink.get(), &QAudioSink::stateChanged, self, [self](QAudio::State state) {
        if (state == QAudio::StoppedState && self->m_sink->error() != QAudio::NoError)
            emit self->failed();
    });
    return out;
}

void OutputDevice::lead()
{
    const QByteArray silence(kSampleRate * kBytesPerFrame * kLeadMs / 1000, '\0');
    m_io->write(silence.left(std::min<qint64>(silence.size(), m_sink->bytesFree())));
}

void OutputDevice::write(const float* mix, int frames)
{
    const int fit = static_cast<int>(std::min<qint64>(frames, m_sink->bytesFree() / kBytesPerFrame));
    if (fit <= 0)
        return;
    std::vector<qint16> pcm(static_cast<size_t>(fit) * kChannels);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<qint16>(std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f);
    m_io->write(reinterpret_cast<const char*>(pcm.data()), static_cast<qint64>(pcm.size() * sizeof(qint16)));
}

} // namespace talvora::audio
