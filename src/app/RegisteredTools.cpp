#include "app/RegisteredTools.h"

#include "export/window/ExportTool.h"
#include "prefs/OptionsTool.h"
#include "tools/DictationTool.h"
#include "tools/about/AboutTool.h"
#include "tools/custom/CustomSceneTool.h"
#include "tools/fulltext/FullTextTool.h"
#include "tools/grammar/GrammarTool.h"
#include "tools/repeater/RepeaterTool.h"
#include "tools/tip/TipTool.h"

namespace talvora {

const ToolRegistry& registeredTools()
{
    static const ToolRegistry tools = [] {
        ToolRegistry r;
        r.add(dictationTool());
        r.add(rankingTool());
        r.add(repeaterTool());
        r.add(exportTool());
        r.add(fullTextTool());
        r.add(grammarTool());
        r.add(tipTool());
        r.add(optionsTool());
        r.add(customSceneTool());
        r.add(aboutTool());
        return r;
    }();
    return tools;
}

} // namespace talvora
