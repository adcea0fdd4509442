#pragma once
// The custom scene fuzz targets' common set-up: a scratch folder of their own in memory when
// /dev/shm exists.
#include <QDir>
#include <QString>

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
}

} // namespace talvora::fuzz
