#pragma once
// The settings file: read once while the main window is created, written once when it is
// destroyed at a normal exit, together with the playlist files.
#include "support/Settings.h"
#include "support/IniFile.h"
#include "support/UserFiles.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace talvora {

class SettingsStore {
public:
    SettingsStore(const UserFiles& files, bool windowEffects);

    QString filePath() const { return m_ini.path(); }

    // Reads the file (a missing or garbage file gives the defaults). A garbage file is set
    // aside first, so that the exit save does not overwrite what the learner may still mend.
    Settings load(const std::function<int()>& randomSkin);
    // Where the last load set a garbage file aside.
    const std::optional<QString>& setAside() const { return m_setAside; }

    // The exit save: every key in file order; on the first exit, `openTarget` gets the
    // first-exit page and the flag is set; then the playlist files. Returns an empty text, or
    // the error "Unable to write to <file>" naming the first file the system refused (nothing
    // after it is written). Keys the program does not own stay as the file had them.
    QString save(Settings& settings, const QStringList& playlistNames, const QStringList& playlistPaths,
                 const std::function<void(const QString& path)>& openTarget);

    // The name last entered for the score ranking (UserName in the shared section).
    QString userName() const;
    // Writes the name to the file at once, the rest of the file as it was read: so the exit
    // save, which writes what was read plus the program's keys, keeps it too.
    [[nodiscard]] bool saveUserName(const QString& name);

private:
    const UserFiles& m_files;
    bool m_windowEffects;
    IniFile m_ini;
    std::optional<QString> m_setAside;
};

} // namespace talvora
