// TLxVP's writing half: new packages, adding, replacing and deleting entries. Every change is
// written to a new file beside the package and renamed over it (see TLxVP.h).
#include "package/TLxVP.h"

#include "package/Internal.h"
#include "package/TempFile.h"
#include "support/TextTable.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <sys/stat.h>
#include <vector>

namespace talvora {

using namespace package;
using detail::Failure;
using detail::readExactly;
using detail::writeAll;

namespace {

// Source data are read in pieces of this size.
constexpr qint64 kInputChunk = 65536;
// Copying between package files.
constexpr qint64 kCopyChunk = 65536;

// Copies `size` bytes from `in`'s position to `out`'s; `readFailed` is the check a short
// read of `in` fails with (reading the old package failing is not a write failure).
void copyBytes(QIODevice& in, QIODevice& out, qint64 size, const QString& readFailed)
{
    // The buffer is the smaller of 64 KiB and `size`, but at least one byte, so a copy of 1000
    // bytes uses a 1000-byte buffer and a copy of 0 bytes allocates one byte and skips the loop.
    std::vector<char> buf(static_cast<size_t>(qMin(kCopyChunk, qMax<qint64>(size, 1))));
    while (size > 0) {
        const qint64 n = qMin<qint64>(size, static_cast<qint64>(buf.size()));
        // Only a short read of `in` fails with `readFailed`; a failing write of `out` throws from
        // writeAll with its own message.
        if (!readExactly(in, buf.data(), n))
            throw Failure(readFailed);
        writeAll(out, buf.data(), n);
        size -= n;
    }
}

// The one message for every failed read of the old package during a rewrite.
QString oldPackageUnreadable()
{
    return QStringLiteral("the package file cannot be read");
}

} // namespace

// ---------------------------------------------------------------------------------------
// Writing

std::unique_ptr<TempFile> TLxVP::NewTempFile(const QString& folder, const QString& prefix)
{
    // An empty `folder` means the folder TempDirectory() reports.
    return TempFile::create(folder.isEmpty() ? TempDirectory() : folder, prefix);
}

QString TLxVP::newPackagePrefix(const QString& packageFile)
{
    // A leading dot hides the file on Unix. For "pack.vp" the prefix is ".pack.vp.ZLB", to which
    // TempFile adds six characters.
    return u'.' + QFileInfo(packageFile).fileName() + QStringLiteral(".ZLB");
}

QStringList TLxVP::LeftoverFiles(const QString& packageFile)
{
    const QFileInfo info(packageFile);
    // TempFile's names: the prefix and six characters of mkstemp's alphabet.
    const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(newPackagePrefix(packageFile)) + QStringLiteral("[A-Za-z0-9]{6}")));
    QStringList found;
    const QDir folder = info.absoluteDir();
    // Hidden is needed because every matching name starts with a dot; symbolic links are skipped
    // even when their name matches.
    for (const QFileInfo& f : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (pattern.match(f.fileName()).hasMatch() && f.isFile() && !f.isSymLink())
            found.append(f.absoluteFilePath());
    }
    return found;
}

std::unique_ptr<TempFile> TLxVP::newPackageFile()
{
    // The new package is written in the package's own folder, so that it can be renamed over
    // the old file in one step.
    const QFileInfo info(m_fileName);
    // The prefix ties the file to this package, so LeftoverFiles can find it after a kill.
    auto file = NewTempFile(info.absolutePath(), newPackagePrefix(m_fileName));
    if (!file)
        throw Failure(QStringLiteral("cannot create a new package file in %1").arg(info.absolutePath()));
    return file;
}

void TLxVP::commitNewPackage(TempFile& file)
{
    struct stat st {};
    // A package that does not exist yet gets the mode a plain new file would get, 0666 minus the
    // umask (0644 with umask 022); an existing one keeps its own permission bits.
    unsigned mode = 0666 & ~detail::currentUmask();
    if (::stat(QFile::encodeName(m_fileName).constData(), &st) == 0)
        mode = st.st_mode & 07777;
    QString error;
    // On failure the temporary file is still owned, so its destructor removes it and the old
    // package stays in place.
    if (!file.commitTo(m_fileName, mode, &error, SyncWrites))
        throw Failure(error);
    progress(Operation::MovedIntoPlace, 0, 0);
}

