#include "AudioTestSupport.h"

#include "audio/AudioEngine.h"
#include "audio/Mixer.h"
#include "audio/Recorder.h"
#include "audio/WavePlayer.h"
#include "support/TextTable.h"

#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>

#include <cmath>

namespace talvora::audio::test {

namespace {

MixerDestination& playback()
{
    return mixer().device(0).destination(0);
}

MixerDestination& recording()
{
    return mixer().device(0).destination(1);
}

MixerLine& line(MixerDestination& d, LineRole role)
{
    for (int i = 0; i < d.sourceCount(); ++i)
        if (d.source(i).role() == role)
            return d.source(i);
    throw std::runtime_error("no such line");
}

void selectOutputMix()
{
    for (int i = 0; i < recording().sourceCount(); ++i)
        if (recording().source(i).role() == LineRole::OutputMix)
            recording().selectOnly(i);
}

// Every level at 100 %: what is recorded is what was played.
void setUnityLevels()
{
    for (MixerDestination* d : {&playback(), &recording()}) {
        d->master().setVolume(100);
        for (int i = 0; i < d->sourceCount(); ++i)
            d->source(i).setVolume(100);
    }
}

const double kToneRms = 0.5 / std::sqrt(2.0);

class RecorderTest : public VirtualClockTest {
protected:
    void SetUp() override
    {
        VirtualClockTest::SetUp();
        selectOutputMix();
        m_tone = tempPath(QStringLiteral("tone.wav"));
        ASSERT_TRUE(writeToneWav(m_tone, 1.0, 440, 0.5));
    }

    // Records the output mix: 200 ms of quiet, `wav` played to its end, 200 ms of quiet.
    Frames recordPlaying(const QString& wav)
    {
        const QString out = tempPath(QStringLiteral("recording.wav"));
        Recorder recorder;
        WavePlayer player;
        bool playerDone = false;
        bool recorderDone = false;
        QObject::connect(&player, &WavePlayer::deactivated, [&] { playerDone = true; });
        QObject::connect(&recorder, &Recorder::deactivated, [&] { recorderDone = true; });
        EXPECT_TRUE(recorder.recordToFile(out)) << recorder.errorText().toStdString();
        m_clock.advance(200);
        EXPECT_TRUE(player.play(wav)) << player.errorText().toStdString();
        EXPECT_TRUE(m_clock.advanceUntil([&] { return playerDone; }, 60000));
        m_clock.advance(200);
        recorder.stop();
        EXPECT_TRUE(m_clock.advanceUntil([&] { return recorderDone; }, 1000));
        return decodeWithSox(out);
    }

