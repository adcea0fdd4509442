#include "package/TLxVP.h"

#include "package/FatalEnd.h"
#include "package/PackageError.h"
#include "package/TempFile.h"
#include "support/TextTable.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <limits>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace talvora {

using namespace package;

namespace {

// Decoding produces at most this many bytes per step, so memory stays bounded by the output.
constexpr qint64 kOutputChunk = 65536;
// Input is read in pieces of the same size.
constexpr qint64 kInputChunk = 65536;
// The CRC of a stream is read in pieces of this size.
constexpr qint64 kCrcChunk = 10240;
// Copying between package files.
constexpr qint64 kCopyChunk = 65536;

QString zlibError(int code, const z_stream& zs)
{
    return QStringLiteral("zlib error %1%2").arg(code).arg(zs.msg ? QStringLiteral(" (%1)").arg(QLatin1String(zs.msg)) : QString());
}

void writeAll(QIODevice& out, const char* data, qint64 size);

// Where decoded bytes go. Most callers decode into a memory stream (QBuffer) positioned at
// its end: then the bytes are produced right in its byte array, without a copy; the array
// grows with what was actually produced, never by a size a record merely claims. Any other
// stream gets the bytes through write() from a buffer of kOutputChunk bytes.
class OutputSink {
public:
    explicit OutputSink(QIODevice& out) : m_out(out)
    {
        auto* buffer = qobject_cast<QBuffer*>(&out);
        if (buffer && buffer->isWritable() && !(buffer->openMode() & QIODevice::Append)
            && buffer->pos() == buffer->size()) {
            m_buffer = buffer;
            m_base = buffer->size();
        } else {
            m_scratch.resize(static_cast<size_t>(kOutputChunk));
        }
    }
    ~OutputSink() { finish(); }
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;

    // Room for `want` (at most kOutputChunk) bytes.
    char* region(qint64 want)
    {
        if (!m_buffer)
            return m_scratch.data();
        QByteArray& bytes = m_buffer->buffer();
        const qint64 need = m_base + m_committed + want;
        if (bytes.capacity() < need)
            bytes.reserve(qMax(need, 2 * qMax<qint64>(bytes.capacity(), kOutputChunk)));
        bytes.resize(need);
        return bytes.data() + m_base + m_committed;
    }

    // The first `n` bytes of the last region hold output.
    void commit(qint64 n)
    {
        if (m_buffer) {
            m_committed += n;
            m_buffer->buffer().resize(m_base + m_committed);
        } else {
            writeAll(m_out, m_scratch.data(), n);
        }
    }

    void finish()
    {
        if (m_buffer && !m_finished) {
            QByteArray& bytes = m_buffer->buffer();
            bytes.resize(m_base + m_committed);
            // Small entries (frames, text lists) are often kept for the whole run: give back
            // the room reserved for growth. Large ones keep it rather than pay for a copy.
            if (bytes.size() < kOutputChunk * 16 && bytes.capacity() - bytes.size() > kOutputChunk / 4)
                bytes.squeeze();
            m_buffer->seek(m_base + m_committed);
        }
        m_finished = true;
    }

private:
    QIODevice& m_out;
    QBuffer* m_buffer = nullptr;
    qint64 m_base = 0;
    qint64 m_committed = 0;
    bool m_finished = false;
    std::vector<char> m_scratch;
};

// Inflates the zlib stream at `in` (reading at most `inputLimit` bytes) until exactly
// `outSize` bytes came out into `sink`; `produced` sees each piece before it is committed.
// With `checkedElsewhere` (the caller verifies a CRC-32 of the output), the stream's own
// Adler-32 is not computed: its header is checked here and the deflate data inflated raw.
template<typename Produced>
void inflateExactly(QIODevice& in, qint64 inputLimit, qint64 outSize, OutputSink& sink, Produced&& produced,
                    bool checkedElsewhere = false)
{
    std::vector<char> inBuf(static_cast<size_t>(qMin(kInputChunk, qMax<qint64>(inputLimit, 2))));
    qint64 inputLeft = inputLimit;
    z_stream zs{};
    auto refill = [&] {
        const qint64 n = in.read(inBuf.data(), qMin<qint64>(static_cast<qint64>(inBuf.size()), inputLeft));
        if (n <= 0)
            throw PackageError(QStringLiteral("cannot read compressed data"));
        inputLeft -= n;
        zs.next_in = reinterpret_cast<Bytef*>(inBuf.data());
        zs.avail_in = static_cast<uInt>(n);
    };

    int rc;
    if (checkedElsewhere && outSize > 0) {
        // The two header bytes of a zlib stream: deflate, a window of at most 32 KiB, no preset
        // dictionary, and the check bits.
        unsigned char header[2];
        for (unsigned char& h : header) {
            if (zs.avail_in == 0) {
                if (inputLeft <= 0)
                    throw PackageError(QStringLiteral("the compressed data ends early"));
                refill();
            }
            h = *zs.next_in++;
            --zs.avail_in;
        }
        if ((header[0] & 0x0F) != Z_DEFLATED || (header[0] >> 4) > 7 || (header[1] & 0x20) != 0
            || ((header[0] << 8) | header[1]) % 31 != 0)
            throw PackageError(QStringLiteral("zlib error %1 (incorrect header check)").arg(Z_DATA_ERROR));
        rc = inflateInit2(&zs, -MAX_WBITS);
    } else {
        rc = inflateInit(&zs);
    }
    if (rc != Z_OK)
        throw PackageError(zlibError(rc, zs));
    struct End {
        z_stream* zs;
        ~End() { inflateEnd(zs); }
    } end{&zs};

    qint64 done = 0;
    while (done < outSize) {
        if (zs.avail_in == 0 && inputLeft > 0)
            refill();
        const qint64 want = qMin(kOutputChunk, outSize - done);
        char* region = sink.region(want);
        zs.next_out = reinterpret_cast<Bytef*>(region);
        zs.avail_out = static_cast<uInt>(want);
        rc = inflate(&zs, Z_NO_FLUSH);
        const qint64 got = want - zs.avail_out;
        if (got > 0) {
            produced(region, got);
            sink.commit(got);
            done += got;
        } else {
            sink.commit(0);
        }
        if (rc == Z_STREAM_END) {
            if (done < outSize)
                throw PackageError(QStringLiteral("the compressed data holds fewer bytes than recorded"));
            break;
        }
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && inputLeft == 0)
            throw PackageError(QStringLiteral("the compressed data ends early"));
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            throw PackageError(zlibError(rc, zs));
    }
}

