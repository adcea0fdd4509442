#pragma once
// The checks that run before any window exists.
#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace talvora {

// The files the program cannot start without, relative to the program folder.
QStringList requiredFiles();
// The required files missing from `programDir` (which ends with a separator).
QStringList missingFiles(const QString& programDir, const QStringList& required);

// Opens the content package (a damaged one ends the process) and looks for its marker entry.
bool contentPackageHasMarker(const QString& programDir);

// One running copy per user: a lock file in the user's runtime folder, held until the
// process ends (a crashed holder's lock is taken over).
class SingleInstance {
public:
    // False when another copy holds the lock.
    bool acquire();

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace talvora
