#include "app/Program.h"

#include "app/FatalEnd.h"
#include "app/RegisteredTools.h"
#include "audio/Mixer.h"
#include "export/ExportMixer.h"
#include "package/ContentPassword.h"
#include "support/TextTable.h"

#include <QRandomGenerator>

namespace talvora {

namespace {

int randomSkin()
{
    return QRandomGenerator::global()->bounded(1, 20);
}

} // namespace

Program::Program(const QString& programDir, bool windowEffects, Shell shell, audio::SpeechEngine& speech)
    : m_files(programDir)
    , m_settingsFile(m_files, windowEffects)
    , m_session(sessionSetup(windowEffects, std::move(shell), speech))
{
}

ReaderSession::Setup Program::sessionSetup(bool windowEffects, Shell shell, audio::SpeechEngine& speech)
{
    Settings settings = m_settingsFile.load(randomSkin);
    auto content = PackageFile::open(m_files.programDir() + tx(Text::ContentPackageFile),
                                     package::effectiveContentPassword(settings.ContentPassword));
    if (!content)
        endProcess(content.error());
    (*content)->setFailureChannel([](const package::PackageError& error) { endProcess(error); });
    return {m_files,
            m_settingsFile,
            std::move(settings),
            std::move(content).value(),
            windowEffects,
            std::move(shell),
            speech,
            registeredTools(),
            // Speech and music audible, the microphone quiet: the same set-up the recording
            // export makes, on the program's own mixer.
            [] { mp3::PrepareMixLevels(audio::mixer()); }};
}

} // namespace talvora
