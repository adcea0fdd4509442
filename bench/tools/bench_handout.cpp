// The print preview's rebuild from the built content package: one small scene (what opening
// the preview costs), every small scene of the first big scene, and every built-in scene at
// once; and writing one big scene's handout as a PDF (lxprint's work).
#include "library/PackageFile.h"
#include "package/ContentPassword.h"
#include "support/TLxJS.h"
#include "support/TextTable.h"
#include "tools/print/HandoutLayout.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

using namespace talvora;

namespace {

PackageFile& package()
{
    static const std::unique_ptr<PackageFile> file =
        PackageFile::open(QStringLiteral(CONTENT_PACKAGE), package::effectiveContentPassword()).value();
    return *file;
}

// The small scenes of the first `bigScenes` big scenes (all of them with -1).
QList<PrintEntry> scenes(int bigScenes)
{
    TLxJS bigs;
    bigs.loadFromBytes(package().extract(tx(Text::BigSceneListEntry)));
    QList<PrintEntry> out;
    const int count = bigScenes < 0 ? static_cast<int>(bigs.Lines.size()) : bigScenes;
    for (int b = 0; b < count; ++b) {
        TLxJS smalls;
        smalls.loadFromBytes(package().extract(SceneCatalogue::smallListEntry(b)));
        for (int s = 0; s < smalls.Lines.size(); ++s)
            out.append({bigs.Lines[b] + u'-' + smalls.Lines[s], SceneCatalogue::sentenceEntry(b, s)});
    }
    return out;
}

void Regenerate(benchmark::State& state, QList<PrintEntry> entries)
{
    HandoutLayout layout(package());
    QTextDocument doc;
    for (auto _ : state)
        layout.regenerate(doc, entries, {});
    state.counters["scenes"] = static_cast<double>(entries.size());
}

void WritePdf(benchmark::State& state)
{
    HandoutLayout layout(package());
    QTextDocument doc;
    layout.regenerate(doc, scenes(1), {});
    QTemporaryDir dir;
    for (auto _ : state)
        writePdf(doc, dir.filePath(QStringLiteral("handout.pdf")), QStringLiteral("bench"));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::RegisterBenchmark("Regenerate/one small scene", Regenerate, scenes(1).mid(0, 1))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Regenerate/first big scene", Regenerate, scenes(1))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Regenerate/every scene", Regenerate, scenes(-1))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("WritePdf/first big scene", WritePdf)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
