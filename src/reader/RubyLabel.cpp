#include "reader/RubyLabel.h"

#include <QPainter>

namespace talvora {

RubyLabel::RubyLabel(QWidget* parent)
    : QWidget(parent)
{
}

void RubyLabel::setRuby(const audio::RubyText& ruby, ReadingMarks marks)
{
    m_ruby = ruby;
    m_marks = marks;
    updateGeometry();
    update();
}

void RubyLabel::setWrapping(bool wrap)
{
    m_wrap = wrap;
    update();
}

RubyLine RubyLabel::line(qreal maxWidth) const
{
    return RubyLine(m_ruby, font(), m_marks, maxWidth);
}

QSize RubyLabel::sizeHint() const
{
    return line().size().toSize() + QSize(1, 1);
}

void RubyLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    line(m_wrap ? width() : 0).paint(painter, {0, 0}, palette().color(QPalette::WindowText));
}

} // namespace talvora
