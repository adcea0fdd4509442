#pragma once
// What the process runs: the user's files, the settings file read first, the content package,
// and the reader session built over them with every registered tool. The program cannot go
// on without its content: while it starts, a content package or entry that cannot be read
// ends it (FatalEnd.h, after the start-up box).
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
    // Reads the settings and opens the content package with them.
    ReaderSession::Setup sessionSetup(bool windowEffects, Shell shell, audio::SpeechEngine& speech);

    UserFiles m_files;
    SettingsStore m_settingsFile;
    ReaderSession m_session;
};

} // namespace talvora
