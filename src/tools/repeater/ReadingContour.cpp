#include "tools/repeater/ReadingContour.h"

#include "audio/AudioEngine.h"
#include "audio/Decoder.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace talvora {

namespace {

// Pitch is tracked at half the mix rate: plenty for voices, half the work.
constexpr int kDecimation = 2;
constexpr uint_t kWindow = 1024;
// Speech is found where a hop is louder than this share of the loudest hop.
constexpr float kSpeechShare = 0.06f;
// Hops quieter than this share of the loudest carry no pitch.
constexpr float kVoicedShare = 0.1f;
constexpr float kLowestPitch = 60.0f;
constexpr float kHighestPitch = 600.0f;
// The tracker's confidence and YIN tolerance: the male voice (about 90 Hz) is voiced in only
// 40 % of its speech at 0.6 and the default 0.15, against 60 % for the female voice; at 0.3
// and 0.35 both are about alike (55 % and 65 %), and the medians stay put.
constexpr float kConfidence = 0.3f;
constexpr float kTolerance = 0.35f;
// Voiced stretches shorter than this many hops are taken as the tracker's slips.
constexpr size_t kShortestVoiced = 4;
// Pitch is smoothed over this many hops (a median: it keeps the steps of the accent).
constexpr size_t kSmoothing = 5;
// Farther than this factor from the voice's median pitch is a slip, not the voice.
constexpr float kOctaveSlip = 1.8f;

// A running median over the voiced hops, and short voiced stretches removed.
std::vector<float> cleaned(const std::vector<float>& pitch)
{
    std::vector<float> out(pitch.size(), 0.0f);
    size_t start = 0;
    while (start < pitch.size()) {
        if (pitch[start] <= 0) {
            ++start;
            continue;
        }
        size_t end = start;
        while (end < pitch.size() && pitch[end] > 0)
            ++end;
        if (end - start >= kShortestVoiced) {
            for (size_t h = start; h < end; ++h) {
                const size_t from = h >= start + kSmoothing / 2 ? h - kSmoothing / 2 : start;
                const size_t to = std::min(end, h + kSmoothing / 2 + 1);
                std::vector<float> window(pitch.begin() + long(from), pitch.begin() + long(to));
                std::nth_element(window.begin(), window.begin() + long(window.size() / 2), window.end());
                out[h] = window[window.size() / 2];
            }
        }
        start = end;
    }
    // Octave slips of the tracker: far from the voice's middle.
    std::vector<float> voiced;
    std::copy_if(out.begin(), out.end(), std::back_inserter(voiced), [](float f) { return f > 0; });
    if (!voiced.empty()) {
        std::nth_element(voiced.begin(), voiced.begin() + long(voiced.size() / 2), voiced.end());
        const float middle = voiced[voiced.size() / 2];
        for (float& f : out)
            if (f > 0 && (f > middle * kOctaveSlip || f < middle / kOctaveSlip))
                f = 0;
    }
    return out;
}

struct AubioPitch {
    aubio_pitch_t* pitch;
    fvec_t* in;
    fvec_t* out;
    AubioPitch(uint_t hop, uint_t rate)
        : pitch(new_aubio_pitch("yinfast", kWindow, hop, rate))
        , in(new_fvec(hop))
        , out(new_fvec(1))
    {
        aubio_pitch_set_unit(pitch, "Hz");
        aubio_pitch_set_silence(pitch, -60.0f);
        aubio_pitch_set_tolerance(pitch, kTolerance);
    }
    ~AubioPitch()
    {
        del_fvec(out);
        del_fvec(in);
        del_aubio_pitch(pitch);
    }
    AubioPitch(const AubioPitch&) = delete;
    AubioPitch& operator=(const AubioPitch&) = delete;
};

} // namespace

