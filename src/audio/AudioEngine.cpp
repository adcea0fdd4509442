#include "audio/AudioEngine.h"

#include "audio/AudioSource.h"
#include "audio/OutputDevice.h"
#include "support/Clock.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace talvora::audio {

namespace {

constexpr int kTickMs = 10;
// A new sound is mixed this soon after it arrives rather than at the next full block, so it
// starts within milliseconds of its request.
constexpr int kFirstTickMs = 2;
constexpr int kBlockFrames = kSampleRate * kTickMs / 1000;

constexpr unsigned long kSettleAfterCloseMs = 100;

// Ducking: while the wave line carries sound (a character speaking, a recording played back)
// the music steps back a little, so the words stand out without the music dropping away. It
// goes down quickly, waits out the short gaps between words, and comes back slowly.
constexpr float kDuckGain = 0.5f;          // -6 dB
constexpr float kDuckThreshold = 0.003f;   // about -50 dBFS: speech, not the noise floor
constexpr int kDuckDownFrames = kSampleRate * 60 / 1000;
constexpr int kDuckUpFrames = kSampleRate * 400 / 1000;
constexpr int kDuckHoldFrames = kSampleRate * 350 / 1000;

int lineIndex(LineRole line)
{
    return line == LineRole::Music ? 1 : 0;
}

} // namespace

AudioEngine& AudioEngine::instance()
{
    static AudioEngine engine;
    return engine;
}

AudioEngine::AudioEngine()
{
    for (auto& line : m_lines)
        line.resize(static_cast<size_t>(kBlockFrames) * kChannels);
    m_mix.resize(static_cast<size_t>(kBlockFrames) * kChannels);
    // The device and the timer belong to the application's lifetime, not the process's.
    qAddPostRoutine([] { instance().shutDown(); });
}

void AudioEngine::shutDown()
{
    delete m_timer;
    m_timer = nullptr;
    if (m_device) {
        m_device.reset();
        // Qt Multimedia's PulseAudio connection is torn down by a static destructor right
        // after this, while its own thread may still be handling the sound server's answer to
        // the closed stream, which aborts the process. The answer comes within milliseconds,
        // but Qt 6.4's sink tells nobody when it has come (no state change follows a closing
        // stream), so there is nothing to wait on but time.
        QThread::msleep(kSettleAfterCloseMs);
    }
}

AudioEngine::~AudioEngine() = default;

bool AudioEngine::isVirtualTime() const
{
    return dynamic_cast<VirtualClock*>(&clock()) != nullptr;
}

void AudioEngine::setOutput(Output output)
{
    m_output = output;
    if (output == Output::Silent)
        closeDevice();
    else if (m_timer && m_timer->isActive())
        openDevice();
}

void AudioEngine::openDevice()
{
    if (m_device || m_output != Output::Device || isVirtualTime())
        return;
    m_device = OutputDevice::openDefault();
    if (!m_device)
        return;
    connect(m_device.get(), &OutputDevice::failed, this, [this] { closeDevice(); });
    // When the display goes, Qt ends the process with exit() from inside the event loop: no
    // post routine runs, and static destructors tear down Qt Multimedia's sound server
    // connection before this engine's. An exit handler registered now, after that connection
    // exists, runs before its teardown and closes the device while the connection is alive.
    static const bool closeAtExit = std::atexit([] { instance().shutDown(); }) == 0;
    Q_UNUSED(closeAtExit);
}

void AudioEngine::closeDevice()
{
    // The device may be the sender of the signal that brought us here.
    if (m_device)
        m_device.release()->deleteLater();
}

void AudioEngine::addSource(AudioSource* source, LineRole line)
{
    m_slots.push_back({source, line, false});
    wake();
}

void AudioEngine::removeSource(AudioSource* source)
{
    std::erase_if(m_slots, [source](const Slot& s) { return s.source == source; });
}

bool AudioEngine::isRegistered(const AudioSource* source) const
{
    return std::any_of(m_slots.begin(), m_slots.end(), [source](const Slot& s) { return s.source == source; });
}

void AudioEngine::addTap(MixTap* tap)
{
    m_taps.push_back(tap);
    wake();
}

