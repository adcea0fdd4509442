#include "tools/custom/CustomSceneTool.h"

#include "reader/ReaderSession.h"
#include "support/TextTable.h"
#include "tools/custom/CustomSceneWindow.h"

namespace talvora {

ToolDeclaration customSceneTool()
{
    ToolDeclaration tool;
    tool.id = QStringLiteral("scenes");
    tool.menuItems = {QStringLiteral("CustomSceneManager")};
    tool.style = CustomSceneWindow::style();
    tool.factory = [](const ToolContext& c, int) {
        auto changed = std::make_shared<bool>(false);
        ToolWindow w;
        w.create = [&c, changed]() -> std::unique_ptr<QDialog> {
            CustomSceneWindow::Context m;
            m.libraryPath = c.files.dataFile(tx(Text::CustomLibraryFile));
            m.importFolder = c.files.dataDir();
            m.markChanged = [changed] { *changed = true; };
            m.ask = c.shell.ask;
            m.showError = c.shell.showError;
            m.openFolder = c.shell.open;
            m.prepare = [&c](QWidget& window) { ToolFrame::applyTranslucency(window, c.settings, c.windowEffects); };
            return std::make_unique<CustomSceneWindow>(std::move(m), &c.bar);
        };
        w.placeCharacters = &parkBothCharacters;
        w.afterClosing = [&c, changed] {
            if (*changed)
                c.session.customLibraryChanged();
        };
        return w;
    };
    return tool;
}

} // namespace talvora
