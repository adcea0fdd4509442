#include "app/MainWindow.h"

#include "app/FatalEnd.h"
#include "audio/KanaReader.h"
#include "audio/Mixer.h"
#include "export/ExportMixer.h"
#include "export/window/ExportTool.h"
#include "library/CustomSceneLibrary.h"
#include "package/ContentPassword.h"
#include "prefs/OptionsWindow.h"
#include "support/AboutWindow.h"
#include "support/Clock.h"
#include "support/Log.h"
#include "support/TextTable.h"
#include "support/Trace.h"
#include "tools/DictationPlace.h"
#include "tools/DictationWindow.h"
#include "tools/RankingWindows.h"
#include "tools/custom/CustomSceneWindow.h"
#include "tools/fulltext/FullTextWindow.h"
#include "tools/grammar/GrammarWindow.h"
#include "tools/repeater/RepeaterTool.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QRandomGenerator>

namespace talvora {

namespace {

QString speakerName(Speaker s)
{
    return s == Speaker::A ? QStringLiteral("A") : QStringLiteral("B");
}

QString requestKind(const agent::Request& r)
{
    switch (r->kind()) {
    case agent::AgentRequest::Kind::Speak: return QStringLiteral("speak");
    case agent::AgentRequest::Kind::Play: return QStringLiteral("play");
    case agent::AgentRequest::Kind::Show: return QStringLiteral("show");
    case agent::AgentRequest::Kind::Wait: return QStringLiteral("wait");
    }
    return {};
}

} // namespace

TForm1::TForm1(QString programDir, bool windowEffects, Shell shell, audio::SpeechEngine& speech, QWidget* parent)
    : WordBarWindow(m_settings, parent)
    , m_programDir(std::move(programDir))
    , m_files(m_programDir)
    , m_windowEffects(windowEffects)
    , m_shell(std::move(shell))
    , m_store(m_files, m_windowEffects)
{
    setObjectName(QStringLiteral("TForm1"));
    m_cast = std::make_unique<CharacterCast>(m_programDir, m_settings, speech);
    FormCreate();
}

TForm1::~TForm1()
{
    // The characters complete their pending requests as they go; nobody listens any more.
    m_cast->AgentA.disconnect(this);
    m_cast->AgentB.disconnect(this);
    m_cast.reset();
    m_engine.reset();
}

void TForm1::FormCreate()
{
    // The settings come first: they may hold the content package's password.
    m_settings = m_store.load([] { return QRandomGenerator::global()->bounded(1, 20); });
    TLxJS::removeUnfinishedSaves(rankingFile());
    auto content = PackageFile::open(m_programDir + tx(Text::ContentPackageFile),
                                     package::effectiveContentPassword(m_settings.ContentPassword));
    if (!content)
        endProcess(content.error());
    m_content = std::move(content).value();
    m_windowAlpha = new WindowAlpha(this);
    qApp->installEventFilter(m_windowAlpha);
    LoadSkin(m_settings.NFaceIndex);
    applyLabelSettings();
    InitialWordBarLayout();

    m_menu = new MainMenu(this);
    const QString libraryPath = m_files.dataFile(tx(Text::CustomLibraryFile));
    m_catalogue = std::make_unique<SceneCatalogue>(*m_content, [libraryPath](bool create) -> std::unique_ptr<PackageEntries> {
        const bool exists = QFileInfo(libraryPath).isFile();
        if (!exists && !create)
            return nullptr;
        auto library = exists ? PackageFile::open(libraryPath) : PackageFile::create(libraryPath);
        if (!library) {
            qCWarning(lcApp).noquote() << library.error().message();
            return nullptr;
        }
        return std::move(library).value();
    });
    m_catalogue->bigScene = m_settings.BigScene;
    m_catalogue->smallScene = m_settings.SmallScene;
    m_catalogue->customMode = m_settings.IsCustomScene;
    m_catalogue->customIndex = m_settings.CSSmallScene;
    m_catalogue->onSceneLoaded = [this] { onSceneLoaded(); };
    m_catalogue->loadCatalogue();
    m_menu->buildSceneMenu(*m_catalogue);
    if (const auto aside = CustomSceneLibrary::setAsideIfDamaged(libraryPath))
        m_shell.showError(tx(Text::CustomLibraryDamaged).arg(*aside));
    CustomSceneLibrary(libraryPath).importDialogueFiles(m_files.dataDir());
    m_catalogue->OpenCustomLibrary();
    m_menu->buildCustomSceneMenu(m_catalogue->CSceneList.Lines);

    m_cast->screenSize = [this] { return screenGeometry().size(); };
    m_cast->mainWindowGeometry = [this] { return geometry(); };
    m_cast->ListCharacterFiles();
    m_cast->BuildCharacterMenus(m_menu->characterAMenu(), m_menu->characterBMenu());
    m_cast->FindCharacterPositions();

    m_engine = std::make_unique<ReadingEngine>(*m_catalogue, *this, m_settings, this);
    m_toolFrame = std::make_unique<ToolFrame>(*this, *m_engine, *m_cast, m_settings, m_windowEffects,
                                              [this](const QString& message) { m_shell.showError(message); });
    connect(m_engine.get(), &ReadingEngine::playStopTagChanged, m_menu, &MainMenu::setPlayStopTag);
    connect(m_cast.get(), &CharacterCast::allRequestsStopped, m_engine.get(), &ReadingEngine::allRequestsStopped);
    onLayout = [this] { m_engine->showStopCaption(); };
    bindCommands();
    connect(m_menu->menu(), &QMenu::aboutToHide, this, &TForm1::menuClosed);
    connect(m_menu, &MainMenu::smallSceneChosen, this, [this](int b, int s) {
        dragging = rightButton = false;
        m_engine->StopReading();
        m_settings.ShowQMRMBTip = false;
        m_catalogue->selectSmallScene(b, s);
        m_engine->StartReading();
    });
    connect(m_menu, &MainMenu::customSceneChosen, this, [this](int i) {
        dragging = rightButton = false;
        m_engine->StopReading();
        m_catalogue->selectCustomScene(i);
        m_engine->StartReading();
    });
    connect(m_menu->submenu(QStringLiteral("ChangeSSMenu")), &QMenu::aboutToShow, this,
            [this] { m_menu->updateSceneSteps(*m_catalogue, m_settings.AutoSelectScene); });
    connectCharacterEvents();
    createMusicAndTip();

    ApplySettings();
    m_catalogue->restoreAtStartUp();
}

void TForm1::createMusicAndTip()
{
    const auto draw = [](int bound) { return static_cast<int>(QRandomGenerator::global()->bounded(bound)); };
    BackgroundMusic::Hooks hooks;
    hooks.defaultNames = [this] {
        TLxJS names;
        m_catalogue->LoadPackageList(names, tx(Text::DefaultPlaylistEntry));
        return names.Lines;
    };
    hooks.defaultFolder = m_programDir + tx(Text::MusicFolder);
    hooks.showError = m_shell.showError;
    hooks.draw = draw;
    m_music = std::make_unique<BackgroundMusic>(m_settings, std::move(hooks));
    connect(m_music.get(), &BackgroundMusic::playlistChanged, m_menu, [this] { m_menu->buildPlaylistMenu(m_music->names()); });
    connect(m_music.get(), &BackgroundMusic::started, m_menu, &MainMenu::markPlaylistItem);
    connect(m_music.get(), &BackgroundMusic::marked, m_menu, &MainMenu::markPlaylistItem);
    connect(m_menu, &MainMenu::playlistItemChosen, m_music.get(), &BackgroundMusic::PlayListItemClick);

    TLxJS tips;
    if (m_content->hasEntry(tx(Text::TipListEntry)))
        m_catalogue->LoadPackageList(tips, tx(Text::TipListEntry));
    m_tip = std::make_unique<TipWindow>(tips.Lines, m_settings, draw);
}

void TForm1::connectCharacterEvents()
{
    for (Speaker s : {Speaker::A, Speaker::B}) {
        agent::TAgent& control = s == Speaker::A ? m_cast->AgentA : m_cast->AgentB;
        connect(&control, &agent::TAgent::OnRequestStart, this, [this, s](const agent::Request& r) {
            trace::write(speakerName(s), QStringLiteral("start"), requestKind(r));
            m_engine->requestStarted(s);
        });
        connect(&control, &agent::TAgent::OnRequestComplete, this, [this, s](const agent::Request& r) {
            trace::write(speakerName(s), QStringLiteral("complete"), requestKind(r));
            m_engine->requestCompleted(s);
        });
        connect(&control, &agent::TAgent::OnClick, this, [this] { AgentAClick(); });
        connect(&control, &agent::TAgent::OnDblClick, this, [this] { AgentADblClick(); });
    }
}

void TForm1::onSceneLoaded()
{
    m_engine->restartScene();
    showSceneCaption(m_catalogue->sceneCaption());
    m_menu->markScene(*m_catalogue);
    trace::write(QStringLiteral("scene"), QStringLiteral("load"), m_catalogue->sceneCaption());
}

void TForm1::ApplySettings()
{
    Settings& s = m_settings;
    m_engine->readTimer()->setInterval(s.AgentInterval);
    if (!s.AutoHide) {
        if (y() < screenGeometry().top())
            move(x(), screenGeometry().top());
        if (m_firstShowDone)
            show();
    }
    m_cast->MarkCharacterMenus();
    m_menu->applySettings(s);
    m_music->applyVolume();
    showRankingCommand();
    applyLabelSettings();
    m_cast->MakeSpeedTag();
    m_cast->MakePitchTag();
    m_catalogue->validatePosition();
    m_menu->markScene(*m_catalogue);
    if (m_windowEffects) {
        setWindowOpacity(s.MainWindowTM ? s.MainWindowTMV / 255.0 : 1.0);
        const QList<QMenu*> menus = findChildren<QMenu*>();
        for (QMenu* menu : menus)
            menu->setWindowOpacity(s.MenuTM ? s.MenuTMV / 255.0 : 1.0);
        m_windowAlpha->setHints(s.HintTM, s.HintTMV);
        m_windowAlpha->setMessageBoxes(s.MessageWindowTM, s.MessageWindowTMV);
    }
}

void TForm1::LoadSkin(int n)
{
    if (const std::optional<package::SkinData> skin = SkinBook::load(*m_content, n))
        applySkin(*skin);
    else
        qCWarning(lcApp).noquote() << "the skin of scheme" << SkinBook::scheme(n) << "is not one this program reads";
    trace::write(QStringLiteral("skin"), QStringLiteral("load"), QString::number(SkinBook::scheme(n)));
}

void TForm1::N24Click(int scheme)
{
    m_settings.NFaceIndex = scheme;
    m_settings.RandomFace = false;
    LoadSkin(scheme);
    // The bar's border may have changed: fitted again, its client height follows the bar.
    FitWordBar();
}

void TForm1::showEvent(QShowEvent* event)
{
    WordBarWindow::showEvent(event);
    FirstShow();
}

void TForm1::FirstShow()
{
    if (m_firstShowDone)
        return;
    m_firstShowDone = true;
    setWindowTitle(tx(Text::MainWindowCaption));
    StartUp();
}

void TForm1::StartUp()
{
    for (Speaker s : {Speaker::A, Speaker::B}) {
        QString error;
        if (!m_cast->LoadCharacter(s, false, &error)) {
            m_shell.showError(tx(Text::CharacterLoadFailed).arg(error));
            continue;
        }
        m_cast->PlayGreeting(s);
    }
    centreOnce = true;
    m_engine->startAt(m_settings.AutoSave ? m_settings.LoadCurIndex : 0);
    raise();
    m_cast->ShowCharacters();
    m_music->startUp(m_files.dataFile(tx(Text::PlaylistNamesFile)), m_files.dataFile(tx(Text::PlaylistPathsFile)));
    // Until the program has been closed once, the tip shows whatever StartTip says.
    if (m_settings.StartTip || !m_settings.FirstExitDone) {
        m_tip->tip().shownBefore = m_settings.FirstExitDone;
        T1Click();
    }
    PrepareMixer();
    if (m_settings.ShowQMRMBTip) {
        ShowTipBalloon();
        raise();
    }
    // Right after the first sentence is on its way: the speech starts after the greetings,
    // and by then it reads the built-in sentences without the dictionary.
    clock().singleShot(0, this, [this] { loadKnownReadings(); });
}

void TForm1::loadKnownReadings()
{
    if (!m_content || !m_content->hasEntry(tx(Text::KanaReadingsEntry)))
        return;
    TLxJS readings;
    readings.loadFromBytes(m_content->extract(tx(Text::KanaReadingsEntry)));
    audio::KanaReader::addKnownReadings(readings.Lines);
}

void TForm1::T1Click()
{
    m_toolFrame->showModeless(*m_tip);
}

void TForm1::PrepareMixer()
{
    // Speech and music audible, the microphone quiet: the same set-up the recording export
    // makes, on the program's own mixer.
    mp3::PrepareMixLevels(audio::mixer());
}

// ---- The characters and the word bar for the reading engine. ----

void TForm1::showCharacters()
{
    m_cast->ShowCharacters();
}

void TForm1::setVoiceMode(bool showBalloon)
{
    m_cast->SetVoiceMode(tx(showBalloon ? Text::VoiceModeShow : Text::VoiceModeHide));
}

QString TForm1::speedTag() const
{
    return m_cast->speedTag();
}

QString TForm1::pitchTag() const
{
    return m_cast->pitchTag();
}

void TForm1::playSpeakingGesture(Speaker speaker)
{
    m_cast->PlaySpeakingGesture(speaker);
}

int TForm1::speak(Speaker speaker, const QString& utterance)
{
    agent::AgentCharacter* c = m_cast->character(speaker);
    if (!c)
        return 0;
    trace::write(speakerName(speaker), QStringLiteral("speak"), utterance);
    m_lastSpeech = c->Speak(utterance);
    return m_lastSpeech->ID();
}

void TForm1::wait(Speaker waiter, int request)
{
    agent::AgentCharacter* c = m_cast->character(waiter);
    if (c && m_lastSpeech && m_lastSpeech->ID() == request)
        c->Wait(m_lastSpeech);
}

void TForm1::stopAllRequests()
{
    m_cast->StopAllRequests();
}

void TForm1::hideSceneLabel()
{
    WordBarWindow::hideSceneLabel();
}

void TForm1::showSentence(const QString& japanese, const QString& chinese)
{
    WordBarWindow::showSentence(japanese, chinese);
}

// ---- Commands. ----

void TForm1::contextMenuEvent(QContextMenuEvent* event)
{
    dragging = true;
    m_menu->menu()->popup(event->globalPos());
}

void TForm1::bindCommands()
{
    using C = MenuCommand;
    MainMenu& m = *m_menu;
    Settings& s = m_settings;
    connect(&m, &MainMenu::commandStarting, this, [this] { dragging = rightButton = false; });
    m.setHandler(C::AutoSelectScene, [&s](int, bool on) { s.AutoSelectScene = on; });
    m.setHandler(C::StepSentence, [this](int tag, bool) { m_engine->stepSentence(static_cast<SentenceStep>(tag)); });
    m.setHandler(C::StepScene, [this](int tag, bool) {
        m_engine->StopReading();
        m_catalogue->StepScene(static_cast<SceneCatalogue::Step>(tag));
        m_engine->StartReading();
    });
    m.setHandler(C::AgentSwitch, [this](int tag, bool on) { setAgentSwitch(tag, on); });
    m.setHandler(C::Speed, [this](int tag, bool) {
        m_settings.AgentSuDu = tag;
        m_cast->MakeSpeedTag();
    });
    m.setHandler(C::Pitch, [this](int tag, bool) {
        m_settings.AgentYinDiao = tag;
        m_cast->MakePitchTag();
    });
    m.setHandler(C::Interval, [this](int tag, bool) { m_engine->N47Click(tag); });
    m.setHandler(C::Repeat, [this](int tag, bool) { m_engine->N55Click(tag); });
    m.setHandler(C::VoiceA, [this](int tag, bool) { reloadVoice(Speaker::A, tag); });
    m.setHandler(C::VoiceB, [this](int tag, bool) { reloadVoice(Speaker::B, tag); });
    m.setHandler(C::AutoHide, [this](int, bool on) { AutoHideMenuItemClick(on); });
    m.setHandler(C::AutoCenter, [this](int, bool on) {
        m_settings.AutoCenter = on;
        if (on)
            move(screenGeometry().left() + (screenGeometry().width() - width()) / 2, y());
    });
    m.setHandler(C::ShowChinese, [this](int, bool) { toggleLabel(true); });
    m.setHandler(C::ShowJapanese, [this](int, bool) { toggleLabel(false); });
    m.setHandler(C::Skin, [this](int tag, bool) { N24Click(tag); });
    m.setHandler(C::PlayStop, [this](int, bool) { m_engine->PlayStopReadClick(); });
    m.setHandler(C::FullText, [this](int, bool) { openTool(Tool::FullText); });
    m.setHandler(C::Grammar, [this](int, bool) { openTool(Tool::Grammar); });
    m.setHandler(C::Help, [this](int, bool) { m_shell.open(m_programDir + tx(Text::HelpFile)); });
    m.setHandler(C::About, [this](int, bool) { openTool(Tool::About); });
    m.setHandler(C::Dictation, [this](int, bool) { openTool(Tool::Dictation); });
    m.setHandler(C::Repeater, [this](int, bool) { openTool(Tool::Repeater); });
    m.setHandler(C::Ranking, [this](int, bool) { openTool(Tool::Ranking); });
    m.setHandler(C::Mp3Export, [this](int, bool) { openTool(Tool::Export); });
    m.setHandler(C::SystemSetting, [this](int tag, bool) { openTool(Tool::Options, tag); });
    m.setHandler(C::DailyTip, [this](int, bool) { T1Click(); });
    m.setHandler(C::MusicMode, [this](int tag, bool on) {
        m_music->SinglePlayMenuClick(tag, on);
        m_menu->markMusicModes(m_settings);
    });
    m.setHandler(C::MusicPlay, [this](int tag, bool) { m_music->BackPlayMenuClick(tag); });
    m.setHandler(C::CustomSceneManager, [this](int, bool) { openTool(Tool::Scenes); });
    m.setHandler(C::RestoreDefaults, [this](int, bool) { RestoreDefaults(); });
    m.setHandler(C::Exit, [this](int, bool) { ExitMenuClick(); });
    m.setHandler(C::HideMenu, [](int, bool) {});
}

void TForm1::setAgentSwitch(int tag, bool on)
{
    Settings& s = m_settings;
    switch (tag) {
    case 1:
        s.AutoShowBalloon = on;
        setVoiceMode(on);
        break;
    case 2: s.AnimateAgent = on; break;
    case 3:
        s.AutoShowAgent = on;
        m_cast->ShowCharacters();
        break;
    default: s.AgentAutoSaveWZ = on; break;
    }
}

void TForm1::toggleLabel(bool chinese)
{
    QAction* item = m_menu->item(chinese ? QStringLiteral("AutoShowCWordMenuItem") : QStringLiteral("AutoShowEWordMenuItem"));
    QAction* other = m_menu->item(chinese ? QStringLiteral("AutoShowEWordMenuItem") : QStringLiteral("AutoShowCWordMenuItem"));
    bool& mine = chinese ? m_settings.AutoShowCWord : m_settings.AutoShowEWord;
    bool& theirs = chinese ? m_settings.AutoShowEWord : m_settings.AutoShowCWord;
    // One line always stays: hiding this one shows the other.
    if (!item->isChecked() && !other->isChecked()) {
        other->setChecked(true);
        theirs = true;
    }
    mine = item->isChecked();
    applyLabelSettings();
    FitWordBar();
}

void TForm1::reloadVoice(Speaker which, int voice)
{
    (which == Speaker::A ? m_settings.AgentAFY : m_settings.AgentBFY) = voice;
    m_cast->UnloadCharacter(which);
    QString error;
    if (!m_cast->LoadCharacter(which, false, &error)) {
        m_shell.showError(error);
        return;
    }
    m_cast->PlayGreeting(which);
}

void TForm1::AgentAClick()
{
    m_settings.ShowQMRMBTip = true;
    ShowTipBalloon();
    raise();
    activateWindow();
}

void TForm1::AgentADblClick()
{
    const OpenMarks& marks = m_engine->marks();
    if (marks.fullText || marks.printPreview || marks.dictation)
        return;
    if (y() < screenGeometry().top())
        move(x(), screenGeometry().top());
    m_settings.AutoHide = false;
    m_menu->item(QStringLiteral("AutoHideMenuItem"))->setChecked(false);
    m_cast->ShowCharacters();
    AgentAClick();
}

void TForm1::RestoreDefaults()
{
    QApplication::beep();
    if (!m_shell.ask(tx(Text::RestoreDefaultsQuestion)))
        return;
    const Settings before = m_settings;
    m_settings.restoreDefaults();
    for (Speaker which : {Speaker::A, Speaker::B}) {
        const bool isA = which == Speaker::A;
        const bool nameChanged = (isA ? before.AgentAName : before.AgentBName) != (isA ? m_settings.AgentAName : m_settings.AgentBName);
        const bool voiceChanged = (isA ? before.AgentAFY : before.AgentBFY) != (isA ? m_settings.AgentAFY : m_settings.AgentBFY);
        if (nameChanged || voiceChanged) {
            m_cast->UnloadCharacter(which);
            QString error;
            if (m_cast->LoadCharacter(which, nameChanged, &error))
                m_cast->PlayGreeting(which);
            else
                m_shell.showError(error);
        } else {
            m_cast->ApplyVoice(which);
        }
    }
    m_cast->FindCharacterPositions();
    LoadSkin(m_settings.NFaceIndex);
    const QSize screen = screenGeometry().size();
    if (agent::AgentCharacter* a = m_cast->character(Speaker::A)) {
        a->setLeft(static_cast<qint16>(x() - a->Width()));
        a->setTop(static_cast<qint16>(screen.height() - a->Height() - 58));
    }
    if (agent::AgentCharacter* b = m_cast->character(Speaker::B)) {
        const bool pastEdge = screen.width() < b->Width() + x() + width();
        b->setLeft(static_cast<qint16>(pastEdge ? screen.width() - b->Width() - 58 : x() + width()));
        b->setTop(static_cast<qint16>(screen.height() - b->Height() - 58));
    }
    ApplySettings();
    LayoutWordBar();
    QApplication::beep();
    m_shell.inform(tx(Text::RestoreDefaultsDone));
}

void TForm1::ExitMenuClick()
{
    requestExit();
}

void TForm1::requestExit()
{
    m_engine->readTimer()->stop();
    hide();
    // Ends every event loop, a tool window's too: its closing steps run as it returns.
    QCoreApplication::quit();
}

QString TForm1::rankingFile() const
{
    return m_files.dataFile(tx(Text::RankingFile));
}

void TForm1::showRankingCommand()
{
    m_menu->item(QStringLiteral("PaiHangMenu"))->setVisible(QFileInfo::exists(rankingFile()));
}

void TForm1::openDictation()
{
    ToolWindowStyle style;
    style.pausesReading = true;
    style.toolMode = true;
    style.mark = OpenMark::Dictation;
    style.title = style.caption = Text::DictationTitle;
    auto source = std::make_shared<CatalogueTestSource>(*m_catalogue);
    auto create = [this, source]() -> std::unique_ptr<QDialog> {
        DictationWindow::Context c;
        c.source = source.get();
        c.cast = m_cast.get();
        c.bigScene = m_catalogue->bigScene;
        c.smallScene = m_catalogue->smallScene;
        c.ranking.rankingFile = rankingFile();
        c.ranking.userName = m_store.userName();
        c.ranking.saveUserName = [this](const QString& name) {
            if (!m_store.saveUserName(name))
                qCWarning(lcApp).noquote() << "cannot write the name to" << m_store.filePath();
        };
        c.ranking.showError = m_shell.showError;
        c.ask = m_shell.ask;
        c.prepare = [this](QWidget& w) { ToolFrame::applyTranslucency(w, m_settings, m_windowEffects); };
        return std::make_unique<DictationWindow>(std::move(c), this);
    };
    auto place = [this](CharacterCast& cast, QDialog& window) {
        const QRect screen = screenGeometry();
        cast.park(Speaker::B);
        if (agent::AgentCharacter* a = cast.character(Speaker::A)) {
            const QRect w = window.frameGeometry();
            if (const auto p = dictationPlace(screen.height(), w, QSize(a->Width(), a->Height()))) {
                a->setLeft(static_cast<qint16>(p->x()));
                a->setTop(static_cast<qint16>(p->y()));
            }
            cast.PlayAnimation(Speaker::A, QStringLiteral("LookLeftReturn"));
        }
    };
    m_toolFrame->open(style, {create, place, [this] { showRankingCommand(); }});
}

void TForm1::openCustomScenes()
{
    auto changed = std::make_shared<bool>(false);
    auto create = [this, changed]() -> std::unique_ptr<QDialog> {
        CustomSceneWindow::Context c;
        c.libraryPath = m_programDir + tx(Text::CustomLibraryFile);
        c.programFolder = m_programDir;
        c.markChanged = [changed] { *changed = true; };
        c.ask = m_shell.ask;
        c.showError = m_shell.showError;
        c.prepare = [this](QWidget& w) { ToolFrame::applyTranslucency(w, m_settings, m_windowEffects); };
        return std::make_unique<CustomSceneWindow>(std::move(c), this);
    };
    m_toolFrame->open(CustomSceneWindow::style(), {create, &CustomSceneWindow::placeCharacters, [this, changed] {
                          if (!*changed)
                              return;
                          m_engine->StopReading();
                          m_catalogue->customLibraryChanged();
                          m_menu->buildCustomSceneMenu(m_catalogue->CSceneList.Lines);
                          m_menu->markScene(*m_catalogue);
                          m_engine->StartReading();
                      }});
}

bool TForm1::openRanking()
{
    if (!QFileInfo::exists(rankingFile())) {
        QApplication::beep();
        m_shell.inform(tx(Text::RankingMissing));
        m_menu->item(QStringLiteral("PaiHangMenu"))->setVisible(false);
        return false;
    }
    m_toolFrame->open({}, {[this] { return std::make_unique<RankingWindow>(RankingWindow::readFile(rankingFile()), this); },
                           {}, {}});
    return true;
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Closed by the window manager (Alt+F4, a task bar): the same normal exit as the menu's.
    event->accept();
    requestExit();
}

bool TForm1::openTool(Tool tool, int page)
{
    if (m_toolFrame->isOpen()) {
        qCWarning(lcApp).noquote() << "a tool window is open already; not opening" << toolName(tool);
        return false;
    }
    switch (tool) {
    case Tool::Dictation: openDictation(); return true;
    case Tool::Ranking: return openRanking();
    case Tool::About: {
        ToolWindowStyle style;
        style.title = Text::AboutTitle;
        const QString help = m_programDir + tx(Text::HelpFile);
        m_toolFrame->open(style, {[this, help] { return std::make_unique<AboutWindow>(help, this); }, {}, {}});
        return true;
    }
    case Tool::FullText: {
        const FullTextSetup setup{*m_content, *m_catalogue, *m_engine, *this, m_settings, *m_toolFrame, *englishWord(), *chineseWord()};
        m_toolFrame->open(FullTextWindow::style(),
                          {[this, setup] { return std::make_unique<FullTextWindow>(setup, this); }, &FullTextWindow::placeCharacters, {}});
        return true;
    }
    case Tool::Repeater:
        openRepeaterTool({*m_toolFrame, *m_catalogue, *m_cast, *m_engine, *englishWord(), *chineseWord(),
                          m_files.dataFile(tx(Text::RepeaterRecordingFile))});
        return true;
    case Tool::Grammar:
        m_toolFrame->open(GrammarWindow::style(), {[this] { return std::make_unique<GrammarWindow>(*m_content, this); }, {}, {}});
        return true;
    case Tool::Export:
        openExportTool(*m_toolFrame, *m_catalogue, *m_cast, *m_engine, m_settings);
        return true;
    case Tool::Options: openOptions(page); return true;
    case Tool::Tip: T1Click(); return true;
    case Tool::Scenes: openCustomScenes(); return true;
    }
    return false;
}

void TForm1::openOptions(int tag)
{
    auto lineFont = [](const QLabel* label) {
        return LineFont{label->font().family(), label->font().pointSize(), label->palette().color(QPalette::WindowText)};
    };
    // The dialog edits a copy of the playlist; the player takes it over after OK.
    auto playlist = std::make_shared<std::pair<QStringList, QStringList>>(m_music->names(), m_music->paths());
    OptionsProgram program{m_settings,      *m_catalogue,     m_cast->AgentFIList.Lines, m_programDir,
                           m_windowEffects, playlist->first,  playlist->second,          lineFont(englishWord()),
                           lineFont(chineseWord())};
    OptionsHooks hooks;
    hooks.speak = [this](Speaker who, const QString& utterance) { speak(who, utterance); };
    hooks.loadCharacter = [this](Speaker who, const QString& file, bool animated, bool greet) {
        if (!file.isEmpty())
            (who == Speaker::A ? m_settings.AgentAName : m_settings.AgentBName) = file;
        m_cast->UnloadCharacter(who);
        QString error;
        if (!m_cast->LoadCharacter(who, animated, &error)) {
            m_shell.showError(tx(Text::CharacterLoadFailed).arg(error));
            return;
        }
        if (greet)
            m_cast->PlayGreeting(who);
    };
    // Every window takes the skin at once; the bar's border may change, so it is fitted again.
    hooks.previewSkin = [this](int scheme) {
        LoadSkin(scheme);
        FitWordBar();
    };
    hooks.previewTranslucency = [this](Translucent what, bool on, int value) {
        const double opacity = on ? value / 255.0 : 1.0;
        if (what == Translucent::MainWindow)
            setWindowOpacity(opacity);
        else if (what == Translucent::Menu)
            m_menu->menu()->setWindowOpacity(opacity);
    };
    hooks.applySettings = [this] {
        m_cast->FindCharacterPositions();
        ApplySettings();
    };
    hooks.stopAllRequests = [this] { m_cast->StopAllRequests(); };
    hooks.centreWordBar = [this] { centreOnce = true; };
    auto logic = std::make_shared<OptionsLogic>(std::move(program), std::move(hooks));

    ToolWindowStyle style;
    style.pausesReading = true;
    style.stopRequestsAfterClosing = false;
    const OptionsPage page = OptionsLogic::pageOf(tag, m_windowEffects);
    auto create = [this, logic, page]() -> std::unique_ptr<QDialog> {
        return std::make_unique<OptionsWindow>(*logic, page, m_shell.ask, this);
    };
    m_toolFrame->open(style, {create, {}, [this, logic, playlist] {
                          if (logic->musicListChanged())
                              m_music->setPlaylist(playlist->first, playlist->second);
                          m_music->afterOptions(logic->rememberedTrack(), logic->musicListChanged());
                      }});
}

void TForm1::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    CloseTipBalloon();
    m_engine->readTimer()->stop();
    m_music->shutDown();
    m_content.reset();
    for (Speaker which : {Speaker::A, Speaker::B}) {
        if (agent::AgentCharacter* c = m_cast->character(which)) {
            (which == Speaker::A ? m_settings.AgentALeft : m_settings.AgentBLeft) = c->Left();
            (which == Speaker::A ? m_settings.AgentATop : m_settings.AgentBTop) = c->Top();
        }
    }
    m_settings.BigScene = m_catalogue->bigScene;
    m_settings.SmallScene = m_catalogue->smallScene;
    m_settings.IsCustomScene = m_catalogue->customMode;
    m_settings.CSSmallScene = m_catalogue->customIndex;
    m_settings.LoadCurIndex = m_engine->sentenceIndex();
    const QString error = m_store.save(m_settings, m_music->names(), m_music->paths(), m_shell.openAtExit);
    if (!error.isEmpty())
        m_shell.showError(error);
}

} // namespace talvora
