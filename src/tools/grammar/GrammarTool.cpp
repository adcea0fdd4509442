#include "tools/grammar/GrammarTool.h"

#include "tools/grammar/GrammarWindow.h"

namespace talvora {

ToolDeclaration grammarTool()
{
    ToolDeclaration tool;
    tool.id = QStringLiteral("grammar");
    tool.menuItems = {QStringLiteral("N41")};
    tool.style = GrammarWindow::style();
    tool.factory = [](const ToolContext& c, int) {
        ToolWindow w;
        w.create = [&c]() -> std::unique_ptr<QDialog> { return std::make_unique<GrammarWindow>(c.content, &c.bar); };
        return w;
    };
    return tool;
}

} // namespace talvora
