/*
 * A fixture encodes a half-second tone to MP3 with TLameCoder and keeps the untagged bytes as the
 * baseline. The tests write ID3v1 and ID3v2 tags and read them back with probeMp3 and with
 * TID3v1/TID3v2 themselves. They also check that v1 text is cut to 30 encoded bytes, that
 * rewriting replaces tags instead of stacking them, the exact bytes of rendered v2 headers, and
 * that a failed rewrite leaves the file untouched.
 */
#include "Mp3Probe.h"
#include "SoundFiles.h"

#include "export/Id3Tags.h"
#include "export/LameCoder.h"
#include "support/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace talvora::mp3::test {

namespace {

class Id3TagsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_mp3 = m_dir.filePath(QStringLiteral("tone.mp3"));
        const QString wav = m_dir.filePath(QStringLiteral("tone.wav"));
        ASSERT_TRUE(audio::test::writeToneWav(wav, 0.5, 440, 0.5));
        TLameCoder coder;
        coder.setInputFiles({wav});
        // The coder writes tone.mp3 next to tone.wav, which is the path m_mp3 already holds.
        coder.EncodeFiles();
        m_audio = readBytes(m_mp3);
        ASSERT_FALSE(m_audio.isEmpty());
    }

    QTemporaryDir m_dir;
    QString m_mp3;
    QByteArray m_audio;
};

TEST_F(Id3TagsTest, BothTagsReadBackByAnIndependentReader)
{
    TID3v1 v1;
    ASSERT_TRUE(v1.ReadTag(m_mp3));
    // Reading a file without a v1 tag still succeeds; exists() reports the absence.
    EXPECT_FALSE(v1.exists());
    v1.setTitle(QStringLiteral("商务-初次见面"));
    v1.setArtist(QStringLiteral("Talvora 日语口语"));
    v1.setAlbum(QStringLiteral("情景对话"));
    v1.setComment(QStringLiteral("はじめまして・〜"));
    ASSERT_TRUE(v1.WriteTag(m_mp3));

    TID3v2 v2;
    ASSERT_TRUE(v2.ReadTag(m_mp3));
    v2.setTitle(QStringLiteral("商务-初次见面"));
    v2.setArtist(QStringLiteral("Talvora 日语口语"));
    v2.setAlbum(QStringLiteral("情景对话"));
    v2.setComment(QStringLiteral("はじめまして"));
    ASSERT_TRUE(v2.WriteTag(m_mp3));

    const QJsonObject info = probeMp3(m_mp3);
    ASSERT_FALSE(info.isEmpty());
    // The probe sees an ID3v2.3 tag. Encoding 1 in that version is UTF-16 with a byte-order mark,
    // which carries the Chinese and Japanese text.
    EXPECT_EQ(info[u"id3v2_version"].toInt(), 3);
    const QJsonObject f = info[u"id3v2"].toObject();
    EXPECT_EQ(f[u"TIT2"].toString(), QStringLiteral("商务-初次见面"));
    EXPECT_EQ(f[u"TPE1"].toString(), QStringLiteral("Talvora 日语口语"));
    EXPECT_EQ(f[u"TALB"].toString(), QStringLiteral("情景对话"));
    EXPECT_EQ(f[u"COMM"].toString(), QStringLiteral("はじめまして"));
    EXPECT_EQ(f[u"TIT2_encoding"].toInt(), 1);
    EXPECT_EQ(f[u"COMM_encoding"].toInt(), 1);
    const QJsonObject t = info[u"id3v1"].toObject();
    EXPECT_EQ(t[u"title"].toString(), QStringLiteral("商务-初次见面"));
    EXPECT_EQ(t[u"artist"].toString(), QStringLiteral("Talvora 日语口语"));
    // The v1 comment, including ・ and 〜, comes back as set, so these characters survive the local
    // encoding.
    EXPECT_EQ(t[u"comment"].toString(), QStringLiteral("はじめまして・〜"));

    // Our own reader agrees.
    TID3v2 back;
    ASSERT_TRUE(back.ReadTag(m_mp3));
    EXPECT_EQ(back.title, QStringLiteral("商务-初次见面"));
    EXPECT_EQ(back.comment, QStringLiteral("はじめまして"));
    TID3v1 backV1;
    ASSERT_TRUE(backV1.ReadTag(m_mp3));
    EXPECT_TRUE(backV1.exists());
    EXPECT_EQ(backV1.album(), QStringLiteral("情景对话"));
}

struct FitCase {
    const char16_t* text;
    const char16_t* kept;
};

class Id3v1FitCases : public ::testing::TestWithParam<FitCase> {};

TEST_P(Id3v1FitCases, KeepsAtMostThirtyBytesWithoutTrailingSpaces)
{
    const FitCase c = GetParam();
    // kTextBytes is the 30-byte field size. A character is either kept whole or dropped, and
    // trailing spaces are removed after cutting.
    const QByteArray bytes = TID3v1::fit(QString::fromUtf16(c.text), TID3v1::kTextBytes);
    EXPECT_LE(bytes.size(), 30);
    EXPECT_EQ(decodeLocalText(bytes), QString::fromUtf16(c.kept));
}

