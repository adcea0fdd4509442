#include "Mp3Probe.h"

#include "audio/Mixer.h"
#include "audio/SpeechEngine.h"
#include "export/ExportMixer.h"
#include "export/Mp3Export.h"
#include "support/Clock.h"
#include "support/TextTable.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace talvora::mp3::test {

namespace {

ExportScene threeSentences()
{
    return {QStringLiteral("商务"), QStringLiteral("初次见面"),
            {QStringLiteral("はじめまして。"), QStringLiteral("よろしく。"), QStringLiteral("こちらこそ。")}};
}

// Speaks through the speech engine and notes who spoke.
class NotedVoices : public ExportVoices {
public:
    explicit NotedVoices(const ExportChoices& choices) : engine(choices) {}
    void speak(bool speakerA, const QString& utterance) override
    {
        speakers += speakerA ? u'A' : u'B';
        engine.listener = listener;
        engine.speak(speakerA, utterance);
    }
    void stopAll() override { engine.stopAll(); }

    EngineVoices engine;
    QString speakers;
};

class Mp3ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Clock::setInstance(&m_clock);
        audio::mixer() = audio::Mixer();
        m_choices.folder = m_dir.filePath(QStringLiteral("out/Talvora"));
        m_choices.voiceA = audio::speechEngine().modeIds().value(1);
        m_choices.voiceB = audio::speechEngine().modeIds().value(0);
    }
    void TearDown() override
    {
        m_clock.advance(50);
        Clock::setInstance(nullptr);
    }

    // Runs `exporter` to its end on the virtual clock.
    Mp3Export::Outcome run(Mp3Export& exporter)
    {
        std::optional<Mp3Export::Outcome> outcome;
        QObject::connect(&exporter, &Mp3Export::finished, [&](Mp3Export::Outcome o) { outcome = o; });
        exporter.start();
        EXPECT_TRUE(m_clock.advanceUntil([&] { return outcome.has_value(); }, 600000));
        return outcome.value_or(Mp3Export::Outcome::Failed);
    }

    QStringList folderFiles() const { return QDir(m_choices.folder).entryList(QDir::Files | QDir::Hidden); }

    VirtualClock m_clock;
    QTemporaryDir m_dir;
    ExportChoices m_choices;
};

TEST_F(Mp3ExportTest, FastExportWritesTaggedMp3AndLyricsInTimeWithTheAudio)
{
    m_choices.lyrics = true;
    m_choices.pauseSeconds = 2;
    Mp3Export exporter(m_choices, {threeSentences()});
    ASSERT_EQ(run(exporter), Mp3Export::Outcome::Done);
    EXPECT_EQ(folderFiles(), QStringList({QStringLiteral("商务-初次见面.lrc"), QStringLiteral("商务-初次见面.mp3")}));

    const QJsonObject info = probeMp3(QDir(m_choices.folder).filePath(QStringLiteral("商务-初次见面.mp3")));
    ASSERT_FALSE(info.isEmpty());
    const double seconds = info[u"decoded_seconds"].toDouble();
    EXPECT_NEAR(seconds, exporter.audioMs() / 1000.0, 0.1);
    EXPECT_GT(seconds, 4.0); // three utterances and two pauses of 2 s
    EXPECT_EQ(info[u"id3v2"].toObject()[u"TIT2"].toString(), QStringLiteral("商务-初次见面"));
    EXPECT_EQ(info[u"id3v1"].toObject()[u"title"].toString(), QStringLiteral("商务-初次见面"));

    TLxJS lrc;
    ASSERT_TRUE(lrc.loadFromFile(QDir(m_choices.folder).filePath(QStringLiteral("商务-初次见面.lrc"))));
    ASSERT_EQ(lrc.Lines.size(), 7);
    EXPECT_EQ(lrc.Lines.at(4), QStringLiteral("[00:00.00]はじめまして。"));
    // Each later reading starts after the one before and its pause.
    EXPECT_GT(lrc.Lines.at(5).mid(1, 8), QStringLiteral("00:02.00"));
    EXPECT_GT(lrc.Lines.at(6).mid(1, 8), lrc.Lines.at(5).mid(1, 8));
}

