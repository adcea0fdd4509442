// The sound server going away and coming back under a running program: a private PulseAudio
// (started for this binary before Qt Multimedia first looks for one) is killed and started
// again. The output goes back to the device at the next sound, and a microphone recording
// cut off by the server's death says so. Skipped where PulseAudio is not installed.
#include "SoundFiles.h"

#include "audio/AudioEngine.h"
#include "audio/Mixer.h"
#include "audio/Recorder.h"
#include "audio/WavePlayer.h"
#include "support/TextTable.h"

#include <QAudioDevice>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace talvora::audio::test {

namespace {

// A PulseAudio of this process alone, with a null sink whose monitor is the default source.
class PrivateSoundServer {
public:
    PrivateSoundServer()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
            return;
        QDir(m_runtime.path()).mkdir(QStringLiteral("home"));
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HOME", QFile::encodeName(m_runtime.filePath(QStringLiteral("home"))));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        qunsetenv("PULSE_SERVER");
        m_available = start();
    }
    ~PrivateSoundServer() { stop(); }

    bool available() const { return m_available; }
    bool start()
    {
        return run(QStringLiteral("pulseaudio"),
                   {QStringLiteral("-D"), QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--system=false"),
                    QStringLiteral("-n"), QStringLiteral("--load=module-null-sink sink_name=nullsink rate=44100"),
                    QStringLiteral("--load=module-native-protocol-unix")})
            && run(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                                             QStringLiteral("master=nullsink.monitor"), QStringLiteral("source_name=loopin")})
            && run(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("loopin")});
    }
    void stop() { run(QStringLiteral("pulseaudio"), {QStringLiteral("--kill")}); }

private:
    static bool run(const QString& program, const QStringList& arguments)
    {
        QProcess p;
        p.start(program, arguments);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir m_runtime;
    bool m_available = false;
};

// Started at the first test, before anything of Qt Multimedia runs: it connects to the server
// that the environment names at its first use.
PrivateSoundServer& soundServer()
{
    static PrivateSoundServer server;
    return server;
}

bool waitFor(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

class SoundServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!soundServer().available())
            GTEST_SKIP() << "PulseAudio is not installed";
        mixer() = Mixer();
        ASSERT_TRUE(writeToneWav(tone(), 12.0, 440, 0.3));
        ASSERT_TRUE(writeToneWav(beep(), 0.3, 880, 0.3));
    }
    void TearDown() override
    {
        if (soundServer().available() && QMediaDevices::defaultAudioOutput().isNull())
            soundServer().start();
    }

    // The server dies and comes back; Qt Multimedia finds it again by itself.
    void restartServer()
    {
        soundServer().stop();
        ASSERT_TRUE(waitFor([] { return !audioEngine().isPlayingToDevice(); }, 5000)) << "the dead device is dropped";
        ASSERT_TRUE(soundServer().start());
        ASSERT_TRUE(waitFor([] { return !QMediaDevices::defaultAudioOutput().isNull(); }, 10000));
    }

    QString tone() const { return dir.filePath(QStringLiteral("tone.wav")); }
    QString beep() const { return dir.filePath(QStringLiteral("beep.wav")); }
    QTemporaryDir dir;
};

TEST_F(SoundServerTest, TheNextSoundAfterARestartPlaysOnTheDeviceAgain)
{
    // A long sound plays across the whole outage: the engine never rests, so the device must
    // come back at the next sound that arrives, not only when the engine wakes.
    WavePlayer music;
    bool musicEnded = false;
    QObject::connect(&music, &WavePlayer::deactivated, [&] { musicEnded = true; });
    ASSERT_TRUE(music.play(tone()));
    ASSERT_TRUE(waitFor([] { return audioEngine().isPlayingToDevice(); }, 2000));
    restartServer();
    EXPECT_FALSE(musicEnded) << "the sound went on in time on the silent device";

    // Qt Multimedia needs a moment to find the server again; a sound or two may still go to
    // the silent device meanwhile.
    WavePlayer speech;
    EXPECT_TRUE(waitFor([&] {
        speech.play(beep());
        return audioEngine().isPlayingToDevice();
    }, 10000));
    EXPECT_FALSE(musicEnded) << "the long sound is still playing: the engine never rested";
    music.stop();
}

TEST_F(SoundServerTest, AMicrophoneRecordingCutByTheServersDeathSaysSo)
{
    Recorder recorder;
    QString cut;
    bool deactivated = false;
    QObject::connect(&recorder, &Recorder::cut, [&](const QString& message) { cut = message; });
    QObject::connect(&recorder, &Recorder::deactivated, [&] { deactivated = true; });
    const QString file = dir.filePath(QStringLiteral("heard.wav"));
    // The server may have come back only a moment ago (the test before restarts it).
    bool started = false;
    ASSERT_TRUE(waitFor([&] { return started || (started = recorder.recordToFile(file)); }, 10000))
        << recorder.errorText().toStdString();
    ASSERT_TRUE(waitFor([&] { return recorder.position() >= 500; }, 5000));
    soundServer().stop();
    ASSERT_TRUE(waitFor([&] { return deactivated; }, 5000));
    EXPECT_FALSE(cut.isEmpty());
    EXPECT_EQ(recorder.errorText(), cut);
    EXPECT_TRUE(cut.startsWith(tx(Text::RecordingCut).left(5))) << cut.toStdString();
    EXPECT_FALSE(recorder.isActive());
    // The file holds what came before the cut.
    EXPECT_NEAR(seconds(decodeWithSox(file)) * 1000, static_cast<double>(recorder.position()), 1);

    // Once the server is back, the next recording reaches it.
    ASSERT_TRUE(soundServer().start());
    ASSERT_TRUE(waitFor([] { return !QMediaDevices::defaultAudioInput().isNull(); }, 10000));
    Recorder again;
    started = false;
    EXPECT_TRUE(waitFor([&] { return started || (started = again.recordToFile(dir.filePath(QStringLiteral("again.wav")))); }, 10000))
        << again.errorText().toStdString();
    EXPECT_TRUE(waitFor([&] { return again.position() >= 300; }, 5000));
    again.stop();
}

} // namespace

} // namespace talvora::audio::test
