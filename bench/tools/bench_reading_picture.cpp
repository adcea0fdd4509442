// The repeater's picture after a recording: from the end of a 5-second recording (the WAV file
// on disk) to the picture of both readings drawn, the model's contour already known. Goal:
// at most 100 ms.
#include "audio/AudioEngine.h"
#include "audio/SpeechSynthesizer.h"
#include "audio/WavWriter.h"
#include "support/TextTable.h"
#include "tools/repeater/ReadingPicture.h"

#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace talvora;

namespace {

// Five seconds of speech as a learner's recording would hold it.
QString writeRecording(const QTemporaryDir& dir)
{
    std::vector<float> frames;
    while (frames.size() < size_t(5 * audio::kSampleRate * audio::kChannels)) {
        const audio::RenderedSpeech s =
            audio::renderSpeech(QStringLiteral("今日はいい天気ですね。散歩に行きましょう。"), tx(Text::SpeechModeMale));
        frames.insert(frames.end(), s.frames.begin(), s.frames.end());
    }
    frames.resize(size_t(5 * audio::kSampleRate * audio::kChannels));
    const QString path = dir.filePath(QStringLiteral("recording.wav"));
    audio::WavWriter wav;
    if (!wav.open(path) || !wav.write(frames.data(), qint64(frames.size() / audio::kChannels)) || !wav.close())
        return {};
    return path;
}

void RecordingToPicture(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = writeRecording(dir);
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the recording");
        return;
    }
    ReadingPicture picture;
    picture.resize(560, 150);
    picture.setModel(analyseReadingFile(path));
    QImage image(picture.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        picture.setLearner(analyseReadingFile(path));
        picture.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(RecordingToPicture)->Unit(benchmark::kMillisecond);

} // namespace
