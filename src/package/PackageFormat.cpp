#include "package/PackageFormat.h"

#include "support/TextCodec.h"

#include <QtEndian>
#include <zlib.h>

#include <cstring>

namespace talvora::package {

namespace {

template<typename T>
T readLE(const char* p)
{
    return qFromLittleEndian<T>(reinterpret_cast<const uchar*>(p));
}

template<typename T>
void writeLE(char* p, T v)
{
    qToLittleEndian<T>(v, reinterpret_cast<uchar*>(p));
}

// A length-prefixed text in a 256-byte field.
QByteArray readShortText(const char* p)
{
    const auto len = static_cast<unsigned char>(p[0]);
    return QByteArray(p + 1, len);
}

void writeShortText(char* p, const QByteArray& text)
{
    const int len = static_cast<int>(qMin<qsizetype>(text.size(), 255));
    p[0] = static_cast<char>(len);
    std::memcpy(p + 1, text.constData(), static_cast<size_t>(len));
}

bool isAsciiUpper(unsigned char c)
{
    return c >= 'A' && c <= 'Z';
}

unsigned char foldAscii(unsigned char c)
{
    return isAsciiUpper(c) ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

} // namespace

int zlibLevel(TFileCompressionLevel level)
{
    switch (level) {
    case TFileCompressionLevel::fcNone: return 0;
    case TFileCompressionLevel::fcFastest: return 1;
    case TFileCompressionLevel::fcDefault: return Z_DEFAULT_COMPRESSION;
    case TFileCompressionLevel::fcMaximum: return 9;
    }
    return 9;
}

QString DirectoryRecord::fullName() const
{
    return nameText(fullNameBytes());
}

qint64 DirectoryRecord::storedLength() const
{
    if (storedSize != 0)
        return storedSize;
    if (compressedSize != 0)
        return compressedSize;
    return uncompressedSize;
}

qint64 DirectoryRecord::blockLength() const
{
    switch (method) {
    case 0: return compressedSize;
    case 1: return uncompressedSize;
    default: return storedSize;
    }
}

QByteArray DirectoryRecord::encode() const
{
    QByteArray out(kRecordSize, '\0');
    char* p = out.data();
    writeShortText(p, name);
    writeShortText(p + 256, folder);
    writeLE<qint64>(p + 512, uncompressedSize);
    writeLE<qint64>(p + 520, compressedSize);
    writeLE<qint64>(p + 528, storedSize);
    writeLE<qint64>(p + 536, dataOffset);
    writeLE<quint32>(p + 544, crc);
    p[548] = static_cast<char>(method);
    p[549] = static_cast<char>(level);
    return out;
}

DirectoryRecord DirectoryRecord::decode(const char* p)
{
    DirectoryRecord r;
    r.name = readShortText(p);
    r.folder = readShortText(p + 256);
    r.uncompressedSize = readLE<qint64>(p + 512);
    r.compressedSize = readLE<qint64>(p + 520);
    r.storedSize = readLE<qint64>(p + 528);
    r.dataOffset = readLE<qint64>(p + 536);
    r.crc = readLE<quint32>(p + 544);
    r.method = static_cast<quint8>(p[548]);
    r.level = static_cast<quint8>(p[549]);
    return r;
}

QByteArray Trailer::encode() const
{
    QByteArray out(kTrailerSize, '\0');
    char* p = out.data();
    writeLE<quint32>(p, crc);
    writeLE<qint32>(p + 4, entryCount);
    writeLE<qint32>(p + 8, version);
    writeLE<qint32>(p + 12, directorySize);
    writeLE<qint64>(p + 16, directoryOffset);
    p[24] = static_cast<char>(directoryCompressed);
    writeShortText(p + 26, author);
    writeShortText(p + 282, contact);
    writeShortText(p + 538, company);
    return out;
}

Trailer Trailer::decode(const char* p)
{
    Trailer t;
    t.crc = readLE<quint32>(p);
    t.entryCount = readLE<qint32>(p + 4);
    t.version = readLE<qint32>(p + 8);
    t.directorySize = readLE<qint32>(p + 12);
    t.directoryOffset = readLE<qint64>(p + 16);
    t.directoryCompressed = static_cast<quint8>(p[24]);
    t.author = readShortText(p + 26);
    t.contact = readShortText(p + 282);
    t.company = readShortText(p + 538);
    return t;
}

QString recordProblem(const DirectoryRecord& r, qint64 dataRegion)
{
    if (r.uncompressedSize < 0 || r.compressedSize < 0 || r.storedSize < 0)
        return QStringLiteral("a size is negative");
    if (r.dataOffset < 0 || r.dataOffset > dataRegion)
        return QStringLiteral("the data offset lies outside the entry data");
    if (r.method > static_cast<quint8>(StorageMethod::Enciphered))
        return QStringLiteral("unknown storage method %1").arg(r.method);
    const qint64 room = dataRegion - r.dataOffset;
    if (r.blockLength() > room || r.storedLength() > room)
        return QStringLiteral("the data block runs past the entry data");
    const qint64 block = r.blockLength();
    switch (r.storage()) {
    case StorageMethod::Compressed:
        if (r.uncompressedSize > block * kMaxInflateRatio)
            return QStringLiteral("the uncompressed size is impossible for the compressed size");
        break;
    case StorageMethod::CompressedEnciphered:
        if (block < kEnvelopeHeader)
            return QStringLiteral("the enciphered block is shorter than its envelope");
        if (r.uncompressedSize > (block - kEnvelopeHeader) * kMaxInflateRatio)
            return QStringLiteral("the uncompressed size is impossible for the stored size");
        break;
    case StorageMethod::Enciphered:
        if (block < kEnvelopeHeader)
            return QStringLiteral("the enciphered block is shorter than its envelope");
        if (r.uncompressedSize > block - kEnvelopeHeader)
            return QStringLiteral("the uncompressed size exceeds the stored size");
        break;
    case StorageMethod::Stored: break;
    }
    return {};
}

bool namesEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(a.constData());
    const auto* q = reinterpret_cast<const unsigned char*>(b.constData());
    const qsizetype n = a.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] >= 0x81) {
            // A double-byte character: both bytes exactly (a four-byte GB18030 sequence is
            // two such pairs, its second and fourth bytes digits).
            if (p[i] != q[i])
                return false;
            if (i + 1 < n) {
                ++i;
                if (p[i] != q[i])
                    return false;
            }
            continue;
        }
        if (foldAscii(p[i]) != foldAscii(q[i]))
            return false;
    }
    return true;
}

namespace {

// The index of the last backslash or colon that is a character of its own (not the second
// byte of a double-byte character), or -1.
qsizetype lastDelimiter(const QByteArray& name)
{
    qsizetype cut = -1;
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c >= 0x81)
            ++i;
        else if (c == '\\' || c == ':')
            cut = i;
    }
    return cut;
}

} // namespace

QByteArray filePart(const QByteArray& name)
{
    const qsizetype cut = lastDelimiter(name);
    return cut < 0 ? name : name.mid(cut + 1);
}

QByteArray folderPart(const QByteArray& name)
{
    const qsizetype cut = lastDelimiter(name);
    return cut < 0 ? QByteArray() : name.left(cut + 1);
}

QByteArray nameBytes(const QString& name)
{
    return encodeLocalText(name);
}

QString nameText(const QByteArray& bytes)
{
    return decodeLocalText(bytes);
}

quint32 crc32(quint32 crc, const char* data, qint64 size)
{
    uLong c = crc;
    while (size > 0) {
        const uInt chunk = static_cast<uInt>(qMin<qint64>(size, 1 << 30));
        c = ::crc32(c, reinterpret_cast<const Bytef*>(data), chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<quint32>(c);
}

} // namespace talvora::package
