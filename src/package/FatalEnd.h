#pragma once
// How the package layer ends the process on a missing or damaged package.
//
// A package that fails a structural check, a missing entry that a caller extracts without
// asking first, and the other checks listed at TLxVP's operations end the process at once:
// the default end writes one line naming the package file and the failed check to standard
// error, deletes the layer's live temporary files, and exits with status kFatalExitStatus.
//
// Tests and the fuzzer install their own end with ScopedFatalEnd: its handler throws
// FatalEnded (deliberately not a std::exception, so that no error handler of the layer
// swallows it). A handler that returns (the program's start-up box, after telling the user)
// hands over to the default end.
#include <QString>

#include <functional>

namespace talvora::package {

inline constexpr int kFatalExitStatus = 3;

// Thrown by test handlers; carries what the default end would have printed.
struct FatalEnded {
    QString packageFile;
    QString check;
};

using FatalHandler = std::function<void(const QString& packageFile, const QString& check)>;

// Replaces the process-wide handler; an empty handler restores the default. Returns the old one.
FatalHandler setFatalHandler(FatalHandler handler);

// Ends the process (or hands over to the installed handler, which throws).
[[noreturn]] void endProcess(const QString& packageFile, const QString& check);

// The line the default end prints, without the line end.
QString fatalLine(const QString& packageFile, const QString& check);

// Installs a handler that throws FatalEnded for the lifetime of the object.
class ScopedFatalEnd {
public:
    ScopedFatalEnd();
    ~ScopedFatalEnd();
    ScopedFatalEnd(const ScopedFatalEnd&) = delete;
    ScopedFatalEnd& operator=(const ScopedFatalEnd&) = delete;

private:
    FatalHandler m_previous;
};

} // namespace talvora::package
