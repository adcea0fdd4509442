#pragma once
// Where the files the user changes live. A program folder the user may write to (a copied or
// unpacked folder) keeps them beside the executable, so the folder stays portable. An installed
// program folder (under /usr or /opt) is read-only: the settings then go to the user's config
// folder and everything else (ranking, custom library, playlists, recordings, imported
// dialogue files) to the user's data folder, both created when first asked for.
#include <QString>

#include <functional>

namespace talvora {

class UserFiles {
public:
    enum class Mode { Portable, Installed };
    // Whether files can be created in a folder; the default tries to create one.
    using WriteCheck = std::function<bool(const QString& folder)>;

    // `programDir` ends with a path separator.
    explicit UserFiles(QString programDir, const WriteCheck& canWrite = folderAcceptsFiles);

    static bool folderAcceptsFiles(const QString& folder);

    Mode mode() const { return m_mode; }
    // The program's own files (read-only in the installed mode); ends with a separator.
    const QString& programDir() const { return m_programDir; }
    // The settings file's folder and the folder of the other user files; both end with a
    // separator and exist after the call (unless the system refuses to create them).
    QString settingsDir() const;
    QString dataDir() const;

    QString settingsFile(const QString& name) const { return settingsDir() + name; }
    QString dataFile(const QString& name) const { return dataDir() + name; }

    // Where exported MP3 files go unless the learner chooses another folder (in the user's
    // music folder, in either mode).
    static QString exportFolder();
    // Where the file dialogs for copies of the learner's dialogues (.SKC) start: the documents
    // folder, or the home folder while there is none.
    static QString documentsFolder();

private:
    QString m_programDir;
    Mode m_mode;
};

} // namespace talvora
