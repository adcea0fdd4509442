#include "audio/PitchShaper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

using talvora::audio::PitchShaper;

namespace {

constexpr int kRate = 22050;

// A voice-like sound: a 100 Hz fundamental with falling harmonics, `seconds` long.
std::vector<short> voiced(double seconds, double hz = 100)
{
    std::vector<short> out(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < out.size(); ++i) {
        double v = 0;
        for (int h = 1; h <= 12; ++h)
            v += std::sin(2 * std::numbers::pi * hz * h * static_cast<double>(i) / kRate) / h;
        out[i] = static_cast<short>(6000 * v);
    }
    return out;
}

std::vector<float> shapeAll(const std::vector<short>& in, double scale, int chunk)
{
    PitchShaper shaper(kRate, [scale](long) { return scale; });
    std::vector<float> out;
    for (size_t at = 0; at < in.size(); at += static_cast<size_t>(chunk)) {
        const int n = static_cast<int>(std::min(in.size() - at, static_cast<size_t>(chunk)));
        shaper.push(in.data() + at, n);
        const auto part = shaper.take(static_cast<long>(at) + n);
        out.insert(out.end(), part.begin(), part.end());
    }
    const auto rest = shaper.finish();
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

double rms(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

struct ScaleCase {
    double scale;
    double hz;
};

class PitchShaperScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(PitchShaperScaleTest, MovesThePitchAndKeepsLengthAndLevel)
{
    const auto in = voiced(1.0);
    std::vector<float> original(in.begin(), in.end());
    for (float& v : original)
        v /= 32768.0f;
    const auto out = shapeAll(in, GetParam().scale, 1102);
    ASSERT_EQ(out.size(), in.size());
    for (long at : {5000L, 11000L, 17000L})
        EXPECT_NEAR(PitchShaper::fundamentalAt(out, at, kRate), GetParam().hz, GetParam().hz * 0.03) << at;
    EXPECT_NEAR(rms(out, 2000, 20000) / rms(original, 2000, 20000), 1.0, 0.15);
}

INSTANTIATE_TEST_SUITE_P(Scales, PitchShaperScaleTest,
                         ::testing::Values(ScaleCase{1.0, 100}, ScaleCase{1.25, 125}, ScaleCase{0.8, 80}));

TEST(PitchShaperTest, TheOutputDoesNotDependOnHowTheInputArrives)
{
    // A voice from the first sample, then noise, as between words; then a voice again.
    auto in = voiced(0.4, 180);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-800, 800);
    for (int i = 0; i < 3000; ++i)
        in.push_back(static_cast<short>(noise(random)));
    const auto again = voiced(0.3, 120);
    in.insert(in.end(), again.begin(), again.end());
    const auto whole = shapeAll(in, 1.2, static_cast<int>(in.size()));
    const auto chunked = shapeAll(in, 1.2, 100);
    ASSERT_EQ(whole.size(), chunked.size());
    for (size_t i = 0; i < whole.size(); ++i)
        ASSERT_FLOAT_EQ(whole[i], chunked[i]) << i;
}

TEST(PitchShaperTest, UnvoicedSoundPassesUnchanged)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> noise(-3000, 3000);
    std::vector<short> in(kRate / 2);
    for (short& v : in)
        v = static_cast<short>(noise(random));
    const auto out = shapeAll(in, 1.3, 1000);
    ASSERT_EQ(out.size(), in.size());
    double diff = 0, level = 0;
    for (size_t i = 1000; i + 1000 < in.size(); ++i) {
        diff += std::abs(out[i] - in[i] / 32768.0f);
        level += std::abs(in[i] / 32768.0f);
    }
    EXPECT_LT(diff / level, 0.01);
}

} // namespace
