#include "export/Id3Tags.h"

#include "support/TextCodec.h"

#include <QFile>
#include <QFileDevice>
#include <QStringDecoder>

#include <filesystem>

namespace talvora::mp3 {

namespace {

constexpr int kHeaderBytes = 10;
constexpr int kFrameHeaderBytes = 10;
constexpr char kEncodingLatin1 = 0;
constexpr char kEncodingUtf16 = 1;

QString trimEnd(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == u' ')
        --n;
    return text.left(n);
}

QString fromTagBytes(const QByteArray& bytes)
{
    QByteArray b = bytes;
    const qsizetype zero = b.indexOf('\0');
    if (zero >= 0)
        b.truncate(zero);
    return trimEnd(decodeLocalText(b));
}

// Text with a byte-order mark, UTF-16 little-endian.
QByteArray utf16WithBom(const QString& text)
{
    QByteArray out("\xFF\xFE", 2);
    out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return out;
}

QByteArray frame(const char* id, const QByteArray& body)
{
    QByteArray out(id, 4);
    const quint32 n = static_cast<quint32>(body.size());
    out.append(static_cast<char>(n >> 24)).append(static_cast<char>(n >> 16));
    out.append(static_cast<char>(n >> 8)).append(static_cast<char>(n));
    out.append(2, '\0');
    return out + body;
}

QString decodeText(char encoding, const QByteArray& bytes)
{
    if (encoding == kEncodingUtf16) {
        QStringDecoder utf16(QStringDecoder::Utf16);
        QString text = utf16(bytes);
        while (text.endsWith(QChar(0)))
            text.chop(1);
        return text;
    }
    QByteArray b = bytes;
    while (b.endsWith('\0'))
        b.chop(1);
    return QString::fromLatin1(b);
}

// The end of the first string of `bytes` from `from` (its terminator's start), in the
// frame's encoding; -1 when unterminated.
qsizetype terminatorAt(char encoding, const QByteArray& bytes, qsizetype from)
{
    if (encoding != kEncodingUtf16)
        return bytes.indexOf('\0', from);
    for (qsizetype i = from; i + 1 < bytes.size(); i += 2)
        if (bytes.at(i) == 0 && bytes.at(i + 1) == 0)
            return i;
    return -1;
}

} // namespace

// ---- ID3v1 ----

void TID3v1::reset()
{
    m_exists = false;
    m_version = 1;
    m_title.clear();
    m_artist.clear();
    m_album.clear();
    m_year.clear();
    m_comment.clear();
    m_track = 0;
    m_genre = kNoGenre;
}

QByteArray TID3v1::fit(const QString& text, int limit)
{
    const QString trimmed = trimEnd(text);
    QByteArray out;
    for (qsizetype i = 0; i < trimmed.size();) {
        const qsizetype n = trimmed.at(i).isHighSurrogate() && i + 1 < trimmed.size() ? 2 : 1;
        const QByteArray c = encodeLocalText(trimmed.mid(i, n));
        if (out.size() + c.size() > limit)
            break;
        out += c;
        i += n;
    }
    // Cutting may have left spaces at the end again.
    while (out.endsWith(' '))
        out.chop(1);
    return out;
}

int TID3v1::byteLength(const QString& text)
{
    return static_cast<int>(encodeLocalText(trimEnd(text)).size());
}

QString TID3v1::title() const { return fromTagBytes(m_title); }
QString TID3v1::artist() const { return fromTagBytes(m_artist); }
QString TID3v1::album() const { return fromTagBytes(m_album); }
QString TID3v1::comment() const { return fromTagBytes(m_comment); }
QString TID3v1::year() const { return fromTagBytes(m_year); }

bool TID3v1::ReadTag(const QString& fileName)
{
    reset();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() < kTagSize)
        return true;
    file.seek(file.size() - kTagSize);
    const QByteArray tag = file.read(kTagSize);
    if (tag.size() != kTagSize)
        return false;
    if (!tag.startsWith("TAG"))
        return true;
    m_exists = true;
    m_title = fit(fromTagBytes(tag.mid(3, 30)), kTextBytes);
    m_artist = fit(fromTagBytes(tag.mid(33, 30)), kTextBytes);
    m_album = fit(fromTagBytes(tag.mid(63, 30)), kTextBytes);
    m_year = fit(fromTagBytes(tag.mid(93, 4)), kYearBytes);
    const char b125 = tag.at(125);
    const char b126 = tag.at(126);
    if ((b125 == 0 || b125 == ' ') && b126 != 0 && b126 != ' ') {
        m_version = 2;
        m_comment = fit(fromTagBytes(tag.mid(97, 28)), kTextBytes);
        m_track = static_cast<quint8>(b126);
    } else {
        m_comment = fit(fromTagBytes(tag.mid(97, 30)), kTextBytes);
    }
    m_genre = static_cast<quint8>(tag.at(127));
    return true;
}

