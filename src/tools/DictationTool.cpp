#include "tools/DictationTool.h"

#include "reader/ReaderSession.h"
#include "support/Log.h"
#include "support/TextTable.h"
#include "tools/DictationPlace.h"
#include "tools/DictationWindow.h"
#include "tools/RankingWindows.h"

#include <QApplication>
#include <QFileInfo>

namespace talvora {

namespace {

// A speaks the model sentence; the paused reader must not take its events for its own.
CharacterEventSink g_swallowEvents;

// A beside the window, looking at it; B off screen.
void placeForDictation(const QRect& screen, CharacterCast& cast, QDialog& window)
{
    cast.park(Speaker::B);
    if (agent::AgentCharacter* a = cast.character(Speaker::A)) {
        if (const auto p = dictationPlace(screen.height(), window.frameGeometry(), QSize(a->Width(), a->Height()))) {
            a->setLeft(static_cast<qint16>(p->x()));
            a->setTop(static_cast<qint16>(p->y()));
        }
        cast.PlayAnimation(Speaker::A, QStringLiteral("LookLeftReturn"));
    }
}

} // namespace

ToolDeclaration dictationTool()
{
    ToolDeclaration tool;
    tool.id = QStringLiteral("dictation");
    tool.menuItems = {QStringLiteral("N13")};
    tool.style.pausesReading = true;
    tool.style.toolMode = true;
    tool.style.holdsCharacters = true;
    tool.style.title = tool.style.caption = Text::DictationTitle;
    tool.factory = [](const ToolContext& c, int) {
        auto source = std::make_shared<CatalogueTestSource>(c.catalogue);
        ToolWindow w;
        w.create = [&c, source]() -> std::unique_ptr<QDialog> {
            DictationWindow::Context d;
            d.source = source.get();
            d.cast = &c.cast;
            d.showReading = [&c] { return c.settings.ShowReading; };
            d.scene = readerScene(c.catalogue);
            d.ranking.rankingFile = c.session.rankingFile();
            d.ranking.userName = c.settingsFile.userName();
            SettingsStore& file = c.settingsFile;
            d.ranking.saveUserName = [&file](const QString& name) {
                if (!file.saveUserName(name))
                    qCWarning(lcApp).noquote() << "cannot write the name to" << file.filePath();
            };
            d.ranking.showError = c.shell.showError;
            d.ask = c.shell.ask;
            d.prepare = [&c](QWidget& window) { ToolFrame::applyTranslucency(window, c.settings, c.windowEffects); };
            return std::make_unique<DictationWindow>(std::move(d), &c.bar);
        };
        w.placeCharacters = [&c](CharacterCast& cast, QDialog& window) {
            placeForDictation(c.bar.screenGeometry(), cast, window);
        };
        w.afterClosing = [&c] { c.session.showRankingCommand(); };
        w.events = [](QDialog&) { return &g_swallowEvents; };
        return w;
    };
    return tool;
}

ToolDeclaration rankingTool()
{
    ToolDeclaration tool;
    tool.id = QStringLiteral("ranking");
    tool.menuItems = {QStringLiteral("PaiHangMenu")};
    tool.factory = [](const ToolContext& c, int) {
        ToolWindow w;
        w.create = [&c]() -> std::unique_ptr<QDialog> {
            const QString file = c.session.rankingFile();
            if (!QFileInfo::exists(file)) {
                QApplication::beep();
                c.shell.inform(tx(Text::RankingMissing));
                c.session.showRankingCommand();
                return nullptr;
            }
            return std::make_unique<RankingWindow>(RankingWindow::readFile(file), &c.bar);
        };
        return w;
    };
    return tool;
}

} // namespace talvora