INSTANTIATE_TEST_SUITE_P(
    Titles, Id3v1FitCases,
    ::testing::Values(FitCase{u"123456789012345678901234567890", u"123456789012345678901234567890"},
                      FitCase{u"1234567890123456789012345678901", u"123456789012345678901234567890"},
                      FitCase{u"Title   ", u"Title"},
                      // 15 ideographs are 30 bytes; a 16th does not fit.
                      FitCase{u"一二三四五六七八九十一二三四五六", u"一二三四五六七八九十一二三四五"},
                      // Never half a character: 29 bytes, then a 2-byte ideograph.
                      FitCase{u"12345678901234567890123456789二", u"12345678901234567890123456789"},
                      // A 4-byte GB18030 character that does not fit ends the text.
                      FitCase{u"1234567890123456789012345678\U0001F600", u"1234567890123456789012345678"}));

TEST_F(Id3TagsTest, WritingTagsTwiceLeavesOneOfEachAndTheAudioUnchanged)
{
    TID3v1 v1;
    v1.setTitle(QStringLiteral("first"));
    ASSERT_TRUE(v1.WriteTag(m_mp3));
    v1.setTitle(QStringLiteral("second"));
    ASSERT_TRUE(v1.WriteTag(m_mp3));
    TID3v2 v2;
    v2.setTitle(QStringLiteral("first"));
    ASSERT_TRUE(v2.WriteTag(m_mp3));
    v2.setTitle(QStringLiteral("second, longer"));
    ASSERT_TRUE(v2.WriteTag(m_mp3));

    const QByteArray file = readBytes(m_mp3);
    // render() gives the same bytes WriteTag just wrote, so the file must be exactly v2 tag +
    // original audio + one v1 tag of kTagSize.
    const QByteArray v2Tag = v2.render();
    EXPECT_TRUE(file.startsWith(v2Tag));
    EXPECT_EQ(file.mid(v2Tag.size(), m_audio.size()), m_audio);
    EXPECT_EQ(file.size(), v2Tag.size() + m_audio.size() + TID3v1::kTagSize);
    // One "TAG" shows the second v1 write replaced the first instead of appending another.
    EXPECT_EQ(file.count("TAG"), 1);
    // The temporary file used while rewriting is m_mp3 with '~' appended, and none may be left
    // behind.
    EXPECT_FALSE(QFileInfo::exists(m_mp3 + u'~'));
    TID3v1 back;
    ASSERT_TRUE(back.ReadTag(m_mp3));
    EXPECT_EQ(back.title(), QStringLiteral("second"));
}

TEST_F(Id3TagsTest, EmptyTextsGiveAHeaderOfSizeZero)
{
    TID3v2 v2;
    v2.setTitle(QStringLiteral("   "));
    // A title of only spaces counts as empty, so no frame is written. What remains is the header:
    // "ID3", version 3.0, flags 0, size 0.
    EXPECT_EQ(v2.render(), QByteArray("ID3\x03\0\0\0\0\0\0", 10));
}

TEST_F(Id3TagsTest, FrameSizesAndSyncsafeHeaderSize)
{
    TID3v2 v2;
    v2.setTitle(QString(100, u'あ')); // 1 + 2 + 200 bytes: the size needs two syncsafe bytes
    const QByteArray tag = v2.render();
    // 10-byte tag header + 10-byte frame header + 203 payload bytes; tagSize counts everything
    // after the tag header.
    EXPECT_EQ(tag.size(), 10 + 10 + 203);
    EXPECT_EQ(TID3v2::tagSize(tag), 213);
    // Syncsafe bytes hold 7 bits each: 213 = 1 × 128 + 85, so byte 8 is 1 and byte 9 is 85.
    EXPECT_EQ(static_cast<quint8>(tag.at(8)), 1);
    EXPECT_EQ(static_cast<quint8>(tag.at(9)), 213 - 128);
    // The frame payload starts with encoding byte 1 and then the FF FE byte-order mark.
    EXPECT_EQ(tag.mid(20, 3), QByteArray("\x01\xFF\xFE"));
}

TEST_F(Id3TagsTest, FailedRewriteLeavesTheFileAsItWas)
{
    TID3v2 v2;
    v2.setTitle(QStringLiteral("x"));
    // A folder in the temporary file's way.
    ASSERT_TRUE(QDir().mkdir(m_mp3 + u'~'));
    // The folder blocks the temporary file, so the write fails and the MP3 keeps its untagged
    // bytes.
    EXPECT_FALSE(v2.WriteTag(m_mp3));
    EXPECT_EQ(readBytes(m_mp3), m_audio);
    // Writing to a file that does not exist also fails.
    EXPECT_FALSE(v2.WriteTag(m_dir.filePath(QStringLiteral("missing.mp3"))));
}

} // namespace

} // namespace talvora::mp3::test
