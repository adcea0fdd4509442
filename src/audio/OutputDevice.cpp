#include "audio/OutputDevice.h"

#include "audio/AudioEngine.h"
#include "support/Clock.h"

#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>

namespace talvora::audio {

namespace {

constexpr int kBytesPerFrame = kChannels * 2;
// Device buffer and the silence written ahead of the first block: room for the jitter of a
// busy UI thread without delaying the sound noticeably behind the program's events.
constexpr int kBufferMs = 150;
constexpr int kLeadMs = 50;
constexpr int kMaxPendingMs = 250;
constexpr int kFlushMs = 10;

} // namespace

QAudioFormat mixAudioFormat()
{
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(kChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

OutputDevice::OutputDevice()
    : m_flushTimer(clock().createTimer(this))
{
    connect(m_flushTimer, &ClockTimer::timeout, this, &OutputDevice::flush);
}
OutputDevice::~OutputDevice()
{
    // Closing the sink drains it by running the event loop: nothing of ours may reach the
    // half-closed sink meanwhile (PulseAudio aborts the process on a call to a closed stream).
    m_flushTimer->stop();
    if (m_sink)
        m_sink->disconnect(this);
}

std::unique_ptr<OutputDevice> OutputDevice::openDefault()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    const QAudioFormat format = mixAudioFormat();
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
        if (state != QAudio::StoppedState || self->m_sink->error() == QAudio::NoError || !self->m_io)
            return;
        // The stream is dead (the sound server went away): a call to it may crash, so nothing
        // reaches it any more.
        self->m_io = nullptr;
        self->m_flushTimer->stop();
        emit self->failed();
    });
    return out;
}

void OutputDevice::lead()
{
    m_pending.append(QByteArray(kSampleRate * kBytesPerFrame * kLeadMs / 1000, '\0'));
    flush();
}

void OutputDevice::write(const float* mix, int frames)
{
    if (!m_io)
        return;
    const qsizetype at = m_pending.size();
    m_pending.resize(at + static_cast<qsizetype>(frames) * kBytesPerFrame);
    auto* pcm = reinterpret_cast<qint16*>(m_pending.data() + at);
    for (int i = 0; i < frames * kChannels; ++i)
        pcm[i] = static_cast<qint16>(std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f);
    flush();
}

void OutputDevice::flush()
{
    if (!m_io)
        return;
    const qint64 fit = m_sink->bytesFree() / kBytesPerFrame * kBytesPerFrame;
    const qint64 written = fit > 0 ? m_io->write(m_pending.constData(), std::min<qint64>(fit, m_pending.size())) : 0;
    if (written > 0)
        m_pending.remove(0, written);
    // A device that stalls (a sound server starting up or under load) drops the oldest sound
    // beyond the limit, so what is heard never lags far behind the program's events.
    const qsizetype limit = kSampleRate * kBytesPerFrame * kMaxPendingMs / 1000;
    if (m_pending.size() > limit)
        m_pending.remove(0, m_pending.size() - limit);
    // The mix may go quiet while sound is still held back: keep feeding the device.
    if (m_pending.isEmpty())
        m_flushTimer->stop();
    else if (!m_flushTimer->isActive())
        m_flushTimer->start(kFlushMs);
}

} // namespace talvora::audio
