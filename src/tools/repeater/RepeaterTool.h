#pragma once
// "语言复读机" as a tool of the registry.
#include "reader/ToolRegistry.h"

namespace talvora {

ToolDeclaration repeaterTool();

} // namespace talvora
