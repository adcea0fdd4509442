// bench_export: the fast export of the longest built-in small scene against its audio length,
// and our encoder against the lame command-line program on the same WAV at the same settings.
#include "SoundFiles.h"

#include "audio/SpeechEngine.h"
#include "export/ExportScenes.h"
#include "export/LameCoder.h"
#include "export/Mp3Export.h"
#include "library/PackageFile.h"
#include "library/SceneCatalogue.h"
#include "package/ContentPassword.h"
#include "support/TextTable.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace talvora;
using namespace talvora::mp3;

namespace {

constexpr double kEncodeSeconds = 60.0;

// The built-in small scene with the most sentence text.
ExportScene longestScene()
{
    const std::unique_ptr<PackageFile> content =
        PackageFile::open(QStringLiteral(TALVORA_CONTENT_PACKAGE), package::effectiveContentPassword()).value();
    SceneCatalogue catalogue(*content, [](bool) { return nullptr; });
    catalogue.loadCatalogue();
    ExportScene longest;
    qsizetype longestChars = 0;
    for (int b = 0; b < catalogue.MBigScene.Lines.size(); ++b) {
        for (int s = 0; s < catalogue.smallSceneTitles(b).size(); ++s) {
            ExportScene scene = builtInScene(catalogue, b, s);
            const qsizetype chars = scene.sentences.join(QString()).size();
            if (chars > longestChars) {
                longestChars = chars;
                longest = scene;
            }
        }
    }
    return longest;
}

void BM_FastExportLongestScene(benchmark::State& state)
{
    static const ExportScene scene = longestScene();
    QTemporaryDir dir;
    ExportChoices choices;
    choices.folder = dir.path();
    choices.lyrics = true;
    const QStringList modes = audio::speechEngine().modeIds();
    choices.voiceA = modes.value(1);
    choices.voiceB = modes.value(0);
    double audioSeconds = 0;
    double wallSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Mp3Export exporter(choices, {scene});
        exporter.start();
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        audioSeconds += exporter.audioMs() / 1000.0;
    }
    state.counters["sentences"] = static_cast<double>(scene.sentences.size());
    state.counters["audio_s"] = audioSeconds / static_cast<double>(state.iterations());
    state.counters["x_realtime"] = audioSeconds / wallSeconds;
}
BENCHMARK(BM_FastExportLongestScene)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A minute of speech-like sound: a tone, as the export window would encode it.
const QString& encodeInput(QTemporaryDir& dir)
{
    static const QString path = dir.filePath(QStringLiteral("input.wav"));
    static const bool written = audio::test::writeToneWav(path, kEncodeSeconds, 220, 0.4);
    Q_UNUSED(written);
    return path;
}

void BM_EncodeOurs(benchmark::State& state)
{
    static QTemporaryDir dir;
    const QString& wav = encodeInput(dir);
    ExportChoices choices; // 192 kbit/s stereo, normal quality: the window's defaults
    TLameCoder coder;
    coder.settings = choices.encoderSettings();
    coder.setInputFiles({wav});
    for (auto _ : state)
        coder.EncodeFiles();
    state.counters["x_realtime"] =
        benchmark::Counter(kEncodeSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncodeOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The same settings on the command line: constant 192 kbit/s, stereo, algorithm quality 5, no
// CRC, original bit set (lame's default), no VBR/Info header.
void BM_EncodeLameCli(benchmark::State& state)
{
    static QTemporaryDir dir;
    const QString& wav = encodeInput(dir);
    const QString out = dir.filePath(QStringLiteral("cli.mp3"));
    for (auto _ : state) {
        const int status = QProcess::execute(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("--cbr"),
                                                                      QStringLiteral("-b"), QStringLiteral("192"),
                                                                      QStringLiteral("-m"), QStringLiteral("s"),
                                                                      QStringLiteral("-q"), QStringLiteral("5"),
                                                                      QStringLiteral("-t"), wav, out});
        if (status != 0) {
            state.SkipWithError("the lame program is missing or failed");
            return;
        }
    }
    state.counters["x_realtime"] =
        benchmark::Counter(kEncodeSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncodeLameCli)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TextTable::fill();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
