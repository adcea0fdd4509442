#include "PackageTestUtil.h"

#include <QRandomGenerator>

#include <zlib.h>

namespace talvora::packagetest {

using namespace package;

QByteArray readFile(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

void addBytes(TLxVP& vp, const QString& name, const QByteArray& bytes, const QString& password)
{
    QBuffer b;
    b.setData(bytes);
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    ASSERT_OK(vp.AddStream(name, b, !password.isEmpty(), password));
}

Status replaceBytes(TLxVP& vp, const QString& name, const QByteArray& bytes, const QString& password)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return vp.ReplaceStream(name, b, !password.isEmpty(), password);
}

Result<QByteArray> extracted(TLxVP& vp, const QString& name, const QString& password)
{
    QBuffer b;
    b.open(QIODevice::ReadWrite);
    if (const Status s = vp.ExtractStream(b, name, password); !s)
        return s.error();
    return b.data();
}

QByteArray extractBytes(TLxVP& vp, const QString& name, const QString& password)
{
    const Result<QByteArray> bytes = extracted(vp, name, password);
    EXPECT_OK(bytes);
    return bytes ? *bytes : QByteArray();
}

QByteArray buildPackage(const QByteArray& data, const QList<DirectoryRecord>& records, bool rawDirectory,
                        const QByteArray& prefix)
{
    QByteArray raw;
    for (const DirectoryRecord& r : records)
        raw += r.encode();
    QByteArray directory = raw;
    if (!rawDirectory) {
        uLongf length = compressBound(static_cast<uLong>(raw.size()));
        directory.resize(static_cast<qsizetype>(length));
        compress2(reinterpret_cast<Bytef*>(directory.data()), &length, reinterpret_cast<const Bytef*>(raw.constData()),
                  static_cast<uLong>(raw.size()), 9);
        directory.resize(static_cast<qsizetype>(length));
    }
    const QByteArray body = data + directory;
    Trailer t;
    t.crc = static_cast<quint32>(::crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size())));
    t.entryCount = static_cast<qint32>(records.size());
    t.version = kFormatVersion;
    t.directorySize = static_cast<qint32>(directory.size());
    t.directoryOffset = data.size();
    t.directoryCompressed = rawDirectory ? 0 : 1;
    return prefix + body + t.encode();
}

Parsed parsePackage(const QByteArray& file)
{
    Parsed p;
    p.trailer = Trailer::decode(file.constData() + file.size() - kTrailerSize);
    p.data = file.left(p.trailer.directoryOffset);
    QByteArray directory = file.mid(p.trailer.directoryOffset, p.trailer.directorySize);
    QByteArray raw = directory;
    if (p.trailer.directoryCompressed) {
        uLongf length = static_cast<uLongf>(p.trailer.entryCount) * kRecordSize;
        raw.resize(static_cast<qsizetype>(length));
        if (length > 0) {
            EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &length,
                                 reinterpret_cast<const Bytef*>(directory.constData()), static_cast<uLong>(directory.size())),
                      Z_OK);
        }
    }
    for (int i = 0; i < p.trailer.entryCount; ++i)
        p.records.append(DirectoryRecord::decode(raw.constData() + qsizetype(i) * kRecordSize));
    return p;
}

QByteArray repetitiveText(qsizetype size)
{
    const QByteArray line = QByteArrayLiteral("The quick brown fox jumps over the lazy dog. 0123456789\r\n");
    QByteArray out;
    out.reserve(size);
    while (out.size() < size)
        out += line;
    out.truncate(size);
    return out;
}

QByteArray noise(qsizetype size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray out(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        out[i] = static_cast<char>(gen.bounded(256));
    return out;
}

QStringList PackageTest::filesIn(const QString& folder) const
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace talvora::packagetest
