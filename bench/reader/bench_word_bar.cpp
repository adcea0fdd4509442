// A sentence on the word bar with its readings: the ruby form from the stored reading (as the
// content package gives it) and the bar's fitting and layout, for the longest built-in sentence
// in every reading mode. Goal: at most 2 ms a sentence (median).
#include "BuiltInSentences.h"
#include "audio/KanaReader.h"
#include "audio/RubyText.h"
#include "reader/WordBarWindow.h"
#include "support/Settings.h"

#include <benchmark/benchmark.h>

using namespace talvora;

namespace {

void BM_RubyForm(benchmark::State& state)
{
    const QString sentence = testing::longestBuiltInSentence().first;
    audio::KanaReader::addKnownReadings({audio::KanaReader::knownReadingLine(sentence)});
    for (auto _ : state)
        benchmark::DoNotOptimize(audio::rubyText(sentence));
}

void BM_SentenceOnTheBar(benchmark::State& state)
{
    const auto [japanese, chinese] = testing::longestBuiltInSentence();
    const QString other = QStringLiteral("はい。");
    audio::KanaReader::addKnownReadings({audio::KanaReader::knownReadingLine(japanese), audio::KanaReader::knownReadingLine(other)});
    Settings settings = Settings::defaults();
    settings.ShowReading = static_cast<int>(state.range(0));
    WordBarWindow bar(settings);
    bar.setScreenGeometry(QRect(0, 0, 800, 600), QRect(0, 0, 800, 570));
    bar.applyLabelSettings();
    bar.show();
    for (auto _ : state) {
        bar.showSentence(japanese, chinese);
        state.PauseTiming();
        bar.showSentence(other, chinese);
        state.ResumeTiming();
    }
    state.counters["bar_width"] = bar.width();
    state.counters["bar_height"] = bar.height();
}

} // namespace

BENCHMARK(BM_RubyForm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SentenceOnTheBar)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
