#include "app/Program.h"

#include "app/RegisteredTools.h"
#include "audio/Mixer.h"
#include "export/ExportMixer.h"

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
    , m_session({m_files, m_settingsFile, m_settingsFile.load(randomSkin), windowEffects, std::move(shell), speech,
                 registeredTools(),
                 // Speech and music audible, the microphone quiet: the same set-up the recording
                 // export makes, on the program's own mixer.
                 [] { mp3::PrepareMixLevels(audio::mixer()); }})
{
}

} // namespace talvora
