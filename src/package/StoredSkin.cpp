#include "package/StoredSkin.h"

#include "support/TextTable.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>

namespace talvora::package {

namespace {
const QByteArray kMagic = QByteArrayLiteral("Talvora skin");
const QByteArray kSheetLine = QByteArrayLiteral("[sheet]");
constexpr int kHeaderSize = 8;
} // namespace

QString skinEntryName(int n)
{
    if (n < 1 || n > kSkinSchemes)
        n = kDefaultSkinScheme;
    return tx(Text::SkinEntryNames).split(u' ').value(n - 1) + tx(Text::SkinEntrySuffix);
}

QColor SkinData::colour(const QString& name) const
{
    for (const auto& [key, value] : colours)
        if (key == name)
            return value;
    return {};
}

QPalette SkinData::palette() const
{
    QPalette p;
    const auto set = [&](QPalette::ColorRole role, const char* name) {
        const QColor c = colour(QLatin1String(name));
        if (c.isValid())
            p.setColor(role, c);
    };
    set(QPalette::Window, "window");
    set(QPalette::WindowText, "windowText");
    set(QPalette::Base, "base");
    set(QPalette::AlternateBase, "alternateBase");
    set(QPalette::Text, "text");
    set(QPalette::Button, "button");
    set(QPalette::ButtonText, "buttonText");
    set(QPalette::Highlight, "highlight");
    set(QPalette::HighlightedText, "highlightText");
    set(QPalette::ToolTipBase, "tip");
    set(QPalette::ToolTipText, "tipText");
    set(QPalette::Link, "accent");
    set(QPalette::PlaceholderText, "disabledText");
    set(QPalette::Light, "buttonTop");
    set(QPalette::Midlight, "button");
    set(QPalette::Mid, "border");
    set(QPalette::Dark, "border");
    const QColor disabled = colour(QStringLiteral("disabledText"));
    if (disabled.isValid())
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

QByteArray SkinData::toBytes() const
{
    QByteArray out = kMagic;
    out += '\n';
    for (const auto& [key, value] : colours)
        out += key.toUtf8() + '=' + value.name(QColor::HexRgb).toLatin1() + '\n';
    out += kSheetLine + '\n';
    out += styleSheet.toUtf8();
    return out;
}

std::optional<SkinData> SkinData::fromBytes(const QByteArray& bytes)
{
    const qsizetype sheetAt = bytes.indexOf(QByteArray('\n' + kSheetLine + '\n'));
    if (!bytes.startsWith(QByteArray(kMagic + '\n')) || sheetAt < 0)
        return std::nullopt;
    SkinData skin;
    const QList<QByteArray> lines = bytes.mid(kMagic.size() + 1, std::max<qsizetype>(0, sheetAt - kMagic.size() - 1)).split('\n');
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf('=');
        const QColor c = QColor::fromString(QLatin1String(line.mid(eq + 1)));
        if (eq <= 0 || !c.isValid())
            return std::nullopt;
        skin.colours.append({QString::fromUtf8(line.left(eq)), c});
    }
    skin.styleSheet = QString::fromUtf8(bytes.mid(sheetAt + kSheetLine.size() + 2));
    return skin;
}

QByteArray storeSkin(const QByteArray& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(kHeaderSize + static_cast<qsizetype>(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data() + kHeaderSize), &size,
              reinterpret_cast<const Bytef*>(data.constData()), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION);
    out.resize(kHeaderSize + static_cast<qsizetype>(size));
    qToLittleEndian<quint32>(kStoredSkinVersion, out.data());
    qToLittleEndian<quint32>(static_cast<quint32>(size), out.data() + 4);
    return out;
}

std::optional<QByteArray> readStoredSkin(const QByteArray& stored)
{
    if (stored.size() < kHeaderSize)
        return std::nullopt;
    const quint32 version = qFromLittleEndian<quint32>(stored.constData());
    const quint32 length = qFromLittleEndian<quint32>(stored.constData() + 4);
    if (version > kStoredSkinVersion || length > static_cast<quint64>(stored.size() - kHeaderSize))
        return std::nullopt;

    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored.constData() + kHeaderSize));
    z.avail_in = length;
    QByteArray out;
    char chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, static_cast<qsizetype>(sizeof chunk - z.avail_out));
        if (status == Z_BUF_ERROR && z.avail_in == 0)
            break;
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return out;
}

} // namespace talvora::package
