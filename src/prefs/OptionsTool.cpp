#include "prefs/OptionsTool.h"

#include "prefs/OptionsLogic.h"
#include "prefs/OptionsWindow.h"
#include "reader/MainMenu.h"
#include "reader/ReaderSession.h"
#include "reader/Skins.h"

namespace talvora {

namespace {

LineFont lineFont(const QLabel* label)
{
    return LineFont{label->font().family(), label->font().pointSize(), label->palette().color(QPalette::WindowText)};
}

} // namespace

OptionsHooks optionsHooks(ReaderSession& session)
{
    OptionsHooks hooks;
    hooks.speak = [&session](Speaker who, const QString& utterance) { session.speak(who, utterance); };
    hooks.loadCharacter = [&session](Speaker who, const QString& file, bool animated, bool greet) {
        if (!file.isEmpty())
            (who == Speaker::A ? session.settings().AgentAName : session.settings().AgentBName) = file;
        session.reloadCharacter(who, animated, greet);
    };
    // Every window takes the skin at once; the bar's border may change, so it is fitted again.
    hooks.previewSkin = [&session](int scheme) {
        session.loadSkin(scheme);
        session.wordBar().FitWordBar();
    };
    // The bar and the menu change at once; the next hint and message box, the dialog's own
    // hints included, show at the new opacity.
    hooks.previewTranslucency = [&session](Translucent what, bool on, int value) {
        const double opacity = on ? value / 255.0 : 1.0;
        switch (what) {
        case Translucent::MainWindow: session.wordBar().setWindowOpacity(opacity); break;
        case Translucent::Menu: session.menu().menu()->setWindowOpacity(opacity); break;
        case Translucent::Hint: session.windowAlpha().setHints(on, value); break;
        case Translucent::MessageWindow: session.windowAlpha().setMessageBoxes(on, value); break;
        }
    };
    hooks.changeSettings = [&session](const Settings& edited) { session.changeSettings(edited); };
    hooks.stopAllRequests = [&session] { session.cast().StopAllRequests(); };
    hooks.centreWordBar = [&session] { session.wordBar().centreOnce = true; };
    return hooks;
}

ToolDeclaration optionsTool()
{
    ToolDeclaration tool;
    tool.id = QStringLiteral("options");
    tool.menuItems = {QStringLiteral("SystemSetting"), QStringLiteral("N3"), QStringLiteral("N48"), QStringLiteral("N56"),
                      QStringLiteral("N37")};
    tool.style.pausesReading = true;
    tool.style.stopRequestsAfterClosing = false;
    tool.factory = [](const ToolContext& c, int tag) {
        // The dialog edits a copy of the playlist; the player takes it over after OK.
        auto playlist = std::make_shared<std::pair<QStringList, QStringList>>(c.music.names(), c.music.paths());
        OptionsProgram program{c.settings,
                               c.catalogue,
                               c.cast.AgentFIList.Lines,
                               c.files.programDir(),
                               c.windowEffects,
                               playlist->first,
                               playlist->second,
                               lineFont(c.bar.englishWord()),
                               lineFont(c.bar.chineseWord())};
        auto logic = std::make_shared<OptionsLogic>(std::move(program), optionsHooks(c.session));
        const OptionsPage page = OptionsLogic::pageOf(tag, c.windowEffects);
        ToolWindow w;
        w.create = [&c, logic, page]() -> std::unique_ptr<QDialog> {
            return std::make_unique<OptionsWindow>(*logic, page, c.shell.ask, &c.bar);
        };
        w.afterClosing = [&c, logic, playlist] {
            if (logic->musicListChanged())
                c.music.setPlaylist(playlist->first, playlist->second);
            c.music.afterOptions(logic->rememberedTrack(), logic->musicListChanged());
        };
        return w;
    };
    return tool;
}

} // namespace talvora
