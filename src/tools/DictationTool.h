#pragma once
// "听写句子" and "听写分数排行榜" as tools of the registry.
#include "reader/ToolRegistry.h"

namespace talvora {

ToolDeclaration dictationTool();
ToolDeclaration rankingTool();

} // namespace talvora
