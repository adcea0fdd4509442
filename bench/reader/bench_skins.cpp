// Switching the skin while the word bar and tool windows are open: the application's palette
// and style sheet change and every widget is polished again. Goal: at most 50 ms a switch.
#include "library/PackageFile.h"
#include "reader/Skins.h"
#include "reader/WordBarWindow.h"
#include "support/AboutWindow.h"
#include "support/Settings.h"
#include "tools/RankingWindows.h"
#include "tools/grammar/GrammarWindow.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace talvora;

namespace {

void SwitchSkinWithWindowsOpen(benchmark::State& state)
{
    PackageFile content(QStringLiteral(CONTENT_PACKAGE));
    std::vector<package::SkinData> skins;
    for (int n = 1; n <= SkinBook::kCount; ++n)
        skins.push_back(*SkinBook::load(content, n));

    Settings settings = Settings::defaults();
    WordBarWindow bar(settings);
    bar.showSentence(QStringLiteral("はじめまして、田中です。"), QStringLiteral("初次见面，我是田中。"));
    bar.show();
    QStringList ranking;
    for (int i = 0; i < 30; ++i)
        ranking << QStringLiteral("学习者%1|%2|2026-12-13").arg(i).arg(100 - i);
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.push_back(std::make_unique<RankingWindow>(ranking));
    windows.push_back(std::make_unique<GrammarWindow>(content));
    windows.push_back(std::make_unique<AboutWindow>(QString()));
    for (auto& w : windows)
        w->show();
    QApplication::processEvents();

    std::size_t next = 0;
    for (auto _ : state) {
        applySkin(skins[next++ % skins.size()]);
        QApplication::processEvents(); // the repaint the switch causes
    }
    state.counters["widgets"] = static_cast<double>(QApplication::allWidgets().size());
}
BENCHMARK(SwitchSkinWithWindowsOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
