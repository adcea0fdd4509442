#include "export/window/ExportTool.h"

#include "audio/SpeechEngine.h"
#include "export/window/CharacterVoices.h"
#include "export/window/RecordToMp3Window.h"
#include "reader/ToolFrame.h"

#include <QPointer>

namespace talvora {

void openExportTool(ToolFrame& frame, SceneCatalogue& catalogue, CharacterCast& cast, ReadingEngine& engine,
                    const Settings& settings)
{
    ToolWindowStyle style;
    style.pausesReading = true;
    style.toolMode = true;
    style.mark = OpenMark::Mp3;
    style.title = Text::ExportTitle;
    style.caption = Text::ExportCaption;

    const QStringList modes = audio::speechEngine().modeIds();
    const QString voiceA = modes.value(settings.AgentAFY);
    const QString voiceB = modes.value(settings.AgentBFY);
    // Without both characters the speech engine speaks their voices directly.
    CharacterVoices characters(cast, engine);
    mp3::ExportChoices voiceChoices;
    voiceChoices.voiceA = voiceA;
    voiceChoices.voiceB = voiceB;
    mp3::EngineVoices engineVoices(voiceChoices);
    mp3::ExportVoices& voices = characters.available() ? static_cast<mp3::ExportVoices&>(characters) : engineVoices;

    QPointer<TForm16> window;
    auto running = [&window]() -> mp3::Mp3Export* { return window ? window->runningExport() : nullptr; };
    engine.mp3Reader = {
        [running] { return running() && running()->isReading(); },
        [running] { running()->requestStarted(); },
        [running] { running()->requestCompleted(); },
    };
    frame.open(style, {[&] {
                           auto w = std::make_unique<TForm16>(catalogue, voices, voiceA, voiceB);
                           window = w.get();
                           return w;
                       },
                       [](CharacterCast& c, const QDialog&) {
                           c.park(Speaker::A);
                           c.park(Speaker::B);
                       },
                       [&engine, &window] {
                           window = nullptr;
                           engine.mp3Reader = {};
                       }});
}

} // namespace talvora
