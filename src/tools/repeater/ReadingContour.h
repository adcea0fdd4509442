#pragma once
// What a reading looks like: its loudness envelope and its pitch (F0), one value per 10 ms
// from the start of speech (leading and trailing silence trimmed), so that the model reading
// and the learner's recording can be drawn on one time scale.
#include <QString>

#include <vector>

namespace talvora {

struct ReadingContour {
    static constexpr int kHopMs = 10;
    // 0..1, relative to the loudest hop.
    std::vector<float> envelope;
    // Hz; 0 where the reading is unvoiced or silent.
    std::vector<float> pitchHz;
    // Where the contour starts in the analysed sound, after the leading silence.
    int startMs = 0;

    bool empty() const { return envelope.empty(); }
    int durationMs() const { return static_cast<int>(envelope.size()) * kHopMs; }
    // The median F0 of the voiced hops; 0 when none is voiced.
    float medianPitch() const;
};

// `frames`: interleaved samples of `channels` channels at `sampleRate`.
ReadingContour analyseReading(const std::vector<float>& frames, int sampleRate, int channels);
// The same for a WAV file (PCM 16-bit); empty when it cannot be read.
ReadingContour analyseReadingFile(const QString& path);

} // namespace talvora
