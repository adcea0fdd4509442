#include "AudioTestSupport.h"

#include "audio/MidiDecoder.h"
#include "audio/Mixer.h"
#include "audio/MusicPlayer.h"
#include "audio/Recorder.h"
#include "audio/WavePlayer.h"

#include <QFile>

#include <cmath>

namespace talvora::audio::test {

namespace {

struct Track {
    const char* name;
    const char* file;
    qint64 lengthMs;
};

class MusicPlayerTest : public VirtualClockTest, public ::testing::WithParamInterface<Track> {
protected:
    QString makeTrack(const Track& t)
    {
        const QString path = tempPath(QString::fromLatin1(t.file));
        const bool written = path.endsWith(u".mp3") ? writeToneMp3(path, static_cast<double>(t.lengthMs) / 1000, 440)
                                                     : writeMidi(path, static_cast<int>(t.lengthMs / 500));
        EXPECT_TRUE(written);
        return path;
    }
};

TEST_P(MusicPlayerTest, PlaysToItsEndAndReportsIt)
{
    const Track& t = GetParam();
    // Record the output mix alongside, to hear that the music really plays.
    for (int i = 0; i < mixer().device(0).destination(1).sourceCount(); ++i)
        if (mixer().device(0).destination(1).source(i).role() == LineRole::OutputMix)
            mixer().device(0).destination(1).selectOnly(i);
    Recorder recorder;
    const QString recording = tempPath(QStringLiteral("music.wav"));
    ASSERT_TRUE(recorder.recordToFile(recording));

    MusicPlayer player;
    ASSERT_TRUE(player.open(makeTrack(t))) << player.errorText().toStdString();
    EXPECT_NEAR(static_cast<double>(player.length()), static_cast<double>(t.lengthMs), 30);
    EXPECT_EQ(player.position(), 0);
    int finishedCount = 0;
    qint64 finishedAt = -1;
    QObject::connect(&player, &MusicPlayer::finished, [&] {
        ++finishedCount;
        finishedAt = m_clock.nowMs();
    });

    const qint64 start = m_clock.nowMs();
    player.play();
    EXPECT_TRUE(player.isPlaying());
    m_clock.advance(t.lengthMs / 2);
    EXPECT_NEAR(static_cast<double>(player.position()), static_cast<double>(t.lengthMs / 2), 15);
    EXPECT_LT(player.position(), player.length());
    ASSERT_TRUE(m_clock.advanceUntil([&] { return finishedCount > 0; }, t.lengthMs * 2));
    EXPECT_NEAR(static_cast<double>(finishedAt - start), static_cast<double>(player.length()), 40);
    EXPECT_EQ(player.position(), player.length());
    EXPECT_FALSE(player.isPlaying());
    m_clock.advance(500);
    EXPECT_EQ(finishedCount, 1);
    recorder.stop();

    const Frames rec = decodeWithSox(recording);
    EXPECT_GT(rmsLevel(rec, 0.1, static_cast<double>(t.lengthMs) / 2000), 0.01);

    // Playing again starts from the beginning.
    player.play();
    m_clock.advance(100);
    EXPECT_NEAR(static_cast<double>(player.position()), 100, 15);
    player.stop();
}

INSTANTIATE_TEST_SUITE_P(Formats, MusicPlayerTest,
    ::testing::Values(Track{"Mp3", "tone.mp3", 2000}, Track{"Midi", "note.mid", 2000}),
    [](const auto& info) { return std::string(info.param.name); });

double decibels(double ratio)
{
    return 20 * std::log10(ratio);
}

TEST_F(VirtualClockTest, MusicStepsBackWhileTheWaveLinePlaysAndFollowsItsVolume)
{
    MixerDestination& recording = mixer().device(0).destination(1);
    for (int i = 0; i < recording.sourceCount(); ++i)
        if (recording.source(i).role() == LineRole::OutputMix)
            recording.selectOnly(i);
    const QString tune = tempPath(QStringLiteral("tune.mp3"));
    const QString voice = tempPath(QStringLiteral("voice.wav"));
    ASSERT_TRUE(writeToneMp3(tune, 4, 440));
    // Quiet, so that the mix during it is almost only the music: about -43 dBFS.
    ASSERT_TRUE(writeToneWav(voice, 0.5, 1000, 0.01));
    Recorder recorder;
    const QString recorded = tempPath(QStringLiteral("mix.wav"));
    ASSERT_TRUE(recorder.recordToFile(recorded));
    MusicPlayer music;
    ASSERT_TRUE(music.open(tune));
    music.play();
    m_clock.advance(1000);
    WavePlayer wave;
    ASSERT_TRUE(wave.play(voice));
    m_clock.advance(1500); // the voice, the hold and the way back up
    music.setVolume(50);
    m_clock.advance(600);
    recorder.stop();

    const Frames mix = decodeWithSox(recorded);
    const double alone = rmsLevel(mix, 0.5, 0.95);
    EXPECT_NEAR(decibels(rmsLevel(mix, 1.1, 1.5) / alone), -6, 0.5); // down within 100 ms
    EXPECT_NEAR(decibels(rmsLevel(mix, 2.3, 2.5) / alone), 0, 0.5);  // back up after the voice
    EXPECT_NEAR(decibels(rmsLevel(mix, 2.55, 3.05) / alone), -12, 0.5);
}

TEST(MusicPlayerErrorTest, AFileItCannotOpenGivesAnErrorNamingIt)
{
    QTemporaryDir dir;
    const QString garbage = dir.filePath(QStringLiteral("garbage.mid"));
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a midi file");
    f.close();
    for (const QString& path : {dir.filePath(QStringLiteral("missing.mp3")), garbage}) {
        MusicPlayer player;
        EXPECT_FALSE(player.open(path));
        EXPECT_TRUE(player.errorText().contains(path)) << player.errorText().toStdString();
        player.play();
        EXPECT_FALSE(player.isPlaying());
        EXPECT_EQ(player.length(), 0);
    }
}

// Header with `division` ticks per beat, then one track of `events` (delta times included).
QByteArray smf(quint16 division, const QByteArray& events)
{
    QByteArray out = QByteArray::fromHex("4d546864 00000006 0000 0001");
    out += char(division >> 8);
    out += char(division & 0xFF);
    out += QByteArray::fromHex("4d54726b");
    const auto len = static_cast<quint32>(events.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((len >> shift) & 0xFF);
    return out + events;
}

struct LengthCase {
    const char* name;
    QByteArray data;
    qint64 ms;
};

class MidiLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(MidiLengthTest, FollowsTheTempoMap)
{
    EXPECT_EQ(midiLengthMs(GetParam().data), GetParam().ms);
}

INSTANTIATE_TEST_SUITE_P(Files, MidiLengthTest,
    ::testing::Values(
        // 96 ticks per beat at the default 120 bpm: 192 ticks = 1 s.
        LengthCase{"DefaultTempo", smf(96, QByteArray::fromHex("00903c64 8140803c00 00ff2f00")), 1000},
        // 60 bpm for the first beat, then 120 bpm for two beats.
        LengthCase{"TempoChange", smf(96, QByteArray::fromHex("00ff51030f4240 00903c64 60ff510307a120 8140803c00 00ff2f00")), 2000},
        // Running status: the note off reuses the note-on status byte.
        LengthCase{"RunningStatus", smf(96, QByteArray::fromHex("00903c64 81403c00 00ff2f00")), 1000},
        // 25 frames per second, 40 ticks per frame: 1000 ticks a second.
        LengthCase{"SmpteTime", smf(0xE728, QByteArray::fromHex("00903c64 8768803c00 00ff2f00")), 1000},
        LengthCase{"NotMidi", QByteArray("RIFF....WAVEfmt "), -1},
        LengthCase{"Truncated", smf(96, QByteArray::fromHex("00903c")), -1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace talvora::audio::test
