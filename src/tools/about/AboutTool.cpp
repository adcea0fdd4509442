#include "tools/about/AboutTool.h"

#include "support/SettingsStore.h"
#include "support/TextTable.h"
#include "support/UserFiles.h"
#include "tools/about/AboutWindow.h"

namespace talvora {

ToolDeclaration aboutTool()
{
    ToolDeclaration tool;
    tool.id = QStringLiteral("about");
    tool.menuItems = {QStringLiteral("AboutMenu")};
    tool.style.title = Text::AboutTitle;
    tool.factory = [](const ToolContext& c, int) {
        ToolWindow w;
        w.create = [&c]() -> std::unique_ptr<QDialog> {
            return std::make_unique<AboutWindow>(c.files.programDir() + tx(Text::HelpFile), c.settingsFile.filePath(),
                                                 c.files.dataDir(), &c.bar);
        };
        return w;
    };
    return tool;
}

} // namespace talvora
