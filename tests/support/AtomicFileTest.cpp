// Files replaced as a whole, and the cleanup after a save ended by a crash: it removes the
// save's own temporary files and nothing the user keeps beside the file.
#include "support/AtomicFile.h"
#include "support/TLxJS.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace talvora;

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(AtomicFile, TheCleanupRemovesOnlyTheSavesOwnTemporaryFiles)
{
    struct Case {
        const char* name;
        bool removed;
    };
    const Case cases[] = {
        {"ranking.txt.backup", false}, // six letters after the name: the user's copy
        {"ranking.txt.old123", false},
        {"ranking.txt.AbC123", false}, // the name Qt's own save files take
        {"ranking.txt.talvora-save-", false},
        {"ranking.txt.talvora-save-abc", false},
        {"ranking.txt.talvora-save-abc1234", false},
        {"other.txt.talvora-save-abc123", false},
        {"ranking.txt.talvora-save-abc123", true},
        {"ranking.txt.talvora-save-Z9x8Y7", true},
    };
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QString file = dir.filePath(QStringLiteral("ranking.txt"));
    for (const Case& c : cases) {
        QFile f(dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TLxJS::removeUnfinishedSaves(file);
    for (const Case& c : cases)
        EXPECT_EQ(QFile::exists(dir.filePath(QString::fromLatin1(c.name))), !c.removed) << c.name;
}

TEST(AtomicFile, ASaveReplacesTheFileWholeAndLeavesNoTemporaryFile)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QString file = dir.filePath(QStringLiteral("talvora.ini"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    {
        AtomicFile save(file);
        ASSERT_TRUE(save.open());
        ASSERT_TRUE(save.write("new "));
        ASSERT_TRUE(save.write("contents"));
        EXPECT_EQ(contents(file), QByteArray("old")); // untouched until the commit
        ASSERT_TRUE(save.commit());
    }
    EXPECT_EQ(contents(file), QByteArray("new contents"));
    EXPECT_EQ(QFile::permissions(file) & 0x7077, QFile::ReadOwner | QFile::WriteOwner); // owner, group, others
    {
        AtomicFile abandoned(file);
        ASSERT_TRUE(abandoned.open());
        ASSERT_TRUE(abandoned.write("half"));
    }
    EXPECT_EQ(contents(file), QByteArray("new contents"));
    EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("talvora.ini")});
}

TEST(AtomicFile, ASaveIntoAFolderThatIsMissingFailsAndSaysWhy)
{
    QTemporaryDir tmp;
    AtomicFile save(QDir(tmp.path()).filePath(QStringLiteral("missing/talvora.ini")));
    EXPECT_FALSE(save.open());
    EXPECT_FALSE(save.errorString().isEmpty());
    EXPECT_FALSE(save.write("x"));
    EXPECT_FALSE(save.commit());
}
