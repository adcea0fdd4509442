#include "audio/PitchShaper.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace talvora::audio {

namespace {

constexpr double kMinHz = 60;
constexpr double kMaxHz = 400;
// Autocorrelation above this is voiced speech; quieter frames are not.
constexpr double kVoicedCorrelation = 0.6;
constexpr double kVoicedLevel = 0.01;
// Unvoiced sound passes through in windows of this many milliseconds, unchanged.
constexpr double kUnvoicedHopMs = 5;
// The period is estimated once per this many samples (at 22.05 kHz about 12 ms).
constexpr int kFrame = 256;
// The pitch estimate runs on the signal averaged over this many samples per 22.05 kHz.
constexpr int kBaseRate = 5500;

// The pitch period around `center` in samples, 0 when unvoiced.
int periodAround(const std::vector<float>& x, long center, int rate)
{
    const int maxPeriod = static_cast<int>(rate / kMinHz);
    const int minPeriod = static_cast<int>(rate / kMaxHz);
    const int step = std::max(1, rate / kBaseRate);
    const long from = center - maxPeriod;
    const int n = 2 * maxPeriod / step;
    std::vector<float> a(static_cast<size_t>(n), 0.0f);
    double energy = 0;
    for (int i = 0; i < n; ++i) {
        float sum = 0;
        for (int k = 0; k < step; ++k) {
            const long at = from + static_cast<long>(i) * step + k;
            if (at >= 0 && at < static_cast<long>(x.size()))
                sum += x[static_cast<size_t>(at)];
        }
        a[static_cast<size_t>(i)] = sum / static_cast<float>(step);
        energy += static_cast<double>(a[static_cast<size_t>(i)]) * a[static_cast<size_t>(i)];
    }
    if (std::sqrt(energy / n) < kVoicedLevel)
        return 0;
    const int minLag = std::max(2, minPeriod / step);
    const int maxLag = std::min(n - 2, maxPeriod / step);
    // Energies of the overlapping parts from running sums of squares.
    std::vector<double> squares(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 0; i < n; ++i)
        squares[static_cast<size_t>(i) + 1] = squares[static_cast<size_t>(i)] + double(a[static_cast<size_t>(i)]) * a[static_cast<size_t>(i)];
    std::vector<double> r(static_cast<size_t>(maxLag + 1), 0.0);
    double best = 0;
    for (int lag = minLag; lag <= maxLag; ++lag) {
        float xy = 0;
        for (int i = 0; i + lag < n; ++i)
            xy += a[static_cast<size_t>(i)] * a[static_cast<size_t>(i + lag)];
        const double xx = squares[static_cast<size_t>(n - lag)];
        const double yy = squares[static_cast<size_t>(n)] - squares[static_cast<size_t>(lag)];
        r[static_cast<size_t>(lag)] = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
        best = std::max(best, r[static_cast<size_t>(lag)]);
    }
    if (best < kVoicedCorrelation)
        return 0;
    // The shortest lag nearly as good as the best: not a multiple of the period.
    for (int lag = minLag + 1; lag < maxLag; ++lag) {
        const double v = r[static_cast<size_t>(lag)];
        if (v >= 0.9 * best && v >= r[static_cast<size_t>(lag - 1)] && v >= r[static_cast<size_t>(lag + 1)])
            return lag * step;
    }
    return 0;
}

} // namespace

PitchShaper::PitchShaper(int sampleRate, std::function<double(long)> scaleAt)
    : m_rate(sampleRate)
    , m_maxPeriod(static_cast<int>(sampleRate / kMinHz))
    , m_scaleAt(std::move(scaleAt))
{
}

double PitchShaper::fundamentalAt(const std::vector<float>& samples, long center, int sampleRate)
{
    const int coarse = periodAround(samples, center, sampleRate);
    if (coarse == 0)
        return 0.0;
    // The estimate is as coarse as the averaged signal: refine it on every sample.
    const int step = std::max(1, sampleRate / kBaseRate);
    const long from = center - coarse;
    const long to = center + coarse;
    if (from < 0 || to + coarse + step >= static_cast<long>(samples.size()))
        return static_cast<double>(sampleRate) / coarse;
    double best = -1;
    int period = coarse;
    for (int lag = coarse - step; lag <= coarse + step; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (long i = from; i < to; ++i) {
            const double a = samples[static_cast<size_t>(i)];
            const double b = samples[static_cast<size_t>(i + lag)];
            xy += a * b;
            xx += a * a;
            yy += b * b;
        }
        const double r = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
        if (r > best) {
            best = r;
            period = lag;
        }
    }
    return static_cast<double>(sampleRate) / period;
}

