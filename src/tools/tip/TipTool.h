#pragma once
// "每日一贴" as a tool of the registry: a window beside the reader, built at its first showing
// (the start-up's, usually) and shown again whenever it is asked for.
#include "reader/ToolRegistry.h"

namespace talvora {

ToolDeclaration tipTool();

} // namespace talvora
