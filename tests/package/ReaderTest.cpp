// Opening packages and decoding entries: the checks that end the process, the checks of sizes
// and offsets against the file, case folding, events and temporary files.
#include "PackageTestUtil.h"

#include "package/EntryCipher.h"
#include "package/PackageError.h"

#include <QBuffer>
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
        installEntryCipher(vp, QStringLiteral("secret"));
        vp.CreateArchive(file);
        addBytes(vp, QStringLiteral("text.txt"), repetitiveText(5000));         // 0
        addBytes(vp, QStringLiteral("raw.bin"), noise(300));                    // 1
        addBytes(vp, QStringLiteral("cipher.txt"), repetitiveText(7000), true); // 2
        addBytes(vp, QStringLiteral("cipher.bin"), noise(100), true);           // 3
        return file;
    }

    void openWithCipher(TLxVP& vp, const QString& file, const QString& password = QStringLiteral("secret"))
    {
        vp.TempDir = m_dir.path();
        vp.OpenArchive(file);
        installEntryCipher(vp, password);
    }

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
        EXPECT_EQ(vp.entry(i).method, i);
    EXPECT_EQ(extractBytes(vp, QStringLiteral("text.txt")), repetitiveText(5000));
    EXPECT_EQ(extractBytes(vp, QStringLiteral("raw.bin")), noise(300));
    EXPECT_EQ(extractBytes(vp, QStringLiteral("cipher.txt")), repetitiveText(7000));
    EXPECT_EQ(extractBytes(vp, QStringLiteral("cipher.bin")), noise(100));
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(u' ').toStdString();
}

TEST_F(Reader, EmptyNameClosesAndReturnsFalse)
{
    TLxVP vp;
    EXPECT_FALSE(vp.OpenArchive(QString()));
    EXPECT_FALSE(vp.isOpen());
    EXPECT_TRUE(vp.ArchiveFileName().isEmpty());
}

TEST_F(Reader, MissingFileEndsTheProcess)
{
    TLxVP vp;
    EXPECT_FATAL(vp.OpenArchive(path(QStringLiteral("nothing.lxp"))), "does not exist");
}

TEST_F(Reader, VersionOtherThanThreeEndsTheProcess)
{
    QByteArray bytes = readFile(writeSample());
    for (qint32 version : {2, 4, 0, -1}) {
        QByteArray b = bytes;
        qToLittleEndian<qint32>(version, reinterpret_cast<uchar*>(b.data() + b.size() - kTrailerSize + 8));
        writeFile(path(QStringLiteral("v.lxp")), b);
        TLxVP vp;
        EXPECT_FATAL(vp.OpenArchive(path(QStringLiteral("v.lxp"))), "format version");
    }
}

TEST_F(Reader, EveryChangedByteFailsTheArchiveCrcAndOpensWithoutTheCheck)
{
    TLxVP writer;
    writer.CreateArchive(path(QStringLiteral("small.lxp")));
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
        EXPECT_FATAL(vp.OpenArchive(damaged), "archive CRC") << "byte " << i;
    }
    // A byte of the stored entry's data: opens with the check off; the entry CRC catches it.
    QByteArray b = bytes;
    b[3] = static_cast<char>(b[3] ^ 0x20);
    writeFile(damaged, b);
    TLxVP vp;
    vp.VerifyArchiveCRC = false;
    ASSERT_TRUE(vp.OpenArchive(damaged));
    EXPECT_EQ(vp.EntryCount(), 2);
    EXPECT_FATAL(extractBytes(vp, QStringLiteral("a.txt")), "CRC of entry");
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
    EXPECT_EQ(vp.ArchiveOffset(0), 777);
    EXPECT_EQ(vp.ArchiveOffset(10), 787);
    EXPECT_EQ(extractBytes(vp, QStringLiteral("text.txt")), repetitiveText(5000));
    EXPECT_EQ(extractBytes(vp, QStringLiteral("raw.bin")), noise(300));
    EXPECT_EQ(extractBytes(vp, QStringLiteral("cipher.txt")), repetitiveText(7000));
    EXPECT_EQ(extractBytes(vp, QStringLiteral("cipher.bin")), noise(100));
}

