#include "tools/fulltext/FullTextTool.h"

#include "reader/ReaderSession.h"
#include "tools/fulltext/FullTextWindow.h"

namespace talvora {

ToolDeclaration fullTextTool()
{
    ToolDeclaration tool;
    tool.id = QStringLiteral("fulltext");
    tool.menuItems = {QStringLiteral("N14")};
    tool.style = FullTextWindow::style();
    tool.factory = [](const ToolContext& c, int) {
        ToolWindow w;
        w.create = [&c]() -> std::unique_ptr<QDialog> {
            const FullTextSetup setup{c.content,  c.catalogue, c.engine, c.session, c.settings, c.frame,
                                      *c.bar.englishWord(), *c.bar.chineseWord()};
            return std::make_unique<FullTextWindow>(setup, &c.bar);
        };
        w.placeCharacters = &FullTextWindow::placeCharacters;
        w.events = [](QDialog& window) { return &static_cast<FullTextWindow&>(window).reader().events(); };
        return w;
    };
    return tool;
}

} // namespace talvora