bool TID3v1::RemoveTag(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    if (file.size() < kTagSize)
        return true;
    file.seek(file.size() - kTagSize);
    if (file.read(3) != "TAG")
        return true;
    return file.resize(file.size() - kTagSize);
}

bool TID3v1::WriteTag(const QString& fileName) const
{
    QByteArray tag(kTagSize, '\0');
    auto put = [&tag](int at, const QByteArray& text) { tag.replace(at, text.size(), text); };
    put(0, "TAG");
    put(3, m_title);
    put(33, m_artist);
    put(63, m_album);
    put(93, m_year);
    put(97, m_comment);
    if (m_track != 0) {
        tag[125] = 0;
        tag[126] = static_cast<char>(m_track);
    }
    tag[127] = static_cast<char>(m_genre);

    QFile::setPermissions(fileName, QFile::permissions(fileName) | QFileDevice::WriteOwner);
    if (!RemoveTag(fileName))
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::Append))
        return false;
    return file.write(tag) == kTagSize && file.flush();
}

// ---- ID3v2.3 ----

QString TID3v2::trimmedEnd(const QString& text)
{
    return trimEnd(text);
}

qint64 TID3v2::tagSize(const QByteArray& header)
{
    if (header.size() < kHeaderBytes || !header.startsWith("ID3"))
        return -1;
    qint64 n = 0;
    for (int i = 6; i < 10; ++i)
        n = (n << 7) | (static_cast<quint8>(header.at(i)) & 0x7F);
    return n;
}

QByteArray TID3v2::render() const
{
    QByteArray frames;
    auto text = [&frames](const char* id, const QString& value) {
        if (!value.isEmpty())
            frames += frame(id, QByteArray(1, kEncodingUtf16) + utf16WithBom(value));
    };
    text("TIT2", title);
    text("TPE1", artist);
    text("TALB", album);
    if (track != 0)
        text("TRCK", QString::number(track));
    text("TYER", year);
    text("TCON", genre);
    if (!comment.isEmpty()) {
        // Language, an empty description (its own byte-order mark and terminator), the text.
        frames += frame("COMM", QByteArray(1, kEncodingUtf16) + "eng" + utf16WithBom({}) + QByteArray(2, '\0')
                                    + utf16WithBom(comment));
    }
    QByteArray header("ID3\x03\x00\x00", 6);
    const quint32 n = static_cast<quint32>(frames.size());
    for (int shift = 21; shift >= 0; shift -= 7)
        header.append(static_cast<char>((n >> shift) & 0x7F));
    return header + frames;
}

bool TID3v2::ReadTag(const QString& fileName)
{
    reset();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(kHeaderBytes);
    if (header.size() != kHeaderBytes)
        return false;
    const qint64 tag = tagSize(header);
    if (tag < 0)
        return true;
    exists = true;
    version = static_cast<quint8>(header.at(3));
    size = static_cast<int>(tag);
    if (version != 3)
        return true;
    const QByteArray body = file.read(tag);
    for (qsizetype at = 0; at + kFrameHeaderBytes <= body.size();) {
        const QByteArray id = body.mid(at, 4);
        if (id.at(0) == 0)
            break; // padding
        qint64 n = 0;
        for (int i = 4; i < 8; ++i)
            n = (n << 8) | static_cast<quint8>(body.at(at + i));
        const QByteArray data = body.mid(at + kFrameHeaderBytes, n);
        at += kFrameHeaderBytes + n;
        if (data.isEmpty())
            continue;
        const char encoding = data.at(0);
        if (id == "COMM") {
            const qsizetype end = terminatorAt(encoding, data, 4);
            if (end >= 0)
                comment = decodeText(encoding, data.mid(end + (encoding == kEncodingUtf16 ? 2 : 1)));
            continue;
        }
        const QString value = decodeText(encoding, data.mid(1));
        if (id == "TIT2")
            title = value;
        else if (id == "TPE1")
            artist = value;
        else if (id == "TALB")
            album = value;
        else if (id == "TRCK")
            track = value.toInt();
        else if (id == "TYER")
            year = value;
        else if (id == "TCON")
            genre = value;
    }
    return true;
}

bool TID3v2::WriteTag(const QString& fileName) const
{
    QFile::setPermissions(fileName, QFile::permissions(fileName) | QFileDevice::WriteOwner);
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const qint64 old = tagSize(in.peek(kHeaderBytes));
    if (old >= 0 && !in.seek(old + kHeaderBytes))
        return false;

    const QString temp = fileName + u'~';
    QFile out(temp);
    auto fail = [&out] {
        out.close();
        out.remove();
        return false;
    };
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail();
    if (out.write(render()) < 0)
        return fail();
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return fail();
    }
    in.close();
    if (!out.flush())
        return fail();
    out.close();
    // Replacing in one step: the file is never missing, whatever fails.
    std::error_code error;
    std::filesystem::rename(temp.toStdString(), fileName.toStdString(), error);
    if (error)
        QFile::remove(temp);
    return !error;
}

} // namespace talvora::mp3
