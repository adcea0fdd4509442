// bench_music_mix: how loud the background music stands under the characters' speech in the
// output mix. The first default tune plays at a music volume (the argument, 0..100) while
// three sentences are spoken a second apart; a second run speaks them without music. Levels
// are RMS in dB of full scale over 50 ms windows:
//   speech_dB        the speech alone, over the windows where it sounds;
//   music_dB         the mix before the first sentence: the music alone;
//   mix_speech_dB    the mix over the speech windows;
//   music_under_dB   the music under the speech: the mix's power less the speech's;
//   speech_over_dB   how far the speech stands above the music under it.
#include "audio/AudioEngine.h"
#include "audio/AudioSource.h"
#include "audio/MusicPlayer.h"
#include "audio/SpeechEngine.h"
#include "support/Clock.h"

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace talvora;
using namespace talvora::audio;

namespace {

constexpr int kWindowFrames = kSampleRate / 20;
// A window belongs to the speech when the speech alone is louder than this there.
constexpr double kSpeechWindowRms = 0.01;

const char* const kSentences[] = {
    "今日の午後二時ごろの電車はありますか。",
    "あのう、ちょっと大きいんですが、一つ小さいサイズはありますか。",
    "十時に部のミーティングがあるので、そこで皆さんに紹介しますね。",
};

// The mean square of each 50 ms window of the output mix.
class WindowLevels final : public MixTap {
public:
    WindowLevels() { audioEngine().addTap(this); }
    ~WindowLevels() override { audioEngine().removeTap(this); }
    void hear(const float* mix, int frames) override
    {
        for (int f = 0; f < frames; ++f, ++m_frames) {
            const auto w = static_cast<size_t>(m_frames / kWindowFrames);
            if (w >= power.size())
                power.resize(w + 1, 0.0);
            power[w] += (mix[2 * f] * mix[2 * f] + mix[2 * f + 1] * mix[2 * f + 1]) / (2.0 * kWindowFrames);
        }
    }
    std::vector<double> power;

private:
    qint64 m_frames = 0;
};

QString firstTune()
{
    const QStringList tunes = QDir(QStringLiteral(TALVORA_MUSIC_DIR)).entryList({QStringLiteral("*.mid")}, QDir::Files, QDir::Name);
    return tunes.isEmpty() ? QString() : QStringLiteral(TALVORA_MUSIC_DIR "/") + tunes.first();
}

// Two seconds of music, the sentences a second apart, two seconds more.
std::vector<double> mixLevels(VirtualClock& clock, int musicVolume, bool withMusic)
{
    WindowLevels levels;
    MusicPlayer music;
    if (withMusic && music.open(firstTune())) {
        music.setVolume(musicVolume);
        music.play();
    }
    clock.advance(2000);
    QObject owner;
    for (const char* sentence : kSentences) {
        bool done = false;
        Utterance* u = speechEngine().speak(QStringLiteral("\\Spd=130\\ ") + QString::fromUtf8(sentence),
                                            speechEngine().modeIds().at(1), &owner);
        QObject::connect(u, &Utterance::finished, [&done] { done = true; });
        clock.advanceUntil([&done] { return done; }, 20000);
        clock.advance(1000);
    }
    clock.advance(1000);
    music.stop();
    return levels.power;
}

double dB(double power)
{
    return 10 * std::log10(std::max(power, 1e-12));
}

void BM_MusicUnderSpeech(benchmark::State& state)
{
    VirtualClock clock;
    Clock::setInstance(&clock);
    const int volume = static_cast<int>(state.range(0));
    std::vector<double> speech, mix;
    for (auto _ : state) {
        speech = mixLevels(clock, volume, false);
        mix = mixLevels(clock, volume, true);
    }
    double speechPower = 0, mixSpeechPower = 0, musicPower = 0;
    int speechWindows = 0, musicWindows = 0;
    bool spoken = false;
    for (size_t w = 0; w < std::min(speech.size(), mix.size()); ++w) {
        if (speech[w] > kSpeechWindowRms * kSpeechWindowRms) {
            spoken = true;
            speechPower += speech[w];
            mixSpeechPower += mix[w];
            ++speechWindows;
        } else if (!spoken) { // the music alone, before the first sentence
            musicPower += mix[w];
            ++musicWindows;
        }
    }
    speechPower /= std::max(1, speechWindows);
    mixSpeechPower /= std::max(1, speechWindows);
    musicPower /= std::max(1, musicWindows);
    const double underPower = std::max(mixSpeechPower - speechPower, 1e-12);
    state.counters["speech_dB"] = dB(speechPower);
    state.counters["music_dB"] = dB(musicPower);
    state.counters["mix_speech_dB"] = dB(mixSpeechPower);
    state.counters["music_under_dB"] = dB(underPower);
    state.counters["speech_over_dB"] = dB(speechPower) - dB(underPower);
    clock.advance(100);
    Clock::setInstance(nullptr);
}
BENCHMARK(BM_MusicUnderSpeech)->Arg(35)->Arg(100)->ArgName("volume")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
