#include "tools/ToolWidgets.h"

#include <QCheckBox>
#include <QPushButton>

namespace talvora {

QPushButton* pushButton(QWidget* parent, const char* name, Text caption, std::optional<Text> hint)
{
    auto* b = named(new QPushButton(tx(caption), parent), name, hint);
    b->setAutoDefault(false);
    return b;
}

QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* b = named(new QPushButton(caption, parent), name);
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

QCheckBox* checkBox(QWidget* parent, const char* name, Text caption, std::optional<Text> hint, bool checked)
{
    auto* c = named(new QCheckBox(tx(caption), parent), name, hint);
    c->setChecked(checked);
    return c;
}

} // namespace talvora
