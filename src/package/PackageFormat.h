#pragma once
// The package file format: the 804-byte trailer, the 550-byte directory records, the
// storage methods, entry name rules and the CRC-32. Pure data, no file access.
//
// Layout: [any bytes][entry data blocks][directory][trailer]. All integers little-endian;
// every offset is relative to the archive start (the first entry data byte), which lies at
// file size - 804 - directory size - directory offset.
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <array>
#include <cstdint>

namespace talvora::package {

inline constexpr int kTrailerSize = 804;
inline constexpr int kRecordSize = 550;
inline constexpr int kFormatVersion = 3;
inline constexpr int kEnvelopeHeader = 16; // salt + initialisation vector
// The most bytes one byte of a deflate stream can stand for (2 bits per 258-byte match).
inline constexpr qint64 kMaxInflateRatio = 1032;

enum class StorageMethod : std::uint8_t {
    Compressed = 0,          // zlib stream
    Stored = 1,              // the bytes unchanged
    CompressedEnciphered = 2, // envelope around the zlib stream
    Enciphered = 3,          // envelope around the bytes
};

// The compression level of new data; the ordinal is what records store.
enum class TFileCompressionLevel : std::uint8_t { fcNone = 0, fcFastest = 1, fcDefault = 2, fcMaximum = 3 };
int zlibLevel(TFileCompressionLevel level);

// One directory record. Names are the stored code page bytes (at most 255 each).
struct DirectoryRecord {
    QByteArray name;
    QByteArray folder;
    qint64 uncompressedSize = 0;
    qint64 compressedSize = 0;
    qint64 storedSize = 0;
    qint64 dataOffset = 0;
    quint32 crc = 0;
    quint8 method = 0; // a StorageMethod; the raw byte, so a damaged record can be refused
    quint8 level = 0;

    StorageMethod storage() const { return static_cast<StorageMethod>(method); }
    void setStorage(StorageMethod m) { method = static_cast<quint8>(m); }
    bool isEnciphered() const
    {
        return storage() == StorageMethod::CompressedEnciphered || storage() == StorageMethod::Enciphered;
    }
    bool isCompressed() const
    {
        return storage() == StorageMethod::Compressed || storage() == StorageMethod::CompressedEnciphered;
    }

    QByteArray fullNameBytes() const { return folder + name; }
    QString fullName() const;
    // How many bytes the entry's data block occupies, by the writer's rule: stored size if
    // set, else compressed size if set, else uncompressed size.
    qint64 storedLength() const;
    // How many bytes the reader decodes from, by the storage method.
    qint64 blockLength() const;

    QByteArray encode() const; // 550 bytes
    static DirectoryRecord decode(const char* bytes);
};

struct Trailer {
    quint32 crc = 0;
    qint32 entryCount = 0;
    qint32 version = 0;
    qint32 directorySize = 0;
    qint64 directoryOffset = 0;
    quint8 directoryCompressed = 0;
    QByteArray author, contact, company;

    QByteArray encode() const; // 804 bytes
    static Trailer decode(const char* bytes);
};

// Why `r` cannot be part of a package whose entry data region is `dataRegion` bytes long;
// empty when it can.
QString recordProblem(const DirectoryRecord& r, qint64 dataRegion);

// Names compare ignoring the case of A-Z only. Bytes from 0x81 up start a double-byte
// character whose second byte (which may lie in A-Z) must match exactly.
bool namesEqual(const QByteArray& a, const QByteArray& b);

// The part of a name after the last backslash or colon, and the part up to and including it.
QByteArray filePart(const QByteArray& name);
QByteArray folderPart(const QByteArray& name);

// Code page bytes of a name given as text, and back.
QByteArray nameBytes(const QString& name);
QString nameText(const QByteArray& bytes);

// CRC-32 (reflected, polynomial 0xEDB88320), continued from `crc` (0 to start).
quint32 crc32(quint32 crc, const char* data, qint64 size);

} // namespace talvora::package
