// Opening packages and decoding entries: the checks that fail them, the checks of sizes and
// offsets against the file, case folding, events and temporary files.
#include "PackageTestUtil.h"

#include "package/EntryCipher.h"
#include "package/PackageError.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <limits>

using namespace talvora;
using namespace talvora::package;
using namespace talvora::packagetest;

namespace {

class Reader : public PackageTest {
protected:
    // A package of one entry per storage method, written with archive start 0.
    QString writeSample(const QString& name = QStringLiteral("sample.lxp"))
    {
        const QString file = path(name);
        TLxVP vp;
        vp.TempDir = m_dir.path();
        installEntryCipher(vp);
        EXPECT_OK(vp.CreateArchive(file));
        addBytes(vp, QStringLiteral("text.txt"), repetitiveText(5000));             // 0
        addBytes(vp, QStringLiteral("raw.bin"), noise(300));                        // 1
        addBytes(vp, QStringLiteral("cipher.txt"), repetitiveText(7000), kSecret); // 2
        addBytes(vp, QStringLiteral("cipher.bin"), noise(100), kSecret);           // 3
        return file;
    }

    void openWithCipher(TLxVP& vp, const QString& file)
    {
        vp.TempDir = m_dir.path();
        EXPECT_OK(vp.OpenArchive(file));
        installEntryCipher(vp);
    }

    const QString kSecret = QStringLiteral("secret");

    QStringList tempFiles() const
    {
        QStringList out;
        for (const QString& f : filesIn(m_dir.path()))
            if (f.contains(QStringLiteral("ZLB")))
                out << f;
        return out;
    }
};

} // namespace