TEST_F(Mp3ExportTest, WithoutLyricsAnOlderLyricFileIsLeftAlone)
{
    ASSERT_TRUE(QDir().mkpath(m_choices.folder));
    const QString old = QDir(m_choices.folder).filePath(QStringLiteral("商务-初次见面.lrc"));
    ASSERT_TRUE(writeBytes(old, "older"));
    Mp3Export exporter(m_choices, {threeSentences()});
    ASSERT_EQ(run(exporter), Mp3Export::Outcome::Done);
    EXPECT_EQ(readBytes(old), QByteArray("older"));
    EXPECT_EQ(exporter.writtenFiles().size(), 1);
}

TEST_F(Mp3ExportTest, ShortTagTakesTheWholeTitleUpToThirtyBytesElseSmallTitleFirst)
{
    ExportScene fits = threeSentences();
    fits.bigTitle = QStringLiteral("一二三四五六七");    // 14 bytes
    fits.smallTitle = QStringLiteral("一二三四五六七八"); // + "-" + 16 bytes = 31 bytes
    fits.smallTitle.chop(1);
    fits.smallTitle += u'x';                           // 30 bytes
    ExportScene tooLong = fits;
    tooLong.bigTitle += u'y';                          // 31 bytes
    Mp3Export exporter(m_choices, {fits, tooLong});
    ASSERT_EQ(run(exporter), Mp3Export::Outcome::Done);
    const QJsonObject whole = probeMp3(exporter.writtenFiles().value(0))[u"id3v1"].toObject();
    EXPECT_EQ(whole[u"title"].toString(), fits.titleText());
    EXPECT_EQ(whole[u"artist"].toString(), tx(Text::ExportArtist));
    const QJsonObject split = probeMp3(exporter.writtenFiles().value(1))[u"id3v1"].toObject();
    EXPECT_EQ(split[u"title"].toString(), tooLong.smallTitle);
    EXPECT_EQ(split[u"artist"].toString(), tooLong.bigTitle);
    EXPECT_EQ(split[u"album"].toString(), tx(Text::ExportArtist));
    EXPECT_EQ(probeMp3(exporter.writtenFiles().value(1))[u"id3v2"].toObject()[u"TIT2"].toString(), tooLong.titleText());
}

TEST_F(Mp3ExportTest, RealTimeRepeatsAlternateSpeakersWithOneLyricLinePerReading)
{
    m_choices.fast = false;
    m_choices.repeats = 2;
    m_choices.lyrics = true;
    ExportScene scene = threeSentences();
    scene.sentences.removeLast();
    NotedVoices voices(m_choices);
    Mp3Export exporter(m_choices, {scene}, &voices);
    QList<int> read;
    QObject::connect(&exporter, &Mp3Export::reading, [&](int s) { read << s; });
    ASSERT_EQ(run(exporter), Mp3Export::Outcome::Done);
    EXPECT_EQ(voices.speakers, QStringLiteral("ABAB"));
    EXPECT_EQ(read, QList<int>({0, 0, 1, 1}));
    EXPECT_EQ(folderFiles(), QStringList({QStringLiteral("商务-初次见面.lrc"), QStringLiteral("商务-初次见面.mp3")}));
    TLxJS lrc;
    ASSERT_TRUE(lrc.loadFromFile(exporter.writtenFiles().value(1)));
    EXPECT_EQ(lrc.Lines.size(), 8);
    EXPECT_TRUE(lrc.Lines.at(5).endsWith(QStringLiteral("はじめまして。")));
    const QJsonObject info = probeMp3(exporter.writtenFiles().value(0));
    EXPECT_NEAR(info[u"decoded_seconds"].toDouble(), exporter.audioMs() / 1000.0, 0.2);
    // The output mix was the recording source.
    EXPECT_EQ(audio::mixer().recordingSource(), audio::LineRole::OutputMix);
}

TEST_F(Mp3ExportTest, CancelWhileRecordingLeavesNoFiles)
{
    m_choices.fast = false;
    m_choices.lyrics = true;
    NotedVoices voices(m_choices);
    Mp3Export exporter(m_choices, {threeSentences()}, &voices);
    QSignalSpy finished(&exporter, &Mp3Export::finished);
    exporter.start();
    ASSERT_TRUE(m_clock.advanceUntil([&] { return voices.speakers.size() == 2; }, 60000));
    EXPECT_FALSE(folderFiles().isEmpty());
    exporter.cancel();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).value<Mp3Export::Outcome>(), Mp3Export::Outcome::Cancelled);
    m_clock.advance(5000);
    EXPECT_TRUE(folderFiles().isEmpty());
}