// Reads exactly `size` bytes; false on a short read.
bool readExactly(QIODevice& in, char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 got = in.read(data + done, size - done);
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

void writeAll(QIODevice& out, const char* data, qint64 size)
{
    if (out.write(data, size) != size)
        throw PackageError(QStringLiteral("cannot write: %1").arg(out.errorString()));
}

enum class CopyResult { Ok, ReadFailed };

// Copies `size` bytes from `in`'s position to `out`'s. A write failure throws PackageError;
// a read failure is returned, because reading the old package failing is a different case.
CopyResult copyBytes(QIODevice& in, QIODevice& out, qint64 size)
{
    std::vector<char> buf(static_cast<size_t>(qMin(kCopyChunk, qMax<qint64>(size, 1))));
    while (size > 0) {
        const qint64 n = qMin<qint64>(size, static_cast<qint64>(buf.size()));
        if (!readExactly(in, buf.data(), n))
            return CopyResult::ReadFailed;
        writeAll(out, buf.data(), n);
        size -= n;
    }
    return CopyResult::Ok;
}

// The folder part of a name without a drive prefix (up to and including the first colon),
// followed by its file part.
QByteArray withoutDrive(const QByteArray& name)
{
    QByteArray folder = folderPart(name);
    const qsizetype colon = folder.indexOf(':');
    if (colon >= 0)
        folder = folder.mid(colon + 1);
    return folder + filePart(name);
}

// Why `name` cannot be a file name inside the destination folder; empty when it can.
QString unsafeFileName(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("an empty name");
    if (name == u"." || name == u"..")
        return QStringLiteral("the name \"%1\"").arg(name);
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c == QChar(0))
            return QStringLiteral("a separator or drive mark in the name \"%1\"").arg(name);
    return {};
}

// Why an entry folder (backslash-separated, normally ending in one) cannot be recreated
// below the destination; empty when it can. Gives the folder with '/' separators.
QString unsafeFolder(const QString& folder, QString& relative)
{
    if (folder.startsWith(u'\\') || folder.startsWith(u'/'))
        return QStringLiteral("the absolute folder \"%1\"").arg(folder);
    if (folder.contains(u':'))
        return QStringLiteral("a drive prefix in the folder \"%1\"").arg(folder);
    if (folder.contains(QChar(0)))
        return QStringLiteral("a zero character in the folder");
    QString norm = folder;
    norm.replace(u'\\', u'/');
    const QStringList parts = norm.split(u'/', Qt::SkipEmptyParts);
    for (const QString& p : parts)
        if (p == u"." || p == u"..")
            return QStringLiteral("the folder \"%1\"").arg(folder);
    relative = parts.join(u'/');
    return {};
}

