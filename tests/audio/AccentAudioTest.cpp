// The voice follows the accent: where the pitch should fall (after the nucleus), the measured
// fundamental frequency falls by at least 10 % from the nucleus to the next mora, and a rise
// after a low first mora is heard as a rise. Phrases of known Tokyo accent, both voices.
#include "audio/AudioEngine.h"
#include "audio/PitchShaper.h"
#include "audio/SpeechEngine.h"
#include "audio/SpeechSynthesizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace talvora::audio {

namespace {

const char* const kPhrases[] = {
    "雨", "箸", "神", "牡蠣", "猫", "朝", "夜", "秋", "春", "先生", "日本", "図書館", "雨が降る", "橋を渡る",
    "箸で食べる", "行きます", "食べます", "見ます", "行きました", "食べません", "先生です", "雨です", "飴です",
    "一つ", "一人", "四時", "九時", "何月", "勉強します", "ありがとう", "橋が", "花が", "山が", "犬が", "昨日",
    "静かな部屋", "高い", "白い", "書きます", "読みました", "紙が", "柿が", "鼻が", "飴が", "食べた", "高かった",
    "知らなかった", "書いています", "聞いてください", "飲もう", "食べない", "起きれば", "三百", "一万", "三・五",
    "昨日友達と", "休み",
};

// The median fundamental frequency of mono `samples` over [from, to), 0 when unvoiced.
double medianHz(const std::vector<float>& mono, qint64 from, qint64 to)
{
    std::vector<double> hz;
    const qint64 step = kSampleRate / 200;
    // The middle of the stretch: its edges belong to the consonants and the transitions.
    const qint64 margin = (to - from) / 5;
    for (qint64 at = from + margin; at < to - margin; at += step)
        if (const double f = PitchShaper::fundamentalAt(mono, static_cast<long>(at), kSampleRate); f > 0)
            hz.push_back(f);
    if (hz.size() < 2)
        return 0;
    std::nth_element(hz.begin(), hz.begin() + static_cast<std::ptrdiff_t>(hz.size() / 2), hz.end());
    return hz[hz.size() / 2];
}

struct Count {
    int right = 0;
    int total = 0;
    double semitones = 0; // summed over the changes measured
};

// Counts the falls (high to low) and rises (low to high) of the syllables' marked pitch that
// the measured pitch follows: a fall of 10 %, a rise of 3 %.
void measure(const RenderedSpeech& speech, const char* phrase, Count& falls, Count& rises)
{
    std::vector<float> mono(speech.frames.size() / kChannels);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = speech.frames[i * kChannels];
    // Each syllable's stretches of one level: [from, to, level].
    struct Stretch {
        qint64 from, to;
        int level;
    };
    std::vector<Stretch> stretches;
    const auto& s = speech.syllables;
    for (size_t k = 0; k < s.size(); ++k) {
        const qint64 end = k + 1 < s.size() ? s[k + 1].frame : static_cast<qint64>(mono.size());
        if (s[k].startLevel == s[k].endLevel) {
            stretches.push_back({s[k].frame, end, s[k].startLevel});
        } else {
            const qint64 mid = (s[k].frame + end) / 2;
            stretches.push_back({s[k].frame, mid, s[k].startLevel});
            stretches.push_back({mid, end, s[k].endLevel});
        }
    }
    for (size_t k = 0; k + 1 < stretches.size(); ++k) {
        if (stretches[k].level == stretches[k + 1].level)
            continue;
        const double a = medianHz(mono, stretches[k].from, stretches[k].to);
        const double b = medianHz(mono, stretches[k + 1].from, stretches[k + 1].to);
        if (a == 0 || b == 0)
            continue; // a voiceless mora: nothing to hear
        const bool fall = stretches[k].level > stretches[k + 1].level;
        Count& c = fall ? falls : rises;
        ++c.total;
        c.semitones += 12 * std::log2(fall ? a / b : b / a);
        if (fall ? b <= a * 0.9 : b >= a * 1.03)
            ++c.right;
        else
            std::cout << (fall ? "no fall" : "no rise") << " in " << phrase << " at syllable stretch " << k << ": " << a
                      << " Hz -> " << b << " Hz\n";
    }
}

TEST(AccentAudioTest, ThePitchFallsAfterTheNucleus)
{
    Count falls, rises;
    for (const QString& mode : speechEngine().modeIds())
        for (const char* phrase : kPhrases)
            measure(renderSpeech(QString::fromUtf8(phrase), mode), phrase, falls, rises);
    std::cout << "falls heard: " << falls.right << " of " << falls.total << ", rises heard: " << rises.right << " of "
              << rises.total << "; mean fall " << falls.semitones / std::max(falls.total, 1) << " semitones\n";
    ASSERT_GT(falls.total, 40);
    EXPECT_GE(falls.right, falls.total * 0.9);
    EXPECT_GE(rises.right, rises.total * 0.8);
}

TEST(AccentAudioTest, RainAndCandyDifferInPitch)
{
    // 雨 ア'メ falls, 飴 アメ rises: the same sounds with opposite tunes.
    const QString mode = speechEngine().modeIds().at(0);
    const RenderedSpeech rain = renderSpeech(QStringLiteral("雨"), mode);
    const RenderedSpeech candy = renderSpeech(QStringLiteral("飴"), mode);
    ASSERT_EQ(rain.syllables.size(), 2u);
    ASSERT_EQ(candy.syllables.size(), 2u);
    EXPECT_EQ(rain.syllables[0].startLevel, 1);
    EXPECT_EQ(candy.syllables[0].startLevel, -1);
    Count falls, rises;
    measure(rain, "雨", falls, rises);
    measure(candy, "飴", falls, rises);
    EXPECT_EQ(falls.right, 1);
    EXPECT_EQ(rises.right, 1);
}

} // namespace

} // namespace talvora::audio
