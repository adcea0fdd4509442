#include "reader/RubyDelegate.h"

#include <QApplication>
#include <QPainter>

namespace talvora {

namespace {
constexpr int kPadding = 2; // above and below a sentence, and at its left
} // namespace

RubyDelegate::RubyDelegate(std::function<ReadingMarks()> marks, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_marks(std::move(marks))
{
}

const audio::RubyText& RubyDelegate::rubyOf(const QString& text) const
{
    auto it = m_cache.find(text);
    if (it == m_cache.end())
        it = m_cache.insert(text, audio::rubyText(text));
    return *it;
}

void RubyDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (m_marks() == ReadingMarks::None) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    item.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    const QColor color = item.palette.color(item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
    RubyLine(rubyOf(text), item.font, m_marks()).paint(*painter, QPointF(item.rect.left() + kPadding, item.rect.top() + kPadding), color);
}

QSize RubyDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (m_marks() == ReadingMarks::None)
        return QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QSizeF size = RubyLine(rubyOf(item.text), item.font, m_marks()).size();
    return QSize(static_cast<int>(size.width()) + 2 * kPadding + 1, static_cast<int>(size.height()) + 2 * kPadding + 1);
}

} // namespace talvora