void AudioEngine::removeTap(MixTap* tap)
{
    std::erase(m_taps, tap);
}

void AudioEngine::wake()
{
    // A test may have put another clock in place since the engine last ran.
    if (!m_timer || m_timerClock != &clock()) {
        delete m_timer;
        m_timerClock = &clock();
        m_timer = m_timerClock->createTimer(this);
        connect(m_timer, &ClockTimer::timeout, this, &AudioEngine::tick);
    }
    if (m_timer->isActive()) {
        // A device lost while the engine ran (a sound server restarted) is opened again at
        // the next sound that arrives.
        if (!m_device && !isVirtualTime()) {
            openDevice();
            if (m_device)
                m_device->lead();
        }
        m_timerClock->singleShot(kFirstTickMs, this, [this] { tick(); });
        return;
    }
    if (isVirtualTime())
        closeDevice();
    else
        openDevice();
    if (m_device)
        m_device->lead();
    m_baseMs = m_timerClock->nowMs();
    m_framesDone = 0;
    m_timer->start(kFirstTickMs);
}

void AudioEngine::tick()
{
    // A first tick still pending when the application shut the engine down finds no timer.
    if (!m_timer)
        return;
    if (m_timer->interval() != kTickMs)
        m_timer->setInterval(kTickMs);
    const qint64 due = (m_timerClock->nowMs() - m_baseMs) * kSampleRate / 1000 - m_framesDone;
    for (qint64 left = due; left > 0;) {
        const int frames = static_cast<int>(std::min<qint64>(left, kBlockFrames));
        mixBlock(frames);
        left -= frames;
        m_framesDone += frames;
    }
    if (m_slots.empty() && m_taps.empty())
        m_timer->stop();
}

void AudioEngine::mixBlock(int frames)
{
    const size_t samples = static_cast<size_t>(frames) * kChannels;
    for (auto& line : m_lines)
        std::fill_n(line.begin(), samples, 0.0f);

    std::vector<AudioSource*> rendered;
    rendered.reserve(m_slots.size());
    for (Slot& slot : m_slots) {
        if (slot.ended)
            continue;
        slot.ended = !slot.source->render(m_lines[lineIndex(slot.line)].data(), frames);
        rendered.push_back(slot.source);
    }

    const Mixer& mix = mixer();
    const float waveGain = mix.playbackGain(LineRole::WavePlayback);
    const float musicGain = mix.playbackGain(LineRole::Music);
    float wavePeak = 0.0f;
    for (size_t i = 0; i < samples; ++i)
        wavePeak = std::max(wavePeak, std::abs(m_lines[0][i]));
    if (wavePeak > kDuckThreshold)
        m_duckHold = kDuckHoldFrames;
    const float duckTarget = m_duckHold > 0 ? kDuckGain : 1.0f;
    m_duckHold = std::max(0, m_duckHold - frames);
    for (size_t f = 0; f < static_cast<size_t>(frames); ++f) {
        if (m_duck > duckTarget)
            m_duck = std::max(duckTarget, m_duck - (1.0f - kDuckGain) / kDuckDownFrames);
        else if (m_duck < duckTarget)
            m_duck = std::min(duckTarget, m_duck + (1.0f - kDuckGain) / kDuckUpFrames);
        const float music = musicGain * m_duck;
        for (size_t c = 0; c < static_cast<size_t>(kChannels); ++c) {
            const size_t i = f * static_cast<size_t>(kChannels) + c;
            m_mix[i] = std::clamp(m_lines[0][i] * waveGain + m_lines[1][i] * music, -1.0f, 1.0f);
        }
    }

    if (m_device)
        m_device->write(m_mix.data(), frames);
    for (MixTap* tap : std::vector<MixTap*>(m_taps))
        if (std::find(m_taps.begin(), m_taps.end(), tap) != m_taps.end())
            tap->hear(m_mix.data(), frames);

    // Events last: their handlers may start, stop or delete any source, this one included.
    for (AudioSource* source : rendered)
        if (isRegistered(source))
            source->afterBlock();
    std::erase_if(m_slots, [](const Slot& s) { return s.ended; });
}

} // namespace talvora::audio
