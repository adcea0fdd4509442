#pragma once
// Sound files decoded into the mix format (44.1 kHz stereo float), block by block, on the UI
// thread: decoding runs hundreds of times faster than playing.
#include "audio/Resampler.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace talvora::audio {

class Decoder {
public:
    virtual ~Decoder() = default;
    // Writes the next frames into `out`, up to `frames`; fewer only at the end of the sound.
    virtual int read(float* out, int frames) = 0;
    // Back to the start of the sound.
    virtual void rewind() = 0;
    virtual qint64 lengthMs() const = 0;
};

// A decoder of a source with its own rate and channel count.
class ResamplingDecoder : public Decoder {
public:
    int read(float* out, int frames) final;
    void rewind() final;

protected:
    void setFormat(int rate, int channels);
    int channels() const { return m_channels; }
    // Decodes the next source frames (interleaved float) into `chunk`; false at the end.
    virtual bool decode(std::vector<float>& chunk) = 0;
    virtual void seekToStart() = 0;

private:
    int m_rate = 0;
    int m_channels = 0;
    std::optional<Resampler> m_resampler;
    std::vector<float> m_chunk;
    std::vector<float> m_pending;
    size_t m_offset = 0;
    bool m_end = false;
};

// WAV (and the other formats libsndfile reads); nullptr when the file does not open.
std::unique_ptr<Decoder> openWaveFile(const QString& path);
// MP3 through libmpg123; nullptr when the file does not open.
std::unique_ptr<Decoder> openMp3File(const QString& path);

} // namespace talvora::audio
