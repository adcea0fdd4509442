#pragma once
// The fuzz input as a file in a scratch folder of its own (in memory when /dev/shm exists),
// for the readers that take a file name.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace talvora::fuzz {

inline QString inputFile(const std::uint8_t* data, std::size_t size, const QString& name)
{
    static const QString folder = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const QString dir = QStringLiteral("%1/talvora-fuzz-%2").arg(base).arg(::getpid());
        QDir().mkpath(dir);
        return dir;
    }();
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}

} // namespace talvora::fuzz
