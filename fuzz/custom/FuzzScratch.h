#pragma once
// The custom scene fuzz targets' common set-up: a scratch folder of their own in memory when
// /dev/shm exists, and the process-ending path turned into a finding (an abort), since no
// outside file may reach it.
#include "package/FatalEnd.h"

#include <QDir>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace talvora::fuzz {

inline QString& scratch()
{
    static QString dir;
    return dir;
}

// The scratch folder, emptied for the next input.
inline QDir emptyScratch()
{
    QDir dir(scratch());
    dir.removeRecursively();
    QDir().mkpath(scratch());
    return dir;
}

inline void setUpScratch(const char* name)
{
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    scratch() = QStringLiteral("%1/talvora-fuzz-%2-%3").arg(base, QString::fromLatin1(name)).arg(::getpid());
    QDir().mkpath(scratch());
    package::setFatalHandler([](const QString& file, const QString& check) {
        std::fprintf(stderr, "the process would end: %s: %s\n", qPrintable(file), qPrintable(check));
        std::abort();
    });
}

} // namespace talvora::fuzz
