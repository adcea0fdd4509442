#include "tools/print/HandoutLayout.h"

#include "support/TextTable.h"
#include "tools/print/RubySentenceObject.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QAbstractTextDocumentLayout>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>

namespace talvora {

QColor windowsColor(quint32 bgr)
{
    return QColor(static_cast<int>(bgr & 0xff), static_cast<int>((bgr >> 8) & 0xff), static_cast<int>((bgr >> 16) & 0xff));
}

bool PrintList::add(const PrintEntry& entry)
{
    if (contains(entry.item))
        return false;
    m_entries.append(entry);
    return true;
}

bool PrintList::remove(int index)
{
    if (!canDelete(index))
        return false;
    m_entries.removeAt(index);
    return true;
}

bool PrintList::contains(const QString& item) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const PrintEntry& e) { return e.item == item; });
}

HandoutLayout::HandoutLayout(PackageEntries& content)
    : m_content(content)
{
}

int HandoutLayout::pointSize(int sizeIndex)
{
    static constexpr int kSizes[] = {9, 11, 13, 16};
    return kSizes[std::clamp(sizeIndex, 0, 3)];
}

QString HandoutLayout::heading(const QString& item)
{
    QString h = item;
    return h.replace(u'-', QStringLiteral(" - "));
}

QString HandoutLayout::jobTitle(const QString& heading)
{
    return tx(Text::ProductTitle) + u'-' + heading;
}

namespace {

QTextCharFormat format(const QString& family, int points, const QColor& colour)
{
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(points);
    f.setForeground(colour);
    return f;
}

} // namespace

bool HandoutLayout::regenerate(QTextDocument& doc, const QList<PrintEntry>& entries, const HandoutStyle& style,
                               const std::function<bool(int)>& beforeScene)
{
    doc.clear();
    drawRubySentences(doc);
    m_pairs.clear();
    QTextCursor cursor(&doc);
    cursor.insertText(tx(Text::ProductTitle) + u' ' + QStringLiteral(TALVORA_VERSION),
                      format(tx(Text::DefaultChineseFont), pointSize(style.sizeIndex), Qt::black));
    for (int k = 0; k < entries.size(); ++k) {
        if (beforeScene && !beforeScene(k))
            return false;
        m_heading = heading(entries[k].item);
        if (auto pairs = readSentenceEntry(m_content, entries[k].entryName))
            m_pairs = std::move(*pairs);
        layOutScene(cursor, style);
    }
    return true;
}

void HandoutLayout::layOutScene(QTextCursor& cursor, const HandoutStyle& style)
{
    const int points = pointSize(style.sizeIndex);
    const QTextCharFormat black = format(tx(Text::DefaultChineseFont), points, Qt::black);
    const QTextCharFormat japanese = style.colour ? format(tx(Text::DefaultJapaneseFont), points, style.japanese)
                                                  : format(tx(Text::DefaultJapaneseFont), points, Qt::black);
    const QTextCharFormat chinese = style.colour ? format(tx(Text::DefaultChineseFont), points, style.chinese) : black;
    const QString spaces = QStringLiteral("   ");
    const QChar nl = u'\n';

    cursor.insertText(QString(nl) + nl + m_heading + nl + nl, black);
    const ReadingMarks marks = readingMarks(style.reading);
    const auto sentence = [&](const QString& text) { insertRubySentence(cursor, text, japanese, marks); };
    switch (style.arrangement) {
    case Arrangement::SideBySide:
        for (const SentencePair& p : m_pairs) {
            sentence(p.japanese);
            cursor.insertText(spaces, japanese);
            cursor.insertText(p.chinese + nl, chinese);
        }
        break;
    case Arrangement::Stacked:
        for (const SentencePair& p : m_pairs) {
            sentence(p.japanese);
            cursor.insertText(QString(nl), japanese);
            cursor.insertText(p.chinese + nl + nl, chinese);
        }
        break;
    case Arrangement::Paragraphs: {
        cursor.insertText(tx(Text::HandoutJapaneseLabel) + nl, japanese);
        for (const SentencePair& p : m_pairs) {
            sentence(p.japanese);
            cursor.insertText(QString(nl), japanese);
        }
        QString c = tx(Text::HandoutChineseLabel) + nl;
        for (const SentencePair& p : m_pairs)
            c += p.chinese + nl;
        // In black the blank line stands between the blocks only, not after the Chinese one.
        cursor.insertText(QString(nl), japanese);
        cursor.insertText(style.colour ? c + nl : c, chinese);
        break;
    }
    }
}

void printWithinMargins(const QTextDocument& doc, QPagedPaintDevice& device)
{
    // Laid out in pages of the paint rectangle beforehand, so that printing adds no margin of
    // its own to the page setup's and no page numbers.
    const std::unique_ptr<QTextDocument> pages(doc.clone());
    pages->documentLayout()->setPaintDevice(&device);
    drawRubySentences(*pages);
    pages->setDocumentMargin(0);
    pages->setPageSize(device.pageLayout().paintRectPixels(device.logicalDpiX()).size());
    pages->print(&device);
}

bool writePdf(const QTextDocument& doc, const QString& path, const QString& title)
{
    QFile::remove(path);
    {
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            return false;
    }
    QPdfWriter writer(path);
    writer.setTitle(title);
    writer.setCreator(tx(Text::ProductTitle));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kDefaultMarginMm, kDefaultMarginMm, kDefaultMarginMm, kDefaultMarginMm),
                                     QPageLayout::Millimeter));
    printWithinMargins(doc, writer);
    return QFileInfo(path).size() > 0;
}

} // namespace talvora
