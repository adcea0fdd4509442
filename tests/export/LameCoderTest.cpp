/*
 * Checks TLameCoder from settings to finished file. The streams it makes are read by an
 * independent probe for rate, bitrate, mode and decoded length. The tests also cover how output
 * names follow input names, header-only and headerless input, settings refused before any work,
 * and cancelling from a progress signal. The encode helper records each progress percentage raised
 * while EncodeFiles runs.
 */
#include "Mp3Probe.h"
#include "SoundFiles.h"

#include "export/LameCoder.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace talvora::mp3::test {

namespace {

class LameCoderTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Encodes `input` with `settings`; the progress percentages raised on the way.
    QList<int> encode(const QString& input, const LameSettings& settings)
    {
        TLameCoder coder;
        coder.settings = settings;
        coder.setInputFiles({input});
        QList<int> percents;
        // The lambda appends to percents by reference, so it holds only the values raised before
        // EncodeFiles returns.
        QObject::connect(&coder, &TLameCoder::progress, [&](int p) { percents << p; });
        coder.EncodeFiles();
        return percents;
    }

    QTemporaryDir m_dir;
};

struct StreamCase {
    int bitrate;
    TLameMode mode;
    MpegQuality quality;
    const char* seenMode;
};

class LameStreamCases : public LameCoderTest, public ::testing::WithParamInterface<StreamCase> {};

// What the export window's choices give, as an independent decoder and reader see it.
TEST_P(LameStreamCases, DecodesWithTheChosenBitrateModeAndLength)
{
    const StreamCase c = GetParam();
    const QString wav = path(QStringLiteral("tone.wav"));
    ASSERT_TRUE(audio::test::writeToneWav(wav, 2.0, 440, 0.5));
    LameSettings s;
    // Bitrate and MaxBitrate get the same value, and the probe's overall bitrate must land within
    // 2 of it.
    s.Bitrate = s.MaxBitrate = c.bitrate;
    s.Mode = c.mode;
    s.Quality = c.quality;
    s.CRC = false;
    s.Original = true;
    const QList<int> percents = encode(wav, s);
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_EQ(percents.last(), 100);
    // Percentages may repeat but never fall, and the last one is 100.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));

    const QJsonObject info = probeMp3(path(QStringLiteral("tone.mp3")));
    ASSERT_FALSE(info.isEmpty());
    EXPECT_EQ(info[u"sample_rate"].toInt(), 44100);
    EXPECT_NEAR(info[u"bitrate"].toInt(), c.bitrate, 2);
    // seenMode is the probe's name for the channel mode, so DUALCHANNEL must appear as "dual".
    EXPECT_EQ(info[u"mode"].toString().toStdString(), c.seenMode);
    // The decoder adds the encoder's delay and the last frame's padding: under 0.1 s.
    EXPECT_GE(info[u"decoded_seconds"].toDouble(), 2.0);
    EXPECT_LT(info[u"decoded_seconds"].toDouble(), 2.1);
}

INSTANTIATE_TEST_SUITE_P(ExportChoices, LameStreamCases,
                         ::testing::Values(StreamCase{320, TLameMode::STEREO, MpegQuality::HIGH_QUALITY, "stereo"},
                                           StreamCase{192, TLameMode::JSTEREO, MpegQuality::NORMAL_QUALITY, "joint"},
                                           StreamCase{128, TLameMode::DUALCHANNEL, MpegQuality::LOW_QUALITY, "dual"},
                                           StreamCase{96, TLameMode::STEREO, MpegQuality::NORMAL_QUALITY, "stereo"}));

TEST_F(LameCoderTest, OutputFilesTakeTheDefaultExtensionInTheSameFolder)
{
    TLameCoder coder;
    coder.setInputFiles({QStringLiteral("/a/X.wav"), QStringLiteral("/b.c/Y.tmp.wav"), QStringLiteral("/d/Z")});
    // Only the last extension is replaced, a dotted folder name stays as it is, and a name without
    // an extension simply gains .mp3.
    EXPECT_EQ(coder.outputFiles(),
              QStringList({QStringLiteral("/a/X.mp3"), QStringLiteral("/b.c/Y.tmp.mp3"), QStringLiteral("/d/Z.mp3")}));
}

