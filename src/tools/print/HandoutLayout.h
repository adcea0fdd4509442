#pragma once
// The handout: small scenes laid out as one rich-text document, the same for the print
// preview, the printer and lxprint. A title line (program title and version), then per scene
// its heading and its sentence pairs in one of three arrangements, at one of four sizes,
// Japanese and Chinese in two colours or all in black.
#include "library/PackageEntries.h"
#include "library/SceneCatalogue.h"

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QTextCursor;
class QTextDocument;

namespace talvora {

enum class Arrangement { SideBySide = 0, Stacked = 1, Paragraphs = 2 };

// A colour given as a Windows colour value (0x00BBGGRR).
QColor windowsColor(quint32 bgr);

struct HandoutStyle {
    Arrangement arrangement = Arrangement::SideBySide;
    // 0..3: 9, 11, 13 or 16 points.
    int sizeIndex = 1;
    bool colour = true;
    QColor japanese = windowsColor(4210688);
    QColor chinese = windowsColor(4194432);
    // What is printed above the Japanese: 0 nothing, 1 furigana, 2 furigana and pitch accent.
    int reading = 1;
};

// One scene of a handout: its item ("big scene-small scene") and the package entry holding
// its sentences.
struct PrintEntry {
    QString item;
    QString entryName;
    bool operator==(const PrintEntry&) const = default;
};

// The scenes to print, in order. An item is never listed twice, and the list is never
// emptied by deleting.
class PrintList {
public:
    // False (nothing added) when the item is listed already.
    bool add(const PrintEntry& entry);
    // Removes entry `index` when deleting is allowed.
    bool remove(int index);
    bool canDelete(int index) const { return index >= 0 && index < size() && size() > 1; }
    bool contains(const QString& item) const;
    int size() const { return static_cast<int>(m_entries.size()); }
    const QList<PrintEntry>& entries() const { return m_entries; }

private:
    QList<PrintEntry> m_entries;
};

class HandoutLayout {
public:
    explicit HandoutLayout(PackageEntries& content);

    static int pointSize(int sizeIndex);
    // The item with every "-" spaced: "问候-初次见面" gives "问候 - 初次见面".
    static QString heading(const QString& item);
    // The print job's title: the program's title, "-" and the heading.
    static QString jobTitle(const QString& heading);

    // Rebuilds `doc` from the package. `beforeScene(k)` runs before scene k is laid out (the
    // window lets events through there and shows progress); when it returns false the
    // document stays as far as it got. A scene whose entry is missing gets the sentences of
    // the scene before it (none for the first). True when every scene was laid out.
    bool regenerate(QTextDocument& doc, const QList<PrintEntry>& entries, const HandoutStyle& style,
                    const std::function<bool(int)>& beforeScene = {});
    // The heading of the last scene laid out.
    const QString& lastHeading() const { return m_heading; }

private:
    void layOutScene(QTextCursor& cursor, const HandoutStyle& style);

    PackageEntries& m_content;
    QString m_heading;
    QList<SentencePair> m_pairs;
};

// Page margins of printouts unless the page setup says otherwise.
inline constexpr double kDefaultMarginMm = 25.0;

// Prints `doc` onto `device` (a printer or a PDF writer) within the device's page margins and
// nothing more, breaking pages where the text fills one.
void printWithinMargins(const QTextDocument& doc, QPagedPaintDevice& device);
// Writes `doc` as an A4 PDF within the default margins, titled `title`, breaking pages where
// the text fills one (as on a printer). False when the file cannot be written.
bool writePdf(const QTextDocument& doc, const QString& path, const QString& title);

} // namespace talvora
