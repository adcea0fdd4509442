// Large inputs the learner's files can bring, which must not freeze the program:
//   AddShared/N     adding N dialogues of a shared copy (*.SKC) to the library in one change
//                   (goal: 1,000 dialogues well under a second; each used to rewrite and sync
//                   the whole package)
//   IniLoad/N       loading a settings file of N keys (goal: linear; 100,000 keys once took
//                   112 s)
//   ImportFiles/N   the start-up import of N dialogue files
#include "library/CustomSceneLibrary.h"
#include "support/IniFile.h"
#include "support/TextTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace talvora;

namespace {

QList<CustomSceneLibrary::SharedDialogue> sharedDialogues(int n)
{
    QList<CustomSceneLibrary::SharedDialogue> dialogues;
    for (int i = 0; i < n; ++i)
        dialogues.append({QStringLiteral("对话%1").arg(i),
                          {QStringLiteral("駅はどこですか。   车站在哪里？"), QStringLiteral("まっすぐ行ってください。   请一直走。")}});
    return dialogues;
}

void AddShared(benchmark::State& state)
{
    const auto dialogues = sharedDialogues(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        CustomSceneLibrary lib(dir.filePath(QStringLiteral("custom.lxp")));
        state.ResumeTiming();
        if (!lib.addShared(dialogues))
            state.SkipWithError("the library was not written");
    }
}
BENCHMARK(AddShared)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void IniLoad(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("talvora.ini"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("[Settings]\r\n");
        for (qint64 i = 0; i < state.range(0); ++i)
            f.write(QByteArray("Key") + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n");
    }
    for (auto _ : state) {
        IniFile ini(path);
        ini.load();
        benchmark::DoNotOptimize(ini.hasKey(QStringLiteral("settings"), QStringLiteral("key1")));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(IniLoad)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);

void ImportFiles(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        for (qint64 i = 0; i < state.range(0); ++i) {
            QFile f(dir.filePath(QStringLiteral("对话%1.dialog.txt").arg(i)));
            f.open(QIODevice::WriteOnly);
            f.write("駅はどこですか。   车站在哪里？\r\n");
        }
        CustomSceneLibrary lib(dir.filePath(QStringLiteral("custom.lxp")));
        state.ResumeTiming();
        benchmark::DoNotOptimize(lib.importDialogueFiles(dir.path()));
    }
}
BENCHMARK(ImportFiles)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    TextTable::fill();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
