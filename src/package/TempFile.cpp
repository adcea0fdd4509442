/*
 * Creates temporary files with unique names through mkostemp, wraps each descriptor in a QFile,
 * and deletes the file in the destructor while it is still owned. A process-wide registry under a
 * mutex holds the path of every owned temporary file, so removeAllLive can unlink them when the
 * process goes down. commitTo flushes, sets the permissions, optionally syncs, and renames the
 * file onto its target; after that rename the file is neither owned nor registered.
 */
#include "package/TempFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace talvora::package {

namespace {

std::mutex& registryMutex()
{
    // Function-local statics are built on first use, so the registry works from any caller
    // regardless of initialization order.
    static std::mutex m;
    return m;
}

std::set<std::string>& registry()
{
    static std::set<std::string> live;
    return live;
}

void registerLive(const QString& path)
{
    std::lock_guard lock(registryMutex());
    // Paths are kept in the file system's encoding, ready for unlink.
    registry().insert(QFile::encodeName(path).toStdString());
}

void unregisterLive(const QString& path)
{
    std::lock_guard lock(registryMutex());
    registry().erase(QFile::encodeName(path).toStdString());
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

std::unique_ptr<TempFile> TempFile::create(const QString& folder, const QString& prefix, QString* error)
{
    // An empty folder means the current directory.
    const QString dir = folder.isEmpty() ? QStringLiteral(".") : folder;
    QByteArray pattern = QFile::encodeName(QDir(dir).filePath(prefix + QStringLiteral("XXXXXX")));
    // mkostemp replaces the six Xs in place and creates the file exclusively; O_CLOEXEC keeps the
    // descriptor out of child processes.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("cannot create a temporary file in %1: %2").arg(dir, errnoText());
        return nullptr;
    }
    std::unique_ptr<TempFile> t(new TempFile);
    t->m_path = QFile::decodeName(pattern);
    // Registered before the QFile is opened, so a failed open is still cleaned up by the
    // destructor.
    registerLive(t->m_path);
    t->m_file.name = t->m_path;
    // AutoCloseHandle makes the QFile close the descriptor when it closes.
    if (!t->m_file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("cannot open the temporary file %1").arg(t->m_path);
        return nullptr; // the destructor deletes the file
    }
    return t;
}

TempFile::~TempFile()
{
    // The descriptor is closed before the name is removed.
    m_file.close();
    if (m_owned) {
        ::unlink(QFile::encodeName(m_path).constData());
        unregisterLive(m_path);
    }
}

bool TempFile::truncate()
{
    // Empties the file and rewinds it for reuse.
    return m_file.resize(0) && m_file.seek(0);
}

bool TempFile::commitTo(const QString& target, unsigned permissions, QString* error, bool sync)
{
    auto fail = [&](const QString& what) {
        if (error)
            *error = QStringLiteral("%1 %2: %3").arg(what, target, errnoText());
        return false;
    };
    // QFile's buffer must reach the descriptor before fchmod and fsync act on it.
    if (!m_file.flush())
        return fail(QStringLiteral("cannot write"));
    const int fd = m_file.handle();
    // Permissions are set through the descriptor, before the file appears under the target's name.
    if (::fchmod(fd, permissions) != 0)
        return fail(QStringLiteral("cannot set the permissions of"));
    if (sync && ::fsync(fd) != 0)
        return fail(QStringLiteral("cannot flush"));
    const QByteArray from = QFile::encodeName(m_path);
    const QByteArray to = QFile::encodeName(target);
    // rename replaces the target in one step, so readers see the old file or the new one.
    if (::rename(from.constData(), to.constData()) != 0)
        return fail(QStringLiteral("cannot move the new file over"));
    // The target now holds the file, so the destructor must not unlink the old path.
    m_owned = false;
    unregisterLive(m_path);
    m_file.close();
    if (!sync)
        return true;
    // Make the rename itself durable.
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    // A failure to open or sync the folder is ignored; the commit still succeeds.
    const int dfd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

void TempFile::removeAllLive()
{
    // Called on the way out of the process: take what we can without waiting for a lock a
    // crashed caller may hold.
    std::unique_lock lock(registryMutex(), std::try_to_lock);
    // A lock held elsewhere means nothing is removed.
    if (!lock.owns_lock())
        return;
    for (const std::string& path : registry())
        ::unlink(path.c_str());
    registry().clear();
}

} // namespace talvora::package
