#pragma once
// One skin as the content package keeps it, and the skin data inside.
//
// Stored form: a 32-bit little-endian version (at most 3), a 32-bit little-endian length L,
// then L bytes of one zlib stream. Inflated, the skin data is UTF-8 text: a first line
// "Talvora skin", then "name=#rrggbb" colour lines (the palette block), then a line "[sheet]"
// and the Qt style sheet to its end.
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>

#include <optional>
#include <utility>

namespace talvora::package {

struct SkinData {
    // The named colours, in file order. The palette and the contrast checks read them.
    QList<std::pair<QString, QColor>> colours;
    QString styleSheet;

    // The colour named `name`; invalid when the skin has none.
    QColor colour(const QString& name) const;
    // The application palette: window, text, base, button, highlight, tooltip and the three
    // disabled text roles from the named colours.
    QPalette palette() const;

    QByteArray toBytes() const;
    // Empty when `bytes` is not skin data.
    static std::optional<SkinData> fromBytes(const QByteArray& bytes);
};

constexpr quint32 kStoredSkinVersion = 3;
constexpr int kSkinSchemes = 19;
constexpr int kDefaultSkinScheme = 4;

// The package entry of scheme `n` (1..19; any other number names the default scheme's).
QString skinEntryName(int n);

// The stored form of `data`, compressed at zlib's best level.
QByteArray storeSkin(const QByteArray& data);
// The data inside a stored skin; empty for another version, a length that does not fit or
// a damaged zlib stream.
std::optional<QByteArray> readStoredSkin(const QByteArray& stored);

} // namespace talvora::package
