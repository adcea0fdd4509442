// TLxVP's reading half: opening a package, its directory, decoding entries into streams and
// files, and progress reports (see TLxVP.h; the writing half is TLxVPWriter.cpp).
#include "package/TLxVP.h"

#include "package/Internal.h"
#include "package/TempFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <optional>
#include <sys/stat.h>
#include <vector>

namespace talvora {

using namespace package;
using detail::Failure;
using detail::readExactly;
using detail::writeAll;

namespace package::detail {

QString zlibError(int code, const char* message)
{
    return QStringLiteral("zlib error %1%2").arg(code).arg(message ? QStringLiteral(" (%1)").arg(QLatin1String(message)) : QString());
}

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
        throw Failure(QStringLiteral("cannot write: %1").arg(out.errorString()));
}

unsigned currentUmask()
{
    const mode_t old = ::umask(022);
    ::umask(old);
    return old;
}

QByteArray withoutDrive(const QByteArray& name)
{
    QByteArray folder = folderPart(name);
    const qsizetype colon = folder.indexOf(':');
    if (colon >= 0)
        folder = folder.mid(colon + 1);
    return folder + filePart(name);
}

} // namespace package::detail

namespace {

// Decoding produces at most this many bytes per step, so memory stays bounded by the output.
constexpr qint64 kOutputChunk = 65536;
// Input is read in pieces of the same size.
constexpr qint64 kInputChunk = 65536;
// The CRC of a stream is read in pieces of this size.
constexpr qint64 kCrcChunk = 10240;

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
            throw Failure(QStringLiteral("cannot read compressed data"));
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
                    throw Failure(QStringLiteral("the compressed data ends early"));
                refill();
            }
            h = *zs.next_in++;
            --zs.avail_in;
        }
        if ((header[0] & 0x0F) != Z_DEFLATED || (header[0] >> 4) > 7 || (header[1] & 0x20) != 0
            || ((header[0] << 8) | header[1]) % 31 != 0)
            throw Failure(QStringLiteral("zlib error %1 (incorrect header check)").arg(Z_DATA_ERROR));
        rc = inflateInit2(&zs, -MAX_WBITS);
    } else {
        rc = inflateInit(&zs);
    }
    if (rc != Z_OK)
        throw Failure(detail::zlibError(rc, zs.msg));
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
                throw Failure(QStringLiteral("the compressed data holds fewer bytes than recorded"));
            break;
        }
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && inputLeft == 0)
            throw Failure(QStringLiteral("the compressed data ends early"));
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            throw Failure(detail::zlibError(rc, zs.msg));
    }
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

void TLxVP::failOn(const QString& packageFile, const QString& check)
{
    throw Failure(check, packageFile);
}

void TLxVP::requireOpen() const
{
    if (m_archiveStart < 0)
        fail(QStringLiteral("no package is open"));
}

// ---------------------------------------------------------------------------------------
// Reading

Status TLxVP::OpenArchive(const QString& fileName)
{
    CloseArchive();
    const Status opened = detail::guarded(fileName, [&] { openArchive(fileName); });
    if (!opened)
        CloseArchive();
    return opened;
}

void TLxVP::openArchive(const QString& fileName)
{
    if (fileName.isEmpty())
        failOn(fileName, QStringLiteral("no package file is named"));
    m_fileName = fileName;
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
    const qint64 archiveStart = size - kTrailerSize - dirSize - dirOffset;

    if (VerifyArchiveCRC) {
        const Result<quint32> crc = StreamCRC32(file, archiveStart, kTrailerSize);
        if (!crc)
            fail(crc.error().check);
        if (*crc != m_trailer.crc)
            fail(QStringLiteral("the archive CRC does not match (%1 in the trailer, %2 computed)")
                     .arg(m_trailer.crc, 8, 16, QLatin1Char('0'))
                     .arg(*crc, 8, 16, QLatin1Char('0')));
    }

    const qint64 rawLength = qint64(m_trailer.entryCount) * kRecordSize;
    QByteArray raw;
    if (!file.seek(archiveStart + dirOffset))
        fail(QStringLiteral("the directory cannot be read"));
    if (m_trailer.directoryCompressed != 0) {
        if (rawLength > dirSize * kMaxInflateRatio)
            fail(QStringLiteral("the entry count is impossible for the directory size"));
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
                fail(QStringLiteral("the directory cannot be read (%1)").arg(QString::fromStdString(e.what())));
            }
        }
    } else {
        if (rawLength > dirSize)
            fail(QStringLiteral("the entry count is impossible for the directory size"));
        raw.resize(rawLength);
        if (!readExactly(file, raw.data(), rawLength))
            fail(QStringLiteral("the directory cannot be read"));
    }

    m_directory.reserve(m_trailer.entryCount);
    for (qint32 i = 0; i < m_trailer.entryCount; ++i) {
        Record r = Record::decode(raw.constData() + qint64(i) * kRecordSize);
        const QString problem = recordProblem(r, dirOffset);
        if (!problem.isEmpty())
            fail(QStringLiteral("directory record %1 (\"%2\") is damaged: %3").arg(i).arg(r.fullName(), problem));
        m_directory.append(std::move(r));
    }
    m_archiveStart = archiveStart;

    if (OnArchiveOpened) {
        try {
            OnArchiveOpened();
        } catch (const std::exception& e) {
            fail(QStringLiteral("opening failed (%1)").arg(QString::fromStdString(e.what())));
        }
    }
    file.close();
    idle();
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
    return isOpen() ? static_cast<int>(m_directory.size()) : 0;
}

