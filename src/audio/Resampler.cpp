#include "audio/Resampler.h"

#include "audio/AudioEngine.h"

namespace talvora::audio {

Resampler::Resampler(int inputRate, int inputChannels)
    : m_step(static_cast<double>(inputRate) / kSampleRate)
    , m_channels(inputChannels)
{
}

void Resampler::push(const float* in, int frames, std::vector<float>& out)
{
    for (int i = 0; i < frames; ++i) {
        const float* f = in + static_cast<size_t>(i) * m_channels;
        // Mono plays on both sides; channels beyond the second are left out.
        const float cur[2] = {f[0], m_channels > 1 ? f[1] : f[0]};
        if (!m_primed) {
            m_prev[0] = cur[0];
            m_prev[1] = cur[1];
            m_primed = true;
            continue;
        }
        for (; m_t < 1.0; m_t += m_step) {
            const float t = static_cast<float>(m_t);
            out.push_back(m_prev[0] + (cur[0] - m_prev[0]) * t);
            out.push_back(m_prev[1] + (cur[1] - m_prev[1]) * t);
        }
        m_t -= 1.0;
        m_prev[0] = cur[0];
        m_prev[1] = cur[1];
    }
}

} // namespace talvora::audio
