// bench_speech: how soon speech starts after a request, how fast it is synthesised, and what
// the output mix costs per second of sound.
#include "SoundFiles.h"

#include "audio/AudioEngine.h"
#include "audio/Mixer.h"
#include "audio/MusicPlayer.h"
#include "audio/Recorder.h"
#include "audio/SpeechEngine.h"
#include "audio/SpeechSynthesizer.h"
#include "audio/WavePlayer.h"
#include "support/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

using namespace talvora;
using namespace talvora::audio;
using talvora::audio::test::writeMidi;
using talvora::audio::test::writeToneWav;

namespace {

// Twenty typical sentences of the built-in dialogues.
const char* const kSentences[] = {
    "鈴木さんですね。どうぞよろしくお願いします。",
    "ありがとうございます。心強いです。",
    "今日の午後二時ごろの電車はありますか。",
    "じゃあ、右側でお願いします。カードは使えますか。",
    "あのう、ちょっと大きいんですが、一つ小さいサイズはありますか。",
    "白にします。洗濯機で洗えますか。",
    "ありがとうございます。ご希望の日にちとお時間をお願いいたします。",
    "それでしたら、デザートにメッセージをお入れすることもできますよ。",
    "小林様ですね。本日から二泊、シングルルームでご予約いただいております。",
    "右手の奥にございます。",
    "いつもお世話になっております。",
    "三時ごろには戻ると思います。",
    "佐藤です。加藤さんの指導を担当することになりました。",
    "十時に部のミーティングがあるので、そこで皆さんに紹介しますね。",
    "この授業では、日本の文化について勉強します。",
    "四千字ぐらいです。詳しいことは後で説明しますね。",
    "そうですか。こちらは初めてですか。",
    "はい。先に体温を測りましょう。この体温計をどうぞ。",
    "えっ、本当？こんなに晴れてるのに。",
    "じゃあ、薄いコートも持っていこうかな。",
};
constexpr size_t kSentenceCount = std::size(kSentences);

QString utterance(size_t i)
{
    return QStringLiteral("\\Spd=130\\ ") + QString::fromUtf8(kSentences[i % kSentenceCount]);
}

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// espeak-ng, its voices and the MeCab dictionary load on first use: not part of a request.
void warmUp()
{
    for (const QString& mode : speechEngine().modeIds())
        renderSpeech(utterance(0), mode);
}

// From the request to the first synthesised audio the mix can play.
void BM_RequestToFirstAudio(benchmark::State& state)
{
    warmUp();
    const QString voice = voiceForMode(speechEngine().modeIds().at(0));
    size_t i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto stream = SpeechSynthesizer::instance().synthesize(parseSpeechTags(utterance(i++)), voice);
        while (stream->available() == 0 && !stream->isDone())
            std::this_thread::sleep_for(std::chrono::microseconds(100)); // leaves the CPU to synthesis
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        stream->cancel();
        stream->waitUntilDone();
    }
}
BENCHMARK(BM_RequestToFirstAudio)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// From the request to the utterance's started event, through the engine on the real clock:
// the above plus the wait for the next mix block (10 ms blocks).
void BM_RequestToStartedEvent(benchmark::State& state)
{
    warmUp();
    const QString mode = speechEngine().modeIds().at(1);
    size_t i = 0;
    for (auto _ : state) {
        QObject owner;
        QEventLoop loop;
        const auto start = std::chrono::steady_clock::now();
        Utterance* u = speechEngine().speak(utterance(i++), mode, &owner);
        QObject::connect(u, &Utterance::started, &loop, &QEventLoop::quit);
        loop.exec();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        u->stop();
    }
}
BENCHMARK(BM_RequestToStartedEvent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// Whole sentences: audio seconds produced per CPU second (all threads); voice 0 male, 1 female.
void BM_SynthesisSpeed(benchmark::State& state)
{
    warmUp();
    const QString voice = voiceForMode(speechEngine().modeIds().at(state.range(0)));
    double audioSeconds = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        const double cpuStart = processCpuSeconds();
        for (size_t i = 0; i < kSentenceCount; ++i) {
            auto stream = SpeechSynthesizer::instance().synthesize(parseSpeechTags(utterance(i)), voice);
            stream->waitUntilDone();
            audioSeconds += static_cast<double>(stream->available()) / kSampleRate;
        }
        cpuSeconds += processCpuSeconds() - cpuStart;
    }
    state.counters["audio_s"] = audioSeconds / static_cast<double>(state.iterations());
    state.counters["audio_s_per_cpu_s"] = audioSeconds / cpuSeconds;
}
BENCHMARK(BM_SynthesisSpeed)->Arg(0)->Arg(1)->ArgName("voice")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The output mix on a virtual clock: the engine's work for one second of sound, with
// 1: a wave player; 2: and an output-mix recorder writing its file; 3: and MIDI music.
void BM_MixOneSecond(benchmark::State& state)
{
    VirtualClock clock;
    Clock::setInstance(&clock);
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    const QString midi = dir.filePath(QStringLiteral("music.mid"));
    writeToneWav(wav, 600, 440, 0.3);
    writeMidi(midi, 1200);
    MixerDestination& recording = mixer().device(0).destination(1);
    recording.selectOnly(1); // the output mix

    WavePlayer player;
    player.play(wav);
    Recorder recorder;
    if (state.range(0) >= 2)
        recorder.recordToFile(dir.filePath(QStringLiteral("mix.wav")));
    MusicPlayer music;
    if (state.range(0) >= 3 && music.open(midi))
        music.play();

    for (auto _ : state)
        clock.advance(1000);
    state.counters["ms_per_audio_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    recorder.stop();
    player.stop();
    music.stop();
    clock.advance(100);
    Clock::setInstance(nullptr);
}
BENCHMARK(BM_MixOneSecond)->DenseRange(1, 3)->ArgName("sources")->Unit(benchmark::kMillisecond)->Iterations(120);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