TEST_F(Reader, ZeroEntriesCompressedAndRaw)
{
    for (bool raw : {false, true}) {
        const QByteArray bytes = buildPackage({}, {}, raw);
        EXPECT_EQ(bytes.size(), raw ? kTrailerSize : kTrailerSize + 8); // an empty zlib stream is 8 bytes
        writeFile(path(QStringLiteral("z.lxp")), bytes);
        TLxVP vp;
        ASSERT_TRUE(vp.OpenArchive(path(QStringLiteral("z.lxp"))));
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
    ASSERT_TRUE(vp.OpenArchive(path(QStringLiteral("n.lxp"))));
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
    ASSERT_TRUE(vp.OpenArchive(path(QStringLiteral("e.lxp"))));
    EXPECT_TRUE(extractBytes(vp, QStringLiteral("empty")).isEmpty());
}

TEST_F(Reader, OutputStreamThatHoldsBytesFailsTheCrc)
{
    TLxVP vp;
    openWithCipher(vp, writeSample());
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    out.write("x");
    EXPECT_FATAL(vp.ExtractStream(out, QStringLiteral("raw.bin")), "CRC of entry");
}

TEST_F(Reader, EncipheredEntryWithoutPasswordOrHandler)
{
    const QString file = writeSample();
    int calls = 0;
    for (const QString& pw : {QString(), QStringLiteral("   "), QStringLiteral("\t ")}) {
        TLxVP vp;
        vp.OpenArchive(file);
        vp.Password = pw;
        vp.OnDecryptStream = [&](QIODevice&, QIODevice&, quint32, const QString&) { ++calls; };
        EXPECT_FATAL(extractBytes(vp, QStringLiteral("cipher.txt")), "no password");
        EXPECT_FATAL(extractBytes(vp, QStringLiteral("cipher.bin")), "no password");
        // Unenciphered entries are not affected.
        EXPECT_EQ(extractBytes(vp, QStringLiteral("raw.bin")), noise(300));
    }
    EXPECT_EQ(calls, 0);
    TLxVP vp;
    vp.OpenArchive(file);
    vp.Password = QStringLiteral("secret");
    EXPECT_FATAL(extractBytes(vp, QStringLiteral("cipher.bin")), "no decryption handler");
}

TEST_F(Reader, PasswordWrongByOneCharacter)
{
    const QString file = writeSample();
    TLxVP vp;
    openWithCipher(vp, file, QStringLiteral("secreT"));
    // Method 3: the deciphered bytes fail the entry CRC.
    EXPECT_FATAL(extractBytes(vp, QStringLiteral("cipher.bin")), "CRC of entry");
    // Method 2: the zlib stream is garbage (an error for the caller) or, rarely, the CRC fails.
    try {
        extractBytes(vp, QStringLiteral("cipher.txt"));
        ADD_FAILURE() << "a wrong password went unnoticed";
    } catch (const PackageError&) {
    } catch (const FatalEnded& e) {
        EXPECT_TRUE(e.check.contains(QStringLiteral("CRC"))) << e.check.toStdString();
    }
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(Reader, NoPackageOpen)
{
    TLxVP vp;
    EXPECT_FATAL(vp.EntryCount(), "no package is open");
    EXPECT_FATAL(vp.IndexOfEntry(QStringLiteral("a")), "no package is open");
    EXPECT_FATAL(extractBytes(vp, QStringLiteral("a")), "no package is open");
    EXPECT_FATAL(vp.ExtractFile(m_dir.path(), QStringLiteral("a")), "no package is open");
    EXPECT_FATAL(vp.ArchiveOffset(0), "no package is open");
    TLxVP::Record r;
    EXPECT_FATAL(vp.GetEntry(0, r), "no entry 0");
}

TEST_F(Reader, MissingEntryAndIndexOutOfRange)
{
    TLxVP vp;
    openWithCipher(vp, writeSample());
    EXPECT_FATAL(extractBytes(vp, QStringLiteral("nothing")), "no entry named");
    TLxVP::Record r;
    EXPECT_FATAL(vp.GetEntry(4, r), "no entry 4");
    EXPECT_FATAL(vp.GetEntry(-1, r), "no entry -1");
}

TEST_F(Reader, CloseArchiveForgetsEverything)
{
    TLxVP vp;
    openWithCipher(vp, writeSample());
    vp.CloseArchive();
    EXPECT_FALSE(vp.isOpen());
    EXPECT_TRUE(vp.ArchiveFileName().isEmpty());
    EXPECT_EQ(vp.trailer().version, 0);
    EXPECT_FATAL(vp.EntryCount(), "no package is open");
}

// ---- Sizes and offsets are checked against the file before they are used. ----

TEST_F(Reader, ShortFile)
{
    writeFile(path(QStringLiteral("s.lxp")), QByteArray(803, '\0'));
    TLxVP vp;
    EXPECT_FATAL(vp.OpenArchive(path(QStringLiteral("s.lxp"))), "shorter than a package trailer");
    writeFile(path(QStringLiteral("s.lxp")), QByteArray());
    EXPECT_FATAL(vp.OpenArchive(path(QStringLiteral("s.lxp"))), "shorter than a package trailer");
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
        EXPECT_FATAL(vp.OpenArchive(path(QStringLiteral("t.lxp"))), c.check) << c.offset << " " << c.value;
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
    EXPECT_FATAL(vp.OpenArchive(path(QStringLiteral("r.lxp"))), "impossible for the directory size");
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
    EXPECT_FATAL(vp.OpenArchive(path(QStringLiteral("d.lxp"))), "directory");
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
            EXPECT_FATAL(vp.OpenArchive(path(QStringLiteral("r.lxp"))), c.check)
                << int(c.r.method) << " " << c.r.uncompressedSize << " " << c.r.dataOffset;
        }
    }
    // At the limits, the same records are accepted.
    for (const DirectoryRecord& r : {record(1, 100, 0, 0, 0), record(1, 0, 0, 0, 100), record(3, 84, 0, 100, 0),
                                     record(0, 1032 * 100, 100, 0, 0)}) {
        writeFile(path(QStringLiteral("r.lxp")), buildPackage(data, {r}));
        TLxVP vp;
        EXPECT_TRUE(vp.OpenArchive(path(QStringLiteral("r.lxp"))));
    }
}

