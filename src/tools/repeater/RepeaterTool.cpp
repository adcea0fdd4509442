#include "tools/repeater/RepeaterTool.h"

#include "audio/Recorder.h"
#include "reader/ReaderSession.h"
#include "support/TextTable.h"
#include "tools/repeater/RepeaterWindow.h"

namespace talvora {

ToolDeclaration repeaterTool()
{
    ToolDeclaration tool;
    tool.id = QStringLiteral("repeater");
    tool.menuItems = {QStringLiteral("N8")};
    tool.style.pausesReading = true;
    tool.style.toolMode = true;
    tool.style.title = tool.style.caption = Text::RepeaterTitle;
    tool.factory = [](const ToolContext& c, int) {
        auto source = std::make_shared<CatalogueTestSource>(c.catalogue);
        ToolWindow w;
        w.create = [&c, source]() -> std::unique_ptr<QDialog> {
            RepeaterWindow::Context r;
            r.source = source.get();
            r.cast = &c.cast;
            r.scene = readerScene(c.catalogue);
            r.recordingFile = c.files.dataFile(tx(Text::RepeaterRecordingFile));
            r.microphone = audio::Recorder::microphoneAvailable();
            r.englishWord = c.bar.englishWord();
            r.chineseWord = c.bar.chineseWord();
            r.showReading = [&c] { return c.settings.ShowReading; };
            return std::make_unique<RepeaterWindow>(std::move(r));
        };
        // The model sentence is heard, no character is seen.
        w.placeCharacters = &parkBothCharacters;
        w.events = [](QDialog& window) { return &static_cast<RepeaterWindow&>(window).session(); };
        return w;
    };
    return tool;
}

} // namespace talvora
