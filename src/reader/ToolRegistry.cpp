#include "reader/ToolRegistry.h"

namespace talvora {

void ToolRegistry::add(ToolDeclaration tool)
{
    Q_ASSERT(!find(tool.id));
    m_tools.push_back(std::move(tool));
}

const ToolDeclaration* ToolRegistry::find(const QString& id) const
{
    for (const ToolDeclaration& tool : m_tools)
        if (tool.id == id)
            return &tool;
    return nullptr;
}

QStringList ToolRegistry::ids() const
{
    QStringList ids;
    for (const ToolDeclaration& tool : m_tools)
        ids.append(tool.id);
    return ids;
}

} // namespace talvora
