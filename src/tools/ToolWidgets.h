#pragma once
// Controls of the tool windows, named as in their form designs (tests find them by name) and
// with their captions and hints from the text table.
#include "support/TextIds.h"
#include "support/TextTable.h"

#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QPushButton;

namespace talvora {

template <typename W>
W* named(W* widget, const char* name, std::optional<Text> hint = std::nullopt)
{
    widget->setObjectName(QString::fromLatin1(name));
    if (hint)
        widget->setToolTip(tx(*hint));
    return widget;
}

// A button that Enter does not press.
QPushButton* pushButton(QWidget* parent, const char* name, Text caption, std::optional<Text> hint = std::nullopt);
// The same with the form's own caption and hint.
QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption, const QString& hint = {});
QCheckBox* checkBox(QWidget* parent, const char* name, Text caption, std::optional<Text> hint, bool checked);

} // namespace talvora
