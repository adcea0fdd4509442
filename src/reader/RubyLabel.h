#pragma once
// One sentence with its readings as a widget: a RubyLine in the widget's font and text colour.
#include "reader/RubyLine.h"

#include <QWidget>

namespace talvora {

// A widget that shows one sentence as a RubyLine in its font and text colour, breaking lines at
// its width when asked to.
class RubyLabel : public QWidget {
    Q_OBJECT
public:
    explicit RubyLabel(QWidget* parent = nullptr);
    void setRuby(const audio::RubyText& ruby, ReadingMarks marks);
    void setWrapping(bool wrap);
    const audio::RubyText& ruby() const { return m_ruby; }
    ReadingMarks marks() const { return m_marks; }
    // The line as laid out for a width (0: one line).
    RubyLine line(qreal maxWidth = 0) const;
    QSize sizeHint() const override;
    // In a layout the label keeps the room of its whole line.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    audio::RubyText m_ruby;
    ReadingMarks m_marks = ReadingMarks::Kana;
    bool m_wrap = false;
};

} // namespace talvora
