#include "package/FatalEnd.h"

#include "package/TempFile.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace talvora::package {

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

[[noreturn]] void defaultEnd(const QString& packageFile, const QString& check)
{
    const QByteArray line = fatalLine(packageFile, check).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    TempFile::removeAllLive();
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

QString fatalLine(const QString& packageFile, const QString& check)
{
    return QStringLiteral("talvora: package \"%1\": %2").arg(packageFile, check);
}

void endProcess(const QString& packageFile, const QString& check)
{
    FatalHandler h;
    {
        std::lock_guard lock(handlerMutex());
        h = handler();
    }
    if (h)
        h(packageFile, check);
    defaultEnd(packageFile, check);
}

ScopedFatalEnd::ScopedFatalEnd()
    : m_previous(setFatalHandler([](const QString& file, const QString& check) {
          throw FatalEnded{file, check};
      }))
{
}

ScopedFatalEnd::~ScopedFatalEnd()
{
    setFatalHandler(std::move(m_previous));
}

} // namespace talvora::package
