#include "reader/RubyLine.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace talvora {

namespace {

// The readings' size against the text's, and the smallest size still read without strain.
constexpr qreal kReadingScale = 0.6;
constexpr qreal kMinReadingPixels = 9;
// The accent's band: the line near its top, the hooks reaching down into the readings.
constexpr qreal kAccentBand = 5;
constexpr qreal kAccentLineY = 1.5;
constexpr qreal kHookLength = 4.5;
// Where a phrase starts high right after one that ended high, its line starts this far in.
constexpr qreal kPhraseGap = 3;
// Space between two spans, so that the hooks and spread texts of neighbours stay apart.
constexpr qreal kCellGap = 1;


} // namespace

ReadingMarks readingMarks(int showReading)
{
    return static_cast<ReadingMarks>(std::clamp(showReading, 0, 2));
}

QFont RubyLine::readingFont(const QFont& font)
{
    QFont small = font;
    if (font.pixelSize() > 0)
        small.setPixelSize(static_cast<int>(std::round(std::max(kMinReadingPixels, font.pixelSize() * kReadingScale))));
    else
        small.setPointSizeF(std::max(kMinReadingPixels * 0.75, font.pointSizeF() * kReadingScale));
    return small;
}

QFontMetricsF RubyLine::metrics(const QFont& font) const
{
    return m_device ? QFontMetricsF(font, m_device) : QFontMetricsF(font);
}

RubyLine::RubyLine(audio::RubyText ruby, const QFont& font, ReadingMarks marks, qreal maxWidth, const QPaintDevice* device)
    : m_ruby(std::move(ruby))
    , m_font(font)
    , m_readingFont(readingFont(font))
    , m_marks(marks)
    , m_device(device)
    , m_unit(device ? device->logicalDpiY() / 96.0 : 1.0)
{
    const QFontMetricsF base = metrics(m_font);
    const QFontMetricsF reading = metrics(m_readingFont);
    m_baseHeight = base.height();
    const bool readings = marks != ReadingMarks::None;
    m_readingHeight = readings ? reading.height() : 0;
    m_accentHeight = marks == ReadingMarks::KanaAndAccent ? kAccentBand * m_unit : 0;
    m_bandHeight = m_readingHeight + m_accentHeight;

    qreal x = 0;
    int line = 0;
    for (qsizetype s = 0; s < m_ruby.spans.size(); ++s) {
        const audio::RubySpan& span = m_ruby.spans[s];
        const qreal textWidth = base.horizontalAdvance(m_ruby.surface(span));
        const qreal readingWidth = readings && !span.reading.isEmpty() ? reading.horizontalAdvance(span.reading) : 0;
        const qreal width = std::max(textWidth, readingWidth) + (readingWidth > textWidth ? kCellGap * m_unit : 0);
        if (maxWidth > 0 && x > 0 && x + width > maxWidth) {
            ++line;
            x = 0;
        }
        m_cells.push_back({static_cast<int>(s), line, x, width});
        x += width;
        m_width = std::max(m_width, x);
    }
    m_lines = line + 1;
}

QSizeF RubyLine::size() const
{
    return {m_width, m_lines * lineHeight()};
}

std::vector<QRectF> RubyLine::spanBoxes() const
{
    std::vector<QRectF> boxes;
    for (const Cell& cell : m_cells)
        boxes.emplace_back(cell.x, cell.line * lineHeight(), cell.width, lineHeight());
    return boxes;
}

std::vector<std::pair<qreal, qreal>> RubyLine::glyphs(const QString& text, const QFont& font, qreal x, qreal width) const
{
    const QFontMetricsF glyphMetrics = metrics(font);
    std::vector<std::pair<qreal, qreal>> out;
    const qreal natural = glyphMetrics.horizontalAdvance(text);
    const qreal spare = text.isEmpty() ? 0 : std::max<qreal>(0, width - natural) / static_cast<qreal>(text.size());
    qreal at = x + spare / 2;
    for (QChar c : text) {
        const qreal advance = glyphMetrics.horizontalAdvance(c);
        out.emplace_back(at, advance);
        at += advance + spare;
    }
    return out;
}

void RubyLine::paint(QPainter& painter, const QPointF& topLeft, const QColor& color) const
{
    painter.save();
    painter.setPen(color);
    const QFontMetricsF base = metrics(m_font);
    const QFontMetricsF reading = metrics(m_readingFont);
    // Each spoken mora where it is shown: over its reading, or over its own kana.
    struct Box {
        int line;
        qreal from;
        qreal to;
        const audio::RubyMora* mora;
    };
    std::vector<Box> boxes;
    for (const Cell& cell : m_cells) {
        const audio::RubySpan& span = m_ruby.spans[cell.span];
        const qreal top = topLeft.y() + cell.line * lineHeight();
        const qreal left = topLeft.x() + cell.x;
        const QString text = m_ruby.surface(span);
        const auto textGlyphs = glyphs(text, m_font, left, cell.width);
        painter.setFont(m_font);
        for (qsizetype i = 0; i < text.size(); ++i)
            painter.drawText(QPointF(textGlyphs[i].first, top + m_bandHeight + base.ascent()), QString(text.at(i)));
        const bool annotated = m_marks != ReadingMarks::None && !span.reading.isEmpty();
        const auto readingGlyphs = annotated ? glyphs(span.reading, m_readingFont, left, cell.width) : textGlyphs;
        painter.setFont(m_readingFont);
        for (qsizetype i = 0; annotated && i < span.reading.size(); ++i)
            painter.drawText(QPointF(readingGlyphs[i].first, top + m_accentHeight + reading.ascent()), QString(span.reading.at(i)));
        const auto glyphCount = static_cast<qsizetype>(readingGlyphs.size());
        for (const audio::RubyMora& mora : span.morae) {
            const qsizetype first = mora.offset;
            const qsizetype last = std::min<qsizetype>(mora.offset + mora.length, glyphCount) - 1;
            if (first < glyphCount && last >= first)
                boxes.push_back({cell.line, readingGlyphs[first].first, readingGlyphs[last].first + readingGlyphs[last].second, &mora});
        }
    }
    if (m_marks == ReadingMarks::KanaAndAccent) {
        // A line over each run of high morae of a phrase, a hook down after the mora where the
        // pitch falls; a run that starts a phrase keeps apart from the one before it.
        QPen pen(color, 1.2 * m_unit);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        for (size_t b = 0; b < boxes.size();) {
            if (!boxes[b].mora->high) {
                ++b;
                continue;
            }
            size_t e = b;
            while (e + 1 < boxes.size() && boxes[e + 1].mora->high && !boxes[e + 1].mora->phraseStart
                   && boxes[e + 1].line == boxes[b].line && !boxes[e].mora->nucleus)
                ++e;
            const qreal y = topLeft.y() + boxes[b].line * lineHeight() + kAccentLineY * m_unit;
            const qreal from = boxes[b].from + (boxes[b].mora->phraseStart ? kPhraseGap : 1) * m_unit;
            const qreal to = boxes[e].to - (boxes[e].mora->nucleus ? m_unit : 0);
            painter.drawLine(QPointF(from, y), QPointF(to, y));
            if (boxes[e].mora->nucleus)
                painter.drawLine(QPointF(to, y), QPointF(to, y + kHookLength * m_unit));
            b = e + 1;
        }
    }
    painter.restore();
}

} // namespace talvora
