#include "Mp3Probe.h"

#include "export/LrcLyrics.h"
#include "support/TextCodec.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace talvora::mp3::test {

namespace {

struct TimeCase {
    qint64 ms;
    const char* text;
};

class LrcTimeCases : public ::testing::TestWithParam<TimeCase> {};

TEST_P(LrcTimeCases, WidensToMinutesAndSecondsWithHundredthsTruncated)
{
    EXPECT_EQ(lrcTime(GetParam().ms).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Times, LrcTimeCases,
                         ::testing::Values(TimeCase{0, "00:00.00"}, TimeCase{9, "00:00.00"}, TimeCase{1239, "00:01.23"},
                                           TimeCase{9999, "00:09.99"}, TimeCase{10000, "00:10.00"},
                                           TimeCase{59999, "00:59.99"}, TimeCase{65500, "01:05.50"},
                                           TimeCase{599990, "09:59.99"}, TimeCase{723250, "12:03.25"},
                                           TimeCase{3599999, "59:59.99"}, TimeCase{3600000, "1:00:00.00"},
                                           TimeCase{36000000 + 61010, "10:01:01.01"}));

TEST(LrcTime, SeparatorsDoNotFollowTheLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(lrcTime(65500), QStringLiteral("01:05.50"));
    QLocale::setDefault(saved);
}

TEST(LrcLyrics, ThreeSentencesGiveSevenLinesSavedAsLocalTextWithCrLf)
{
    LrcLyrics lyrics;
    lyrics.StartLyrics(QStringLiteral("商务-初次见面"), QStringLiteral("歌手"), QStringLiteral("专辑"));
    lyrics.AddLyricLine(3, QStringLiteral("はじめまして。"));
    lyrics.AddLyricLine(2500, QStringLiteral("どうぞよろしく・〜"));
    lyrics.AddLyricLine(65500, QStringLiteral("こちらこそ。"));
    const QStringList expected{
        QStringLiteral("[ti:商务-初次见面]"), QStringLiteral("[ar:歌手]"),
        QStringLiteral("[al:专辑]"),          QStringLiteral("[by:Talvora]"),
        QStringLiteral("[00:00.00]はじめまして。"), QStringLiteral("[00:02.50]どうぞよろしく・〜"),
        QStringLiteral("[01:05.50]こちらこそ。"),
    };
    EXPECT_EQ(lyrics.lines(), expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.lrc"));
    ASSERT_TRUE(lyrics.save(path));
    EXPECT_EQ(readBytes(path), encodeLocalText(expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    EXPECT_FALSE(lyrics.save(dir.filePath(QStringLiteral("missing/x.lrc"))));

    // For the players that show GB18030 garbled: UTF-8 with a byte order mark, lines alike.
    ASSERT_TRUE(lyrics.save(path, LyricEncoding::Utf8));
    EXPECT_EQ(readBytes(path), "\xEF\xBB\xBF" + (expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

} // namespace

} // namespace talvora::mp3::test