float ReadingContour::medianPitch() const
{
    std::vector<float> voiced;
    std::copy_if(pitchHz.begin(), pitchHz.end(), std::back_inserter(voiced), [](float f) { return f > 0; });
    if (voiced.empty())
        return 0;
    std::nth_element(voiced.begin(), voiced.begin() + static_cast<long>(voiced.size() / 2), voiced.end());
    return voiced[voiced.size() / 2];
}

ReadingContour analyseReading(const std::vector<float>& frames, int sampleRate, int channels)
{
    ReadingContour contour;
    if (channels < 1 || sampleRate < 8000)
        return contour;
    const size_t count = frames.size() / static_cast<size_t>(channels);
    const int rate = sampleRate / kDecimation;
    const auto hop = static_cast<uint_t>(rate * ReadingContour::kHopMs / 1000);
    const size_t hops = count / kDecimation / hop;
    if (hops == 0)
        return contour;

    // Mono at the tracking rate, and the loudness of every hop.
    std::vector<float> mono(hops * hop);
    for (size_t i = 0; i < mono.size(); ++i) {
        float sum = 0;
        for (int d = 0; d < kDecimation; ++d)
            for (int c = 0; c < channels; ++c)
                sum += frames[(i * kDecimation + static_cast<size_t>(d)) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
        mono[i] = sum / static_cast<float>(kDecimation * channels);
    }
    std::vector<float> rms(hops);
    for (size_t h = 0; h < hops; ++h) {
        double energy = 0;
        for (size_t i = h * hop; i < (h + 1) * hop; ++i)
            energy += double(mono[i]) * mono[i];
        rms[h] = static_cast<float>(std::sqrt(energy / hop));
    }
    const float loudest = *std::max_element(rms.begin(), rms.end());
    if (loudest <= 1e-4f)
        return contour;

    // The tracker reports the window that ends at each hop; its centre lies this many hops back.
    const size_t lag = (kWindow / 2) / hop;
    std::vector<float> pitch(hops, 0.0f);
    AubioPitch tracker(hop, static_cast<uint_t>(rate));
    for (size_t h = 0; h < hops + lag; ++h) {
        for (uint_t i = 0; i < hop; ++i)
            fvec_set_sample(tracker.in, h < hops ? mono[h * hop + i] : 0.0f, i);
        aubio_pitch_do(tracker.pitch, tracker.in, tracker.out);
        if (h < lag)
            continue;
        const float f = fvec_get_sample(tracker.out, 0);
        const size_t at = h - lag;
        if (f >= kLowestPitch && f <= kHighestPitch && aubio_pitch_get_confidence(tracker.pitch) >= kConfidence
            && rms[at] >= kVoicedShare * loudest)
            pitch[at] = f;
    }

    pitch = cleaned(pitch);
    const float threshold = kSpeechShare * loudest;
    const auto first = std::find_if(rms.begin(), rms.end(), [threshold](float r) { return r >= threshold; });
    const auto last = std::find_if(rms.rbegin(), rms.rend(), [threshold](float r) { return r >= threshold; }).base();
    const auto from = static_cast<size_t>(first - rms.begin());
    const auto to = static_cast<size_t>(last - rms.begin());
    contour.startMs = static_cast<int>(from) * ReadingContour::kHopMs;
    for (size_t h = from; h < to; ++h) {
        contour.envelope.push_back(rms[h] / loudest);
        contour.pitchHz.push_back(pitch[h]);
    }
    return contour;
}

ReadingContour analyseReadingFile(const QString& path)
{
    std::unique_ptr<audio::Decoder> decoder = audio::openWaveFile(path);
    if (!decoder)
        return {};
    // The decoder gives the mix format.
    constexpr int kBlock = audio::kSampleRate / 10;
    std::vector<float> frames;
    std::vector<float> block(kBlock * audio::kChannels);
    while (const int n = decoder->read(block.data(), kBlock))
        frames.insert(frames.end(), block.begin(), block.begin() + n * audio::kChannels);
    return analyseReading(frames, audio::kSampleRate, audio::kChannels);
}

} // namespace talvora