TEST_F(Reader, OpensAndDecodesEveryStorageMethod)
{
    const QString file = writeSample();
    TLxVP vp;
    openWithCipher(vp, file);
    ASSERT_EQ(vp.EntryCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(vp.entry(i)->method, i);
    EXPECT_EQ(extractBytes(vp, QStringLiteral("text.txt")), repetitiveText(5000));
    EXPECT_EQ(extractBytes(vp, QStringLiteral("raw.bin")), noise(300));
    EXPECT_EQ(extractBytes(vp, QStringLiteral("cipher.txt"), kSecret), repetitiveText(7000));
    EXPECT_EQ(extractBytes(vp, QStringLiteral("cipher.bin"), kSecret), noise(100));
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(u' ').toStdString();
}

TEST_F(Reader, EmptyNameFailsAndLeavesItClosed)
{
    TLxVP vp;
    EXPECT_FAILS(vp.OpenArchive(QString()), "no package file is named");
    EXPECT_FALSE(vp.isOpen());
    EXPECT_TRUE(vp.ArchiveFileName().isEmpty());
}

TEST_F(Reader, MissingFileFails)
{
    TLxVP vp;
    EXPECT_FAILS(vp.OpenArchive(path(QStringLiteral("nothing.lxp"))), "does not exist");
}

TEST_F(Reader, VersionOtherThanThreeFails)
{
    QByteArray bytes = readFile(writeSample());
    for (qint32 version : {2, 4, 0, -1}) {
        QByteArray b = bytes;
        qToLittleEndian<qint32>(version, reinterpret_cast<uchar*>(b.data() + b.size() - kTrailerSize + 8));
        writeFile(path(QStringLiteral("v.lxp")), b);
        TLxVP vp;
        EXPECT_FAILS(vp.OpenArchive(path(QStringLiteral("v.lxp"))), "format version");
    }
}

TEST_F(Reader, EveryChangedByteFailsTheArchiveCrcAndOpensWithoutTheCheck)
{
    TLxVP writer;
    ASSERT_OK(writer.CreateArchive(path(QStringLiteral("small.lxp"))));
    addBytes(writer, QStringLiteral("a.txt"), "short text");
    addBytes(writer, QStringLiteral("b.txt"), repetitiveText(400));
    writer.CloseArchive();
    const QByteArray bytes = readFile(path(QStringLiteral("small.lxp")));
    const QString damaged = path(QStringLiteral("damaged.lxp"));
    const qsizetype end = bytes.size() - kTrailerSize;
    for (qsizetype i = 0; i < end; ++i) {
        QByteArray b = bytes;
        b[i] = static_cast<char>(b[i] ^ 0x01);
        writeFile(damaged, b);
        TLxVP vp;
        EXPECT_FAILS(vp.OpenArchive(damaged), "archive CRC") << "byte " << i;
    }
    // A byte of the stored entry's data: opens with the check off; the entry CRC catches it.
    QByteArray b = bytes;
    b[3] = static_cast<char>(b[3] ^ 0x20);
    writeFile(damaged, b);
    TLxVP vp;
    vp.VerifyArchiveCRC = false;
    ASSERT_OK(vp.OpenArchive(damaged));
    EXPECT_EQ(vp.EntryCount(), 2);
    EXPECT_FAILS(extracted(vp, QStringLiteral("a.txt")), "CRC of entry");
    EXPECT_EQ(extractBytes(vp, QStringLiteral("b.txt")), repetitiveText(400));
    // And with the entry check off too, the changed byte comes through.
    vp.VerifyFileCRC = false;
    EXPECT_EQ(extractBytes(vp, QStringLiteral("a.txt")), QByteArray("shoRt text"));
}

TEST_F(Reader, DataInFrontOfTheArchiveStart)
{
    const QByteArray prefix = noise(777, 3);
    writeFile(path(QStringLiteral("p.lxp")), prefix + readFile(writeSample()));
    TLxVP vp;
    openWithCipher(vp, path(QStringLiteral("p.lxp")));
    EXPECT_EQ(*vp.ArchiveOffset(0), 777);
    EXPECT_EQ(*vp.ArchiveOffset(10), 787);
    EXPECT_EQ(extractBytes(vp, QStringLiteral("text.txt")), repetitiveText(5000));
    EXPECT_EQ(extractBytes(vp, QStringLiteral("raw.bin")), noise(300));
    EXPECT_EQ(extractBytes(vp, QStringLiteral("cipher.txt"), kSecret), repetitiveText(7000));
    EXPECT_EQ(extractBytes(vp, QStringLiteral("cipher.bin"), kSecret), noise(100));
}

TEST_F(Reader, ZeroEntriesCompressedAndRaw)
{
    for (bool raw : {false, true}) {
        const QByteArray bytes = buildPackage({}, {}, raw);
        EXPECT_EQ(bytes.size(), raw ? kTrailerSize : kTrailerSize + 8); // an empty zlib stream is 8 bytes
        writeFile(path(QStringLiteral("z.lxp")), bytes);
        TLxVP vp;
        ASSERT_OK(vp.OpenArchive(path(QStringLiteral("z.lxp"))));
        EXPECT_EQ(vp.EntryCount(), 0);
        EXPECT_EQ(vp.IndexOfEntry(QStringLiteral("anything")), -1);
        EXPECT_EQ(vp.IndexOfEntry(QString()), -1);
    }
}

TEST_F(Reader, NamesFoldOnlyAsciiLetters)
{
    DirectoryRecord a;
    a.name = "readme.txt";
    a.method = 1;
    DirectoryRecord b;
    b.name = QByteArray::fromHex("8161") + ".txt"; // a GBK character whose second byte is 'a'
    b.method = 1;
    DirectoryRecord c;
    c.name = nameBytes(QStringLiteral("é.txt"));
    c.method = 1;
    writeFile(path(QStringLiteral("n.lxp")), buildPackage({}, {a, b, c}));
    TLxVP vp;
    ASSERT_OK(vp.OpenArchive(path(QStringLiteral("n.lxp"))));
    EXPECT_EQ(vp.IndexOfEntry(QStringLiteral("README.TXT")), 0);
    EXPECT_EQ(vp.IndexOfEntry(QStringLiteral("ReadMe.Txt")), 0);
    EXPECT_EQ(vp.IndexOfEntry(QStringLiteral("readme.txt ")), -1);
    EXPECT_EQ(vp.IndexOfEntry(nameText(QByteArray::fromHex("8161") + ".TXT")), 1);
    // The same lead byte with 'A' as second byte is another character: no match.
    EXPECT_EQ(vp.IndexOfEntry(nameText(QByteArray::fromHex("8141") + ".txt")), -1);
    EXPECT_EQ(vp.IndexOfEntry(QStringLiteral("é.txt")), 2);
    EXPECT_EQ(vp.IndexOfEntry(QStringLiteral("É.txt")), -1);
    EXPECT_EQ(vp.IndexOfEntry(QStringLiteral("É.TXT")), -1);
    EXPECT_TRUE(namesEqual("ABC-xyz_09", "abc-XYZ_09"));
    EXPECT_FALSE(namesEqual("[", "{")); // no folding outside A-Z
}

TEST_F(Reader, StoredEntryOfSizeZero)
{
    DirectoryRecord r;
    r.name = "empty";
    r.method = 1;
    writeFile(path(QStringLiteral("e.lxp")), buildPackage({}, {r}));
    TLxVP vp;
    ASSERT_OK(vp.OpenArchive(path(QStringLiteral("e.lxp"))));
    EXPECT_TRUE(extractBytes(vp, QStringLiteral("empty")).isEmpty());
}

TEST_F(Reader, OutputStreamThatHoldsBytesFailsTheCrc)
{
    TLxVP vp;
    openWithCipher(vp, writeSample());
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    out.write("x");
    EXPECT_FAILS(vp.ExtractStream(out, QStringLiteral("raw.bin")), "CRC of entry");
}

TEST_F(Reader, EncipheredEntryWithoutPasswordOrHandler)
{
    const QString file = writeSample();
    int calls = 0;
    for (const QString& pw : {QString(), QStringLiteral("   "), QStringLiteral("\t ")}) {
        TLxVP vp;
        ASSERT_OK(vp.OpenArchive(file));
        vp.OnDecryptStream = [&](QIODevice&, QIODevice&, quint32, const QString&) {
            ++calls;
            return Status();
        };
        EXPECT_FAILS(extracted(vp, QStringLiteral("cipher.txt"), pw), "no password");
        EXPECT_FAILS(extracted(vp, QStringLiteral("cipher.bin"), pw), "no password");
        // Unenciphered entries are not affected.
        EXPECT_EQ(extractBytes(vp, QStringLiteral("raw.bin"), pw), noise(300));
    }
    EXPECT_EQ(calls, 0);
    TLxVP vp;
    ASSERT_OK(vp.OpenArchive(file));
    EXPECT_FAILS(extracted(vp, QStringLiteral("cipher.bin"), kSecret), "no decryption handler");
}

TEST_F(Reader, WrongPasswordIsAnErrorOfTheEntry)
{
    const QString file = writeSample();
    TLxVP vp;
    openWithCipher(vp, file);
    const QString wrong = QStringLiteral("secreT");
    // Method 3: the deciphered bytes fail the entry CRC.
    EXPECT_FAILS(extracted(vp, QStringLiteral("cipher.bin"), wrong), "CRC of entry");
    // Method 2: the zlib stream is garbage or, rarely, the CRC fails.
    const Result<QByteArray> text = extracted(vp, QStringLiteral("cipher.txt"), wrong);
    ASSERT_FALSE(text.ok()) << "a wrong password went unnoticed";
    EXPECT_TRUE(text.error().check.contains(QStringLiteral("zlib")) || text.error().check.contains(QStringLiteral("CRC")))
        << text.error().check.toStdString();
    EXPECT_EQ(text.error().packageFile, file);
    // The package stays usable.
    EXPECT_EQ(extractBytes(vp, QStringLiteral("cipher.txt"), kSecret), repetitiveText(7000));
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(Reader, NoPackageOpen)
{
    TLxVP vp;
    EXPECT_EQ(vp.EntryCount(), 0);
    EXPECT_EQ(vp.IndexOfEntry(QStringLiteral("a")), -1);
    EXPECT_FAILS(extracted(vp, QStringLiteral("a")), "no package is open");
    EXPECT_FAILS(vp.ExtractFile(m_dir.path(), QStringLiteral("a")), "no package is open");
    EXPECT_FAILS(vp.ArchiveOffset(0), "no package is open");
    EXPECT_FAILS(vp.entry(0), "no entry 0");
}

TEST_F(Reader, MissingEntryAndIndexOutOfRange)
{
    TLxVP vp;
    openWithCipher(vp, writeSample());
    EXPECT_FAILS(extracted(vp, QStringLiteral("nothing")), "no entry named");
    EXPECT_FAILS(vp.entry(4), "no entry 4");
    EXPECT_FAILS(vp.entry(-1), "no entry -1");
}

TEST_F(Reader, CloseArchiveForgetsEverything)
{
    TLxVP vp;
    openWithCipher(vp, writeSample());
    vp.CloseArchive();
    EXPECT_FALSE(vp.isOpen());
    EXPECT_TRUE(vp.ArchiveFileName().isEmpty());
    EXPECT_EQ(vp.trailer().version, 0);
    EXPECT_EQ(vp.EntryCount(), 0);
    EXPECT_FAILS(extracted(vp, QStringLiteral("text.txt")), "no package is open");
}

// ---- Sizes and offsets are checked against the file before they are used. ----

TEST_F(Reader, ShortFile)
{
    writeFile(path(QStringLiteral("s.lxp")), QByteArray(803, '\0'));
    TLxVP vp;
    EXPECT_FAILS(vp.OpenArchive(path(QStringLiteral("s.lxp"))), "shorter than a package trailer");
    writeFile(path(QStringLiteral("s.lxp")), QByteArray());
    EXPECT_FAILS(vp.OpenArchive(path(QStringLiteral("s.lxp"))), "shorter than a package trailer");
}

TEST_F(Reader, TrailerFieldsThatDoNotFitTheFile)
{
    const QByteArray good = buildPackage("abc", {});
    struct Case {
        int offset;
        qint64 value;
        int width;
        const char* check;
    };
    const Case cases[] = {
        {4, -1, 4, "does not fit"},                     // negative entry count
        {12, -5, 4, "does not fit"},                    // negative directory size
        {12, 100000, 4, "does not fit"},                // directory larger than the file
        {16, -1, 8, "does not fit"},                    // negative directory offset
        {16, 1000000, 8, "does not fit"},               // offset beyond the file
        {16, std::numeric_limits<qint64>::max(), 8, "does not fit"},
        {4, 1000, 4, "impossible for the directory size"}, // 550 000 bytes from an 8-byte stream
        {4, std::numeric_limits<qint32>::max(), 4, "impossible"},
    };
    for (const Case& c : cases) {
        QByteArray b = good;
        char* t = b.data() + b.size() - kTrailerSize;
        if (c.width == 4)
            qToLittleEndian<qint32>(static_cast<qint32>(c.value), reinterpret_cast<uchar*>(t + c.offset));
        else
            qToLittleEndian<qint64>(c.value, reinterpret_cast<uchar*>(t + c.offset));
        writeFile(path(QStringLiteral("t.lxp")), b);
        TLxVP vp;
        vp.VerifyArchiveCRC = false;
        EXPECT_FAILS(vp.OpenArchive(path(QStringLiteral("t.lxp"))), c.check) << c.offset << " " << c.value;
    }
}

TEST_F(Reader, RawDirectoryShorterThanItsEntryCount)
{
    DirectoryRecord r;
    r.name = "a";
    r.method = 1;
    QByteArray b = buildPackage({}, {r, r}, true);
    qToLittleEndian<qint32>(3, reinterpret_cast<uchar*>(b.data() + b.size() - kTrailerSize + 4));
    writeFile(path(QStringLiteral("r.lxp")), b);
    TLxVP vp;
    vp.VerifyArchiveCRC = false;
    EXPECT_FAILS(vp.OpenArchive(path(QStringLiteral("r.lxp"))), "impossible for the directory size");
}

TEST_F(Reader, DamagedCompressedDirectory)
{
    DirectoryRecord r;
    r.name = "a";
    r.method = 1;
    QByteArray b = buildPackage({}, {r});
    b[2] = static_cast<char>(b[2] ^ 0xFF); // inside the deflate data
    writeFile(path(QStringLiteral("d.lxp")), b);
    TLxVP vp;
    vp.VerifyArchiveCRC = false;
    EXPECT_FAILS(vp.OpenArchive(path(QStringLiteral("d.lxp"))), "directory");
    EXPECT_FALSE(vp.isOpen());
}

TEST_F(Reader, RecordsThatDoNotFitTheEntryData)
{
    const QByteArray data = noise(100);
    auto record = [](quint8 method, qint64 usize, qint64 csize, qint64 ssize, qint64 offset) {
        DirectoryRecord r;
        r.name = "x";
        r.method = method;
        r.uncompressedSize = usize;
        r.compressedSize = csize;
        r.storedSize = ssize;
        r.dataOffset = offset;
        return r;
    };
    struct Case {
        DirectoryRecord r;
        const char* check;
    };
    const Case cases[] = {
        {record(1, 101, 0, 0, 0), "runs past"},
        {record(1, 50, 0, 0, 51), "runs past"},
        {record(1, 1, 0, 0, 101), "outside the entry data"},
        {record(1, 1, 0, 0, -1), "outside the entry data"},
        {record(1, -1, 0, 0, 0), "negative"},
        {record(0, 10, -1, 0, 0), "negative"},
        {record(0, 10, 101, 0, 0), "runs past"},
        {record(0, 10, 0, 0, 0), "impossible for the compressed size"},
        {record(0, 10 * 1032 + 1, 10, 0, 0), "impossible for the compressed size"},
        {record(2, 10, 5, 15, 0), "shorter than its envelope"},
        {record(2, 1033 * 84, 84, 100, 0), "impossible for the stored size"},
        {record(3, 85, 0, 100, 0), "exceeds the stored size"},
        {record(3, 0, 0, 8, 0), "shorter than its envelope"},
        {record(3, 0, 0, 101, 0), "runs past"},
        {record(4, 0, 0, 0, 0), "unknown storage method"},
        {record(255, 0, 0, 0, 0), "unknown storage method"},
        {record(1, 10, 0, 200, 0), "runs past"}, // a stored size the method does not use still must fit
        {record(1, 10, 0, 0, std::numeric_limits<qint64>::max()), "outside"},
        {record(1, std::numeric_limits<qint64>::max(), 0, 0, 50), "runs past"},
    };
    for (const Case& c : cases) {
        for (bool raw : {false, true}) {
            writeFile(path(QStringLiteral("r.lxp")), buildPackage(data, {c.r}, raw));
            TLxVP vp;
            EXPECT_FAILS(vp.OpenArchive(path(QStringLiteral("r.lxp"))), c.check)
                << int(c.r.method) << " " << c.r.uncompressedSize << " " << c.r.dataOffset;
        }
    }
    // At the limits, the same records are accepted.
    for (const DirectoryRecord& r : {record(1, 100, 0, 0, 0), record(1, 0, 0, 0, 100), record(3, 84, 0, 100, 0),
                                     record(0, 1032 * 100, 100, 0, 0)}) {
        writeFile(path(QStringLiteral("r.lxp")), buildPackage(data, {r}));
        TLxVP vp;
        EXPECT_OK(vp.OpenArchive(path(QStringLiteral("r.lxp"))));
    }
}

TEST_F(Reader, DamagedZlibStreamReachesTheCaller)
{
    TLxVP writer;
    ASSERT_OK(writer.CreateArchive(path(QStringLiteral("z.lxp"))));
    addBytes(writer, QStringLiteral("t.txt"), repetitiveText(20000));
    writer.CloseArchive();
    QByteArray b = readFile(path(QStringLiteral("z.lxp")));
    b[0] = static_cast<char>(b[0] ^ 0x55); // the zlib header
    writeFile(path(QStringLiteral("z.lxp")), b);
    TLxVP vp;
    vp.VerifyArchiveCRC = false;
    ASSERT_OK(vp.OpenArchive(path(QStringLiteral("z.lxp"))));
    EXPECT_FAILS(extracted(vp, QStringLiteral("t.txt")), "incorrect header check");
    // A recorded size larger than the stream holds is an error too.
    DirectoryRecord r = *vp.entry(0);
    const QByteArray data = readFile(path(QStringLiteral("z.lxp"))).left(r.compressedSize);
    QByteArray fixed = data;
    fixed[0] = static_cast<char>(fixed[0] ^ 0x55);
    r.uncompressedSize += 1;
    writeFile(path(QStringLiteral("y.lxp")), buildPackage(fixed, {r}));
    ASSERT_OK(vp.OpenArchive(path(QStringLiteral("y.lxp"))));
    EXPECT_FAILS(extracted(vp, QStringLiteral("t.txt")), "fewer bytes than recorded");
}

TEST_F(Reader, AChangedByteOfAnEntryWithTheTrailerCrcRecomputedIsAnErrorOfThatEntry)
{
    // What a damaged content package looks like when its archive CRC was made to fit: each
    // storage method's entry fails alone, with the check that caught it, and the rest reads.
    const QByteArray good = readFile(writeSample());
    const Parsed parsed = parsePackage(good);
    struct Case {
        const char* entry;
        qint64 offsetInBlock;
        const char* check;
    };
    const Case cases[] = {
        {"text.txt", 0, "incorrect header check"}, // the zlib header of a compressed entry
        {"raw.bin", 17, "CRC of entry"},
        {"cipher.txt", 16, "zlib error"},          // the first enciphered byte: the zlib header
        {"cipher.bin", 20, "CRC of entry"},
    };
    for (const Case& c : cases) {
        const int index = [&] {
            for (int i = 0; i < parsed.records.size(); ++i)
                if (parsed.records[i].name == c.entry)
                    return i;
            return -1;
        }();
        ASSERT_GE(index, 0) << c.entry;
        QByteArray data = parsed.data;
        const qint64 at = parsed.records[index].dataOffset + c.offsetInBlock;
        data[at] = static_cast<char>(data[at] ^ 0x5A);
        writeFile(path(QStringLiteral("changed.lxp")), buildPackage(data, parsed.records));
        TLxVP vp;
        openWithCipher(vp, path(QStringLiteral("changed.lxp")));
        for (const DirectoryRecord& r : parsed.records) {
            const Result<QByteArray> bytes = extracted(vp, r.fullName(), kSecret);
            if (r.name == c.entry)
                EXPECT_TRUE(failsWith(bytes, QString::fromLatin1(c.check))) << c.entry;
            else
                EXPECT_OK(bytes) << c.entry << " " << r.name.constData();
        }
    }
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(Reader, DecryptionHandlerFailuresReachTheCaller)
{
    TLxVP vp;
    openWithCipher(vp, writeSample());
    vp.OnDecryptStream = [](QIODevice&, QIODevice&, quint32, const QString&) {
        return Status(PackageError{{}, QStringLiteral("handler failed")});
    };
    EXPECT_FAILS(extracted(vp, QStringLiteral("cipher.bin"), kSecret), "handler failed");
    // An exception of a handler is a failure of the operation too, never a crash.
    vp.OnDecryptStream = [](QIODevice&, QIODevice&, quint32, const QString&) -> Status {
        throw std::runtime_error("handler threw");
    };
    EXPECT_FAILS(extracted(vp, QStringLiteral("cipher.bin"), kSecret), "handler threw");
    EXPECT_TRUE(tempFiles().isEmpty());
    EXPECT_EQ(vp.EntryCount(), 4); // the directory is unchanged
}

TEST_F(Reader, DecryptionStaysInMemory)
{
    // Deciphered data never land in a file: not in the temporary folder, not in the system's.
    const QString systemTemp = QDir::tempPath();
    const auto leftovers = [&] {
        return QDir(systemTemp).entryList({QStringLiteral("ZLB*")}, QDir::Files | QDir::Hidden | QDir::System);
    };
    const QStringList before = leftovers();
    TLxVP vp;
    openWithCipher(vp, writeSample());
    vp.TempDir.clear();
    QList<bool> intoFile;
    vp.OnDecryptStream = [&](QIODevice& in, QIODevice& out, quint32 size, const QString& pw) {
        intoFile << (qobject_cast<QFileDevice*>(&out) != nullptr);
        EXPECT_EQ(out.size(), 0);
        EXPECT_EQ(pw, kSecret);
        EXPECT_EQ(leftovers(), before);
        return decryptEntryStream(in, out, size, pw);
    };
    EXPECT_EQ(extractBytes(vp, QStringLiteral("cipher.bin"), kSecret), noise(100));
    EXPECT_EQ(extractBytes(vp, QStringLiteral("cipher.txt"), kSecret), repetitiveText(7000));
    EXPECT_EQ(intoFile, (QList<bool>{false, false}));
    EXPECT_EQ(leftovers(), before);
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(Reader, EventsAndProgress)
{
    const QString file = writeSample();
    {
        TLxVP writer;
        ASSERT_OK(writer.OpenArchive(file));
        addBytes(writer, QStringLiteral("big.txt"), repetitiveText(1000000));
    }
    TLxVP vp;
    int opened = 0;
    vp.OnArchiveOpened = [&] { ++opened; };
    QList<QPair<QString, int>> reports;
    vp.OnProgress = [&](const QString& msg, int pct) { reports.append({msg, pct}); };
    ASSERT_OK(vp.OpenArchive(file));
    EXPECT_EQ(opened, 1);
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last(), qMakePair(file, 0)); // idle: the file name and 0
    reports.clear();
    QStringList extracted;
    vp.OnStreamExtracted = [&](const QString& n) { extracted << n; };
    extractBytes(vp, QStringLiteral("BIG.TXT"));
    EXPECT_EQ(extracted, QStringList{QStringLiteral("big.txt")});
    ASSERT_GE(reports.size(), 10);
    EXPECT_EQ(reports.last(), qMakePair(file, 0));
    EXPECT_EQ(reports[reports.size() - 2], qMakePair(QString(), 100));
    int last = 0;
    for (int i = 0; i + 1 < reports.size(); ++i) {
        EXPECT_TRUE(reports[i].first.isEmpty());
        EXPECT_GE(reports[i].second, last);
        last = reports[i].second;
    }
}

TEST_F(Reader, ExceptionFromOnArchiveOpenedFailsTheOpening)
{
    const QString file = writeSample();
    TLxVP vp;
    vp.OnArchiveOpened = [] { throw std::runtime_error("no"); };
    EXPECT_FAILS(vp.OpenArchive(file), "opening failed");
    EXPECT_FALSE(vp.isOpen());
}

TEST_F(Reader, SavePathsLookupIgnoresADrivePrefix)
{
    DirectoryRecord r;
    r.name = "x.txt";
    r.folder = "sub\\";
    r.method = 1;
    writeFile(path(QStringLiteral("f.lxp")), buildPackage({}, {r}));
    TLxVP vp;
    ASSERT_OK(vp.OpenArchive(path(QStringLiteral("f.lxp"))));
    EXPECT_EQ(vp.IndexOfEntry(QStringLiteral("sub\\x.txt")), 0);
    EXPECT_EQ(vp.IndexOfEntry(QStringLiteral("C:sub\\x.txt")), -1);
    vp.SavePaths = true;
    EXPECT_EQ(vp.IndexOfEntry(QStringLiteral("C:sub\\x.txt")), 0);
    EXPECT_EQ(vp.IndexOfEntry(QStringLiteral("SUB\\X.TXT")), 0);
    EXPECT_TRUE(extractBytes(vp, QStringLiteral("Sub\\X.txt")).isEmpty());
}

TEST_F(Reader, FileAndFolderPartsRespectDoubleByteCharacters)
{
    // 0x815C is one GBK character whose second byte is a backslash.
    const QByteArray name = QByteArray("dir\\") + QByteArray::fromHex("815c") + "x";
    EXPECT_EQ(filePart(name), QByteArray::fromHex("815c") + "x");
    EXPECT_EQ(folderPart(name), QByteArray("dir\\"));
    EXPECT_EQ(filePart("C:a\\b:c"), QByteArray("c"));
    EXPECT_EQ(folderPart("C:a\\b:c"), QByteArray("C:a\\b:"));
}
