#include "app/FatalEnd.h"

#include "package/TempFile.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace talvora {

namespace {

std::mutex& handlerMutex()
{
    static std::mutex m;
    return m;
}

FatalHandler& handler()
{
    static FatalHandler h;
    return h;
}

[[noreturn]] void defaultEnd(const package::PackageError& error)
{
    const QByteArray line = error.message().toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    package::TempFile::removeAllLive();
    // "At once": no destructors of the caller's objects run, no event loop gets a turn.
    std::_Exit(kFatalExitStatus);
}

} // namespace

FatalHandler setFatalHandler(FatalHandler newHandler)
{
    std::lock_guard lock(handlerMutex());
    FatalHandler old = std::move(handler());
    handler() = std::move(newHandler);
    return old;
}

void endProcess(const package::PackageError& error)
{
    FatalHandler h;
    {
        std::lock_guard lock(handlerMutex());
        h = handler();
    }
    if (h)
        h(error.packageFile, error.check);
    defaultEnd(error);
}

} // namespace talvora
