#include "audio/Mixer.h"
#include "support/TextTable.h"

#include <gtest/gtest.h>

using namespace talvora;
using namespace talvora::audio;

namespace {

MixerDestination& destinationNamed(Mixer& m, const QString& name)
{
    for (int d = 0; d < m.deviceCount(); ++d)
        for (int k = 0; k < m.device(d).destinationCount(); ++k)
            if (m.device(d).destination(k).name() == name)
                return m.device(d).destination(k);
    throw std::runtime_error("no such destination");
}

int sourceIndex(const MixerDestination& d, LineRole role)
{
    for (int i = 0; i < d.sourceCount(); ++i)
        if (d.source(i).role() == role)
            return i;
    return -1;
}

TEST(MixerModelTest, ProgramLayout)
{
    Mixer m;
    ASSERT_EQ(m.deviceCount(), 1);
    ASSERT_EQ(m.device(0).destinationCount(), 2);
    MixerDestination& playback = m.device(0).destination(0);
    MixerDestination& recording = m.device(0).destination(1);

    EXPECT_TRUE(playback.master().has(MixerControl::Volume));
    EXPECT_TRUE(playback.master().has(MixerControl::Mute));
    EXPECT_FALSE(playback.master().has(MixerControl::SingleSelect));
    EXPECT_EQ(playback.sourceCount(), 2);

    EXPECT_TRUE(recording.master().has(MixerControl::SingleSelect));
    EXPECT_FALSE(recording.master().has(MixerControl::MultipleSelect));
    EXPECT_EQ(m.recordingSource(), LineRole::Microphone);
    ASSERT_TRUE(recording.selectOnly(sourceIndex(recording, LineRole::OutputMix)));
    EXPECT_EQ(m.recordingSource(), LineRole::OutputMix);
    EXPECT_FALSE(playback.selectOnly(0)) << "a playback destination has no selector";
    EXPECT_FALSE(recording.selectOnly(5));
    EXPECT_EQ(m.recordingSource(), LineRole::OutputMix);
}

TEST(MixerModelTest, SelectOnlyClearsAMultipleChoiceSelector)
{
    MixerDestination d(QStringLiteral("d"), MixerLine(QStringLiteral("m"), static_cast<unsigned>(MixerControl::MultipleSelect)));
    for (const char* name : {"a", "b", "c"})
        d.addSource(MixerLine(QString::fromLatin1(name), 0));
    EXPECT_FALSE(d.isSelected(0));
    ASSERT_TRUE(d.selectOnly(2));
    EXPECT_FALSE(d.isSelected(0));
    EXPECT_TRUE(d.isSelected(2));
    ASSERT_TRUE(d.selectOnly(1));
    EXPECT_TRUE(d.isSelected(1));
    EXPECT_FALSE(d.isSelected(2));
}

TEST(MixerModelTest, VolumeAndMuteOnlyWhereTheLineHasTheControl)
{
    MixerLine full(QStringLiteral("full"), static_cast<unsigned>(MixerControl::Volume) | static_cast<unsigned>(MixerControl::Mute));
    full.setVolume(140);
    EXPECT_EQ(full.volume(), 100);
    full.setVolume(-3);
    EXPECT_EQ(full.volume(), 0);
    EXPECT_EQ(full.gain(), 0.0f);
    full.setVolume(16);
    EXPECT_GT(full.gain(), 0.6f) << "low mixer levels stay clearly audible";
    full.setMuted(true);
    EXPECT_EQ(full.gain(), 0.0f);

    MixerLine bare(QStringLiteral("bare"), 0);
    bare.setVolume(10);
    bare.setMuted(true);
    EXPECT_EQ(bare.volume(), 100);
    EXPECT_FALSE(bare.isMuted());
}

// The mixer set-ups of start-up, the repeater and the MP3 export look lines up by these name
// lists; they must find the program's own lines the way the set-ups compare names.
TEST(MixerModelTest, NameListsFindTheProgramsLines)
{
    Mixer m;
    const QString recordingName = tx(Text::MixerRecordingName);
    const QString playbackName = tx(Text::MixerPlaybackName);
    auto equalsAny = [](const QString& s, std::initializer_list<Text> ids, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
        for (Text id : ids)
            if (s.compare(tx(id), cs) == 0)
                return true;
        return false;
    };
    auto containsAny = [](const QString& s, std::initializer_list<Text> ids) {
        for (Text id : ids)
            if (s.contains(tx(id)))
                return true;
        return false;
    };

    // The recording destination is named-recording and is the one searched for.
    EXPECT_TRUE(containsAny(recordingName, {Text::MixerNameR1, Text::MixerNameR2}));
    EXPECT_TRUE(equalsAny(recordingName, {Text::MixerNameR3, Text::MixerNameR4, Text::MixerNameR5})
                || recordingName.contains(tx(Text::MixerNameR6)));
    // The playback destination is neither.
    EXPECT_FALSE(containsAny(playbackName, {Text::MixerNameR1, Text::MixerNameR2, Text::MixerNameR6}));

    const MixerDestination& recording = destinationNamed(m, recordingName);
    const QString microphone = recording.source(sourceIndex(recording, LineRole::Microphone)).name();
    const QString outputMix = recording.source(sourceIndex(recording, LineRole::OutputMix)).name();
    EXPECT_TRUE(equalsAny(microphone, {Text::MixerNameM1, Text::MixerNameM5, Text::MixerNameM2, Text::MixerNameM4},
                          Qt::CaseInsensitive));
    EXPECT_TRUE(equalsAny(outputMix,
                          {Text::MixerNameS1, Text::MixerNameS2, Text::MixerNameS3, Text::MixerNameS4, Text::MixerNameS5,
                           Text::MixerNameS6, Text::MixerNameS7, Text::MixerNameS8},
                          Qt::CaseInsensitive));

    const MixerDestination& playback = destinationNamed(m, playbackName);
    const QString wave = playback.source(sourceIndex(playback, LineRole::WavePlayback)).name();
    const QString music = playback.source(sourceIndex(playback, LineRole::Music)).name();
    EXPECT_TRUE(wave.contains(tx(Text::MixerNameP1)) || wave == tx(Text::MixerNameP2));
    // Playback lines are never taken for microphones (which the set-ups mute).
    for (const QString& line : {wave, music}) {
        EXPECT_FALSE(containsAny(line, {Text::MixerNameM1, Text::MixerNameM2})) << line.toStdString();
        EXPECT_FALSE(equalsAny(line, {Text::MixerNameM3, Text::MixerNameM4})) << line.toStdString();
    }
}

} // namespace
