#include "export/window/ExportTool.h"

#include "audio/SpeechEngine.h"
#include "export/window/CharacterVoices.h"
#include "export/window/RecordToMp3Window.h"
#include "reader/ToolReadingEvents.h"

#include <QPointer>

namespace talvora {

namespace {

mp3::ExportChoices voicesOf(const Settings& settings)
{
    const QStringList modes = audio::speechEngine().modeIds();
    mp3::ExportChoices choices;
    choices.voiceA = modes.value(settings.AgentAFY);
    choices.voiceB = modes.value(settings.AgentBFY);
    return choices;
}

// What lives as long as the window: its voices and the events of its running export.
struct ExportRun {
    explicit ExportRun(const ToolContext& c)
        : choices(voicesOf(c.settings))
        , characters(c.cast, c.engine, c.settings)
        , engineVoices(choices)
        , events(c.engine, {[this] { return running() && running()->isReading(); },
                            [this] { running()->requestStarted(); }, [this] { running()->requestCompleted(); }})
    {
    }
    mp3::Mp3Export* running() const { return window ? window->runningExport() : nullptr; }
    // Without both characters the speech engine speaks their voices directly.
    mp3::ExportVoices& voices()
    {
        return characters.available() ? static_cast<mp3::ExportVoices&>(characters) : engineVoices;
    }

    mp3::ExportChoices choices;
    CharacterVoices characters;
    mp3::EngineVoices engineVoices;
    ToolReadingEvents events;
    QPointer<RecordToMp3Window> window;
};

} // namespace

ToolDeclaration exportTool()
{
    ToolDeclaration tool;
    tool.id = QStringLiteral("export");
    tool.menuItems = {QStringLiteral("MP31")};
    tool.style.pausesReading = true;
    tool.style.toolMode = true;
    tool.style.title = Text::ExportTitle;
    tool.style.caption = Text::ExportCaption;
    tool.factory = [](const ToolContext& c, int) {
        auto run = std::make_shared<ExportRun>(c);
        ToolWindow w;
        w.create = [&c, run]() -> std::unique_ptr<QDialog> {
            auto window = std::make_unique<RecordToMp3Window>(c.catalogue, run->voices(), run->choices.voiceA, run->choices.voiceB);
            run->window = window.get();
            return window;
        };
        w.placeCharacters = &parkBothCharacters;
        w.events = [run](QDialog&) { return &run->events; };
        return w;
    };
    return tool;
}

} // namespace talvora
