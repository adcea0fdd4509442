// ExtractFile: target folders, replacing present files, and never writing outside the
// destination folder whatever names a package holds.
#include "PackageTestUtil.h"

#include <QDirIterator>
#include <QFileInfo>

using namespace talvora;
using namespace talvora::package;
using namespace talvora::packagetest;

namespace {

class Extract : public PackageTest {
protected:
    DirectoryRecord stored(const QByteArray& name, const QByteArray& folder, const QByteArray& content)
    {
        DirectoryRecord r;
        r.name = name;
        r.folder = folder;
        r.method = 1;
        r.uncompressedSize = content.size();
        r.crc = crc32(0, content.constData(), content.size());
        return r;
    }

    // A package of one stored entry; opened in `vp`.
    void openOne(TLxVP& vp, const QByteArray& name, const QByteArray& folder = {}, const QByteArray& content = "data")
    {
        writeFile(path(QStringLiteral("pkg.lxp")), buildPackage(content, {stored(name, folder, content)}));
        ASSERT_OK(vp.OpenArchive(path(QStringLiteral("pkg.lxp"))));
    }

    // Every file below the scratch folder, relative, except the package.
    QStringList allFiles() const
    {
        QStringList out;
        QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = QDir(m_dir.path()).relativeFilePath(it.next());
            if (f != u"pkg.lxp")
                out << f;
        }
        out.sort();
        return out;
    }
};

} // namespace

TEST_F(Extract, WritesTheEntryIntoTheFolder)
{
    TLxVP vp;
    openOne(vp, "file.txt", {}, "contents");
    QStringList extracted;
    vp.OnFileExtracted = [&](const QString& f) { extracted << f; };
    EXPECT_OK(vp.ExtractFile(path(QStringLiteral("out")), QStringLiteral("FILE.TXT")));
    EXPECT_EQ(readFile(path(QStringLiteral("out/file.txt"))), QByteArray("contents"));
    EXPECT_EQ(extracted, QStringList{path(QStringLiteral("out/file.txt"))});
    EXPECT_EQ(allFiles(), QStringList{QStringLiteral("out/file.txt")});
}

TEST_F(Extract, DoubledAndTrailingSeparatorsNameTheSameFolder)
{
    TLxVP vp;
    openOne(vp, "file.txt");
    const QString base = m_dir.path();
    EXPECT_OK(vp.ExtractFile(base + QStringLiteral("//a///b/"), QStringLiteral("file.txt")));
    EXPECT_TRUE(QFile::exists(base + QStringLiteral("/a/b/file.txt")));
    QFile::remove(base + QStringLiteral("/a/b/file.txt"));
    EXPECT_OK(vp.ExtractFile(base + QStringLiteral("\\\\a\\\\b\\"), QStringLiteral("file.txt")));
    EXPECT_TRUE(QFile::exists(base + QStringLiteral("/a/b/file.txt")));
    EXPECT_EQ(allFiles(), QStringList{QStringLiteral("a/b/file.txt")});
}

TEST_F(Extract, EntryFolderOnlyWithExtractWithPath)
{
    TLxVP vp;
    openOne(vp, "x.txt", "sub\\inner\\");
    EXPECT_OK(vp.ExtractFile(path(QStringLiteral("out")), QStringLiteral("sub\\inner\\x.txt")));
    EXPECT_EQ(allFiles(), QStringList{QStringLiteral("out/x.txt")});
    vp.ExtractWithPath = true;
    EXPECT_OK(vp.ExtractFile(path(QStringLiteral("out")), QStringLiteral("sub\\inner\\x.txt")));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("out/sub/inner/x.txt"))));
}

TEST_F(Extract, PresentFilesAndTheReplaceQuestion)
{
    TLxVP vp;
    openOne(vp, "f", {}, "new");
    QDir().mkpath(path(QStringLiteral("out")));
    writeFile(path(QStringLiteral("out/f")), "old");
    QStringList asked;
    vp.OnReplaceFile = [&](const QString& f, bool& replace) {
        asked << f;
        EXPECT_FALSE(replace);
    };
    EXPECT_OK(vp.ExtractFile(path(QStringLiteral("out")), QStringLiteral("f")));
    EXPECT_EQ(readFile(path(QStringLiteral("out/f"))), QByteArray("old"));
    EXPECT_EQ(asked, QStringList{path(QStringLiteral("out/f"))});
    vp.OnReplaceFile = [&](const QString&, bool& replace) { replace = true; };
    EXPECT_OK(vp.ExtractFile(path(QStringLiteral("out")), QStringLiteral("f")));
    EXPECT_EQ(readFile(path(QStringLiteral("out/f"))), QByteArray("new"));
    writeFile(path(QStringLiteral("out/f")), "old");
    vp.OnReplaceFile = nullptr; // no question: replaced
    EXPECT_OK(vp.ExtractFile(path(QStringLiteral("out")), QStringLiteral("f")));
    EXPECT_EQ(readFile(path(QStringLiteral("out/f"))), QByteArray("new"));
}

