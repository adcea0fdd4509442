#pragma once
// What the process runs: the user's files, the settings file read first, and the reader
// session built over them with every registered tool.
#include "reader/ReaderSession.h"

namespace talvora {

class Program {
public:
    Program(const QString& programDir, bool windowEffects, Shell shell, audio::SpeechEngine& speech);

    ReaderSession& session() { return m_session; }
    WordBarWindow& wordBar() { return m_session.wordBar(); }
    const UserFiles& files() const { return m_files; }
    SettingsStore& settingsFile() { return m_settingsFile; }

private:
    UserFiles m_files;
    SettingsStore m_settingsFile;
    ReaderSession m_session;
};

} // namespace talvora
