// The pitch and loudness of readings: a pure tone reads its frequency, silence around speech
// is trimmed, and the program's two voices differ as a woman's and a man's do.
#include "audio/AudioEngine.h"
#include "audio/SpeechSynthesizer.h"
#include "support/TextTable.h"
#include "tools/repeater/ReadingContour.h"
#include "tools/repeater/RepeaterLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace talvora;

namespace {

// `silenceMs`, then a tone of `hz` for `toneMs`, then silence again; stereo at the mix rate.
std::vector<float> tone(double hz, int toneMs, int silenceMs)
{
    const int rate = audio::kSampleRate;
    std::vector<float> frames;
    // Every value is pushed twice, once for each channel, so one frame takes two floats.
    auto add = [&frames](float v) { frames.insert(frames.end(), {v, v}); };
    for (int i = 0; i < rate * silenceMs / 1000; ++i)
        add(0);
    // The phase starts at 0 at the tone's first sample, and the amplitude is 0.4.
    for (int i = 0; i < rate * toneMs / 1000; ++i)
        add(static_cast<float>(0.4 * std::sin(2 * M_PI * hz * i / rate)));
    for (int i = 0; i < rate * silenceMs / 1000; ++i)
        add(0);
    return frames;
}

TEST(ReadingContourTest, ToneReadsItsFrequencyAndSilenceIsTrimmed)
{
    // Each tone lasts 800 ms with 300 ms of silence on both sides. A duration within 30 ms of 800
    // shows that the 600 ms of silence was trimmed.
    for (double hz : {110.0, 200.0, 330.0}) {
        const ReadingContour c = analyseReading(tone(hz, 800, 300), audio::kSampleRate, audio::kChannels);
        EXPECT_NEAR(c.durationMs(), 800, 30) << hz;
        EXPECT_NEAR(c.medianPitch(), hz, 3) << hz;
    }
    // A zero-length tone leaves 1000 ms of silence only; both it and empty input must give an
    // empty contour.
    EXPECT_TRUE(analyseReading(tone(200, 0, 500), audio::kSampleRate, audio::kChannels).empty());
    EXPECT_TRUE(analyseReading({}, audio::kSampleRate, audio::kChannels).empty());
}

// The pitch line of a male reading is drawn as fully as a female one, not as sparse dashes:
// the tracker's voicing suits both voices.
TEST(ReadingContourTest, BothVoicesAreTrackedThroughTheirSpeech)
{
    const QStringList sentences{QStringLiteral("お元気ですか。"), QStringLiteral("図書館は何時まで開いていますか。"),
                                QStringLiteral("週末は友達と映画を見に行きました。")};
    for (const QString& sentence : sentences) {
        // Frames at 0 Hz count as unvoiced. An empty contour yields 0 instead of dividing by zero.
        auto voicedShare = [&](Text mode) {
            const audio::RenderedSpeech s = audio::renderSpeech(sentence, tx(mode));
            const ReadingContour c = analyseReading(s.frames, audio::kSampleRate, audio::kChannels);
            const auto voiced = std::count_if(c.pitchHz.begin(), c.pitchHz.end(), [](float f) { return f > 0; });
            return c.pitchHz.empty() ? 0.0 : double(voiced) / double(c.pitchHz.size());
        };
        const double male = voicedShare(Text::SpeechModeMale);
        const double female = voicedShare(Text::SpeechModeFemale);
        EXPECT_GT(male, 0.45) << sentence.toStdString();
        // Male speech must be over 45 % voiced and reach three quarters of the female share; for
        // example, a female share of 0.8 requires male above 0.6.
        EXPECT_GT(male, 0.75 * female) << sentence.toStdString() << ": male " << male << ", female " << female;
    }
}

TEST(ReadingContourTest, TheFemaleVoiceSpeaksClearlyHigherThanTheMale)
{
    const QString sentence = QStringLiteral("今日はいい天気ですね。");
    auto median = [&](Text mode) {
        const audio::RenderedSpeech s = audio::renderSpeech(sentence, tx(mode));
        const ReadingContour c = analyseReading(s.frames, audio::kSampleRate, audio::kChannels);
        // Checking the length inside the lambda makes a silent render fail here instead of
        // yielding a meaningless median.
        EXPECT_GT(c.durationMs(), 500);
        return c.medianPitch();
    };
    const float female = median(Text::SpeechModeFemale);
    const float male = median(Text::SpeechModeMale);
    EXPECT_GT(male, 60.0f);
    // A male median of 120 Hz needs the female median above 156 Hz.
    EXPECT_GT(female, male * 1.3f) << "female " << female << " Hz, male " << male << " Hz";
}

TEST(RepeaterLayoutTest, WindowWidthFollowsTheLongerLine)
{
    struct Case {
        int need;
        repeater::WindowWidth expected;
    };
    // Widths below 466 are raised to 466, and widths from 466 to 1279 are kept. Reaching the 1280
    // limit sets outer and caps the width, so 3000 gives 1280.
    for (const Case& c : {Case{100, {false, 466}}, Case{466, {false, 466}}, Case{467, {false, 467}},
                          Case{1279, {false, 1279}}, Case{1280, {true, 1280}}, Case{3000, {true, 1280}}}) {
        const repeater::WindowWidth w = repeater::windowWidth(c.need, 1280);
        EXPECT_EQ(std::make_pair(w.outer, w.width), std::make_pair(c.expected.outer, c.expected.width)) << c.need;
    }
    // The expected tops fit three equal gaps of (70 - 20 - 20) / 3 = 10: english at 10, chinese at
    // 10 + 20 + 10 = 40.
    const repeater::WordBarTops tops = repeater::wordBarTops(70, 20, 20);
    EXPECT_EQ(tops.english, 10);
    EXPECT_EQ(tops.chinese, 40);
}

} // namespace
