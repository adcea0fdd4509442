#pragma once
// TLxVP: a package file of named entries (see PackageFormat.h for the layout). It reads
// packages, decodes entries into streams or files, and writes packages: create, add,
// replace and delete entries. Enciphered entries are read and written only through the
// OnDecryptStream and OnEncryptStream events (EntryCipher.h supplies the handlers), with the
// password the caller passes to the operation. The reading half is TLxVP.cpp, the writing
// half TLxVPWriter.cpp.
//
// Every operation that can fail returns a Status or a Result (PackageError.h): a missing or
// damaged package, a call that needs an open package when none is open, an entry that does
// not exist, a damaged zlib stream or envelope, a wrong password, a read or write failure
// and an exception of an event handler. "Damaged" includes every check of sizes and offsets
// against the file size made before they are used, and unsafe names in ExtractFile. The
// failures are listed at each operation; a failed operation leaves the package as it was.
//
// Every change writes a complete new package in the package's own folder, flushes it and
// renames it over the old one, so the file on disk is always the old or the new package.
// The file is not held open between operations. Not thread-safe: one thread at a time.
#include "package/PackageError.h"
#include "package/PackageFormat.h"

#include <QFile>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace talvora {

namespace package {
class TempFile;
}

class TLxVP : public QObject {
    Q_OBJECT

public:
    using Record = package::DirectoryRecord;
    using TFileCompressionLevel = package::TFileCompressionLevel;
    using Status = package::Status;
    template<class T>
    using Result = package::Result<T>;

    // What an operation is doing; selects how progress is reported.
    enum class Operation { Idle, ReadingDirectory, Extracting, Adding, Replacing, WritingDirectory, MovedIntoPlace };

    explicit TLxVP(QObject* parent = nullptr);
    ~TLxVP() override;

    // ---- Properties (defaults as set here; the program never changes them). ----
    int MaxMemoryUsage = 20; // MiB: larger sources are compressed through a temporary file
    TFileCompressionLevel CompressionLevel = TFileCompressionLevel::fcMaximum;
    bool ExtractWithPath = false; // ExtractFile recreates the entry's folder
    bool VerifyArchiveCRC = true; // check the trailer CRC when opening
    bool VerifyFileCRC = true;    // check each entry's CRC after decoding
    bool SavePaths = false;       // added entries keep the folder of their name
    // New package files reach the disk before they replace the old one. A tool that writes a
    // package from scratch into a file nobody reads yet may turn this off to go faster.
    bool SyncWrites = true;
    QString TempDir;              // folder for temporary files; empty: the system's

    // ---- Events (each optional). An exception of a handler fails the operation. ----
    std::function<void()> OnArchiveOpened;
    // Writes the size - 16 plaintext bytes of the envelope at `in` to `out`.
    std::function<package::Status(QIODevice& in, QIODevice& out, quint32 size, const QString& password)> OnDecryptStream;
    // Appends the envelope of all of `in` (from its current position) to `out`.
    std::function<package::Status(QIODevice& in, QIODevice& out, const QString& password)> OnEncryptStream;
    std::function<void(const QString& fullName)> OnStreamExtracted;
    std::function<void(const QString& fileName)> OnFileExtracted;
    // Asked when ExtractFile finds its target present; `replace` starts false.
    std::function<void(const QString& fileName, bool& replace)> OnReplaceFile;
    std::function<void(const QString& folder, const QString& name)> OnFileAddUpdate;
    std::function<void(const QString& message, int percentage)> OnProgress;

    // ---- Reading. ----

    // Opens a package. Fails (and leaves it closed) when `fileName` is empty, the file is
    // missing or unreadable, its format version is not 3, the archive CRC does not match
    // (while VerifyArchiveCRC is on), the directory cannot be read, any size or offset of the
    // trailer or a record does not fit the file, or OnArchiveOpened throws.
    Status OpenArchive(const QString& fileName);
    void CloseArchive();
    bool isOpen() const { return m_archiveStart >= 0; }
    QString ArchiveFileName() const { return m_fileName; }

    // The number of entries; 0 when no package is open.
    int EntryCount() const;
    // Fails when no package is open or `index` is outside the directory.
    Result<Record> entry(int index) const;
    // The first entry whose full name equals `name` ignoring the case of A-Z; -1 when there is
    // none or no package is open. With SavePaths on, a drive prefix ("C:") of the name's
    // folder is ignored.
    int IndexOfEntry(const QString& name) const;

    // Appends the decoded bytes of entry `name` (full name, case of A-Z ignored) to `out`,
    // which must be empty; `password` opens an enciphered entry. Fails when no package is
    // open, no entry has that name, the package file cannot be opened, the entry is
    // enciphered while `password` is blank or OnDecryptStream is unset, the data do not
    // decode, or (VerifyFileCRC on) the decoded bytes' CRC is wrong. Deciphered data stay in
    // memory.
    Status ExtractStream(QIODevice& out, const QString& name, const QString& password = {});
    // Decodes entry `name` into `destFolder`/[entry folder, with ExtractWithPath]/name. The
    // file appears complete or not at all. Fails like ExtractStream, when the folder cannot be
    // created, and when the entry's name (or, with ExtractWithPath, its folder) is empty, "."
    // or "..", absolute, holds a drive prefix or a separator where none belongs, so that
    // nothing is ever written outside `destFolder`. Backslashes in `destFolder` count as
    // separators; doubled separators collapse and a trailing one is dropped.
    Status ExtractFile(const QString& destFolder, const QString& name, const QString& password = {});

