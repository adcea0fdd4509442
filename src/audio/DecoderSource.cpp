#include "audio/DecoderSource.h"

#include "audio/AudioEngine.h"
#include "audio/Decoder.h"

#include <cmath>

namespace talvora::audio {

DecoderSource::DecoderSource(LineRole line, std::function<void()> afterBlock)
    : m_line(line)
    , m_afterBlock(std::move(afterBlock))
{
}

DecoderSource::~DecoderSource()
{
    audioEngine().removeSource(this);
}

void DecoderSource::start(Decoder* decoder)
{
    stop();
    m_decoder = decoder;
    m_frames = 0;
    m_peak = 0.0f;
    m_end = false;
    audioEngine().addSource(this, m_line);
}

void DecoderSource::stop()
{
    if (!m_decoder)
        return;
    m_decoder = nullptr;
    audioEngine().removeSource(this);
}

float DecoderSource::takePeak()
{
    return std::exchange(m_peak, 0.0f);
}

bool DecoderSource::render(float* mix, int frames)
{
    m_buffer.resize(static_cast<size_t>(frames) * kChannels);
    const int n = m_decoder->read(m_buffer.data(), frames);
    for (size_t i = 0; i < static_cast<size_t>(n) * kChannels; ++i) {
        mix[i] += m_buffer[i] * m_gain;
        m_peak = std::max(m_peak, std::abs(m_buffer[i]));
    }
    m_frames += n;
    if (n < frames) {
        m_end = true;
        m_decoder = nullptr;
    }
    return !m_end;
}

} // namespace talvora::audio
