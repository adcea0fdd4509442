#pragma once
// "语音转录MP3" as a tool of the registry: the record-to-MP3 window. Reading pauses, the word
// bar waits in tool mode, both characters are parked (heard, not seen) and their request
// events pace the window's real-time export while it is open.
#include "reader/ToolRegistry.h"

namespace talvora {

ToolDeclaration exportTool();

} // namespace talvora
