#pragma once
// The two ends of the output mix inside the audio layer: sources play into it, taps hear it.
// Both run on the UI thread, inside the engine's clock ticks.
namespace talvora::audio {

class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Adds the next `frames` frames into `mix` (interleaved stereo, ±1.0 full scale). Returns
    // false once the source has nothing more to play; the engine then lets it go.
    virtual bool render(float* mix, int frames) = 0;
    // Called after each block this source rendered, once the block has left the mix: the
    // place to raise the block's events, since handlers may start or stop any source.
    virtual void afterBlock() {}
};

class MixTap {
public:
    virtual ~MixTap() = default;
    // One block of the output mix exactly as it is played (after the playback master).
    virtual void hear(const float* mix, int frames) = 0;
};

} // namespace talvora::audio
