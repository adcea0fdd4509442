#pragma once
// Draws the Japanese sentences of a list with their readings (and accent), as the setting
// ShowReading asks at the time of drawing; rows grow by the readings' band.
#include "reader/RubyLine.h"

#include <QHash>
#include <QStyledItemDelegate>

#include <functional>

namespace talvora {

class RubyDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `marks` tells what to draw above each sentence now.
    RubyDelegate(std::function<ReadingMarks()> marks, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const audio::RubyText& rubyOf(const QString& text) const;

    std::function<ReadingMarks()> m_marks;
    mutable QHash<QString, audio::RubyText> m_cache;
};

} // namespace talvora
