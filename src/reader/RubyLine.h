#pragma once
// A sentence drawn with what the voice says above it: the furigana over each annotated span
// and, with the accent, a line over the high morae with a hook down after the mora where the
// pitch falls. One drawing for the word bar, the full text, the handouts, dictation and the
// repeater. A span whose reading is wider than its text spreads the text (and the reverse), so
// no reading reaches over its neighbours; lines break between spans.
#include "audio/RubyText.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <vector>

class QPaintDevice;
class QPainter;

namespace talvora {

// What is drawn above a Japanese line (the setting ShowReading).
enum class ReadingMarks { None = 0, Kana = 1, KanaAndAccent = 2 };
ReadingMarks readingMarks(int showReading);

class RubyLine {
public:
    // Lays out `ruby` in `font`; `maxWidth` > 0 breaks lines between spans to stay within it.
    // Sizes are those of `device` (a printer, a PDF), the screen's without one.
    RubyLine(audio::RubyText ruby, const QFont& font, ReadingMarks marks, qreal maxWidth = 0,
             const QPaintDevice* device = nullptr);

    QSizeF size() const;
    qreal width() const { return size().width(); }
    // One line: the band above the text (readings, accent) and the text's own line.
    qreal bandHeight() const { return m_bandHeight; }
    qreal lineHeight() const { return m_bandHeight + m_baseHeight; }
    int lineCount() const { return m_lines; }
    // Where each span is drawn, its readings' band included, from the line's top left.
    std::vector<QRectF> spanBoxes() const;

    void paint(QPainter& painter, const QPointF& topLeft, const QColor& color) const;

    // The readings' font for a text font: small, but readable at the default sizes.
    static QFont readingFont(const QFont& font);

private:
    struct Cell {
        int span;
        int line;
        qreal x;
        qreal width;
    };
    // Where each character of `text` is drawn in a cell of `width` starting at `x`: spread
    // evenly when the cell is wider than the text.
    std::vector<std::pair<qreal, qreal>> glyphs(const QString& text, const QFont& font, qreal x, qreal width) const;
    QFontMetricsF metrics(const QFont& font) const;

    audio::RubyText m_ruby;
    QFont m_font;
    QFont m_readingFont;
    ReadingMarks m_marks;
    const QPaintDevice* m_device;
    qreal m_unit = 1; // a screen pixel in the device's units
    qreal m_baseHeight = 0;
    qreal m_readingHeight = 0;
    qreal m_accentHeight = 0;
    qreal m_bandHeight = 0;
    qreal m_width = 0;
    int m_lines = 1;
    std::vector<Cell> m_cells;
};

} // namespace talvora