TEST_F(Mp3ExportTest, CancelWhileEncodingLeavesNoFiles)
{
    m_choices.fast = false;
    m_choices.lyrics = true;
    NotedVoices voices(m_choices);
    Mp3Export exporter(m_choices, {threeSentences()}, &voices);
    QObject::connect(&exporter, &Mp3Export::encodingStarted, [&] {
        QMetaObject::invokeMethod(&exporter, [&] { exporter.cancel(); }, Qt::QueuedConnection);
    });
    QSignalSpy encoded(&exporter, &Mp3Export::sceneFinished);
    EXPECT_EQ(run(exporter), Mp3Export::Outcome::Cancelled);
    EXPECT_EQ(encoded.count(), 0);
    EXPECT_TRUE(folderFiles().isEmpty());
}

TEST_F(Mp3ExportTest, CancelDuringABatchKeepsFinishedScenesAndNoPartialFile)
{
    ExportScene second = threeSentences();
    second.smallTitle = QStringLiteral("second");
    Mp3Export exporter(m_choices, {threeSentences(), second});
    QObject::connect(&exporter, &Mp3Export::sceneStarted, [&](int index) {
        if (index == 1)
            QMetaObject::invokeMethod(&exporter, [&] { exporter.cancel(); }, Qt::QueuedConnection);
    });
    EXPECT_EQ(run(exporter), Mp3Export::Outcome::Cancelled);
    EXPECT_EQ(folderFiles(), QStringList({QStringLiteral("商务-初次见面.mp3")}));
}

TEST_F(Mp3ExportTest, UnwritableFolderFailsWithAMessageAndNoFiles)
{
    const QString file = m_dir.filePath(QStringLiteral("a-file"));
    ASSERT_TRUE(writeBytes(file, "x"));
    m_choices.folder = file + QStringLiteral("/below");
    Mp3Export exporter(m_choices, {threeSentences()});
    QSignalSpy finished(&exporter, &Mp3Export::finished);
    exporter.start();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).value<Mp3Export::Outcome>(), Mp3Export::Outcome::Failed);
    EXPECT_TRUE(finished.at(0).at(1).toString().contains(QStringLiteral("below")));
}

TEST_F(Mp3ExportTest, AnExportRemovesOnlyTheWorkFilesItLeftItself)
{
    struct Case {
        const char* name;
        bool removed;
    };
    // Another program's files of the same shape stay; the work files of this export's scene
    // that a killed export left are removed.
    const Case cases[] = {
        {"lecture.part.mp3", false},
        {"lecture.part.tmp", false},
        {"lecture.part.mp3~", false},
        {"商务-初次见面.part.mp3", false},
        {"other-scene.talvora-part.mp3", false},
        {"商务-初次见面.talvora-part.mp3", true},
        {"商务-初次见面.talvora-part.tmp", true},
        {"商务-初次见面.talvora-part.mp3~", true},
    };
    ASSERT_TRUE(QDir().mkpath(m_choices.folder));
    for (const Case& c : cases)
        ASSERT_TRUE(writeBytes(QDir(m_choices.folder).filePath(QString::fromUtf8(c.name)), "x"));
    Mp3Export exporter(m_choices, {threeSentences()});
    ASSERT_EQ(run(exporter), Mp3Export::Outcome::Done);
    for (const Case& c : cases)
        EXPECT_EQ(QFile::exists(QDir(m_choices.folder).filePath(QString::fromUtf8(c.name))), !c.removed) << c.name;
    EXPECT_TRUE(QFile::exists(QDir(m_choices.folder).filePath(QStringLiteral("商务-初次见面.mp3"))));
}

struct NameCase {
    const char16_t* title;
    const char16_t* name;
};

class SafeFileNameCases : public ::testing::TestWithParam<NameCase> {};

