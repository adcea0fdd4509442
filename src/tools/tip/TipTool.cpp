#include "tools/tip/TipTool.h"

#include "library/PackageEntries.h"
#include "support/TLxJS.h"
#include "support/TextTable.h"
#include "tools/tip/TipWindow.h"

#include <QRandomGenerator>

namespace talvora {

ToolDeclaration tipTool()
{
    ToolDeclaration tool;
    tool.id = QStringLiteral("tip");
    tool.menuItems = {QStringLiteral("T1")};
    tool.modeless = true;
    tool.factory = [](const ToolContext& c, int) {
        ToolWindow w;
        w.create = [&c]() -> std::unique_ptr<QDialog> {
            TLxJS tips;
            if (c.content.hasEntry(tx(Text::TipListEntry)))
                tips.loadFromBytes(c.content.extract(tx(Text::TipListEntry)));
            auto draw = [](int bound) { return static_cast<int>(QRandomGenerator::global()->bounded(bound)); };
            auto window = std::make_unique<TipWindow>(tips.Lines, c.settings, draw);
            // The first run starts at the first tip; later runs pick one at random.
            window->tip().shownBefore = c.settings.FirstExitDone;
            return window;
        };
        return w;
    };
    return tool;
}

} // namespace talvora
