#pragma once
// Converts audio of any rate and channel count to the mix format (44.1 kHz stereo float) by
// linear interpolation: good enough for speech, recordings and music at common rates.
#include <vector>

namespace talvora::audio {

class Resampler {
public:
    Resampler(int inputRate, int inputChannels);

    // Converts `frames` interleaved input frames and appends the output frames to `out`.
    void push(const float* in, int frames, std::vector<float>& out);

private:
    double m_step;
    int m_channels;
    double m_t = 0.0; // position between the previous and the next input frame
    bool m_primed = false;
    float m_prev[2] = {0.0f, 0.0f};
};

} // namespace talvora::audio