TEST_F(Extract, ALinkAtTheTargetIsReplacedNotFollowed)
{
    TLxVP vp;
    openOne(vp, "f", {}, "new");
    QDir().mkpath(path(QStringLiteral("out")));
    writeFile(path(QStringLiteral("victim")), "precious");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("victim")), path(QStringLiteral("out/f"))));
    EXPECT_OK(vp.ExtractFile(path(QStringLiteral("out")), QStringLiteral("f")));
    EXPECT_EQ(readFile(path(QStringLiteral("victim"))), QByteArray("precious"));
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("out/f"))).isSymLink());
    EXPECT_EQ(readFile(path(QStringLiteral("out/f"))), QByteArray("new"));
}

TEST_F(Extract, UnsafeNamesAreRefusedLikeADamagedPackage)
{
    const QByteArray names[] = {"..", ".", "", "../evil", "a/b", "C:evil", "x\\..\\evil"};
    for (const QByteArray& name : names) {
        TLxVP vp;
        openOne(vp, name);
        EXPECT_FAILS(vp.ExtractFile(path(QStringLiteral("out/deep")), nameText(name)), "cannot be extracted safely")
            << name.constData();
        vp.ExtractWithPath = true;
        EXPECT_FAILS(vp.ExtractFile(path(QStringLiteral("out/deep")), nameText(name)), "cannot be extracted safely")
            << name.constData();
    }
    EXPECT_TRUE(allFiles().isEmpty()) << allFiles().join(u' ').toStdString();
}

TEST_F(Extract, UnsafeFoldersAreRefusedWithExtractWithPath)
{
    const QByteArray folders[] = {"..\\",      "..\\..\\",     "sub\\..\\..\\", "\\abs\\", "/abs/",
                                  "C:\\x\\",   "C:x\\",        "a/../../",      ".\\",     "sub\\.\\"};
    for (const QByteArray& folder : folders) {
        TLxVP vp;
        openOne(vp, "f.txt", folder);
        const QString full = nameText(folder + "f.txt");
        // Without ExtractWithPath the folder is not used at all.
        EXPECT_OK(vp.ExtractFile(path(QStringLiteral("out/deep")), full));
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("out/deep/f.txt"))));
        QFile::remove(path(QStringLiteral("out/deep/f.txt")));
        vp.ExtractWithPath = true;
        EXPECT_FAILS(vp.ExtractFile(path(QStringLiteral("out/deep")), full), "cannot be extracted safely")
            << folder.constData();
    }
    EXPECT_TRUE(allFiles().isEmpty()) << allFiles().join(u' ').toStdString();
}

TEST_F(Extract, NamesWrittenWithSlashesByTheWriterAreRefusedToo)
{
    // The writer splits names at backslashes and colons only; a slash stays in the name.
    TLxVP vp;
    ASSERT_OK(vp.CreateArchive(path(QStringLiteral("pkg.lxp"))));
    addBytes(vp, QStringLiteral("../../escape.txt"), "x");
    EXPECT_EQ(vp.entry(0)->name, QByteArray("../../escape.txt"));
    EXPECT_FAILS(vp.ExtractFile(path(QStringLiteral("out")), QStringLiteral("../../escape.txt")), "safely");
    EXPECT_TRUE(allFiles().isEmpty());
}

TEST_F(Extract, DestinationThatCannotBeCreated)
{
    TLxVP vp;
    openOne(vp, "f");
    writeFile(path(QStringLiteral("blocker")), "a file where the folder should be");
    EXPECT_FAILS(vp.ExtractFile(path(QStringLiteral("blocker/sub")), QStringLiteral("f")), "cannot be created");
    EXPECT_FAILS(vp.ExtractFile(QString(), QStringLiteral("f")), "cannot be created");
}

TEST_F(Extract, ACrcFailureLeavesNoFile)
{
    TLxVP vp;
    DirectoryRecord r = stored("f", {}, "data");
    r.crc ^= 1;
    writeFile(path(QStringLiteral("pkg.lxp")), buildPackage("data", {r}));
    ASSERT_OK(vp.OpenArchive(path(QStringLiteral("pkg.lxp"))));
    EXPECT_FAILS(vp.ExtractFile(path(QStringLiteral("out")), QStringLiteral("f")), "CRC");
    EXPECT_TRUE(allFiles().isEmpty()) << allFiles().join(u' ').toStdString();
}
