#pragma once
// The checks that run before any window exists.
#include <QLockFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;

namespace talvora {

// The files the program cannot start without, relative to the program folder.
QStringList requiredFiles();
// The required files missing from `programDir` (which ends with a separator).
QStringList missingFiles(const QString& programDir, const QStringList& required);

// Opens the content package (a damaged one ends the process) and looks for its marker entry.
bool contentPackageHasMarker(const QString& programDir);

// One running copy per user: a lock file in the user's runtime folder, held until the
// process ends (a crashed holder's lock is taken over). Beside it the running copy listens on
// a local socket (only the user can reach it) for requests of later starts, one line each.
class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();

    // False when another copy holds the lock.
    bool acquire();
    // The holder: starts listening; `onRequest` gets each request line.
    void listen(std::function<void(const QString& request)> onRequest);
    // A later start: hands `request` to the holder. False when nobody took it.
    bool send(const QString& request) const;

private:
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace talvora
