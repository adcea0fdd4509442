#pragma once
// How the program ends when its content package is missing or damaged: the package layer
// reports the failure, and the program, which cannot go on without its content, ends here.
//
// The default end writes one line naming the package file and the failed check to standard
// error, deletes the package layer's live temporary files, and exits with status
// kFatalExitStatus. While the program starts, a handler shows the box first (main.cpp); a
// handler that returns hands over to the default end.
#include "package/PackageError.h"

#include <QString>

#include <functional>

namespace talvora {

inline constexpr int kFatalExitStatus = 3;

using FatalHandler = std::function<void(const QString& packageFile, const QString& check)>;

// Replaces the process-wide handler; an empty handler restores the default. Returns the old one.
FatalHandler setFatalHandler(FatalHandler handler);

// Ends the process after the installed handler had its turn.
[[noreturn]] void endProcess(const package::PackageError& error);

} // namespace talvora
