#pragma once
// "系统设置" as a tool of the registry: the options dialog, opened on the page its menu item
// names. After it closes the background music takes the playlist it edited.
#include "prefs/OptionsLogic.h"
#include "reader/ToolRegistry.h"

namespace talvora {

// What the dialog's previews and OK do to the running program.
OptionsHooks optionsHooks(ReaderSession& session);

ToolDeclaration optionsTool();

} // namespace talvora