    // Archive start + `relative`; fails when no package is open.
    Result<qint64> ArchiveOffset(qint64 relative) const;
    QString TempDirectory() const;
    // CRC-32 of `stream`'s bytes from `start` up to (size - `tail`); the position is kept.
    static Result<quint32> StreamCRC32(QIODevice& stream, qint64 start, qint64 tail);

    // ---- Writing. A failed change leaves the package file and the open package as they were. ----

    // Starts a new, empty package under `fileName`; nothing is written until the first
    // AddStream (or WriteNewArchive). Fails when the name is empty or a file of that name exists.
    Status CreateArchive(const QString& fileName);
    // Writes the file of a package started with CreateArchive and still without one, with
    // zero entries. Fails when there is no such package or the file cannot be written.
    Status WriteNewArchive();
    // Adds an entry holding all of `stream` (read from its first byte). The entry's name is
    // the part of `name` after the last backslash or colon. Enciphers with `password` when
    // `encrypt` is true and OnEncryptStream is set. Fails when no package is open, the name is
    // longer than 255 bytes, an entry of that name exists, or the new package cannot be written.
    Status AddStream(const QString& name, QIODevice& stream, bool encrypt, const QString& password = {});
    // Adds every entry of `entries` in one rewrite of the package, as AddStream adds one: many
    // new entries then cost one copy of the package, not one each. Fails, adding none, when a
    // name is too long, taken, or given twice, or when `carryOn`, asked after each entry,
    // says no (the package is then as it was).
    struct NewEntry {
        QString name;
        QIODevice* stream = nullptr;
    };
    Status AddStreams(const QList<NewEntry>& entries, bool encrypt, const QString& password = {},
                      const std::function<bool()>& carryOn = {});
    // Replaces the data of entry `name`; fails when no package is open or no entry has that
    // name. Otherwise as AddStream.
    Status ReplaceStream(const QString& name, QIODevice& stream, bool encrypt, const QString& password = {});
    // Removes every entry whose full name is a line of `names` (a drive prefix of a line is
    // ignored) and removes the matched lines; the package is rewritten even when nothing
    // matched. Fails when no package is open or the new package cannot be written.
    Status DeleteEntries(QStringList& names);

    // The new package files that changes of `packageFile` interrupted by a kill left beside
    // it: hidden files of exactly the name pattern the writer uses, nothing else.
    static QStringList LeftoverFiles(const QString& packageFile);

    // The trailer of the open package.
    const package::Trailer& trailer() const { return m_trailer; }

protected:
    // A fresh temporary file named `prefix` + 6 random characters, created exclusively in
    // `folder` (TempDirectory() when empty). Null when it cannot be created. Overridable so
    // that tests can make it fail.
    virtual std::unique_ptr<package::TempFile> NewTempFile(const QString& folder = {},
                                                           const QString& prefix = QStringLiteral("ZLB"));

private:
    // Inside an operation: a failed check of the open package, or of `packageFile`.
    [[noreturn]] void fail(const QString& check) const;
    [[noreturn]] static void failOn(const QString& packageFile, const QString& check);
    void requireOpen() const;
    void openArchive(const QString& fileName);
    int findEntry(const QByteArray& fullName) const;
    const Record& recordAt(int index) const;
    void extractEntryTo(int index, QIODevice& out, const QString& password);
    void decode(QIODevice& in, qint64 inputLimit, const Record& r, QIODevice& out, quint32& crc);
    void encodeEntry(QIODevice& source, QIODevice& target, Record& r, bool encrypt, const QString& password,
                     Operation kind);
    void writeDirectory(QFile& target, const QList<Record>& records);
    // Copies the data block of `r` from the old package to the end of the new one and points
    // `r` at its new place.
    void copyBlock(QFile& old, QFile& target, Record& r) const;
    int indexOfEntryBytes(const QByteArray& name) const;
    static QString newPackagePrefix(const QString& packageFile);
    std::unique_ptr<package::TempFile> newPackageFile();
    void commitNewPackage(package::TempFile& file);
    void restoreAfterFailure();
    // Runs `writeNewPackage`, then reopens the package; a failure restores the old state.
    Status rewrite(const std::function<void()>& writeNewPackage);
    void progress(Operation kind, qint64 done, qint64 total);
    void idle();
    Record newRecord(const QString& name) const;

    QString m_fileName;
    package::Trailer m_trailer;
    QList<Record> m_directory;
    qint64 m_archiveStart = -1;
    bool m_newArchive = false;
    bool m_destroying = false;
    Operation m_operation = Operation::Idle;
};

} // namespace talvora