unsigned currentUmask()
{
    const mode_t old = ::umask(022);
    ::umask(old);
    return old;
}

} // namespace

TLxVP::TLxVP(QObject* parent) : QObject(parent) {}

TLxVP::~TLxVP()
{
    m_destroying = true;
    if (isOpen())
        CloseArchive();
}

void TLxVP::fail(const QString& check) const
{
    failOn(m_fileName, check);
}

void TLxVP::failOn(const QString& packageFile, const QString& check) const
{
    if (!EndsProcessOnDamage)
        throw PackageError(fatalLine(packageFile, check));
    endProcess(packageFile, check);
}

void TLxVP::requireOpen() const
{
    if (m_archiveStart < 0)
        fail(QStringLiteral("no package is open"));
}

// ---------------------------------------------------------------------------------------
// Reading

bool TLxVP::OpenArchive(const QString& fileName)
{
    CloseArchive();
    m_fileName = fileName;
    if (fileName.isEmpty()) {
        m_fileName.clear();
        return false;
    }
    if (!QFileInfo::exists(fileName))
        fail(QStringLiteral("the package file does not exist"));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("the package file cannot be opened (%1)").arg(file.errorString()));

    const qint64 size = file.size();
    if (size < kTrailerSize)
        fail(QStringLiteral("the file is shorter than a package trailer"));
    QByteArray trailer(kTrailerSize, '\0');
    if (!file.seek(size - kTrailerSize) || !readExactly(file, trailer.data(), kTrailerSize))
        fail(QStringLiteral("the trailer cannot be read"));
    m_trailer = Trailer::decode(trailer.constData());
    if (m_trailer.version != kFormatVersion)
        fail(QStringLiteral("the format version is %1, not %2").arg(m_trailer.version).arg(kFormatVersion));

    // Every size and offset is checked against the file before it is used.
    const qint64 dirSize = m_trailer.directorySize;
    const qint64 dirOffset = m_trailer.directoryOffset;
    if (m_trailer.entryCount < 0 || dirSize < 0 || dirOffset < 0 || dirOffset > size - kTrailerSize - dirSize)
        fail(QStringLiteral("the trailer's entry count, directory size or directory offset does not fit the file"));
    m_archiveStart = size - kTrailerSize - dirSize - dirOffset;

    if (VerifyArchiveCRC) {
        quint32 crc = 0;
        try {
            crc = StreamCRC32(file, m_archiveStart, kTrailerSize);
        } catch (const PackageError& e) {
            fail(e.message());
        }
        if (crc != m_trailer.crc) {
            const QString name = m_fileName;
            const quint32 recorded = m_trailer.crc;
            m_fileName.clear();
            m_trailer = Trailer{};
            failOn(name, QStringLiteral("the archive CRC does not match (%1 in the trailer, %2 computed)")
                                 .arg(recorded, 8, 16, QLatin1Char('0'))
                                 .arg(crc, 8, 16, QLatin1Char('0')));
        }
    }

    auto damaged = [&](const QString& check) {
        const QString name = m_fileName;
        CloseArchive();
        failOn(name, check);
    };

    const qint64 rawLength = qint64(m_trailer.entryCount) * kRecordSize;
    QByteArray raw;
    if (!file.seek(m_archiveStart + dirOffset))
        damaged(QStringLiteral("the directory cannot be read"));
    if (m_trailer.directoryCompressed != 0) {
        if (rawLength > dirSize * kMaxInflateRatio)
            damaged(QStringLiteral("the entry count is impossible for the directory size"));
        if (rawLength > 0) {
            try {
                QBuffer buffer(&raw);
                buffer.open(QIODevice::WriteOnly);
                OutputSink sink(buffer);
                qint64 done = 0;
                inflateExactly(file, dirSize, rawLength, sink, [&](const char*, qint64 n) {
                    done += n;
                    progress(Operation::ReadingDirectory, done, rawLength);
                });
            } catch (const std::exception& e) {
                damaged(QStringLiteral("the directory cannot be read (%1)").arg(QString::fromStdString(e.what())));
            }
        }
    } else {
        if (rawLength > dirSize)
            damaged(QStringLiteral("the entry count is impossible for the directory size"));
        raw.resize(rawLength);
        if (!readExactly(file, raw.data(), rawLength))
            damaged(QStringLiteral("the directory cannot be read"));
    }

    m_directory.reserve(m_trailer.entryCount);
    for (qint32 i = 0; i < m_trailer.entryCount; ++i) {
        Record r = Record::decode(raw.constData() + qint64(i) * kRecordSize);
        const QString problem = recordProblem(r, dirOffset);
        if (!problem.isEmpty())
            damaged(QStringLiteral("directory record %1 (\"%2\") is damaged: %3").arg(i).arg(r.fullName(), problem));
        m_directory.append(std::move(r));
    }

    if (OnArchiveOpened) {
        try {
            OnArchiveOpened();
        } catch (const std::exception& e) {
            damaged(QStringLiteral("opening failed (%1)").arg(QString::fromStdString(e.what())));
        }
    }
    file.close();
    idle();
    return true;
}

