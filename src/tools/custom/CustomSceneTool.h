#pragma once
// "自定义情景对话管理" as a tool of the registry: the manager edits the library the reader
// reads, in the user's files; after changes the menu and the scene being read follow it.
#include "reader/ToolRegistry.h"

namespace talvora {

ToolDeclaration customSceneTool();

} // namespace talvora
