// Switching the skin while the word bar and tool windows are open: the application's palette
// and style sheet change and every widget is polished again. Goal: at most 50 ms a switch.
#include "library/PackageFile.h"
#include "reader/Skins.h"
#include "reader/WordBarWindow.h"
#include "tools/about/AboutWindow.h"
#include "support/Settings.h"
#include "tools/RankingWindows.h"
#include "tools/grammar/GrammarWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace talvora;

namespace {

// A dialog with the controls of the options dialog, which is open while a skin is previewed.
std::unique_ptr<QDialog> optionsLikeDialog()
{
    auto dialog = std::make_unique<QDialog>();
    auto* tabs = new QTabWidget(dialog.get());
    (new QVBoxLayout(dialog.get()))->addWidget(tabs);
    for (int page = 0; page < 4; ++page) {
        auto* w = new QWidget;
        auto* layout = new QVBoxLayout(w);
        auto* group = new QGroupBox(QStringLiteral("朗读"), w);
        auto* inner = new QVBoxLayout(group);
        for (int i = 0; i < 4; ++i) {
            inner->addWidget(new QCheckBox(QStringLiteral("选项 %1").arg(i)));
            inner->addWidget(new QRadioButton(QStringLiteral("方式 %1").arg(i)));
        }
        layout->addWidget(group);
        auto* combo = new QComboBox;
        combo->addItems({QStringLiteral("缓慢"), QStringLiteral("正常速度"), QStringLiteral("快速")});
        layout->addWidget(combo);
        layout->addWidget(new QSpinBox);
        layout->addWidget(new QSlider(Qt::Horizontal));
        auto* list = new QListWidget;
        for (int i = 0; i < 19; ++i)
            list->addItem(QStringLiteral("方案 %1").arg(i + 1));
        layout->addWidget(list);
        auto* tree = new QTreeWidget;
        for (int i = 0; i < 10; ++i)
            new QTreeWidgetItem(tree, {QStringLiteral("场景 %1").arg(i)});
        layout->addWidget(tree);
        auto* progress = new QProgressBar;
        progress->setValue(40);
        layout->addWidget(progress);
        auto* disabled = new QPushButton(QStringLiteral("应用"));
        disabled->setEnabled(false);
        layout->addWidget(disabled);
        layout->addWidget(new QPushButton(QStringLiteral("确定(&O)")));
        tabs->addTab(w, QStringLiteral("页 %1").arg(page + 1));
    }
    return dialog;
}

void SwitchSkinWithWindowsOpen(benchmark::State& state)
{
    const std::unique_ptr<PackageFile> content = PackageFile::open(QStringLiteral(CONTENT_PACKAGE)).value();
    std::vector<package::SkinData> skins;
    for (int n = 1; n <= SkinBook::kCount; ++n)
        skins.push_back(*SkinBook::load(*content, n));

    Settings settings = Settings::defaults();
    WordBarWindow bar(settings);
    bar.showSentence(QStringLiteral("はじめまして、田中です。"), QStringLiteral("初次见面，我是田中。"));
    bar.show();
    QStringList ranking;
    for (int i = 0; i < 30; ++i)
        ranking << QStringLiteral("学习者%1|%2|2026-12-13").arg(i).arg(100 - i);
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.push_back(std::make_unique<RankingWindow>(ranking));
    windows.push_back(std::make_unique<GrammarWindow>(*content));
    windows.push_back(std::make_unique<AboutWindow>(QString(), QString(), QString()));
    windows.push_back(optionsLikeDialog());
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