void TLxVP::CloseArchive()
{
    m_directory.clear();
    m_newArchive = false;
    m_trailer = Trailer{};
    m_fileName.clear();
    idle();
    m_archiveStart = -1;
}

int TLxVP::EntryCount() const
{
    requireOpen();
    return static_cast<int>(m_directory.size());
}

void TLxVP::GetEntry(int index, Record& record) const
{
    if (index < 0 || index >= m_directory.size())
        fail(QStringLiteral("there is no entry %1").arg(index));
    record = m_directory[index];
}

TLxVP::Record TLxVP::entry(int index) const
{
    Record r;
    GetEntry(index, r);
    return r;
}

int TLxVP::findEntry(const QByteArray& fullName) const
{
    for (qsizetype i = 0; i < m_directory.size(); ++i)
        if (namesEqual(m_directory[i].fullNameBytes(), fullName))
            return static_cast<int>(i);
    return -1;
}

int TLxVP::indexOfEntryBytes(const QByteArray& name) const
{
    requireOpen();
    return findEntry(SavePaths ? withoutDrive(name) : name);
}

int TLxVP::IndexOfEntry(const QString& name) const
{
    return indexOfEntryBytes(nameBytes(name));
}

void TLxVP::ExtractStream(QIODevice& out, const QString& name)
{
    requireOpen();
    const int index = findEntry(nameBytes(name));
    if (index < 0)
        fail(QStringLiteral("there is no entry named \"%1\"").arg(name));
    extractEntryTo(index, out);
    if (OnStreamExtracted)
        OnStreamExtracted(m_directory[index].fullName());
    idle();
}