void TLxVP::restoreAfterFailure()
{
    // A package from CreateArchive has no file to reopen; its entries live only in memory.
    if (m_newArchive) {
        m_directory.clear();
        return;
    }
    const QString name = m_fileName;
    // The old file is untouched; should it no longer open, the package stays closed.
    (void)OpenArchive(name);
}

Status TLxVP::CreateArchive(const QString& fileName)
{
    // Closing first means a failed create leaves no package open.
    CloseArchive();
    const Status created = detail::guarded(fileName, [&] {
        if (fileName.isEmpty())
            failOn(fileName, QStringLiteral("no package file is named"));
        const QFileInfo info(fileName);
        // exists() follows a link, so a dangling symbolic link is caught only by isSymLink().
        if (info.exists() || info.isSymLink())
            failOn(fileName, QStringLiteral("a file of that name exists already"));
        m_fileName = fileName;
        m_newArchive = true;
        // If the handler throws, guarded returns a failure and the package is closed again.
        if (OnArchiveOpened)
            OnArchiveOpened();
        // An archive start of 0 makes isOpen() true although no file exists yet.
        m_archiveStart = 0;
    });
    if (!created)
        CloseArchive();
    return created;
}

Status TLxVP::WriteNewArchive()
{
    const QString name = m_fileName;
    // Captured before the write so that OpenArchive gets the name even after state changes.
    const Status written = detail::guarded(name, [&] {
        requireOpen();
        if (!m_newArchive)
            fail(QStringLiteral("the package has a file already"));
        auto out = newPackageFile();
        writeDirectory(out->file(), {});
        commitNewPackage(*out);
    });
    if (!written)
        return written;
    // The written file is opened like any existing package, replacing the in-memory state.
    return OpenArchive(name);
}

TLxVP::Record TLxVP::newRecord(const QString& name) const
{
    const QByteArray bytes = nameBytes(name);
    Record r;
    // Only the part after the last backslash or colon becomes the entry name.
    r.name = filePart(bytes);
    if (SavePaths) {
        r.folder = folderPart(bytes);
        // Everything up to and including the folder's first colon is dropped, so a drive prefix is
        // not stored.
        const qsizetype colon = r.folder.indexOf(':');
        if (colon >= 0)
            r.folder = r.folder.mid(colon + 1);
    }
    return r;
}

Status TLxVP::rewrite(const std::function<void()>& writeNewPackage)
{
    const QString packageName = m_fileName;
    // guarded turns a thrown Failure or a handler's exception into a failed Status.
    const Status written = detail::guarded(packageName, writeNewPackage);
    if (!written) {
        restoreAfterFailure();
        return written;
    }
    // Reopening makes the directory and trailer match the file just committed; this can itself
    // fail.
    return OpenArchive(packageName);
}

Status TLxVP::AddStream(const QString& name, QIODevice& stream, bool encrypt, const QString& password)
{
    // One entry goes through the batch path, so both share the checks and the single rewrite.
    return AddStreams({{name, &stream}}, encrypt, password);
}

Status TLxVP::AddStreams(const QList<NewEntry>& entries, bool encrypt, const QString& password,
                         const std::function<bool()>& carryOn)
{
    // Every name is checked before anything is written; `added` keeps the order of `entries`, so
    // added[i] belongs to entries[i].
    QList<Record> added;
    const Status allowed = detail::guarded(m_fileName, [&] {
        requireOpen();
        for (const NewEntry& e : entries) {
            Record r = newRecord(e.name);
            // The name and the folder are each limited to 255 bytes.
            if (r.name.size() > 255 || r.folder.size() > 255)
                fail(QStringLiteral("the name \"%1\" is longer than 255 bytes").arg(e.name));
            const QByteArray full = r.fullNameBytes();
            // Catches a name given twice in the same call, compared as namesEqual compares.
            const bool addedTwice = std::any_of(added.cbegin(), added.cend(), [&full](const Record& other) {
                return namesEqual(other.fullNameBytes(), full);
            });
            if (findEntry(full) >= 0 || addedTwice)
                fail(QStringLiteral("an entry named \"%1\" exists already").arg(r.fullName()));
            added.append(r);
        }
    });
    if (!allowed)
        return allowed;

    return rewrite([&] {
        auto out = newPackageFile();
        QFile& target = out->file();
        // A package from CreateArchive has no old file, so the new one starts empty at offset 0.
        if (!m_newArchive) {
            QFile old(m_fileName);
            if (!old.open(QIODevice::ReadOnly))
                fail(QStringLiteral("the package file cannot be opened (%1)").arg(old.errorString()));
            // Copies everything in front of the old directory, all old blocks included at
            // unchanged offsets; the old directory and trailer are dropped and new blocks start
            // where the directory began.
            copyBytes(old, target, m_archiveStart + m_trailer.directoryOffset, oldPackageUnreadable());
        }
        QList<Record> directory = m_directory;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            Record& r = added[i];
            // Offsets in records are relative to the archive start.
            r.dataOffset = target.pos() - m_archiveStart;
            encodeEntry(*entries[i].stream, target, r, encrypt, password, Operation::Adding);
            directory.append(r);
            if (OnFileAddUpdate)
                OnFileAddUpdate(nameText(r.folder), nameText(r.name));
            // Cancelling throws after the current entry has been written; the temporary file is
            // then deleted and rewrite restores the old state.
            if (carryOn && !carryOn())
                fail(QStringLiteral("adding was cancelled"));
        }
        writeDirectory(target, directory);
        commitNewPackage(*out);
    });
}

