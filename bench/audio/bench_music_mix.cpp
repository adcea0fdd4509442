// In bench_speech: how loud the background music stands under the characters' speech in the
// output mix. A voice track (eight seconds of silence, then three sentences a second apart)
// plays on the wave line, once alone and once with the first default tune at a music volume
// (the argument, 0..100). As both runs play the same voice samples, the music's part of the
// mix is the difference of the two. Levels are RMS in dB of full scale:
//   speech_dB        the voice alone, over the 50 ms windows where it sounds;
//   music_dB         the music alone, before the first sentence;
//   music_under_dB   the music over the speech windows (lowered there by the ducking);
//   speech_over_dB   how far the speech stands above the music under it.
#include "audio/AudioEngine.h"
#include "audio/AudioSource.h"
#include "audio/MusicPlayer.h"
#include "audio/SpeechEngine.h"
#include "audio/SpeechSynthesizer.h"
#include "audio/WavWriter.h"
#include "audio/WavePlayer.h"
#include "support/Clock.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace talvora;
using namespace talvora::audio;

namespace {

constexpr int kWindowFrames = kSampleRate / 20;
constexpr qint64 kLeadMs = 8000;
// A window belongs to the speech when the voice alone is louder than this there.
constexpr double kSpeechWindowRms = 0.01;

const char* const kSentences[] = {
    "今日の午後二時ごろの電車はありますか。",
    "あのう、ちょっと大きいんですが、一つ小さいサイズはありますか。",
    "十時に部のミーティングがあるので、そこで皆さんに紹介しますね。",
};

// The output mix as it is played.
class MixCapture final : public MixTap {
public:
    MixCapture() { audioEngine().addTap(this); }
    ~MixCapture() override { audioEngine().removeTap(this); }
    void hear(const float* mix, int frames) override { samples.insert(samples.end(), mix, mix + 2 * frames); }
    std::vector<float> samples;
};

// The voice track; its length in milliseconds, 0 when it cannot be written.
qint64 writeVoiceTrack(const QString& path)
{
    WavWriter out;
    if (!out.open(path))
        return 0;
    const auto silence = [&out](qint64 ms) {
        const std::vector<float> zeros(static_cast<size_t>(kSampleRate * ms / 1000) * 2, 0.0f);
        out.write(zeros.data(), static_cast<qint64>(zeros.size() / 2));
        return ms;
    };
    qint64 ms = silence(kLeadMs);
    for (const char* sentence : kSentences) {
        const RenderedSpeech speech = renderSpeech(QStringLiteral("\\Spd=130\\ ") + QString::fromUtf8(sentence),
                                                   speechEngine().modeIds().at(1));
        out.write(speech.frames.data(), static_cast<qint64>(speech.frames.size() / 2));
        ms += static_cast<qint64>(speech.frames.size() / 2) * 1000 / kSampleRate + silence(1000);
    }
    return out.close() ? ms : 0;
}

QString firstTune()
{
    const QStringList tunes = QDir(QStringLiteral(TALVORA_MUSIC_DIR)).entryList({QStringLiteral("*.mid")}, QDir::Files, QDir::Name);
    return tunes.isEmpty() ? QString() : QStringLiteral(TALVORA_MUSIC_DIR "/") + tunes.first();
}

std::vector<float> mix(VirtualClock& clock, const QString& voice, qint64 ms, int musicVolume)
{
    MixCapture capture;
    MusicPlayer music;
    if (musicVolume >= 0 && music.open(firstTune())) {
        music.setVolume(musicVolume);
        music.play();
    }
    WavePlayer player;
    player.play(voice);
    clock.advance(ms);
    music.stop();
    player.stop();
    clock.advance(50);
    return capture.samples;
}

double windowPower(const std::vector<float>& s, size_t w, const std::vector<float>* minus = nullptr)
{
    double sum = 0;
    for (size_t i = w * kWindowFrames * 2; i < (w + 1) * kWindowFrames * 2 && i < s.size(); ++i) {
        const double v = s[i] - (minus && i < minus->size() ? (*minus)[i] : 0.0f);
        sum += v * v;
    }
    return sum / (kWindowFrames * 2);
}

double dB(double power)
{
    return 10 * std::log10(std::max(power, 1e-12));
}

void BM_MusicUnderSpeech(benchmark::State& state)
{
    VirtualClock clock;
    Clock::setInstance(&clock);
    QTemporaryDir dir;
    const QString voice = dir.filePath(QStringLiteral("voice.wav"));
    const qint64 ms = writeVoiceTrack(voice);
    if (ms == 0 || firstTune().isEmpty()) {
        state.SkipWithError("no voice track or no tune");
        Clock::setInstance(nullptr);
        return;
    }
    std::vector<float> speech, withMusic;
    for (auto _ : state) {
        speech = mix(clock, voice, ms, -1);
        withMusic = mix(clock, voice, ms, static_cast<int>(state.range(0)));
    }
    double speechPower = 0, underPower = 0, musicPower = 0;
    int speechWindows = 0, musicWindows = 0;
    const size_t windows = std::min(speech.size(), withMusic.size()) / (kWindowFrames * 2);
    const size_t lead = static_cast<size_t>(kLeadMs / 50);
    for (size_t w = 0; w < windows; ++w) {
        const double p = windowPower(speech, w);
        if (p > kSpeechWindowRms * kSpeechWindowRms) {
            speechPower += p;
            underPower += windowPower(withMusic, w, &speech);
            ++speechWindows;
        } else if (w < lead) {
            musicPower += windowPower(withMusic, w);
            ++musicWindows;
        }
    }
    speechPower /= std::max(1, speechWindows);
    underPower /= std::max(1, speechWindows);
    musicPower /= std::max(1, musicWindows);
    state.counters["speech_dB"] = dB(speechPower);
    state.counters["music_dB"] = dB(musicPower);
    state.counters["music_under_dB"] = dB(underPower);
    state.counters["speech_over_dB"] = dB(speechPower) - dB(underPower);
    Clock::setInstance(nullptr);
}
BENCHMARK(BM_MusicUnderSpeech)->Arg(35)->Arg(50)->Arg(100)->ArgName("volume")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
