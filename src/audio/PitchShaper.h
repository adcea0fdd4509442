#pragma once
// Moves the pitch of speech while it streams in, keeping its timing and its formants
// (time-domain pitch-synchronous overlap-add): each pitch period of the input is cut out with
// a window twice its length, and the pieces are laid down again closer together (higher) or
// further apart (lower). The scale may change from sample to sample.
#include <functional>
#include <vector>

namespace talvora::audio {

class PitchShaper {
public:
    // `scaleAt(sample)` is the pitch scale at an input sample (1: unchanged).
    PitchShaper(int sampleRate, std::function<double(long)> scaleAt);

    // Adds input; `knownUntil` is the first sample whose scale is not known yet.
    void push(const short* samples, int count);
    // Output that is final, after shaping the input up to `knownUntil`.
    std::vector<float> take(long knownUntil);
    // The rest of the output, once the input has ended.
    std::vector<float> finish();

    // The fundamental frequency of mono `samples` around `center` (autocorrelation); 0 when
    // the sound there is not voiced. For measuring as well as for shaping.
    static double fundamentalAt(const std::vector<float>& samples, long center, int sampleRate);

private:
    struct Mark {
        long position;
        int period;
        bool voiced;
    };
    void extendMarks(long upTo);
    void synthesize(long upTo);
    std::vector<float> release(long upTo);
    // The window of a piece of `period` samples either side (a Hann window).
    const std::vector<float>& windowOf(int period);

    int m_rate;
    int m_maxPeriod;
    std::function<double(long)> m_scaleAt;
    std::vector<float> m_in;
    std::vector<Mark> m_marks;
    std::vector<std::vector<float>> m_windows; // by period
    std::vector<int> m_framePeriods; // by frame of the input, -1 until estimated
    std::vector<float> m_out;
    size_t m_mark = 0;      // the analysis mark nearest to the next synthesis mark
    double m_next = 0;      // the next synthesis mark
    long m_emitted = 0;
};

} // namespace talvora::audio