    QString m_tone;
};

TEST_F(RecorderTest, OutputMixRecordingHoldsThePlayedSoundAtItsLevelAndLength)
{
    setUnityLevels();
    const Frames rec = recordPlaying(m_tone);
    ASSERT_FALSE(rec.empty());
    EXPECT_NEAR(seconds(rec), 1.4, 0.03);
    EXPECT_NEAR(soundStart(rec), 0.2, 0.02);
    EXPECT_NEAR(soundSpan(rec), 1.0, 0.02);
    EXPECT_NEAR(rmsLevel(rec, 0.3, 1.1), kToneRms, kToneRms * 0.02);
    EXPECT_LT(rmsLevel(rec, 0, 0.18), 0.001);
}

TEST_F(RecorderTest, ExportMixerLevelsGiveAClearlyAudibleRecording)
{
    // The levels the MP3 export sets: playback master and wave line 50 %, recording master
    // 16 %, output-mix line 9 %.
    playback().master().setVolume(50);
    line(playback(), LineRole::WavePlayback).setVolume(50);
    recording().master().setVolume(16);
    line(recording(), LineRole::OutputMix).setVolume(9);
    const Frames rec = recordPlaying(m_tone);
    const double level = rmsLevel(rec, 0.3, 1.1);
    EXPECT_GT(level, kToneRms * 0.2);
    EXPECT_LT(level, kToneRms);
}

TEST_F(RecorderTest, OtherRatesAndChannelsPlayForTheirLength)
{
    setUnityLevels();
    const QString mono = tempPath(QStringLiteral("mono22k.wav"));
    ASSERT_TRUE(writeToneWav(mono, 1.5, 300, 0.5, 22050, 1));
    const Frames rec = recordPlaying(mono);
    EXPECT_NEAR(soundSpan(rec), 1.5, 0.02);
    EXPECT_NEAR(rmsLevel(rec, 0.3, 1.6), kToneRms, kToneRms * 0.03);
}

struct LevelCase {
    const char* name;
    int waveVolume;
    bool muteWave;
    bool muteMaster;
    bool muteRecording;
    double expected; // times the level at 100 %
};

class RecorderLevelTest : public RecorderTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(RecorderLevelTest, MixerVolumeAndMuteChangeWhatIsRecorded)
{
    const LevelCase& c = GetParam();
    setUnityLevels();
    line(playback(), LineRole::WavePlayback).setVolume(c.waveVolume);
    line(playback(), LineRole::WavePlayback).setMuted(c.muteWave);
    playback().master().setMuted(c.muteMaster);
    recording().master().setMuted(c.muteRecording);
    const Frames rec = recordPlaying(m_tone);
    EXPECT_NEAR(rmsLevel(rec, 0.3, 1.1), kToneRms * c.expected, kToneRms * 0.02);
}

INSTANTIATE_TEST_SUITE_P(Lines, RecorderLevelTest,
    ::testing::Values(LevelCase{"Full", 100, false, false, false, 1.0},
                      LevelCase{"Quarter", 25, false, false, false, std::pow(0.25, 0.25)},
                      LevelCase{"Zero", 0, false, false, false, 0.0},
                      LevelCase{"WaveMuted", 100, true, false, false, 0.0},
                      LevelCase{"PlaybackMasterMuted", 100, false, true, false, 0.0},
                      LevelCase{"RecordingMasterMuted", 100, false, false, true, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecorderTest, SilentDeviceKeepsTheClocksPace)
{
    EXPECT_FALSE(audioEngine().isPlayingToDevice());
    const QString two = tempPath(QStringLiteral("two.wav"));
    ASSERT_TRUE(writeToneWav(two, 2.0, 440, 0.5));
    WavePlayer player;
    qint64 endedAt = -1;
    QObject::connect(&player, &WavePlayer::deactivated, [&] { endedAt = m_clock.nowMs(); });
    Recorder recorder;
    ASSERT_TRUE(recorder.recordToFile(tempPath(QStringLiteral("r.wav"))));
    const qint64 start = m_clock.nowMs();
    ASSERT_TRUE(player.play(two));
    m_clock.advance(1500);
    EXPECT_NEAR(static_cast<double>(recorder.position()), 1500, 10);
    ASSERT_TRUE(m_clock.advanceUntil([&] { return endedAt >= 0; }, 5000));
    EXPECT_NEAR(static_cast<double>(endedAt - start), 2000, 20);
    recorder.stop();
}

TEST_F(RecorderTest, EventsComeInOrderAndTheFileIsClosedAtDeactivate)
{
    Recorder recorder;
    QStringList events;
    std::vector<int> levels;
    double secondsAtDeactivate = -1;
    const QString out = tempPath(QStringLiteral("events.wav"));
    QObject::connect(&recorder, &Recorder::activated, [&] { events << QStringLiteral("activated"); });
    QObject::connect(&recorder, &Recorder::level, [&](int level) {
        levels.push_back(level);
        EXPECT_TRUE(recorder.isActive());
    });
    QObject::connect(&recorder, &Recorder::deactivated, [&] {
        events << QStringLiteral("deactivated");
        secondsAtDeactivate = seconds(decodeWithSox(out));
    });

    ASSERT_TRUE(recorder.recordToFile(out));
    EXPECT_TRUE(events.isEmpty()) << "activate arrives through the event loop";
    WavePlayer player;
    player.play(m_tone);
    m_clock.advance(1000);
    const qint64 position = recorder.position();
    recorder.stop();
    EXPECT_EQ(events, QStringList{QStringLiteral("activated")}) << "deactivate arrives through the event loop";
    m_clock.advance(0);
    EXPECT_EQ(events, (QStringList{QStringLiteral("activated"), QStringLiteral("deactivated")}));

    EXPECT_NEAR(secondsAtDeactivate * 1000, static_cast<double>(position), 1);
    EXPECT_NEAR(static_cast<double>(levels.size()), 10, 1) << "one level per 100 ms buffer";
    for (int level : levels) {
        EXPECT_GE(level, 0);
        EXPECT_LE(level, 100);
    }
    EXPECT_GT(*std::max_element(levels.begin(), levels.end()), 20);
}

TEST_F(RecorderTest, WavePlayerReportsLevelsAndDeactivatesOnceOnStop)
{
    WavePlayer player;
    int deactivations = 0;
    std::vector<int> levels;
    QObject::connect(&player, &WavePlayer::deactivated, [&] { ++deactivations; });
    QObject::connect(&player, &WavePlayer::level, [&](int level) { levels.push_back(level); });
    ASSERT_TRUE(player.play(m_tone));
    m_clock.advance(500);
    EXPECT_TRUE(player.isActive());
    player.stop();
    player.stop();
    EXPECT_EQ(deactivations, 0) << "deactivate arrives through the event loop";
    m_clock.advance(1000);
    EXPECT_EQ(deactivations, 1);
    EXPECT_FALSE(player.isActive());
    ASSERT_NEAR(static_cast<double>(levels.size()), 5, 1);
    EXPECT_NEAR(levels.front(), 50, 1) << "the file's own level";
}

TEST_F(RecorderTest, FilesThatDoNotOpenGiveAnErrorNamingThem)
{
    const QString missing = tempPath(QStringLiteral("missing.wav"));
    WavePlayer player;
    EXPECT_FALSE(player.play(missing));
    EXPECT_TRUE(player.errorText().contains(missing));
    EXPECT_FALSE(player.isActive());

    const QString unwritable = tempPath(QStringLiteral("no/such/folder/r.wav"));
    Recorder recorder;
    EXPECT_FALSE(recorder.recordToFile(unwritable));
    EXPECT_TRUE(recorder.errorText().contains(unwritable));
    EXPECT_FALSE(recorder.isActive());
}

TEST_F(RecorderTest, MissingMicrophoneGivesAClearError)
{
    if (!QMediaDevices::defaultAudioInput().isNull())
        GTEST_SKIP() << "this machine has a microphone";
    mixer() = Mixer(); // the microphone is selected
    Recorder recorder;
    const QString out = tempPath(QStringLiteral("mic.wav"));
    EXPECT_FALSE(recorder.recordToFile(out));
    EXPECT_EQ(recorder.errorText(), tx(Text::NoMicrophoneError));
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace

} // namespace talvora::audio::test