TEST_F(LameCoderTest, HeaderOnlyWaveGivesTheFlushedFramesWithoutProgress)
{
    const QString wav = path(QStringLiteral("empty.wav"));
    ASSERT_TRUE(audio::test::writeToneWav(wav, 0.0, 440, 0.5));
    // 44 bytes is a wave header with no samples. No progress is raised, yet a small MP3 of flushed
    // frames is still written.
    ASSERT_EQ(QFileInfo(wav).size(), 44);
    EXPECT_TRUE(encode(wav, {}).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("empty.mp3"))));
    EXPECT_LT(QFileInfo(path(QStringLiteral("empty.mp3"))).size(), 2000);
}

TEST_F(LameCoderTest, FileWithoutWaveHeaderIsEncodedWholeAsRawAudio)
{
    // One second of raw stereo 16-bit samples; the first 44 bytes are sound too.
    QByteArray raw(44100 * 4, '\0');
    // i counts 16-bit samples. i / 2 is the frame index, so left and right get the same value of a
    // 440 Hz sine, and 44100 × 4 bytes is one second.
    for (int i = 0; i < raw.size() / 2; ++i) {
        const qint16 v = static_cast<qint16>(8000 * std::sin(i / 2 * 2 * M_PI * 440 / 44100.0));
        std::memcpy(raw.data() + i * 2, &v, 2);
    }
    const QString in = path(QStringLiteral("raw.pcm"));
    ASSERT_TRUE(writeBytes(in, raw));
    encode(in, {});
    const QJsonObject info = probeMp3(path(QStringLiteral("raw.mp3")));
    // The whole file, including bytes where a header would sit, comes out as about one second of
    // sound.
    EXPECT_GE(info[u"decoded_seconds"].toDouble(), 1.0);
    EXPECT_LT(info[u"decoded_seconds"].toDouble(), 1.1);
}

TEST_F(LameCoderTest, RefusedSettingsStopBeforeAnyFileIsTouched)
{
    const QString wav = path(QStringLiteral("tone.wav"));
    ASSERT_TRUE(audio::test::writeToneWav(wav, 0.5, 440, 0.5));
    LameSettings s;
    // A sample rate of 1234567 is refused: EncodeFiles throws before beginFile is raised and
    // before any output file exists.
    s.SampleRate = 1234567;
    TLameCoder coder;
    coder.settings = s;
    coder.setInputFiles({wav});
    QSignalSpy begun(&coder, &TLameCoder::beginFile);
    EXPECT_THROW(coder.EncodeFiles(), ELameError);
    EXPECT_EQ(begun.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("tone.mp3"))));
}

TEST_F(LameCoderTest, CancelEndsAfterTheChunkAndAMissingInputThrows)
{
    const QString wav = path(QStringLiteral("tone.wav"));
    ASSERT_TRUE(audio::test::writeToneWav(wav, 1.0, 440, 0.5));
    TLameCoder coder;
    coder.setInputFiles({wav});
    QSignalSpy ended(&coder, &TLameCoder::endProcess);
    int chunks = 0;
    QObject::connect(&coder, &TLameCoder::progress, [&] {
        ++chunks;
        // Cancelling inside the first progress handler stops encoding after that chunk, and
        // endProcess is never raised.
        coder.CancelEncoding();
    });
    coder.EncodeFiles();
    EXPECT_EQ(chunks, 1);
    EXPECT_EQ(ended.count(), 0);

    TLameCoder other;
    other.setInputFiles({path(QStringLiteral("missing/tone.wav"))});
    // A missing input file throws ELameError instead of being skipped.
    EXPECT_THROW(other.EncodeFiles(), ELameError);
}

} // namespace

} // namespace talvora::mp3::test
