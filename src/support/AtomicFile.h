#pragma once
// A file replaced as a whole: the new contents go to a temporary file beside it, which reaches
// the disk and then takes the file's name in one rename, so the file always holds the old or
// the new contents. The temporary file's name is the file's name + ".talvora-save-" + six
// random letters or digits: a name no user gives a file, so that the cleanup after a crash
// (removeUnfinished) never touches the user's own files, such as "ranking.txt.backup".
#include <QFile>
#include <QString>

namespace talvora {

class AtomicFile {
public:
    // The file `path`; a symbolic link is followed, so that the file it names is replaced.
    explicit AtomicFile(const QString& path);
    // Removes the temporary file when commit() did not succeed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file; false (errorString() says why) when it cannot.
    [[nodiscard]] bool open();
    // Appends `bytes`; false when not all of them were written.
    [[nodiscard]] bool write(const QByteArray& bytes);
    // Syncs the temporary file and renames it over the file (keeping the old file's
    // permissions); false, with the file unchanged, when any write or this step failed.
    [[nodiscard]] bool commit();
    QString errorString() const { return m_error; }

    // Removes the temporary files a save of `path` ended by a crash or a kill left beside it.
    static void removeUnfinished(const QString& path);

private:
    QString m_target;
    QFile m_temp;
    QString m_error;
    bool m_failed = false;
    bool m_committed = false;
};

} // namespace talvora