const TLxVP::Record& TLxVP::recordAt(int index) const
{
    if (index < 0 || index >= m_directory.size())
        fail(QStringLiteral("there is no entry %1").arg(index));
    return m_directory[index];
}

TLxVP::Result<TLxVP::Record> TLxVP::entry(int index) const
{
    return detail::guarded(m_fileName, [&] { return recordAt(index); });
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
    return isOpen() ? findEntry(SavePaths ? detail::withoutDrive(name) : name) : -1;
}

int TLxVP::IndexOfEntry(const QString& name) const
{
    return indexOfEntryBytes(nameBytes(name));
}

Status TLxVP::ExtractStream(QIODevice& out, const QString& name, const QString& password)
{
    return detail::guarded(m_fileName, [&] {
        requireOpen();
        const int index = findEntry(nameBytes(name));
        if (index < 0)
            fail(QStringLiteral("there is no entry named \"%1\"").arg(name));
        extractEntryTo(index, out, password);
        if (OnStreamExtracted)
            OnStreamExtracted(m_directory[index].fullName());
        idle();
    });
}

Status TLxVP::ExtractFile(const QString& destFolder, const QString& name, const QString& password)
{
    return detail::guarded(m_fileName, [&] {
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
            // Decode beside the target and rename: the file appears complete or not at all, and
            // a symbolic link at the target is replaced, never followed.
            auto temp = NewTempFile(folder, QStringLiteral(".ZLB"));
            if (!temp)
                fail(QStringLiteral("cannot create a temporary file in %1").arg(folder));
            extractEntryTo(index, temp->file(), password);
            QString error;
            if (!temp->commitTo(target, 0666 & ~detail::currentUmask(), &error))
                fail(error);
            if (OnFileExtracted)
                OnFileExtracted(target);
        }
        idle();
    });
}

void TLxVP::extractEntryTo(int index, QIODevice& out, const QString& password)
{
    const Record r = recordAt(index);
    QFile source(m_fileName);
    if (!source.open(QIODevice::ReadOnly))
        fail(QStringLiteral("the package file cannot be opened (%1)").arg(source.errorString()));
    if (!source.seek(m_archiveStart + r.dataOffset))
        fail(QStringLiteral("cannot seek to the data of entry \"%1\"").arg(r.fullName()));

    // The CRC is computed while decoding; an output stream that already held bytes is
    // checked as a whole afterwards (and then fails, as it must).
    const bool outWasEmpty = out.isSequential() || out.size() == 0;
    quint32 crc = 0;
    if (r.isEnciphered()) {
        if (password.trimmed().isEmpty())
            fail(QStringLiteral("entry \"%1\" is enciphered and no password is set").arg(r.fullName()));
        if (!OnDecryptStream)
            fail(QStringLiteral("entry \"%1\" is enciphered and no decryption handler is set").arg(r.fullName()));
        // Deciphered data stay in this process's memory: never in a file others could read,
        // nor one a crash would leave behind.
        QBuffer plain;
        plain.open(QIODevice::ReadWrite);
        const Status deciphered = OnDecryptStream(source, plain, static_cast<quint32>(r.storedSize), password);
        if (!deciphered)
            detail::raise(deciphered.error());
        plain.seek(0);
        decode(plain, plain.size(), r, out, crc);
    } else {
        decode(source, r.blockLength(), r, out, crc);
    }
    if (VerifyFileCRC) {
        quint32 actual = crc;
        if (!outWasEmpty) {
            const Result<quint32> whole = StreamCRC32(out, 0, 0);
            if (!whole)
                fail(whole.error().check);
            actual = *whole;
        }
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
        throw Failure(QStringLiteral("the data of entry \"%1\" is shorter than recorded").arg(r.fullName()));
    while (done < total) {
        const qint64 n = qMin<qint64>(total - done, kOutputChunk);
        char* region = sink.region(n);
        if (!readExactly(in, region, n))
            throw Failure(QStringLiteral("cannot read the data of entry \"%1\"").arg(r.fullName()));
        produced(region, n);
        sink.commit(n);
    }
}

TLxVP::Result<qint64> TLxVP::ArchiveOffset(qint64 relative) const
{
    return detail::guarded(m_fileName, [&] {
        requireOpen();
        return m_archiveStart + relative;
    });
}

QString TLxVP::TempDirectory() const
{
    return TempDir.isEmpty() ? QDir::tempPath() : TempDir;
}

TLxVP::Result<quint32> TLxVP::StreamCRC32(QIODevice& stream, qint64 start, qint64 tail)
{
    const qint64 remembered = stream.pos();
    if (!stream.seek(start))
        return PackageError{{}, QStringLiteral("cannot seek to compute a CRC")};
    qint64 left = stream.size() - start - tail;
    quint32 crc = 0;
    char buf[kCrcChunk];
    while (left > 0) {
        const qint64 n = qMin(left, kCrcChunk);
        if (!readExactly(stream, buf, n))
            return PackageError{{}, QStringLiteral("cannot read to compute a CRC")};
        crc = crc32(crc, buf, n);
        left -= n;
    }
    stream.seek(remembered);
    return crc;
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
