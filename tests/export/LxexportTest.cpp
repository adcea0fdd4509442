#include "Mp3Probe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace talvora::mp3::test {

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun lxexport(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(LXEXPORT_PATH), QStringList{QStringLiteral("--program-dir"), QStringLiteral(TALVORA_DIST)} + args);
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TEST(LxexportTest, ExportsAScenePrintingTheFilesWritten)
{
    QTemporaryDir dir;
    const ToolRun r = lxexport({QStringLiteral("--scene"), QStringLiteral("1-1"), QStringLiteral("--out"), dir.path(),
                            QStringLiteral("--lrc"), QStringLiteral("--bitrate"), QStringLiteral("128"),
                            QStringLiteral("--mode"), QStringLiteral("joint")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList files = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(files.at(0).endsWith(QStringLiteral(".mp3")));
    EXPECT_TRUE(files.at(1).endsWith(QStringLiteral(".lrc")));
    EXPECT_EQ(QFileInfo(files.at(0)).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    const QJsonObject info = probeMp3(files.at(0));
    EXPECT_EQ(info[u"bitrate"].toInt(), 128);
    EXPECT_EQ(info[u"mode"].toString(), QStringLiteral("joint"));
    QFile lyrics(files.at(1));
    ASSERT_TRUE(lyrics.open(QIODevice::ReadOnly));
    EXPECT_FALSE(lyrics.peek(3) == "\xEF\xBB\xBF") << "GB18030 unless asked";
}

TEST(LxexportTest, LyricsInUtf8WhenAsked)
{
    QTemporaryDir dir;
    const ToolRun r = lxexport({QStringLiteral("--scene"), QStringLiteral("1-1"), QStringLiteral("--out"), dir.path(),
                                QStringLiteral("--lrc"), QStringLiteral("--lrc-encoding"), QStringLiteral("utf8")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile lyrics(r.out.split(u'\n', Qt::SkipEmptyParts).value(1));
    ASSERT_TRUE(lyrics.open(QIODevice::ReadOnly));
    const QByteArray bytes = lyrics.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF[ti:"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_TRUE(QString::fromUtf8(bytes).contains(QStringLiteral("[by:Talvora]\r\n")));
}

TEST(LxexportTest, BadArgumentsAndUnwritableFoldersFailClearly)
{
    QTemporaryDir dir;
    const QString out = dir.path();
    const struct {
        QStringList args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"--scene", "1-1"}, 2, "--out"},
        {{"--out", out}, 2, "exactly one"},
        {{"--scene", "1-1", "--big", "1", "--out", out}, 2, "exactly one"},
        // Counted from 1 as lxprint --list shows them: a wrong number names the range.
        {{"--scene", "99-1", "--out", out}, 2, "topics are numbered 1 to"},
        {{"--scene", "0-0", "--out", out}, 2, "see lxexport --list"},
        {{"--scene", "1-99", "--out", out}, 2, "topic 1 has dialogues 1 to"},
        {{"--scene", "1", "--out", out}, 2, "no scene 1"},
        {{"--big", "x", "--out", out}, 2, "no topic x"},
        {{"--scene", "1-1", "--out", out, "--bitrate", "100"}, 2, "--bitrate"},
        {{"--scene", "1-1", "--out", out, "--mode", "mono"}, 2, "--mode"},
        {{"--scene", "1-1", "--out", out, "--repeat", "7"}, 2, "--repeat"},
        {{"--scene", "1-1", "--out", out, "--frobnicate"}, 2, "unknown option"},
        {{"--scene", "1-1", "--out", out, "--lrc", "--lrc-encoding", "big5"}, 2, "--lrc-encoding"},
        {{"--scene", "1-1", "--out", "/proc/talvora"}, 1, "/proc/talvora"},
    };
    for (const auto& c : cases) {
        const ToolRun r = lxexport(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
}

// The two tools number scenes alike: lxexport --list prints lxprint --list's list.
TEST(LxexportTest, ListsTheScenesAsLxprintDoes)
{
    const ToolRun exported = lxexport({QStringLiteral("--list")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    QProcess lxprint;
    lxprint.start(QStringLiteral(LXPRINT_PATH), {QStringLiteral("--list")});
    ASSERT_TRUE(lxprint.waitForFinished(60000));
    EXPECT_EQ(exported.out, QString::fromUtf8(lxprint.readAllStandardOutput()));
    EXPECT_TRUE(exported.out.startsWith(QStringLiteral("1-1\t")));
}

} // namespace

} // namespace talvora::mp3::test
