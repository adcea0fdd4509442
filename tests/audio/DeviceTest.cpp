// The engine with a real sound device, on the real clock: runs where a sound server offers a
// default output and input (for example a PulseAudio null sink with its monitor remapped as a
// source), skipped elsewhere.
#include "AudioTestSupport.h"

#include "audio/AudioEngine.h"
#include "audio/Mixer.h"
#include "audio/Recorder.h"
#include "audio/WavePlayer.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaDevices>
#include <QTimer>

namespace talvora::audio::test {

namespace {

void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        runEventLoopFor(20);
    return done();
}

TEST(DeviceTest, TheEnginePlaysToTheDeviceAtTheClocksPace)
{
    if (QMediaDevices::defaultAudioOutput().isNull())
        GTEST_SKIP() << "no sound output";
    QTemporaryDir dir;
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(writeToneWav(tone, 0.6, 440, 0.5));
    WavePlayer player;
    bool played = false;
    QObject::connect(&player, &WavePlayer::deactivated, [&] { played = true; });
    ASSERT_TRUE(player.play(tone));
    EXPECT_TRUE(audioEngine().isPlayingToDevice());
    EXPECT_TRUE(waitFor([&] { return played; }, 5000));
    EXPECT_TRUE(audioEngine().isPlayingToDevice()) << "the device kept working";
}

TEST(DeviceTest, TheMicrophoneRecordsIntoAValidFile)
{
    if (QMediaDevices::defaultAudioInput().isNull())
        GTEST_SKIP() << "no sound input";
    QTemporaryDir dir;
    const QString heard = dir.filePath(QStringLiteral("heard.wav"));
    mixer() = Mixer(); // the microphone is the recording source
    Recorder recorder;
    ASSERT_TRUE(recorder.recordToFile(heard)) << recorder.errorText().toStdString();
    runEventLoopFor(1000);
    const qint64 position = recorder.position();
    bool closed = false;
    QObject::connect(&recorder, &Recorder::deactivated, [&] { closed = true; });
    recorder.stop();
    ASSERT_TRUE(waitFor([&] { return closed; }, 1000));
    EXPECT_NEAR(seconds(decodeWithSox(heard)) * 1000, static_cast<double>(position), 1);
}

} // namespace

} // namespace talvora::audio::test