Status TLxVP::ReplaceStream(const QString& name, QIODevice& stream, bool encrypt, const QString& password)
{
    int index = -1;
    const Status allowed = detail::guarded(m_fileName, [&] {
        requireOpen();
        // Only the part of `name` after its last backslash or colon is looked up.
        index = indexOfEntryBytes(filePart(nameBytes(name)));
        if (index < 0)
            fail(QStringLiteral("there is no entry named \"%1\" to replace").arg(name));
    });
    if (!allowed)
        return allowed;

    return rewrite([&] {
        QList<Record> directory = m_directory;
        // A copy: `directory` changes only if the whole rewrite succeeds.
        Record r = directory[index];
        auto out = newPackageFile();
        QFile& target = out->file();
        QFile old(m_fileName);
        if (!old.open(QIODevice::ReadOnly))
            fail(QStringLiteral("the package file cannot be opened (%1)").arg(old.errorString()));
        // Copies the bytes in front of this entry's block unchanged, so records before it keep
        // their offsets.
        copyBytes(old, target, m_archiveStart + r.dataOffset, oldPackageUnreadable());

        r.compressedSize = 0;
        r.storedSize = 0;
        // The new data go where the old block began; the old block is not copied.
        encodeEntry(stream, target, r, encrypt, password, Operation::Replacing);
        directory[index] = r;
        if (OnFileAddUpdate)
            OnFileAddUpdate(nameText(r.folder), nameText(r.name));

        // The entries after it move by the size difference. Each block is read from its own
        // recorded offset, so a package whose blocks are not contiguous is copied correctly too.
        for (qsizetype j = index + 1; j < directory.size(); ++j)
            copyBlock(old, target, directory[j]);
        // The old file is not needed past the last block.
        old.close();
        writeDirectory(target, directory);
        commitNewPackage(*out);
    });
}

void TLxVP::copyBlock(QFile& old, QFile& target, Record& r) const
{
    // The block is read from its recorded place in the old file, not from the current read
    // position.
    if (!old.seek(m_archiveStart + r.dataOffset))
        fail(oldPackageUnreadable());
    // The record now points at where the block lands in the new file.
    r.dataOffset = target.pos() - m_archiveStart;
    copyBytes(old, target, r.storedLength(), oldPackageUnreadable());
}

