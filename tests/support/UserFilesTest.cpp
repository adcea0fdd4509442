#include "support/TextTable.h"
#include "support/UserFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace talvora;

TEST(UserFiles, ProgramFolderAcceptsFilesOnlyWhereWritesSucceed)
{
    QTemporaryDir dir;
    const struct {
        QString folder;
        bool accepts;
    } cases[] = {
        {dir.path() + u'/', true},
        {dir.path() + QStringLiteral("/missing/"), false},
        // A file system that refuses new files even to root, like a read-only mount.
        {QStringLiteral("/proc/"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserFiles::folderAcceptsFiles(c.folder), c.accepts) << c.folder.toStdString();
    // The probe leaves nothing behind.
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST(UserFiles, PortableFolderKeepsEverythingBesideTheProgram)
{
    QTemporaryDir dir;
    const UserFiles files(dir.path() + u'/');
    EXPECT_EQ(files.mode(), UserFiles::Mode::Portable);
    EXPECT_EQ(files.settingsDir(), dir.path() + u'/');
    EXPECT_EQ(files.dataFile(QStringLiteral("ranking.txt")), dir.path() + QStringLiteral("/ranking.txt"));
}

TEST(UserFiles, InstalledProgramUsesTheUsersFoldersCreatedWhenFirstAskedFor)
{
    QTemporaryDir home;
    const QString config = home.path() + QStringLiteral("/config");
    const QString data = home.path() + QStringLiteral("/data");
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    const UserFiles files(QStringLiteral("/usr/lib/talvora/"), [](const QString&) { return false; });
    EXPECT_EQ(files.mode(), UserFiles::Mode::Installed);
    EXPECT_FALSE(QFileInfo::exists(config));
    const QString folder = tx(Text::UserFolderName);
    EXPECT_EQ(files.settingsDir(), config + u'/' + folder + u'/');
    EXPECT_EQ(files.dataFile(QStringLiteral("custom.lxp")), data + u'/' + folder + QStringLiteral("/custom.lxp"));
    EXPECT_TRUE(QFileInfo(config + u'/' + folder).isDir());
    EXPECT_TRUE(QFileInfo(data + u'/' + folder).isDir());
    EXPECT_EQ(files.programDir(), QStringLiteral("/usr/lib/talvora/"));
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
}

TEST(UserFiles, DialogsForCopiesStartInAFolderThatExists)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    EXPECT_EQ(UserFiles::documentsFolder(), home.path());
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    EXPECT_EQ(UserFiles::documentsFolder(), home.path() + QStringLiteral("/Documents"));
    qunsetenv("XDG_CONFIG_HOME");
}
