#include "reader/ReaderCommands.h"

#include "reader/MainMenu.h"
#include "reader/ReaderSession.h"
#include "support/TextTable.h"

namespace talvora {

namespace {

void switchCharacterOption(ReaderSession& session, int tag, bool on)
{
    Settings& s = session.settings();
    switch (tag) {
    case 1:
        s.AutoShowBalloon = on;
        session.setVoiceMode(on);
        break;
    case 2: s.AnimateAgent = on; break;
    case 3:
        s.AutoShowAgent = on;
        session.showCharacters();
        break;
    default: s.AgentAutoSaveWZ = on; break;
    }
}

// One of the bar's two lines always stays: hiding this one shows the other.
void toggleLine(ReaderSession& session, bool chinese)
{
    MainMenu& menu = session.menu();
    Settings& s = session.settings();
    QAction* item = menu.item(chinese ? QStringLiteral("AutoShowCWordMenuItem") : QStringLiteral("AutoShowEWordMenuItem"));
    QAction* other = menu.item(chinese ? QStringLiteral("AutoShowEWordMenuItem") : QStringLiteral("AutoShowCWordMenuItem"));
    bool& mine = chinese ? s.AutoShowCWord : s.AutoShowEWord;
    bool& theirs = chinese ? s.AutoShowEWord : s.AutoShowCWord;
    if (!item->isChecked() && !other->isChecked()) {
        other->setChecked(true);
        theirs = true;
    }
    mine = item->isChecked();
    session.wordBar().applyLabelSettings();
    session.wordBar().FitWordBar();
}

void chooseSkin(ReaderSession& session, int scheme)
{
    session.settings().NFaceIndex = scheme;
    session.settings().RandomFace = false;
    session.loadSkin(scheme);
    // The bar's border may have changed: fitted again, its client height follows the bar.
    session.wordBar().FitWordBar();
}

void chooseVoice(ReaderSession& session, Speaker which, int voice)
{
    (which == Speaker::A ? session.settings().AgentAFY : session.settings().AgentBFY) = voice;
    session.reloadCharacter(which, false);
}

// A scene command: reading stops, the catalogue moves, reading starts on the new scene.
template <typename Move>
void changeScene(ReaderSession& session, Move move)
{
    session.wordBar().dragging = session.wordBar().rightButton = false;
    session.engine().StopReading();
    move(session.catalogue());
    session.engine().StartReading();
}

} // namespace

void bindReaderCommands(ReaderSession& session)
{
    using C = MenuCommand;
    MainMenu& m = session.menu();
    Settings& s = session.settings();
    WordBarWindow& bar = session.wordBar();
    ReadingEngine& engine = session.engine();
    CharacterCast& cast = session.cast();
    BackgroundMusic& music = session.music();

    QObject::connect(&m, &MainMenu::commandStarting, &bar, [&bar] { bar.dragging = bar.rightButton = false; });
    m.setHandler(C::AutoSelectScene, [&s](int, bool on) { s.AutoSelectScene = on; });
    m.setHandler(C::StepSentence, [&engine](int tag, bool) { engine.stepSentence(static_cast<SentenceStep>(tag)); });
    m.setHandler(C::StepScene, [&session](int tag, bool) {
        changeScene(session, [tag](SceneCatalogue& c) { c.StepScene(static_cast<SceneCatalogue::Step>(tag)); });
    });
    m.setHandler(C::AgentSwitch, [&session](int tag, bool on) { switchCharacterOption(session, tag, on); });
    m.setHandler(C::Speed, [&s, &cast](int tag, bool) {
        s.AgentSuDu = tag;
        cast.MakeSpeedTag();
    });
    m.setHandler(C::Pitch, [&s, &cast](int tag, bool) {
        s.AgentYinDiao = tag;
        cast.MakePitchTag();
    });
    m.setHandler(C::Interval, [&engine](int tag, bool) { engine.chooseIntervalSeconds(tag); });
    m.setHandler(C::Repeat, [&engine](int tag, bool) { engine.chooseRepeats(tag); });
    m.setHandler(C::VoiceA, [&session](int tag, bool) { chooseVoice(session, Speaker::A, tag); });
    m.setHandler(C::VoiceB, [&session](int tag, bool) { chooseVoice(session, Speaker::B, tag); });
    m.setHandler(C::AutoHide, [&bar](int, bool on) { bar.AutoHideMenuItemClick(on); });
    m.setHandler(C::AutoCenter, [&s, &bar](int, bool on) {
        s.AutoCenter = on;
        if (on)
            bar.move(bar.screenGeometry().left() + (bar.screenGeometry().width() - bar.width()) / 2, bar.y());
    });
    m.setHandler(C::ShowChinese, [&session](int, bool) { toggleLine(session, true); });
    m.setHandler(C::ShowJapanese, [&session](int, bool) { toggleLine(session, false); });
    m.setHandler(C::ShowReading, [&session](int tag, bool) {
        Settings edited = session.settings();
        edited.ShowReading = tag;
        session.changeSettings(edited);
    });
    m.setHandler(C::Skin, [&session](int tag, bool) { chooseSkin(session, tag); });
    m.setHandler(C::PlayStop, [&engine](int, bool) { engine.PlayStopReadClick(); });
    m.setHandler(C::Help, [&session](int, bool) { session.shell().open(session.files().programDir() + tx(Text::HelpFile)); });
    m.setHandler(C::MusicMode, [&music, &m, &s](int tag, bool on) {
        music.SinglePlayMenuClick(tag, on);
        m.markMusicModes(s);
    });
    m.setHandler(C::MusicPlay, [&music](int tag, bool) { music.BackPlayMenuClick(tag); });
    m.setHandler(C::RestoreDefaults, [&session](int, bool) { session.restoreDefaults(); });
    m.setHandler(C::Exit, [&session](int, bool) { session.requestExit(); });
    m.setHandler(C::HideMenu, [](int, bool) {});

    QObject::connect(&m, &MainMenu::smallSceneChosen, &bar, [&session](int b, int small) {
        session.settings().ShowQMRMBTip = false;
        changeScene(session, [b, small](SceneCatalogue& c) { c.selectSmallScene(b, small); });
    });
    QObject::connect(&m, &MainMenu::customSceneChosen, &bar, [&session](int i) {
        changeScene(session, [i](SceneCatalogue& c) { c.selectCustomScene(i); });
    });
    QObject::connect(m.submenu(QStringLiteral("ChangeSSMenu")), &QMenu::aboutToShow, &bar,
                     [&m, &session] { m.updateSceneSteps(session.catalogue(), session.settings().AutoSelectScene); });
}

} // namespace talvora