void PitchShaper::push(const short* samples, int count)
{
    const size_t at = m_in.size();
    m_in.resize(at + static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        m_in[at + static_cast<size_t>(i)] = samples[i] / 32768.0f;
}

void PitchShaper::extendMarks(long upTo)
{
    const long size = static_cast<long>(m_in.size());
    const int unvoicedHop = static_cast<int>(m_rate * kUnvoicedHopMs / 1000);
    // Every estimate waits for all the input its window covers, so the output does not depend
    // on how the input arrives.
    if (m_marks.empty() && size >= m_maxPeriod) {
        const int p = periodAround(m_in, 0, m_rate);
        m_marks.push_back({0, p > 0 ? p : unvoicedHop, p > 0});
    }
    while (!m_marks.empty() && m_marks.back().position < upTo) {
        const Mark& last = m_marks.back();
        long next = last.position + last.period;
        const long frameCenter = next / kFrame * kFrame + kFrame / 2;
        if (std::max(next, frameCenter) + m_maxPeriod > size)
            return; // its surroundings have not arrived yet
        // The period of the frame the mark is in.
        const size_t frame = static_cast<size_t>(next / kFrame);
        if (m_framePeriods.size() <= frame)
            m_framePeriods.resize(frame + 1, -1);
        if (m_framePeriods[frame] < 0)
            m_framePeriods[frame] = periodAround(m_in, frameCenter, m_rate);
        int p = m_framePeriods[frame];
        // A voice does not jump an octave from one period to the next: such an estimate has
        // caught two periods (or half of one), and the pieces would halve the pitch.
        if (p > 0 && last.voiced && (p > last.period * 3 / 2 || p < last.period * 2 / 3))
            p = last.period;
        if (p > 0 && last.voiced) {
            // Align the mark with the period's peak, so the pieces add up in phase.
            const long from = next - p / 6;
            const long to = std::min(size - 1, next + p / 6);
            long peak = next;
            for (long i = from; i <= to; ++i)
                if (m_in[static_cast<size_t>(i)] > m_in[static_cast<size_t>(peak)])
                    peak = i;
            next = std::max(peak, last.position + 1);
        }
        m_marks.push_back({next, p > 0 ? p : unvoicedHop, p > 0});
    }
}

const std::vector<float>& PitchShaper::windowOf(int period)
{
    if (m_windows.size() <= static_cast<size_t>(period))
        m_windows.resize(static_cast<size_t>(period) + 1);
    std::vector<float>& w = m_windows[static_cast<size_t>(period)];
    if (w.empty()) {
        w.resize(2 * static_cast<size_t>(period) + 1);
        for (int j = -period; j <= period; ++j)
            w[static_cast<size_t>(j + period)] = static_cast<float>(0.5 * (1 + std::cos(std::numbers::pi * j / period)));
    }
    return w;
}

void PitchShaper::synthesize(long upTo)
{
    while (m_next < static_cast<double>(upTo) && !m_marks.empty()) {
        while (m_mark + 1 < m_marks.size()
               && std::abs(static_cast<double>(m_marks[m_mark + 1].position) - m_next)
                   <= std::abs(static_cast<double>(m_marks[m_mark].position) - m_next))
            ++m_mark;
        if (m_mark + 1 >= m_marks.size() && m_marks[m_mark].position < m_next)
            return; // needs marks that are not there yet
        const Mark& mark = m_marks[m_mark];
        const double scale = mark.voiced ? std::clamp(m_scaleAt(static_cast<long>(m_next)), 0.5, 2.0) : 1.0;
        const long center = std::lround(m_next);
        const int p = mark.period;
        if (m_out.size() < static_cast<size_t>(center + p))
            m_out.resize(static_cast<size_t>(center + p), 0.0f);
        const std::vector<float>& window = windowOf(p);
        for (int j = -p + 1; j < p; ++j) {
            const long in = mark.position + j;
            const long out = center + j;
            if (in < 0 || in >= static_cast<long>(m_in.size()) || out < 0)
                continue;
            m_out[static_cast<size_t>(out)] += window[static_cast<size_t>(j + p)] * m_in[static_cast<size_t>(in)];
        }
        m_next += p / scale;
    }
}

std::vector<float> PitchShaper::release(long upTo)
{
    upTo = std::min(upTo, static_cast<long>(m_out.size()));
    if (upTo <= m_emitted)
        return {};
    std::vector<float> out(m_out.begin() + m_emitted, m_out.begin() + upTo);
    m_emitted = upTo;
    return out;
}

std::vector<float> PitchShaper::take(long knownUntil)
{
    const long ready = std::min(knownUntil, static_cast<long>(m_in.size()) - m_maxPeriod);
    extendMarks(ready + m_maxPeriod);
    synthesize(ready);
    return release(std::lround(m_next) - m_maxPeriod);
}

std::vector<float> PitchShaper::finish()
{
    const long size = static_cast<long>(m_in.size());
    // Pad, so the last periods have their surroundings.
    m_in.resize(static_cast<size_t>(size + 2 * m_maxPeriod), 0.0f);
    extendMarks(size + m_maxPeriod);
    synthesize(size);
    m_in.resize(static_cast<size_t>(size));
    m_out.resize(std::max(m_out.size(), static_cast<size_t>(size)), 0.0f);
    return release(size);
}

} // namespace talvora::audio
