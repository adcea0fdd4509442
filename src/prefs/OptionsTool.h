#pragma once
// "系统设置" as a tool of the registry: the options dialog, opened on the page its menu item
// names. After it closes the background music takes the playlist it edited.
#include "reader/ToolRegistry.h"

namespace talvora {

ToolDeclaration optionsTool();

} // namespace talvora