TEST_P(SafeFileNameCases, StaysOneHarmlessNameInsideTheFolder)
{
    EXPECT_EQ(safeFileName(QString::fromUtf16(GetParam().title)), QString::fromUtf16(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Titles, SafeFileNameCases,
                         ::testing::Values(NameCase{u"商务-初次见面", u"商务-初次见面"},
                                           NameCase{u"../../etc/passwd", u"_._.._etc_passwd"},
                                           NameCase{u"a\\b:c*d?e\"f<g>h|i", u"a_b_c_d_e_f_g_h_i"},
                                           NameCase{u"tab\there\nnew", u"tab_here_new"},
                                           NameCase{u".hidden", u"_hidden"},
                                           NameCase{u"trailing. . ", u"trailing"},
                                           NameCase{u"CON", u"_CON"}, NameCase{u"lpt1.txt", u"_lpt1.txt"},
                                           NameCase{u"", u"_"}, NameCase{u"...", u"_"}));

TEST(ExportFilesTest, NamesStayInsideTheChosenFolder)
{
    const ExportFiles files(QStringLiteral("/music/Talvora"), {QStringLiteral(".."), QStringLiteral("/x"), {}});
    EXPECT_EQ(QFileInfo(files.mp3).absolutePath(), QStringLiteral("/music/Talvora"));
    EXPECT_EQ(QFileInfo(files.mp3).fileName(), QStringLiteral("_.-_x.mp3"));
}

struct SequenceCase {
    int sentences;
    int repeats;
    const char* readings; // sentence index and speaker per reading
};

class ReadingSequenceCases : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(ReadingSequenceCases, ReadsEachSentenceRepeatsTimesSpeakersTakingTurns)
{
    ReadingSequence seq(GetParam().sentences, GetParam().repeats);
    std::string got;
    int lasts = 0;
    while (!seq.atEnd()) {
        const auto r = seq.next();
        got += std::to_string(r.sentence) + (r.speakerA ? "A " : "B ");
        lasts += r.last;
    }
    EXPECT_EQ(got, GetParam().readings);
    EXPECT_EQ(lasts, GetParam().sentences > 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Loops, ReadingSequenceCases,
                         ::testing::Values(SequenceCase{3, 1, "0A 1B 2A "}, SequenceCase{2, 2, "0A 0B 1A 1B "},
                                           SequenceCase{1, 3, "0A 0B 0A "}, SequenceCase{0, 2, ""}));

struct ChoiceCase {
    int bitrateIndex, modeIndex, qualityIndex;
    int bitrate;
    TLameMode mode;
    MpegQuality quality;
};

class EncoderChoiceCases : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(EncoderChoiceCases, ListPositionsGiveTheEncoderSettings)
{
    const ChoiceCase c = GetParam();
    ExportChoices choices;
    choices.bitrateIndex = c.bitrateIndex;
    choices.modeIndex = c.modeIndex;
    choices.qualityIndex = c.qualityIndex;
    const LameSettings s = choices.encoderSettings();
    EXPECT_EQ(s.SampleRate, 44100);
    EXPECT_EQ(s.Bitrate, c.bitrate);
    EXPECT_EQ(s.MaxBitrate, c.bitrate);
    EXPECT_EQ(s.Mode, c.mode);
    EXPECT_EQ(s.Quality, c.quality);
    EXPECT_FALSE(s.CRC);
    EXPECT_TRUE(s.Original);
    EXPECT_FALSE(s.EnableVBR);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, EncoderChoiceCases,
    ::testing::Values(ChoiceCase{0, 0, 0, 320, TLameMode::STEREO, MpegQuality::HIGH_QUALITY},
                      ChoiceCase{2, 1, 1, 192, TLameMode::JSTEREO, MpegQuality::NORMAL_QUALITY},
                      // The third mode is dual channel, not mono.
                      ChoiceCase{5, 2, 2, 96, TLameMode::DUALCHANNEL, MpegQuality::LOW_QUALITY}));

TEST(ExportMixerTest, OutputMixBecomesTheOnlyRecordingSourceAtALowLevel)
{
    audio::mixer() = audio::Mixer();
    PrepareMixLevels(audio::mixer());
    ASSERT_TRUE(SelectMixSource(audio::mixer()));
    EXPECT_EQ(audio::mixer().recordingSource(), audio::LineRole::OutputMix);
    audio::MixerDestination& recording = audio::mixer().device(0).destination(1);
    EXPECT_EQ(recording.master().volume(), 16);
    for (int i = 0; i < recording.sourceCount(); ++i) {
        if (recording.source(i).role() == audio::LineRole::OutputMix) {
            EXPECT_EQ(recording.source(i).volume(), 9);
        }
    }
    audio::mixer() = audio::Mixer();
}

} // namespace

} // namespace talvora::mp3::test
