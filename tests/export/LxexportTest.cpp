#include "Mp3Probe.h"

#include <QDir>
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
    const ToolRun r = lxexport({QStringLiteral("--scene"), QStringLiteral("0-0"), QStringLiteral("--out"), dir.path(),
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
        {{"--scene", "0-0"}, 2, "--out"},
        {{"--out", out}, 2, "exactly one"},
        {{"--scene", "0-0", "--big", "0", "--out", out}, 2, "exactly one"},
        {{"--scene", "99-0", "--out", out}, 2, "no such scene"},
        {{"--scene", "0", "--out", out}, 2, "no such scene"},
        {{"--big", "x", "--out", out}, 2, "no such big scene"},
        {{"--scene", "0-0", "--out", out, "--bitrate", "100"}, 2, "--bitrate"},
        {{"--scene", "0-0", "--out", out, "--mode", "mono"}, 2, "--mode"},
        {{"--scene", "0-0", "--out", out, "--repeat", "7"}, 2, "--repeat"},
        {{"--scene", "0-0", "--out", out, "--frobnicate"}, 2, "unknown option"},
        {{"--scene", "0-0", "--out", "/proc/talvora"}, 1, "/proc/talvora"},
    };
    for (const auto& c : cases) {
        const ToolRun r = lxexport(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
}

} // namespace

} // namespace talvora::mp3::test
