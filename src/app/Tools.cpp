#include "app/Tools.h"

namespace talvora {

QStringList toolNames()
{
    return {QStringLiteral("dictation"), QStringLiteral("ranking"), QStringLiteral("repeater"),
            QStringLiteral("export"),    QStringLiteral("fulltext"), QStringLiteral("grammar"),
            QStringLiteral("tip"),       QStringLiteral("options"),  QStringLiteral("scenes"),
            QStringLiteral("about")};
}

std::optional<Tool> toolFromName(const QString& name)
{
    const qsizetype i = toolNames().indexOf(name);
    if (i < 0)
        return std::nullopt;
    return static_cast<Tool>(i);
}

QString toolName(Tool tool)
{
    return toolNames().at(static_cast<int>(tool));
}

} // namespace talvora
