#include "tools/repeater/RepeaterTool.h"

#include "audio/Recorder.h"
#include "reader/ReadingEngine.h"
#include "reader/ToolFrame.h"
#include "reader/cast/CharacterCast.h"
#include "support/TextTable.h"
#include "tools/repeater/RepeaterWindow.h"

#include <QPointer>

namespace talvora {

void openRepeaterTool(const RepeaterSetup& setup)
{
    ToolWindowStyle style;
    style.pausesReading = true;
    style.toolMode = true;
    style.mark = OpenMark::Repeater;
    style.title = style.caption = Text::RepeaterTitle;

    CatalogueTestSource source(setup.catalogue);
    QPointer<RepeaterWindow> window;
    ReadingEngine& engine = setup.engine;
    engine.repeaterPlaybackPending = [&window] { return window && window->session().playbackPending(); };
    engine.repeaterStartPlayback = [&window] { window->session().modelFinished(); };
    setup.frame.open(style, {[&] {
                                 RepeaterWindow::Context c;
                                 c.source = &source;
                                 c.cast = &setup.cast;
                                 c.bigScene = setup.catalogue.bigScene;
                                 c.smallScene = setup.catalogue.smallScene;
                                 c.recordingFile = setup.recordingFile;
                                 c.microphone = audio::Recorder::microphoneAvailable();
                                 c.englishWord = &setup.englishWord;
                                 c.chineseWord = &setup.chineseWord;
                                 auto w = std::make_unique<RepeaterWindow>(std::move(c));
                                 window = w.get();
                                 return w;
                             },
                             // The model sentence is heard, no character is seen.
                             [](CharacterCast& cast, const QDialog&) {
                                 cast.park(Speaker::A);
                                 cast.park(Speaker::B);
                             },
                             [&engine, &window] {
                                 window = nullptr;
                                 engine.repeaterPlaybackPending = {};
                                 engine.repeaterStartPlayback = {};
                             }});
}

} // namespace talvora