Status TLxVP::DeleteEntries(QStringList& names)
{
    if (const Status open = detail::guarded(m_fileName, [&] { requireOpen(); }); !open)
        return open;
    QList<Record> directory = m_directory;
    // `i` advances only when nothing was removed, because a removal shifts the next entry into
    // slot `i`.
    for (qsizetype i = 0; i < directory.size();) {
        const QByteArray full = directory[i].fullNameBytes();
        bool matched = false;
        for (qsizetype k = 0; k < names.size(); ++k) {
            // Each line removes at most one entry and is used up: with lines "a", "a" and one
            // entry "a", the entry goes and one "a" line stays in `names`.
            if (namesEqual(full, detail::withoutDrive(nameBytes(names[k])))) {
                names.removeAt(k);
                directory.removeAt(i);
                matched = true;
                break;
            }
        }
        if (!matched)
            ++i;
    }
    // Only `m_directory` changes; no file is written.
    if (m_newArchive) {
        // No file yet, hence no entries: nothing to rewrite.
        m_directory = directory;
        idle();
        return {};
    }

    return rewrite([&] {
        auto out = newPackageFile();
        QFile old(m_fileName);
        if (!old.open(QIODevice::ReadOnly))
            fail(QStringLiteral("the package file cannot be opened (%1)").arg(old.errorString()));
        QFile& target = out->file();
        // Bytes in front of the archive start stay in front of it.
        copyBytes(old, target, m_archiveStart, oldPackageUnreadable());
        // Remaining blocks are copied back to back in directory order, so the space of removed
        // blocks disappears.
        for (Record& r : directory)
            copyBlock(old, target, r);
        old.close();
        writeDirectory(target, directory);
        commitNewPackage(*out);
    });
}

void TLxVP::encodeEntry(QIODevice& source, QIODevice& target, Record& r, bool encrypt, const QString& password,
                        Operation kind)
{
    // The whole source is encoded, whatever its position was.
    const qint64 sourceSize = source.size();
    if (!source.seek(0))
        throw Failure(QStringLiteral("cannot rewind the source data"));

    // The compressed copy: in memory, or through a temporary file for large sources.
    std::unique_ptr<TempFile> copyFile;
    QBuffer copyBuffer;
    QIODevice* copy = &copyBuffer;
    // With MaxMemoryUsage 20 the limit is 20971520 bytes; a source of exactly that size still
    // compresses in memory.
    if (sourceSize > qint64(MaxMemoryUsage) * 1048576) {
        copyFile = NewTempFile();
        if (!copyFile)
            throw Failure(QStringLiteral("cannot create a temporary file in %1").arg(TempDirectory()));
        copy = &copyFile->file();
    } else {
        copyBuffer.open(QIODevice::ReadWrite);
    }

    z_stream zs{};
    int rc = deflateInit(&zs, zlibLevel(CompressionLevel));
    if (rc != Z_OK)
        throw Failure(detail::zlibError(rc, zs.msg));
    // Frees the zlib state on every exit, a thrown Failure included.
    struct End {
        z_stream* zs;
        ~End() { deflateEnd(zs); }
    } end{&zs};
    std::vector<char> inBuf(static_cast<size_t>(kInputChunk)), outBuf(static_cast<size_t>(kInputChunk));
    quint32 crc = 0;
    qint64 consumed = 0;
    int flush = Z_NO_FLUSH;
    do {
        // New input is read only when the last piece is used up and the finish has not begun.
        if (zs.avail_in == 0 && flush == Z_NO_FLUSH) {
            // An empty source reads 0 bytes, reaches `sourceSize` at once and finishes with a CRC
            // of 0.
            const qint64 n = qMin<qint64>(sourceSize - consumed, kInputChunk);
            if (n > 0 && !readExactly(source, inBuf.data(), n))
                throw Failure(QStringLiteral("cannot read the source data"));
            // The CRC covers the plain source bytes, which is what the reader checks after
            // decoding.
            crc = crc32(crc, inBuf.data(), n);
            consumed += n;
            zs.next_in = reinterpret_cast<Bytef*>(inBuf.data());
            zs.avail_in = static_cast<uInt>(n);
            // Once the last piece is handed over, deflate is called with Z_FINISH until it reports
            // Z_STREAM_END, draining output 64 KiB at a time.
            if (consumed == sourceSize)
                flush = Z_FINISH;
            progress(kind, consumed, sourceSize);
        }
        zs.next_out = reinterpret_cast<Bytef*>(outBuf.data());
        zs.avail_out = static_cast<uInt>(outBuf.size());
        rc = deflate(&zs, flush);
        if (rc == Z_STREAM_ERROR)
            throw Failure(detail::zlibError(rc, zs.msg));
        // The bytes produced are the buffer size minus what deflate left free.
        writeAll(*copy, outBuf.data(), static_cast<qint64>(outBuf.size()) - zs.avail_out);
    } while (rc != Z_STREAM_END);

    r.crc = crc;
    r.uncompressedSize = sourceSize;
    r.compressedSize = 0;
    r.storedSize = 0;
    const qint64 copySize = copy->size();
    const qint64 blockStart = target.pos();
    // The compressed copy is kept only when strictly smaller: a 100-byte source that compresses to
    // 100 or 110 bytes is stored as it is.
    const bool smaller = copySize < sourceSize;
    const auto encipher = [&](QIODevice& plain) {
        const Status enciphered = OnEncryptStream(plain, target, password);
        if (!enciphered)
            detail::raise(enciphered.error());
    };
    // With no OnEncryptStream set, a request to encipher falls through to plain storage.
    if (encrypt && OnEncryptStream) {
        if (smaller) {
            copy->seek(0);
            encipher(*copy);
            // compressedSize is set only when the block holds compressed data; it stays 0
            // otherwise.
            r.compressedSize = copySize;
            r.setStorage(StorageMethod::CompressedEnciphered);
            r.level = static_cast<quint8>(CompressionLevel);
        } else {
            source.seek(0);
            encipher(source);
            r.setStorage(StorageMethod::Enciphered);
            r.level = 0;
        }
        // The stored size is the envelope's length, measured by how far the target moved; it stays
        // 0 for blocks that are not enciphered.
        r.storedSize = target.pos() - blockStart;
    } else if (smaller) {
        copy->seek(0);
        copyBytes(*copy, target, copySize, QStringLiteral("cannot read the compressed copy"));
        r.compressedSize = copySize;
        r.setStorage(StorageMethod::Compressed);
        r.level = static_cast<quint8>(CompressionLevel);
    } else {
        source.seek(0);
        copyBytes(source, target, sourceSize, QStringLiteral("cannot read the source data"));
        r.setStorage(StorageMethod::Stored);
        r.level = 0;
    }
}

