#pragma once
// "整篇朗读/打印" as a tool of the registry.
#include "reader/ToolRegistry.h"

namespace talvora {

ToolDeclaration fullTextTool();

} // namespace talvora