TEST_F(Reader, DamagedZlibStreamReachesTheCaller)
{
    TLxVP writer;
    writer.CreateArchive(path(QStringLiteral("z.lxp")));
    addBytes(writer, QStringLiteral("t.txt"), repetitiveText(20000));
    writer.CloseArchive();
    QByteArray b = readFile(path(QStringLiteral("z.lxp")));
    b[0] = static_cast<char>(b[0] ^ 0x55); // the zlib header
    writeFile(path(QStringLiteral("z.lxp")), b);
    TLxVP vp;
    vp.VerifyArchiveCRC = false;
    ASSERT_TRUE(vp.OpenArchive(path(QStringLiteral("z.lxp"))));
    EXPECT_THROW(extractBytes(vp, QStringLiteral("t.txt")), PackageError);
    // A recorded size larger than the stream holds is an error too.
    DirectoryRecord r = vp.entry(0);
    const QByteArray data = readFile(path(QStringLiteral("z.lxp"))).left(r.compressedSize);
    QByteArray fixed = data;
    fixed[0] = static_cast<char>(fixed[0] ^ 0x55);
    r.uncompressedSize += 1;
    writeFile(path(QStringLiteral("y.lxp")), buildPackage(fixed, {r}));
    ASSERT_TRUE(vp.OpenArchive(path(QStringLiteral("y.lxp"))));
    EXPECT_THROW(extractBytes(vp, QStringLiteral("t.txt")), PackageError);
}

TEST_F(Reader, DecryptionHandlerErrorReachesTheCallerAndTheTemporaryFileGoes)
{
    TLxVP vp;
    openWithCipher(vp, writeSample());
    QString seen;
    vp.OnDecryptStream = [&](QIODevice&, QIODevice& out, quint32, const QString&) {
        seen = static_cast<QFile&>(out).fileName();
        EXPECT_TRUE(QFile::exists(seen));
        throw PackageError(QStringLiteral("handler failed"));
    };
    EXPECT_THROW(extractBytes(vp, QStringLiteral("cipher.bin")), PackageError);
    EXPECT_TRUE(seen.startsWith(m_dir.path())) << seen.toStdString();
    EXPECT_FALSE(QFile::exists(seen));
    EXPECT_TRUE(tempFiles().isEmpty());
    EXPECT_EQ(vp.EntryCount(), 4); // the directory is unchanged
}

TEST_F(Reader, DecryptionGoesThroughAnExclusiveTemporaryFile)
{
    TLxVP vp;
    openWithCipher(vp, writeSample());
    QStringList names;
    vp.OnDecryptStream = [&](QIODevice& in, QIODevice& out, quint32 size, const QString& pw) {
        names << static_cast<QFile&>(out).fileName();
        EXPECT_EQ(out.size(), 0);
        EXPECT_EQ(pw, QStringLiteral("secret"));
        decryptEntryStream(in, out, size, pw);
    };
    EXPECT_EQ(extractBytes(vp, QStringLiteral("cipher.bin")), noise(100));
    EXPECT_EQ(extractBytes(vp, QStringLiteral("cipher.bin")), noise(100));
    ASSERT_EQ(names.size(), 2);
    EXPECT_NE(names[0], names[1]); // no predictable, reused name
    EXPECT_TRUE(QFileInfo(names[0]).fileName().startsWith(QStringLiteral("ZLB")));
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(Reader, EventsAndProgress)
{
    const QString file = writeSample();
    {
        TLxVP writer;
        writer.OpenArchive(file);
        addBytes(writer, QStringLiteral("big.txt"), repetitiveText(1000000));
    }
    TLxVP vp;
    int opened = 0;
    vp.OnArchiveOpened = [&] { ++opened; };
    QList<QPair<QString, int>> reports;
    vp.OnProgress = [&](const QString& msg, int pct) { reports.append({msg, pct}); };
    vp.OpenArchive(file);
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

TEST_F(Reader, ExceptionFromOnArchiveOpenedEndsTheProcess)
{
    const QString file = writeSample();
    TLxVP vp;
    vp.OnArchiveOpened = [] { throw std::runtime_error("no"); };
    EXPECT_FATAL(vp.OpenArchive(file), "opening failed");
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
    ASSERT_TRUE(vp.OpenArchive(path(QStringLiteral("f.lxp"))));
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
