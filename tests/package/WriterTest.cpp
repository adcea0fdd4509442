// Creating packages and adding, replacing and deleting entries: storage method choice,
// offsets, the atomic replace of the file, failures that leave the package unchanged.
#include "PackageTestUtil.h"

#include "package/EntryCipher.h"
#include "package/PackageError.h"
#include "package/TempFile.h"
#include "support/TextTable.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <stdexcept>
#include <sys/stat.h>

using namespace talvora;
using namespace talvora::package;
using namespace talvora::packagetest;

namespace {

class Writer : public PackageTest {
protected:
    QString file() const { return path(QStringLiteral("w.lxp")); }

    // A package with three entries of different sizes.
    void writeThree(TLxVP& vp)
    {
        vp.TempDir = m_dir.path();
        ASSERT_OK(vp.CreateArchive(file()));
        addBytes(vp, QStringLiteral("one"), repetitiveText(3000));
        addBytes(vp, QStringLiteral("two"), noise(500));
        addBytes(vp, QStringLiteral("three"), repetitiveText(100000));
    }

    QStringList leftovers() const
    {
        QStringList out;
        for (const QString& f : filesIn(m_dir.path()))
            if (f != QFileInfo(file()).fileName())
                out << f;
        return out;
    }
};

// Refuses to create temporary files once `failAfter` were created.
class FailingTemp : public TLxVP {
public:
    int created = 0;
    int failAfter = 0;
    QString onlyIn; // fail only for this folder, when set

protected:
    std::unique_ptr<TempFile> NewTempFile(const QString& folder, const QString& prefix) override
    {
        if ((onlyIn.isEmpty() || folder == onlyIn) && created >= failAfter)
            return nullptr;
        ++created;
        return TLxVP::NewTempFile(folder, prefix);
    }
};

// A source whose reads fail after some bytes.
class BrokenSource : public QIODevice {
public:
    explicit BrokenSource(qint64 size) : m_size(size) { open(QIODevice::ReadOnly); }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        if (pos() >= 1000)
            return -1;
        const qint64 n = qMin(max, 1000 - pos());
        std::memset(data, 'x', static_cast<size_t>(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 m_size;
};

} // namespace

TEST_F(Writer, TenBytesAreStoredUnchanged)
{
    TLxVP vp;
    ASSERT_OK(vp.CreateArchive(file()));
    EXPECT_FALSE(QFile::exists(file())); // nothing written before the first entry
    addBytes(vp, QStringLiteral("ten.txt"), "0123456789");
    const Parsed p = parsePackage(readFile(file()));
    ASSERT_EQ(p.records.size(), 1);
    const DirectoryRecord& r = p.records[0];
    EXPECT_EQ(r.method, 1);
    EXPECT_EQ(r.level, 0);
    EXPECT_EQ(r.compressedSize, 0);
    EXPECT_EQ(r.storedSize, 0);
    EXPECT_EQ(r.dataOffset, 0);
    EXPECT_EQ(r.uncompressedSize, 10);
    EXPECT_EQ(r.crc, crc32(0, "0123456789", 10));
    EXPECT_EQ(p.data, QByteArray("0123456789"));
    EXPECT_TRUE(r.folder.isEmpty());
    // The trailer: version 3, compressed directory, the informational texts, the CRC.
    EXPECT_EQ(p.trailer.version, 3);
    EXPECT_EQ(p.trailer.directoryCompressed, 1);
    EXPECT_EQ(p.trailer.author, nameBytes(tx(Text::PackageAuthorText)));
    const QByteArray bytes = readFile(file());
    EXPECT_EQ(p.trailer.crc, crc32(0, bytes.constData(), bytes.size() - kTrailerSize));
    EXPECT_EQ(vp.EntryCount(), 1);
    EXPECT_EQ(extractBytes(vp, QStringLiteral("ten.txt")), QByteArray("0123456789"));
}

TEST_F(Writer, ReplaceSwitchesTheStorageMethod)
{
    TLxVP vp;
    ASSERT_OK(vp.CreateArchive(file()));
    addBytes(vp, QStringLiteral("t"), "0123456789");
    ASSERT_OK(replaceBytes(vp, QStringLiteral("t"), repetitiveText(10000)));
    DirectoryRecord r = *vp.entry(0);
    EXPECT_EQ(r.method, 0);
    EXPECT_GT(r.compressedSize, 0);
    EXPECT_LT(r.compressedSize, 10000);
    EXPECT_EQ(r.storedSize, 0);
    EXPECT_EQ(r.level, 3);
    EXPECT_EQ(extractBytes(vp, QStringLiteral("t")), repetitiveText(10000));
    ASSERT_OK(replaceBytes(vp, QStringLiteral("T"), "abcdefghij"));
    r = *vp.entry(0);
    EXPECT_EQ(r.method, 1);
    EXPECT_EQ(r.compressedSize, 0);
    EXPECT_EQ(r.level, 0);
    EXPECT_EQ(extractBytes(vp, QStringLiteral("t")), QByteArray("abcdefghij"));
}

TEST_F(Writer, ReplacingTheFirstOfThreeMovesTheOthers)
{
    TLxVP vp;
    writeThree(vp);
    const DirectoryRecord before1 = *vp.entry(1), before2 = *vp.entry(2);
    const qint64 oldLength = vp.entry(0)->storedLength();
    ASSERT_OK(replaceBytes(vp, QStringLiteral("one"), noise(4000)));
    const qint64 delta = vp.entry(0)->storedLength() - oldLength;
    EXPECT_EQ(vp.entry(0)->dataOffset, 0);
    EXPECT_EQ(vp.entry(1)->dataOffset, before1.dataOffset + delta);
    EXPECT_EQ(vp.entry(2)->dataOffset, before2.dataOffset + delta);
    EXPECT_EQ(vp.entry(1)->crc, before1.crc);
    EXPECT_EQ(extractBytes(vp, QStringLiteral("one")), noise(4000));
    EXPECT_EQ(extractBytes(vp, QStringLiteral("two")), noise(500));
    EXPECT_EQ(extractBytes(vp, QStringLiteral("three")), repetitiveText(100000));
    // The blocks stay contiguous, in directory order.
    const Parsed p = parsePackage(readFile(file()));
    qint64 next = 0;
    for (const DirectoryRecord& r : p.records) {
        EXPECT_EQ(r.dataOffset, next);
        next += r.storedLength();
    }
    EXPECT_EQ(next, p.trailer.directoryOffset);
}

TEST_F(Writer, DeleteWithAMissingName)
{
    TLxVP vp;
    writeThree(vp);
    QStringList names{QStringLiteral("nothing"), QStringLiteral("TWO")};
    ASSERT_OK(vp.DeleteEntries(names));
    EXPECT_EQ(names, QStringList{QStringLiteral("nothing")});
    ASSERT_EQ(vp.EntryCount(), 2);
    EXPECT_EQ(vp.IndexOfEntry(QStringLiteral("two")), -1);
    EXPECT_EQ(extractBytes(vp, QStringLiteral("one")), repetitiveText(3000));
    EXPECT_EQ(extractBytes(vp, QStringLiteral("three")), repetitiveText(100000));
    // A drive prefix of a line is ignored.
    names = {QStringLiteral("C:one")};
    ASSERT_OK(vp.DeleteEntries(names));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(vp.EntryCount(), 1);
    EXPECT_EQ(vp.entry(0)->dataOffset, 0);
}

TEST_F(Writer, DeletingTheLastEntryLeavesAValidEmptyPackage)
{
    TLxVP vp;
    ASSERT_OK(vp.CreateArchive(file()));
    addBytes(vp, QStringLiteral("only"), "data");
    QStringList names{QStringLiteral("only")};
    ASSERT_OK(vp.DeleteEntries(names));
    EXPECT_EQ(vp.EntryCount(), 0);
    TLxVP again;
    ASSERT_OK(again.OpenArchive(file()));
    EXPECT_EQ(again.EntryCount(), 0);
    EXPECT_EQ(readFile(file()).size(), kTrailerSize + 8);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(Writer, DeleteRewritesEvenWhenNothingMatched)
{
    TLxVP vp;
    writeThree(vp);
    struct stat before {};
    ::stat(QFile::encodeName(file()).constData(), &before);
    QStringList names{QStringLiteral("nothing")};
    ASSERT_OK(vp.DeleteEntries(names));
    struct stat after {};
    ::stat(QFile::encodeName(file()).constData(), &after);
    EXPECT_NE(before.st_ino, after.st_ino); // a new file took the old one's place
    EXPECT_EQ(vp.EntryCount(), 3);
}

TEST_F(Writer, AddingAnExistingNameOrReplacingAMissingOneFails)
{
    TLxVP vp;
    writeThree(vp);
    QBuffer b;
    b.open(QIODevice::ReadOnly);
    EXPECT_FAILS(vp.AddStream(QStringLiteral("ONE"), b, false), "exists already");
    EXPECT_FAILS(vp.AddStream(QStringLiteral("C:\\folder\\two"), b, false), "exists already");
    EXPECT_FAILS(vp.ReplaceStream(QStringLiteral("four"), b, false), "no entry named");
    TLxVP closed;
    EXPECT_FAILS(closed.AddStream(QStringLiteral("x"), b, false), "no package is open");
    EXPECT_FAILS(closed.ReplaceStream(QStringLiteral("x"), b, false), "no package is open");
    QStringList names;
    EXPECT_FAILS(closed.DeleteEntries(names), "no package is open");
}

TEST_F(Writer, ABatchAddsEveryEntryInOneRewriteOrNone)
{
    TLxVP vp;
    writeThree(vp);
    const QByteArray before = readFile(file());
    QBuffer a, b;
    a.setData("first");
    b.setData("second");
    a.open(QIODevice::ReadOnly);
    b.open(QIODevice::ReadOnly);
    int asked = 0;
    const auto stopAtTheSecond = [&asked] { return ++asked < 2; };
    struct Case {
        QList<TLxVP::NewEntry> entries;
        std::function<bool()> carryOn;
        const char* failure;
    };
    const Case refused[] = {
        {{{QStringLiteral("four"), &a}, {QStringLiteral("FOUR"), &b}}, {}, "exists already"},
        {{{QStringLiteral("four"), &a}, {QStringLiteral("two"), &b}}, {}, "exists already"},
        {{{QStringLiteral("four"), &a}, {QString(256, u'x'), &b}}, {}, "longer than 255 bytes"},
        {{{QStringLiteral("four"), &a}, {QStringLiteral("five"), &b}}, stopAtTheSecond, "cancelled"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.failure);
        EXPECT_FAILS(vp.AddStreams(c.entries, false, {}, c.carryOn), c.failure);
        EXPECT_EQ(readFile(file()), before);
        EXPECT_EQ(vp.EntryCount(), 3);
        EXPECT_TRUE(leftovers().isEmpty());
    }
    ASSERT_OK(vp.AddStreams({{QStringLiteral("four"), &a}, {QStringLiteral("five"), &b}}, false));
    EXPECT_EQ(vp.EntryCount(), 5);
    EXPECT_EQ(extractBytes(vp, QStringLiteral("four")), QByteArray("first"));
    EXPECT_EQ(extractBytes(vp, QStringLiteral("five")), QByteArray("second"));
    EXPECT_EQ(extractBytes(vp, QStringLiteral("three")), repetitiveText(100000));
}

TEST_F(Writer, CreateOverAnExistingFileFails)
{
    writeFile(file(), "something");
    TLxVP vp;
    EXPECT_FAILS(vp.CreateArchive(file()), "exists already");
    EXPECT_FAILS(vp.CreateArchive(QString()), "no package file is named");
    EXPECT_FALSE(vp.isOpen());
}

TEST_F(Writer, NewArchiveWithoutEntries)
{
    TLxVP vp;
    int opened = 0;
    vp.OnArchiveOpened = [&] { ++opened; };
    ASSERT_OK(vp.CreateArchive(file()));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(vp.EntryCount(), 0);
    EXPECT_EQ(*vp.ArchiveOffset(0), 0);
    QStringList names{QStringLiteral("x")};
    ASSERT_OK(vp.DeleteEntries(names)); // nothing to do, no file yet
    EXPECT_FALSE(QFile::exists(file()));
    EXPECT_OK(vp.WriteNewArchive());
    TLxVP again;
    ASSERT_OK(again.OpenArchive(file()));
    EXPECT_EQ(again.EntryCount(), 0);
    EXPECT_FAILS(vp.WriteNewArchive(), "has a file already"); // only once
}

TEST_F(Writer, NamesKeepTheirFilePart)
{
    TLxVP vp;
    ASSERT_OK(vp.CreateArchive(file()));
    addBytes(vp, QStringLiteral("C:\\some\\folder\\name.txt"), "x");
    addBytes(vp, QStringLiteral("drive:other"), "y");
    EXPECT_EQ(vp.entry(0)->name, QByteArray("name.txt"));
    EXPECT_TRUE(vp.entry(0)->folder.isEmpty());
    EXPECT_EQ(vp.entry(1)->name, QByteArray("other"));
    EXPECT_EQ(vp.IndexOfEntry(QStringLiteral("NAME.TXT")), 0);
    // With SavePaths the folder stays, without its drive.
    TLxVP paths;
    paths.SavePaths = true;
    ASSERT_OK(paths.CreateArchive(path(QStringLiteral("p.lxp"))));
    addBytes(paths, QStringLiteral("C:\\some\\name.txt"), "x");
    EXPECT_EQ(paths.entry(0)->folder, QByteArray("\\some\\"));
    EXPECT_EQ(paths.entry(0)->name, QByteArray("name.txt"));
    EXPECT_EQ(paths.IndexOfEntry(QStringLiteral("D:\\some\\name.txt")), 0);
    // Names longer than a record holds are refused without a change.
    QBuffer b;
    b.open(QIODevice::ReadOnly);
    EXPECT_FAILS(vp.AddStream(QString(256, u'a'), b, false), "longer than 255 bytes");
    EXPECT_EQ(vp.EntryCount(), 2);
}

TEST_F(Writer, EnciphersWithTheHandler)
{
    TLxVP vp;
    vp.TempDir = m_dir.path();
    installEntryCipher(vp);
    ASSERT_OK(vp.CreateArchive(file()));
    const QString pw = QStringLiteral("pw");
    addBytes(vp, QStringLiteral("text"), repetitiveText(20000), pw);
    addBytes(vp, QStringLiteral("noise"), noise(777), pw);
    addBytes(vp, QStringLiteral("plain"), repetitiveText(2000));
    DirectoryRecord r = *vp.entry(0);
    EXPECT_EQ(r.method, 2);
    EXPECT_EQ(r.level, 3);
    EXPECT_GT(r.compressedSize, 0);
    EXPECT_EQ(r.storedSize, r.compressedSize + 16);
    r = *vp.entry(1);
    EXPECT_EQ(r.method, 3);
    EXPECT_EQ(r.level, 0);
    EXPECT_EQ(r.compressedSize, 0);
    EXPECT_EQ(r.storedSize, 777 + 16);
    EXPECT_EQ(vp.entry(2)->method, 0);
    EXPECT_EQ(extractBytes(vp, QStringLiteral("text"), pw), repetitiveText(20000));
    EXPECT_EQ(extractBytes(vp, QStringLiteral("noise"), pw), noise(777));
    // Replacing re-enciphers with a new salt.
    const QByteArray before = readFile(file());
    ASSERT_OK(replaceBytes(vp, QStringLiteral("noise"), noise(777), pw));
    const QByteArray after = readFile(file());
    const qint64 at = vp.entry(1)->dataOffset;
    EXPECT_NE(before.mid(at, 8), after.mid(at, 8));
    EXPECT_EQ(extractBytes(vp, QStringLiteral("noise"), pw), noise(777));
    // Without a handler, the encrypt flag does nothing.
    TLxVP plain;
    ASSERT_OK(plain.OpenArchive(file()));
    addBytes(plain, QStringLiteral("plain2"), noise(50), pw);
    EXPECT_EQ(plain.entry(3)->method, 1);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

TEST_F(Writer, LargeSourcesAreCompressedThroughATemporaryFile)
{
    FailingTemp vp;
    vp.failAfter = 1000;
    vp.TempDir = m_dir.path();
    vp.MaxMemoryUsage = 1;
    ASSERT_OK(vp.CreateArchive(file()));
    addBytes(vp, QStringLiteral("small"), repetitiveText(1024 * 1024)); // exactly the limit: memory
    EXPECT_EQ(vp.created, 1);                                            // the new package only
    addBytes(vp, QStringLiteral("large"), repetitiveText(3 * 1024 * 1024 + 1));
    EXPECT_EQ(vp.created, 3); // the new package and the compressed copy
    EXPECT_EQ(extractBytes(vp, QStringLiteral("large")), repetitiveText(3 * 1024 * 1024 + 1));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

TEST_F(Writer, FailuresLeaveThePackageUnchanged)
{
    {
        TLxVP vp;
        writeThree(vp);
    }
    const QByteArray original = readFile(file());

    // No new file can be created beside the package (a full disk): adding, replacing and
    // deleting fail with the reason, and the package file and the open package stay as they were.
    FailingTemp vp;
    vp.onlyIn = m_dir.path();
    ASSERT_OK(vp.OpenArchive(file()));
    EXPECT_FAILS(replaceBytes(vp, QStringLiteral("two"), "new"), "cannot create a new package file");
    QBuffer b;
    b.setData("x");
    b.open(QIODevice::ReadOnly);
    EXPECT_FAILS(vp.AddStream(QStringLiteral("four"), b, false), "cannot create a new package file");
    QStringList names{QStringLiteral("two")};
    EXPECT_FAILS(vp.DeleteEntries(names), "cannot create a new package file");
    EXPECT_EQ(readFile(file()), original);
    EXPECT_EQ(vp.EntryCount(), 3);
    EXPECT_EQ(vp.IndexOfEntry(QStringLiteral("four")), -1);
    EXPECT_EQ(vp.IndexOfEntry(QStringLiteral("two")), 1);
    EXPECT_EQ(extractBytes(vp, QStringLiteral("two")), noise(500));

    // The source cannot be read.
    TLxVP w;
    w.TempDir = m_dir.path();
    ASSERT_OK(w.OpenArchive(file()));
    BrokenSource broken(5000);
    EXPECT_FAILS(w.AddStream(QStringLiteral("four"), broken, false), "cannot read the source data");
    EXPECT_EQ(w.EntryCount(), 3);
    EXPECT_FAILS(w.ReplaceStream(QStringLiteral("one"), broken, false), "cannot read the source data");

    // The encryption handler fails half way, by its result or by an exception.
    QBuffer c;
    c.setData(repetitiveText(5000));
    c.open(QIODevice::ReadOnly);
    w.OnEncryptStream = [](QIODevice&, QIODevice& out, const QString&) {
        out.write("partial");
        return Status(PackageError{{}, QStringLiteral("cipher failed")});
    };
    const Status added = w.AddStream(QStringLiteral("four"), c, true, QStringLiteral("pw"));
    EXPECT_FAILS(added, "cipher failed");
    EXPECT_EQ(added.error().packageFile, file());
    w.OnEncryptStream = [](QIODevice&, QIODevice& out, const QString&) -> Status {
        out.write("partial");
        throw std::runtime_error("cipher threw");
    };
    EXPECT_FAILS(w.ReplaceStream(QStringLiteral("one"), c, true, QStringLiteral("pw")), "cipher threw");
    EXPECT_EQ(w.EntryCount(), 3);
    EXPECT_EQ(readFile(file()), original);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
    EXPECT_EQ(extractBytes(w, QStringLiteral("three")), repetitiveText(100000));
}

TEST_F(Writer, LeftoversOfAKilledChangeAreFoundByTheirExactName)
{
    TLxVP vp;
    writeThree(vp);
    // What a kill during a change leaves, beside files a person may keep there.
    const QStringList leftover{QStringLiteral(".w.lxp.ZLBa1B2c3"), QStringLiteral(".w.lxp.ZLBzzzzzz")};
    const QStringList others{QStringLiteral("w.lxp.backup"),     QStringLiteral(".w.lxp.ZLB"),
                             QStringLiteral(".w.lxp.ZLBabc"),    QStringLiteral(".w.lxp.ZLBabcdefg"),
                             QStringLiteral("w.lxp.ZLBabcdef"),  QStringLiteral(".x.lxp.ZLBabcdef"),
                             QStringLiteral(".w.lxp.ZLBab-def")};
    for (const QString& name : leftover + others)
        writeFile(path(name), "x");
    QDir(m_dir.path()).mkdir(QStringLiteral(".w.lxp.ZLBfolder"));
    QStringList found;
    for (const QString& f : TLxVP::LeftoverFiles(file()))
        found << QFileInfo(f).fileName();
    found.sort();
    EXPECT_EQ(found, leftover);
}

TEST_F(Writer, TheOldFileStaysUntilTheNewOneIsComplete)
{
    TLxVP vp;
    writeThree(vp);
    const QByteArray original = readFile(file());
    bool checked = false;
    vp.OnFileAddUpdate = [&](const QString& folder, const QString& name) {
        // The new package is being written beside the old one, which is still whole.
        EXPECT_TRUE(folder.isEmpty());
        EXPECT_EQ(name, QStringLiteral("four"));
        EXPECT_EQ(readFile(file()), original);
        QStringList others = leftovers();
        ASSERT_EQ(others.size(), 1);
        EXPECT_TRUE(others[0].startsWith(QStringLiteral(".w.lxp.ZLB"))) << others[0].toStdString();
        checked = true;
    };
    addBytes(vp, QStringLiteral("four"), "4444");
    EXPECT_TRUE(checked);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(Writer, PermissionsOfThePackageAreKept)
{
    TLxVP vp;
    writeThree(vp);
    ASSERT_EQ(::chmod(QFile::encodeName(file()).constData(), 0640), 0);
    addBytes(vp, QStringLiteral("four"), "4");
    struct stat st {};
    ::stat(QFile::encodeName(file()).constData(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(Writer, EditingAPackageWithBytesInFront)
{
    {
        TLxVP vp;
        writeThree(vp);
    }
    const QByteArray prefix = noise(321, 9);
    writeFile(file(), prefix + readFile(file()));
    TLxVP vp;
    ASSERT_OK(vp.OpenArchive(file()));
    addBytes(vp, QStringLiteral("four"), repetitiveText(999));
    ASSERT_OK(replaceBytes(vp, QStringLiteral("one"), noise(10)));
    QStringList names{QStringLiteral("two")};
    ASSERT_OK(vp.DeleteEntries(names));
    EXPECT_EQ(readFile(file()).left(321), prefix);
    TLxVP again;
    ASSERT_OK(again.OpenArchive(file()));
    EXPECT_EQ(*again.ArchiveOffset(0), 321);
    EXPECT_EQ(again.EntryCount(), 3);
    EXPECT_EQ(extractBytes(again, QStringLiteral("one")), noise(10));
    EXPECT_EQ(extractBytes(again, QStringLiteral("three")), repetitiveText(100000));
    EXPECT_EQ(extractBytes(again, QStringLiteral("four")), repetitiveText(999));
}

TEST_F(Writer, ProgressAndEventsOfAnAddition)
{
    TLxVP vp;
    ASSERT_OK(vp.CreateArchive(file()));
    QList<QPair<QString, int>> reports;
    QStringList added;
    vp.OnProgress = [&](const QString& m, int p) { reports.append({m, p}); };
    vp.OnFileAddUpdate = [&](const QString& folder, const QString& name) { added << folder + name; };
    addBytes(vp, QStringLiteral("x\\big"), repetitiveText(200000));
    EXPECT_EQ(added, QStringList{QStringLiteral("big")});
    // Compression percentages up to 100, then "moved into place" (empty, 0), then the
    // reopened package's idle report with its name.
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last(), qMakePair(file(), 0));
    const int moved = static_cast<int>(reports.indexOf(qMakePair(QString(), 0)));
    ASSERT_GE(moved, 1);
    EXPECT_EQ(reports[moved - 1], qMakePair(QString(), 100));
}

TEST_F(Writer, LevelsMapToZlib)
{
    for (auto level : {TFileCompressionLevel::fcNone, TFileCompressionLevel::fcFastest,
                       TFileCompressionLevel::fcDefault, TFileCompressionLevel::fcMaximum}) {
        QFile::remove(file());
        TLxVP vp;
        vp.CompressionLevel = level;
        ASSERT_OK(vp.CreateArchive(file()));
        addBytes(vp, QStringLiteral("t"), repetitiveText(50000));
        const DirectoryRecord r = *vp.entry(0);
        if (level == TFileCompressionLevel::fcNone) {
            EXPECT_EQ(r.method, 1); // level 0 output is larger than its input
        } else {
            EXPECT_EQ(r.method, 0);
            EXPECT_EQ(r.level, static_cast<quint8>(level));
        }
        EXPECT_EQ(extractBytes(vp, QStringLiteral("t")), repetitiveText(50000));
    }
}
