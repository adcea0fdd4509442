#pragma once
// Every tool window of the program, in the order `talvora --help` lists them.
#include "reader/ToolRegistry.h"

namespace talvora {

const ToolRegistry& registeredTools();

} // namespace talvora