void TLxVP::ExtractFile(const QString& destFolder, const QString& name)
{
    requireOpen();
    const int index = findEntry(nameBytes(name));
    if (index < 0)
        fail(QStringLiteral("there is no entry named \"%1\"").arg(name));
    const Record r = m_directory[index];

    const QString fileName = nameText(r.name);
    if (const QString why = unsafeFileName(fileName); !why.isEmpty())
        fail(QStringLiteral("entry %1 cannot be extracted safely: %2").arg(index).arg(why));
    QString folder = destFolder;
    folder.replace(u'\\', u'/');
    if (ExtractWithPath && !r.folder.isEmpty()) {
        QString relative;
        if (const QString why = unsafeFolder(nameText(r.folder), relative); !why.isEmpty())
            fail(QStringLiteral("entry %1 cannot be extracted safely: %2").arg(index).arg(why));
        if (!relative.isEmpty())
            folder += u'/' + relative;
    }
    while (folder.contains(QStringLiteral("//")))
        folder.replace(QStringLiteral("//"), QStringLiteral("/"));
    if (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    if (folder.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        fail(QStringLiteral("the destination folder \"%1\" cannot be created").arg(folder));

    const QString target = QDir(folder).filePath(fileName);
    bool replace = true;
    const QFileInfo targetInfo(target);
    if ((targetInfo.exists() || targetInfo.isSymLink()) && OnReplaceFile) {
        replace = false;
        OnReplaceFile(target, replace);
    }
    if (replace) {
        // Decode beside the target and rename: the file appears complete or not at all, and a
        // symbolic link at the target is replaced, never followed.
        auto temp = NewTempFile(folder, QStringLiteral(".ZLB"));
        if (!temp)
            throw PackageError(QStringLiteral("cannot create a temporary file in %1").arg(folder));
        extractEntryTo(index, temp->file());
        QString error;
        if (!temp->commitTo(target, 0666 & ~currentUmask(), &error))
            throw PackageError(error);
        if (OnFileExtracted)
            OnFileExtracted(target);
    }
    idle();
}

void TLxVP::extractEntryTo(int index, QIODevice& out, QIODevice* source)
{
    Record r;
    GetEntry(index, r);
    std::optional<QFile> own;
    if (!source) {
        own.emplace(m_fileName);
        if (!own->open(QIODevice::ReadOnly))
            fail(QStringLiteral("the package file cannot be opened (%1)").arg(own->errorString()));
        source = &*own;
    }
    if (!source->seek(ArchiveOffset(r.dataOffset)))
        throw PackageError(QStringLiteral("cannot seek to the data of entry \"%1\"").arg(r.fullName()));

    // The CRC is computed while decoding; an output stream that already held bytes is
    // checked as a whole afterwards (and then fails, as it must).
    const bool outWasEmpty = out.isSequential() || out.size() == 0;
    quint32 crc = 0;
    if (r.isEnciphered()) {
        if (Password.trimmed().isEmpty())
            fail(QStringLiteral("entry \"%1\" is enciphered and no password is set").arg(r.fullName()));
        if (!OnDecryptStream)
            fail(QStringLiteral("entry \"%1\" is enciphered and no decryption handler is set").arg(r.fullName()));
        auto temp = NewTempFile();
        if (!temp)
            throw PackageError(QStringLiteral("cannot create a temporary file in %1").arg(TempDirectory()));
        QFile& plain = temp->file();
        OnDecryptStream(*source, plain, static_cast<quint32>(r.storedSize), Password);
        if (!plain.flush() || !plain.seek(0))
            throw PackageError(QStringLiteral("cannot rewind the deciphered data"));
        decode(plain, plain.size(), r, out, crc);
    } else {
        decode(*source, r.blockLength(), r, out, crc);
    }
    if (VerifyFileCRC) {
        const quint32 actual = outWasEmpty ? crc : StreamCRC32(out, 0, 0);
        if (actual != r.crc)
            fail(QStringLiteral("the CRC of entry \"%1\" does not match%2")
                     .arg(r.fullName(), r.isEnciphered() ? QStringLiteral(" (or the password is wrong)") : QString()));
    }
}

void TLxVP::decode(QIODevice& in, qint64 inputLimit, const Record& r, QIODevice& out, quint32& crc)
{
    const qint64 total = r.uncompressedSize;
    OutputSink sink(out);
    qint64 done = 0;
    const bool check = VerifyFileCRC;
    auto produced = [&](const char* data, qint64 n) {
        if (check)
            crc = crc32(crc, data, n);
        done += n;
        progress(Operation::Extracting, done, total);
    };
    if (r.isCompressed()) {
        inflateExactly(in, inputLimit, total, sink, produced, check);
        return;
    }
    if (total > inputLimit)
        throw PackageError(QStringLiteral("the data of entry \"%1\" is shorter than recorded").arg(r.fullName()));
    while (done < total) {
        const qint64 n = qMin<qint64>(total - done, kOutputChunk);
        char* region = sink.region(n);
        if (!readExactly(in, region, n))
            throw PackageError(QStringLiteral("cannot read the data of entry \"%1\"").arg(r.fullName()));
        produced(region, n);
        sink.commit(n);
    }
}

qint64 TLxVP::ArchiveOffset(qint64 relative) const
{
    if (m_archiveStart < 0)
        fail(QStringLiteral("no package is open"));
    return m_archiveStart + relative;
}

QString TLxVP::TempDirectory() const
{
    return TempDir.isEmpty() ? QDir::tempPath() : TempDir;
}

quint32 TLxVP::StreamCRC32(QIODevice& stream, qint64 start, qint64 tail)
{
    const qint64 remembered = stream.pos();
    if (!stream.seek(start))
        throw PackageError(QStringLiteral("cannot seek to compute a CRC"));
    qint64 left = stream.size() - start - tail;
    quint32 crc = 0;
    char buf[kCrcChunk];
    while (left > 0) {
        const qint64 n = qMin(left, kCrcChunk);
        if (!readExactly(stream, buf, n))
            throw PackageError(QStringLiteral("cannot read to compute a CRC"));
        crc = crc32(crc, buf, n);
        left -= n;
    }
    stream.seek(remembered);
    return crc;
}

// ---------------------------------------------------------------------------------------
// Writing

std::unique_ptr<TempFile> TLxVP::NewTempFile(const QString& folder, const QString& prefix)
{
    return TempFile::create(folder.isEmpty() ? TempDirectory() : folder, prefix);
}

std::unique_ptr<TempFile> TLxVP::newPackageFile()
{
    // The new package is written in the package's own folder, so that it can be renamed over
    // the old file in one step.
    const QFileInfo info(m_fileName);
    auto file = NewTempFile(info.absolutePath(), u'.' + info.fileName() + QStringLiteral(".ZLB"));
    if (!file)
        throw PackageError(QStringLiteral("cannot create a new package file in %1").arg(info.absolutePath()));
    return file;
}

void TLxVP::commitNewPackage(TempFile& file)
{
    struct stat st {};
    unsigned mode = 0666 & ~currentUmask();
    if (::stat(QFile::encodeName(m_fileName).constData(), &st) == 0)
        mode = st.st_mode & 07777;
    QString error;
    if (!file.commitTo(m_fileName, mode, &error, SyncWrites))
        throw PackageError(error);
    progress(Operation::MovedIntoPlace, 0, 0);
}

void TLxVP::restoreAfterFailure()
{
    if (m_newArchive) {
        m_directory.clear();
        return;
    }
    const QString name = m_fileName;
    CloseArchive();
    OpenArchive(name);
}

void TLxVP::CreateArchive(const QString& fileName)
{
    CloseArchive();
    m_fileName = fileName;
    if (fileName.isEmpty()) {
        m_fileName.clear();
        return;
    }
    const QFileInfo info(fileName);
    if (info.exists() || info.isSymLink())
        fail(QStringLiteral("a file of that name exists already"));
    m_newArchive = true;
    if (OnArchiveOpened)
        OnArchiveOpened();
    m_archiveStart = 0;
}

bool TLxVP::WriteNewArchive()
{
    requireOpen();
    LastError.clear();
    if (!m_newArchive) {
        LastError = QStringLiteral("the package has a file already");
        return false;
    }
    const QString name = m_fileName;
    try {
        auto out = newPackageFile();
        writeDirectory(out->file(), {});
        commitNewPackage(*out);
    } catch (const std::exception& e) {
        LastError = QString::fromStdString(e.what());
        return false;
    }
    CloseArchive();
    OpenArchive(name);
    return true;
}

TLxVP::Record TLxVP::newRecord(const QString& name) const
{
    const QByteArray bytes = nameBytes(name);
    Record r;
    r.name = filePart(bytes);
    if (SavePaths) {
        r.folder = folderPart(bytes);
        const qsizetype colon = r.folder.indexOf(':');
        if (colon >= 0)
            r.folder = r.folder.mid(colon + 1);
    }
    return r;
}

bool TLxVP::rewrite(const std::function<void()>& writeNewPackage)
{
    const QString packageName = m_fileName;
    try {
        writeNewPackage();
    } catch (const std::exception& e) {
        LastError = QString::fromStdString(e.what());
        restoreAfterFailure();
        return false;
    }
    CloseArchive();
    OpenArchive(packageName);
    return true;
}

bool TLxVP::AddStream(const QString& name, QIODevice& stream, bool encrypt)
{
    requireOpen();
    LastError.clear();
    Record r = newRecord(name);
    if (r.name.size() > 255 || r.folder.size() > 255) {
        LastError = QStringLiteral("the name \"%1\" is longer than 255 bytes").arg(name);
        return false;
    }
    if (findEntry(r.fullNameBytes()) >= 0)
        fail(QStringLiteral("an entry named \"%1\" exists already").arg(r.fullName()));

    return rewrite([&] {
        auto out = newPackageFile();
        QFile& target = out->file();
        if (!m_newArchive) {
            QFile old(m_fileName);
            if (!old.open(QIODevice::ReadOnly))
                fail(QStringLiteral("the package file cannot be opened (%1)").arg(old.errorString()));
            if (copyBytes(old, target, m_archiveStart + m_trailer.directoryOffset) != CopyResult::Ok)
                fail(QStringLiteral("the package file cannot be read"));
        }
        r.dataOffset = target.pos() - m_archiveStart;
        encodeEntry(stream, target, r, encrypt, Operation::Adding);
        m_directory.append(r);
        if (OnFileAddUpdate)
            OnFileAddUpdate(nameText(r.folder), nameText(r.name));
        writeDirectory(target, m_directory);
        commitNewPackage(*out);
    });
}

bool TLxVP::ReplaceStream(const QString& name, QIODevice& stream, bool encrypt)
{
    requireOpen();
    LastError.clear();
    const int index = indexOfEntryBytes(filePart(nameBytes(name)));
    if (index < 0)
        fail(QStringLiteral("there is no entry named \"%1\" to replace").arg(name));

    return rewrite([&] {
        QList<Record> directory = m_directory;
        Record r = directory[index];
        auto out = newPackageFile();
        QFile& target = out->file();
        QFile old(m_fileName);
        if (!old.open(QIODevice::ReadOnly))
            fail(QStringLiteral("the package file cannot be opened (%1)").arg(old.errorString()));
        if (copyBytes(old, target, m_archiveStart + r.dataOffset) != CopyResult::Ok)
            fail(QStringLiteral("the package file cannot be read"));

        r.compressedSize = 0;
        r.storedSize = 0;
        encodeEntry(stream, target, r, encrypt, Operation::Replacing);
        directory[index] = r;
        if (OnFileAddUpdate)
            OnFileAddUpdate(nameText(r.folder), nameText(r.name));

        // The entries after it move by the size difference. Each block is read from its own
        // recorded offset, so a package whose blocks are not contiguous is copied correctly too.
        for (qsizetype j = index + 1; j < directory.size(); ++j) {
            Record& e = directory[j];
            if (!old.seek(m_archiveStart + e.dataOffset))
                fail(QStringLiteral("the package file cannot be read"));
            e.dataOffset = target.pos() - m_archiveStart;
            if (copyBytes(old, target, e.storedLength()) != CopyResult::Ok)
                fail(QStringLiteral("the package file cannot be read"));
        }
        old.close();
        writeDirectory(target, directory);
        commitNewPackage(*out);
    });
}

bool TLxVP::DeleteEntries(QStringList& names)
{
    requireOpen();
    LastError.clear();
    for (qsizetype i = 0; i < m_directory.size();) {
        const QByteArray full = m_directory[i].fullNameBytes();
        bool matched = false;
        for (qsizetype k = 0; k < names.size(); ++k) {
            if (namesEqual(full, withoutDrive(nameBytes(names[k])))) {
                names.removeAt(k);
                m_directory.removeAt(i);
                matched = true;
                break;
            }
        }
        if (!matched)
            ++i;
    }
    if (m_newArchive) {
        // No file yet, hence no entries: nothing to rewrite.
        idle();
        return true;
    }

    const QString packageName = m_fileName;
    std::unique_ptr<TempFile> out;
    QFile old(m_fileName);
    try {
        out = newPackageFile();
    } catch (const std::exception& e) {
        fail(QString::fromStdString(e.what()));
    }
    if (!old.open(QIODevice::ReadOnly))
        fail(QStringLiteral("the package file cannot be opened (%1)").arg(old.errorString()));
    QFile& target = out->file();
    try {
        // Bytes in front of the archive start stay in front of it.
        if (copyBytes(old, target, m_archiveStart) != CopyResult::Ok)
            fail(QStringLiteral("the package file cannot be read"));
        for (Record& r : m_directory) {
            if (!old.seek(m_archiveStart + r.dataOffset))
                fail(QStringLiteral("the package file cannot be read"));
            r.dataOffset = target.pos() - m_archiveStart;
            if (copyBytes(old, target, r.storedLength()) != CopyResult::Ok)
                fail(QStringLiteral("the package file cannot be read"));
        }
    } catch (const std::exception& e) {
        fail(QStringLiteral("the entries cannot be copied (%1)").arg(QString::fromStdString(e.what())));
    }
    old.close();

    try {
        writeDirectory(target, m_directory);
        commitNewPackage(*out);
    } catch (const std::exception& e) {
        LastError = QString::fromStdString(e.what());
    }
    out.reset();
    CloseArchive();
    OpenArchive(packageName);
    idle();
    return LastError.isEmpty();
}

void TLxVP::encodeEntry(QIODevice& source, QIODevice& target, Record& r, bool encrypt, Operation kind)
{
    const qint64 sourceSize = source.size();
    if (!source.seek(0))
        throw PackageError(QStringLiteral("cannot rewind the source data"));

    // The compressed copy: in memory, or through a temporary file for large sources.
    std::unique_ptr<TempFile> copyFile;
    QBuffer copyBuffer;
    QIODevice* copy = &copyBuffer;
    if (sourceSize > qint64(MaxMemoryUsage) * 1048576) {
        copyFile = NewTempFile();
        if (!copyFile)
            throw PackageError(QStringLiteral("cannot create a temporary file in %1").arg(TempDirectory()));
        copy = &copyFile->file();
    } else {
        copyBuffer.open(QIODevice::ReadWrite);
    }

    z_stream zs{};
    int rc = deflateInit(&zs, zlibLevel(CompressionLevel));
    if (rc != Z_OK)
        throw PackageError(zlibError(rc, zs));
    struct End {
        z_stream* zs;
        ~End() { deflateEnd(zs); }
    } end{&zs};
    std::vector<char> inBuf(static_cast<size_t>(kInputChunk)), outBuf(static_cast<size_t>(kInputChunk));
    quint32 crc = 0;
    qint64 consumed = 0;
    int flush = Z_NO_FLUSH;
    do {
        if (zs.avail_in == 0 && flush == Z_NO_FLUSH) {
            const qint64 n = qMin<qint64>(sourceSize - consumed, kInputChunk);
            if (n > 0 && !readExactly(source, inBuf.data(), n))
                throw PackageError(QStringLiteral("cannot read the source data"));
            crc = crc32(crc, inBuf.data(), n);
            consumed += n;
            zs.next_in = reinterpret_cast<Bytef*>(inBuf.data());
            zs.avail_in = static_cast<uInt>(n);
            if (consumed == sourceSize)
                flush = Z_FINISH;
            progress(kind, consumed, sourceSize);
        }
        zs.next_out = reinterpret_cast<Bytef*>(outBuf.data());
        zs.avail_out = static_cast<uInt>(outBuf.size());
        rc = deflate(&zs, flush);
        if (rc == Z_STREAM_ERROR)
            throw PackageError(zlibError(rc, zs));
        writeAll(*copy, outBuf.data(), static_cast<qint64>(outBuf.size()) - zs.avail_out);
    } while (rc != Z_STREAM_END);

    r.crc = crc;
    r.uncompressedSize = sourceSize;
    r.compressedSize = 0;
    r.storedSize = 0;
    const qint64 copySize = copy->size();
    const qint64 blockStart = target.pos();
    const bool smaller = copySize < sourceSize;
    if (encrypt && OnEncryptStream) {
        if (smaller) {
            copy->seek(0);
            OnEncryptStream(*copy, target, Password);
            r.compressedSize = copySize;
            r.setStorage(StorageMethod::CompressedEnciphered);
            r.level = static_cast<quint8>(CompressionLevel);
        } else {
            source.seek(0);
            OnEncryptStream(source, target, Password);
            r.setStorage(StorageMethod::Enciphered);
            r.level = 0;
        }
        r.storedSize = target.pos() - blockStart;
    } else if (smaller) {
        copy->seek(0);
        if (copyBytes(*copy, target, copySize) != CopyResult::Ok)
            throw PackageError(QStringLiteral("cannot read the compressed copy"));
        r.compressedSize = copySize;
        r.setStorage(StorageMethod::Compressed);
        r.level = static_cast<quint8>(CompressionLevel);
    } else {
        source.seek(0);
        if (copyBytes(source, target, sourceSize) != CopyResult::Ok)
            throw PackageError(QStringLiteral("cannot read the source data"));
        r.setStorage(StorageMethod::Stored);
        r.level = 0;
    }
}

void TLxVP::writeDirectory(QFile& target, const QList<Record>& records)
{
    if (!target.seek(target.size()))
        throw PackageError(QStringLiteral("cannot seek in the new package"));
    Trailer t;
    t.directoryOffset = target.size() - m_archiveStart;
    QByteArray raw;
    raw.reserve(records.size() * kRecordSize);
    for (const Record& r : records)
        raw += r.encode();
    if (records.size() > std::numeric_limits<qint32>::max() / kRecordSize)
        throw PackageError(QStringLiteral("too many entries"));

    m_operation = Operation::WritingDirectory;
    const qint64 directoryStart = target.pos();
    QByteArray compressed;
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    compressed.resize(static_cast<qsizetype>(length));
    const int rc = compress2(reinterpret_cast<Bytef*>(compressed.data()), &length,
                             reinterpret_cast<const Bytef*>(raw.constData()), static_cast<uLong>(raw.size()),
                             zlibLevel(CompressionLevel));
    if (rc == Z_OK) {
        compressed.resize(static_cast<qsizetype>(length));
        writeAll(target, compressed.constData(), compressed.size());
        t.directoryCompressed = 1;
    } else {
        // Keep the records raw when compression fails.
        writeAll(target, raw.constData(), raw.size());
        t.directoryCompressed = 0;
    }
    t.directorySize = static_cast<qint32>(target.pos() - directoryStart);
    t.entryCount = static_cast<qint32>(records.size());
    t.version = kFormatVersion;
    t.author = nameBytes(tx(Text::PackageAuthorText));
    t.contact = nameBytes(tx(Text::PackageContactText));
    t.company = nameBytes(tx(Text::PackageCompanyText));
    t.crc = StreamCRC32(target, m_archiveStart, 0);
    if (!target.seek(target.size()))
        throw PackageError(QStringLiteral("cannot seek in the new package"));
    const QByteArray trailer = t.encode();
    writeAll(target, trailer.constData(), trailer.size());
}

// ---------------------------------------------------------------------------------------
// Progress

void TLxVP::progress(Operation kind, qint64 done, qint64 total)
{
    m_operation = kind;
    if (m_destroying || !OnProgress)
        return;
    switch (kind) {
    case Operation::Idle: OnProgress(m_fileName, 0); return;
    case Operation::MovedIntoPlace: OnProgress(QString(), 0); return;
    default: break;
    }
    const int percentage = total > 0 ? static_cast<int>(qRound64(double(done) * 100.0 / double(total))) : 0;
    OnProgress(QString(), percentage);
}

void TLxVP::idle()
{
    progress(Operation::Idle, 0, 0);
}

} // namespace talvora
