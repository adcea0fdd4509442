// content_builder on small source folders: a valid one builds; mistakes stop it with the
// file and line, and no package is written.
#include "package/ContentPassword.h"
#include "package/EntryCipher.h"
#include "package/TLxVP.h"
#include "support/TLxJS.h"
#include "support/TextTable.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace talvora;

namespace {

struct BuildResult {
    int code = -1;
    QString err;
};

class Builder : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("src/scenes"));
        QDir(m_dir.path()).mkpath(QStringLiteral("src/grammar"));
        QDir(m_dir.path()).mkpath(QStringLiteral("src/music"));
        write(QStringLiteral("scenes/01-first.txt"), "// a comment\n"
                                                     "# 第一\n"
                                                     "\n"
                                                     "## 见面\n"
                                                     "こんにちは。   你好。\n"
                                                     "はい、こんにちは。   嗯，你好。\n");
        write(QStringLiteral("scenes/02-second.txt"), "# 第二\n"
                                                      "## 甲\n"
                                                      "ありがとう。   谢谢。\n"
                                                      "## 乙\n"
                                                      "さようなら。   再见。\n");
        write(QStringLiteral("grammar/01-topic.txt"), "# 助词\n\n第一段。\n\n第二段。\n\n");
        write(QStringLiteral("tips.txt"), "// comment\n第一条。\n\n第二条。\n");
        write(QStringLiteral("music/01-tune.notes"), "tempo 60\n");
    }

    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(m_dir.filePath(QStringLiteral("src/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QString output() const { return m_dir.filePath(QStringLiteral("out.lxp")); }

    BuildResult build()
    {
        QProcess p;
        p.start(QStringLiteral(CONTENT_BUILDER_PATH),
                {QStringLiteral("--source"), m_dir.filePath(QStringLiteral("src")), QStringLiteral("--output"), output()});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
    }

    // Expects the build to fail naming `file` and `line` with a message holding `text`.
    void expectError(const QString& file, int line, const QString& text)
    {
        const BuildResult r = build();
        EXPECT_EQ(r.code, 1);
        const QString where = QStringLiteral("%1:%2: ").arg(m_dir.filePath(QStringLiteral("src/") + file)).arg(line);
        EXPECT_TRUE(r.err.contains(where)) << r.err.toStdString() << "\nexpected: " << where.toStdString();
        EXPECT_TRUE(r.err.contains(text)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(output()));
    }

    QStringList entryLines(TLxVP& vp, const QString& name)
    {
        QBuffer b;
        b.open(QIODevice::ReadWrite);
        const package::Status extracted = vp.ExtractStream(b, name, package::effectiveContentPassword());
        EXPECT_TRUE(extracted.ok()) << extracted.error().message().toStdString();
        TLxJS list;
        list.loadFromBytes(b.data());
        return list.Lines;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(Builder, WritesTheCatalogueEntries)
{
    const BuildResult r = build();
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    TLxVP vp;
    ASSERT_TRUE(vp.OpenArchive(output()).ok());
    package::installEntryCipher(vp);
    EXPECT_EQ(entryLines(vp, tx(Text::BigSceneListEntry)), (QStringList{QStringLiteral("第一"), QStringLiteral("第二")}));
    EXPECT_EQ(entryLines(vp, QStringLiteral("1") + tx(Text::SmallSceneListSuffix)),
              (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    EXPECT_EQ(entryLines(vp, QStringLiteral("0-0") + tx(Text::SentenceFileSuffix)),
              (QStringList{QStringLiteral("こんにちは。   你好。"), QStringLiteral("はい、こんにちは。   嗯，你好。")}));
    EXPECT_EQ(entryLines(vp, tx(Text::SceneTreeEntry)),
              (QStringList{QStringLiteral("第一"), QStringLiteral("\t见面"), QStringLiteral("第二"), QStringLiteral("\t甲"),
                           QStringLiteral("\t乙")}));
    EXPECT_EQ(entryLines(vp, tx(Text::GrammarListEntry)), QStringList{QStringLiteral("助词")});
    EXPECT_EQ(entryLines(vp, QStringLiteral("0") + tx(Text::GrammarTextSuffix)),
              (QStringList{QStringLiteral("第一段。"), QString(), QStringLiteral("第二段。")}));
    EXPECT_EQ(entryLines(vp, tx(Text::TipListEntry)), (QStringList{QStringLiteral("第一条。"), QStringLiteral("第二条。")}));
    EXPECT_EQ(entryLines(vp, tx(Text::DefaultPlaylistEntry)), QStringList{QStringLiteral("01-tune.mid")});
    // Sentence files are GB18030 with CR LF, enciphered; the others are not.
    const TLxVP::Record sentences = *vp.entry(vp.IndexOfEntry(QStringLiteral("0-0") + tx(Text::SentenceFileSuffix)));
    EXPECT_GE(sentences.method, 2);
    const TLxVP::Record tips = *vp.entry(vp.IndexOfEntry(tx(Text::TipListEntry)));
    EXPECT_LE(tips.method, 1);
    QBuffer raw;
    raw.open(QIODevice::ReadWrite);
    ASSERT_TRUE(vp.ExtractStream(raw, QStringLiteral("0-0") + tx(Text::SentenceFileSuffix), package::effectiveContentPassword()).ok());
    EXPECT_TRUE(raw.data().startsWith(QByteArray::fromHex("a4b3a4f3a4cba4c1a4cf"))); // こんにちは in GB18030
    EXPECT_TRUE(raw.data().endsWith("\r\n"));
}

TEST_F(Builder, ASentenceLineWithoutThreeSpaces)
{
    write(QStringLiteral("scenes/02-second.txt"), "# 第二\n## 甲\nありがとう。  谢谢。\n");
    expectError(QStringLiteral("scenes/02-second.txt"), 3, QStringLiteral("three spaces"));
}

TEST_F(Builder, AWordWithoutAKnownReading)
{
    write(QStringLiteral("scenes/01-first.txt"), "# 第一\n## 见面\nこんにちは。   你好。\nこれはＸＹＺです。   这是XYZ。\n");
    expectError(QStringLiteral("scenes/01-first.txt"), 4, QStringLiteral("no reading"));
    const BuildResult r = build();
    EXPECT_TRUE(r.err.contains(QStringLiteral("ＸＹＺ"))) << r.err.toStdString();
}

TEST_F(Builder, TextThatIsNotValidUtf8)
{
    write(QStringLiteral("tips.txt"), "第一条。\nbad \xff\xfe text\n");
    expectError(QStringLiteral("tips.txt"), 2, QStringLiteral("UTF-8"));
    // An encoded surrogate half is not text either.
    write(QStringLiteral("tips.txt"), "第一条。\n\xed\xa0\x80\n");
    expectError(QStringLiteral("tips.txt"), 2, QStringLiteral("UTF-8"));
}

TEST_F(Builder, StructureMistakes)
{
    write(QStringLiteral("scenes/02-second.txt"), "## 甲\nありがとう。   谢谢。\n");
    expectError(QStringLiteral("scenes/02-second.txt"), 1, QStringLiteral("before the big scene's title"));
    write(QStringLiteral("scenes/02-second.txt"), "# 第二\nありがとう。   谢谢。\n## 甲\nさようなら。   再见。\n");
    expectError(QStringLiteral("scenes/02-second.txt"), 2, QStringLiteral("before the first small scene"));
    write(QStringLiteral("scenes/02-second.txt"), "# 第二\n## 甲\n## 乙\nさようなら。   再见。\n");
    expectError(QStringLiteral("scenes/02-second.txt"), 2, QStringLiteral("has no sentences"));
    write(QStringLiteral("scenes/02-second.txt"), "# 第二\n## 甲\nさようなら。   再见。\n");
    write(QStringLiteral("grammar/01-topic.txt"), "no title\n");
    expectError(QStringLiteral("grammar/01-topic.txt"), 1, QStringLiteral("title line"));
}

TEST_F(Builder, EveryMistakeIsReportedAndTheOldPackageStays)
{
    ASSERT_EQ(build().code, 0);
    QFile f(output());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    write(QStringLiteral("scenes/01-first.txt"), "# 第一\n## 见面\nこんにちは。\nはい。   嗯。\nまた\n");
    const BuildResult r = build();
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("01-first.txt:3: "))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("01-first.txt:5: "))) << r.err.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("out.lxp"), QStringLiteral("src")}));
}
