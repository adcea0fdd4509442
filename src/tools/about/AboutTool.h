#pragma once
// "关于" as a tool of the registry.
#include "reader/ToolRegistry.h"

namespace talvora {

ToolDeclaration aboutTool();

} // namespace talvora
