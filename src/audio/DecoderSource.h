#pragma once
// A decoder playing into the mix on one playback line: what the wave and music players share.
#include "audio/AudioSource.h"
#include "audio/Mixer.h"

#include <QtGlobal>

#include <functional>
#include <vector>

namespace talvora::audio {

class Decoder;

class DecoderSource final : public AudioSource {
public:
    // `afterBlock` runs after every block this source rendered (see AudioSource).
    DecoderSource(LineRole line, std::function<void()> afterBlock);
    ~DecoderSource() override;

    // Plays `decoder` (not owned) from where it stands.
    void start(Decoder* decoder);
    void stop();
    bool isPlaying() const { return m_decoder != nullptr; }
    // True once the decoder ran out; the source then leaves the mix.
    bool reachedEnd() const { return m_end; }
    qint64 framesPlayed() const { return m_frames; }
    // The highest sample level since the last call, 0..1, before the gain.
    float takePeak();
    // The factor the decoded signal is mixed at; 1 until told otherwise.
    void setGain(float gain) { m_gain = gain; }

    bool render(float* mix, int frames) override;
    void afterBlock() override { m_afterBlock(); }

private:
    LineRole m_line;
    std::function<void()> m_afterBlock;
    Decoder* m_decoder = nullptr;
    std::vector<float> m_buffer;
    qint64 m_frames = 0;
    float m_peak = 0.0f;
    float m_gain = 1.0f;
    bool m_end = false;
};

} // namespace talvora::audio