void TLxVP::writeDirectory(QFile& target, const QList<Record>& records)
{
    if (!target.seek(target.size()))
        throw Failure(QStringLiteral("cannot seek in the new package"));
    Trailer t;
    // The directory begins right after the last data block.
    t.directoryOffset = target.size() - m_archiveStart;
    QByteArray raw;
    raw.reserve(records.size() * kRecordSize);
    for (const Record& r : records)
        raw += r.encode();
    // Keeps the entry count and the raw directory size within qint32.
    if (records.size() > std::numeric_limits<qint32>::max() / kRecordSize)
        throw Failure(QStringLiteral("too many entries"));

    m_operation = Operation::WritingDirectory;
    const qint64 directoryStart = target.pos();
    QByteArray compressed;
    // compressBound is zlib's worst case for this input; compress2 shrinks `length` to the bytes
    // it produced.
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    compressed.resize(static_cast<qsizetype>(length));
    const int rc = compress2(reinterpret_cast<Bytef*>(compressed.data()), &length,
                             reinterpret_cast<const Bytef*>(raw.constData()), static_cast<uLong>(raw.size()),
                             zlibLevel(CompressionLevel));
    if (rc == Z_OK) {
        compressed.resize(static_cast<qsizetype>(length));
        writeAll(target, compressed.constData(), compressed.size());
        // Tells the reader whether the directory must be inflated.
        t.directoryCompressed = 1;
    } else {
        // Keep the records raw when compression fails.
        writeAll(target, raw.constData(), raw.size());
        t.directoryCompressed = 0;
    }
    // The size actually written, compressed or raw.
    t.directorySize = static_cast<qint32>(target.pos() - directoryStart);
    t.entryCount = static_cast<qint32>(records.size());
    t.version = kFormatVersion;
    t.author = nameBytes(tx(Text::PackageAuthorText));
    t.contact = nameBytes(tx(Text::PackageContactText));
    t.company = nameBytes(tx(Text::PackageCompanyText));
    // The CRC covers everything from the archive start to the end of the directory; the trailer is
    // not yet written and so is outside it.
    const Result<quint32> crc = StreamCRC32(target, m_archiveStart, 0);
    if (!crc)
        detail::raise(crc.error());
    t.crc = *crc;
    if (!target.seek(target.size()))
        throw Failure(QStringLiteral("cannot seek in the new package"));
    // The trailer goes last, at the very end of the file.
    const QByteArray trailer = t.encode();
    writeAll(target, trailer.constData(), trailer.size());
}

} // namespace talvora
