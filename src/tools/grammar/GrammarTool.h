#pragma once
// "日语语法汇编" as a tool of the registry.
#include "reader/ToolRegistry.h"

namespace talvora {

ToolDeclaration grammarTool();

} // namespace talvora
