// bench_frames: what drawing one frame of a character costs when it is not in the window's
// frame cache (the cache's size trades this against memory).
#include "agent/CharacterFile.h"
#include "agent/CharacterWindow.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace talvora::agent;

namespace {

void BM_RenderFrame(benchmark::State& state)
{
    QString error;
    const auto file = CharacterFile::readFile(QStringLiteral(TALVORA_DIST_DIR "/Cami.lxc"), &error);
    if (!file) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const QList<QByteArray> frames = file->images.values();
    qsizetype next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderFrameImage(frames[next], file->frameSize, 1.0));
        next = (next + 1) % frames.size();
    }
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
