/*
 * Builds the whole XHMenu tree in the constructor and runs its items through registered handlers.
 * add gives each item an object name, an integer tag in data() and a MenuCommand stored as a
 * dynamic property; its triggered signal goes to run, which finds a handler by command, or by
 * object name for OpenTool. setHandler and setToolHandler register handlers later and enable the
 * matching items. The scene, custom scene and playlist submenus are filled from data with plain
 * radio items that emit signals instead of commands. applySettings, markScene and the other mark
 * methods only move check marks to match outside state.
 */
#include "reader/MainMenu.h"

#include "library/SceneCatalogue.h"
#include "reader/Skins.h"
#include "support/TextTable.h"

#include <QActionGroup>

namespace talvora {

namespace {
// buildSceneMenu appends big scenes after these two, so big scene 3 is action 5 of the scene menu.
constexpr int kSceneMenuFixedItems = 2; // N3 and CustomSceneMenu
// A dynamic property holding the MenuCommand as an int. commandOf reads it back; actions made by
// addSubmenu, separator and addRadioItems lack it.
const char* const kCommandProperty = "talvoraCommand";
} // namespace

MainMenu::MainMenu(QWidget* owner)
    : QObject(owner)
    , m_menu(new QMenu(owner))
{
    using C = MenuCommand;
    m_menu->setObjectName(QStringLiteral("XHMenu"));
    QMenu* top = m_menu;
    // No handler is registered yet while the constructor runs, so add leaves every item it makes
    // here disabled until setHandler or setToolHandler is called.
    add(top, "SystemSetting", tx(Text::MenuSystemSetting), C::OpenTool, 1);
    separator(top, "N17");

    m_sceneMenu = addSubmenu(top, "SceneMenu", tx(Text::MenuSceneMenu));
    add(m_sceneMenu, "N3", tx(Text::MenuN3), C::OpenTool, 0);
    // Big scenes and the custom scene menu share one exclusive group, so checking either mode
    // clears the other.
    m_bigSceneGroup = new QActionGroup(this);
    m_customMenu = addSubmenu(m_sceneMenu, "CustomSceneMenu", tx(Text::CustomSceneMenuCaption));
    m_customMenu->menuAction()->setCheckable(true);
    m_bigSceneGroup->addAction(m_customMenu->menuAction());
    // Built with no titles, so the manager command exists before any custom scenes are known.
    buildCustomSceneMenu({});

    add(top, "AutoSelectSceneMenu", tx(Text::MenuAutoSelectSceneMenu), C::AutoSelectScene)->setCheckable(true);

    QMenu* change = addSubmenu(top, "ChangeSSMenu", tx(Text::MenuChangeSSMenu));
    add(change, "BackSentence", tx(Text::MenuBackSentence), C::StepSentence, 1);
    add(change, "NextSentence", tx(Text::MenuNextSentence), C::StepSentence, 2);
    separator(change, "N28");
    add(change, "FirstSentence", tx(Text::MenuFirstSentence), C::StepSentence, 3);
    add(change, "LastSentence", tx(Text::MenuLastSentence), C::StepSentence, 4);
    separator(change, "N9");
    add(change, "BackScene", tx(Text::MenuBackScene), C::StepScene, 1);
    add(change, "NextScene", tx(Text::MenuNextScene), C::StepScene, 2);
    separator(change, "N29");
    add(change, "FirstScene", tx(Text::MenuFirstScene), C::StepScene, 3);
    add(change, "LastScene", tx(Text::MenuLastScene), C::StepScene, 4);

    QMenu* agents = addSubmenu(top, "N2", tx(Text::MenuN2));
    add(agents, "AutoShowBalloonMenu", tx(Text::MenuAutoShowBalloonMenu), C::AgentSwitch, 1)->setCheckable(true);
    add(agents, "AnimateAgentMenu", tx(Text::MenuAnimateAgentMenu), C::AgentSwitch, 2)->setCheckable(true);
    add(agents, "AutoShowAgentMenu", tx(Text::MenuAutoShowAgentMenu), C::AgentSwitch, 3)->setCheckable(true);
    add(agents, "AgentAutoSaveWZMenu", tx(Text::MenuAgentAutoSaveWZMenu), C::AgentSwitch, 4)->setCheckable(true);
    separator(agents, "N5");
    QMenu* speed = addSubmenu(agents, "AgentSuDuMenu", tx(Text::MenuAgentSuDuMenu));
    auto* speedGroup = new QActionGroup(this);
    const char* speedNames[] = {"N10", "N18", "N25", "N27", "N30"};
    const QStringList speedCaptions = tx(Text::MenuSpeedCaptions).split(u'|');
    // Tags 0..4. A caption list with fewer parts leaves the missing captions empty.
    for (int i = 0; i < 5; ++i)
        add(speed, speedNames[i], speedCaptions.value(i), C::Speed, i, speedGroup);
    QMenu* pitch = addSubmenu(agents, "AgentYinDiaoMenu", tx(Text::MenuAgentYinDiaoMenu));
    auto* pitchGroup = new QActionGroup(this);
    add(pitch, "N31", tx(Text::MenuN31), C::Pitch, 0, pitchGroup);
    add(pitch, "N34", tx(Text::MenuN34), C::Pitch, 1, pitchGroup);
    add(pitch, "N35", tx(Text::MenuN35), C::Pitch, 2, pitchGroup);
    QMenu* interval = addSubmenu(agents, "AgentIntervalMenu", tx(Text::MenuAgentIntervalMenu));
    auto* intervalGroup = new QActionGroup(this);
    const char* intervalNames[] = {"N42", "N43", "N44", "N45", "N46", "N47"};
    const QStringList intervalCaptions = tx(Text::MenuIntervalCaptions).split(u'|');
    for (int i = 0; i < 6; ++i)
        add(interval, intervalNames[i], intervalCaptions.value(i), C::Interval, i + 1, intervalGroup);
    // This item joins the interval group as its last checkable item, so checkTag marks it for any
    // interval with no item of its own.
    add(interval, "N48", tx(Text::MenuN48), C::OpenTool, 1, intervalGroup);
    QMenu* repeat = addSubmenu(agents, "AgentRepeatMenu", tx(Text::MenuAgentRepeatMenu));
    auto* repeatGroup = new QActionGroup(this);
    const char* repeatNames[] = {"N50", "N51", "N52", "N53", "N54", "N55"};
    const QStringList repeatCaptions = tx(Text::MenuRepeatCaptions).split(u'|');
    for (int i = 0; i < 6; ++i)
        add(repeat, repeatNames[i], repeatCaptions.value(i), C::Repeat, i + 1, repeatGroup);
    // This is the repeat submenu's fallback item, as N48 is for intervals.
    add(repeat, "N56", tx(Text::MenuN56), C::OpenTool, 1, repeatGroup);
    separator(agents, "N40");
    // These character submenus stay empty here.
    addSubmenu(agents, "AgentAMenu", tx(Text::MenuAgentAMenu));
    addSubmenu(agents, "AgentBMenu", tx(Text::MenuAgentBMenu));
    separator(agents, "N49");
    QMenu* voiceA = addSubmenu(agents, "AgentAFYMenu", tx(Text::MenuAgentAFYMenu));
    auto* voiceAGroup = new QActionGroup(this);
    add(voiceA, "N57", tx(Text::MenuN57), C::VoiceA, 0, voiceAGroup);
    add(voiceA, "N58", tx(Text::MenuN58), C::VoiceA, 1, voiceAGroup);
    QMenu* voiceB = addSubmenu(agents, "AgentBFYMenu", tx(Text::MenuAgentBFYMenu));
    auto* voiceBGroup = new QActionGroup(this);
    add(voiceB, "N59", tx(Text::MenuN59), C::VoiceB, 0, voiceBGroup);
    add(voiceB, "N60", tx(Text::MenuN60), C::VoiceB, 1, voiceBGroup);

    separator(top, "N26");
    add(top, "AutoHideMenuItem", tx(Text::MenuAutoHideMenuItem), C::AutoHide)->setCheckable(true);
    add(top, "AutoCenterMenuItem", tx(Text::MenuAutoCenterMenuItem), C::AutoCenter)->setCheckable(true);
    separator(top, "N6");
    add(top, "PlayStopRead", tx(Text::MenuPlayStopRead), C::PlayStop, 0);
    add(top, "AutoShowCWordMenuItem", tx(Text::MenuAutoShowCWordMenuItem), C::ShowChinese)->setCheckable(true);
    add(top, "AutoShowEWordMenuItem", tx(Text::MenuAutoShowEWordMenuItem), C::ShowJapanese)->setCheckable(true);
    QMenu* reading = addSubmenu(top, "ShowReadingMenu", tx(Text::MenuShowReadingMenu));
    auto* readingGroup = new QActionGroup(this);
    add(reading, "ShowReadingNone", tx(Text::MenuShowReadingNone), C::ShowReading, 0, readingGroup);
    add(reading, "ShowReadingKana", tx(Text::MenuShowReadingKana), C::ShowReading, 1, readingGroup);
    add(reading, "ShowReadingAccent", tx(Text::MenuShowReadingAccent), C::ShowReading, 2, readingGroup);
    separator(top, "N11");
    QMenu* faces = addSubmenu(top, "FaceMenu", tx(Text::MenuFaceMenu));
    auto* faceGroup = new QActionGroup(this);
    for (int n = 1; n <= SkinBook::kCount; ++n)
        add(faces, QStringLiteral("Face%1").arg(n).toLatin1().constData(), SkinBook::menuCaption(n), C::Skin, n, faceGroup);
    QMenu* music = addSubmenu(top, "BackMusicMenu", tx(Text::MenuBackMusicMenu));
    add(music, "AutoPlayMusicMenu", tx(Text::MenuAutoPlayMusicMenu), C::MusicMode, 1)->setCheckable(true);
    m_playlistMenu = addSubmenu(music, "MusicListMenu", tx(Text::MenuMusicListMenu));
    add(music, "RepeatPlayMenu", tx(Text::MenuRepeatPlayMenu), C::MusicMode, 2)->setCheckable(true);
    add(music, "RandomPlayMenu", tx(Text::MenuRandomPlayMenu), C::MusicMode, 3)->setCheckable(true);
    add(music, "SinglePlayMenu", tx(Text::MenuSinglePlayMenu), C::MusicMode, 4)->setCheckable(true);
    add(music, "BackPlayMenu", tx(Text::MenuBackPlayMenu), C::MusicPlay, 1);
    add(music, "N4", tx(Text::MenuN4), C::MusicPlay, 2);
    add(music, "N39", tx(Text::MenuN39), C::MusicPlay, 3);
    add(music, "N38", tx(Text::MenuN38), C::MusicPlay, 4);
    add(music, "N37", tx(Text::MenuN37), C::OpenTool, 3);
    separator(top, "N19");
    add(top, "N13", tx(Text::MenuN13), C::OpenTool);
    // This item is hidden but still exists, so a tool handler can still be bound to it by name.
    add(top, "PaiHangMenu", tx(Text::MenuPaiHangMenu), C::OpenTool)->setVisible(false);
    add(top, "N8", tx(Text::MenuN8), C::OpenTool);
    add(top, "MP31", tx(Text::MenuMP31), C::OpenTool);
    add(top, "N14", tx(Text::MenuN14), C::OpenTool);
    separator(top, "N15");
    add(top, "N41", tx(Text::MenuN41), C::OpenTool);
    add(top, "T1", tx(Text::MenuT1), C::OpenTool);
    add(top, "HelpMenu", tx(Text::MenuHelpMenu), C::Help);
    add(top, "AboutMenu", tx(Text::MenuAboutMenu), C::OpenTool);
    separator(top, "N16");
    add(top, "N33", tx(Text::MenuN33), C::RestoreDefaults);
    separator(top, "N32");
    add(top, "ExitMenu", tx(Text::MenuExitMenu), C::Exit);
    add(top, "HideMenu", tx(Text::MenuHideMenu), C::HideMenu);
}

QAction* MainMenu::add(QMenu* parent, const char* name, const QString& caption, MenuCommand command, int tag,
                       QActionGroup* group)
{
    QAction* a = parent->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setData(tag);
    a->setProperty(kCommandProperty, static_cast<int>(command));
    // OpenTool items are enabled by a handler for their own name, and all other items by a handler
    // for their command.
    a->setEnabled(command == MenuCommand::OpenTool ? m_toolHandlers.count(a->objectName()) > 0
                                                   : m_handlers.count(command) > 0);
    if (group) {
        a->setCheckable(true);
        group->addAction(a);
    }
    // The tag and check state are read when the item fires, so later setData calls, such as
    // setPlayStopTag, reach the handler.
    connect(a, &QAction::triggered, this, [this, a, command] { run(command, a); });
    return a;
}

void MainMenu::run(MenuCommand command, QAction* item)
{
    const Handler* handler = nullptr;
    if (command == MenuCommand::OpenTool) {
        const auto tool = m_toolHandlers.find(item->objectName());
        handler = tool == m_toolHandlers.end() ? nullptr : &tool->second;
    } else {
        const auto found = m_handlers.find(command);
        handler = found == m_handlers.end() ? nullptr : &found->second;
    }
    // With no handler, nothing runs and commandStarting is not emitted.
    if (!handler)
        return;
    emit commandStarting();
    (*handler)(item->data().toInt(), item->isChecked());
}

void MainMenu::setHandler(MenuCommand command, Handler handler)
{
    m_handlers[command] = std::move(handler);
    // findChildren searches submenus as well, so every item of the command is enabled, however
    // deep it sits. Radio items made by addRadioItems are never matched.
    const QList<QAction*> items = m_menu->findChildren<QAction*>();
    for (QAction* a : items)
        if (commandOf(a) == command)
            a->setEnabled(true);
}

void MainMenu::setToolHandler(const QString& objectName, const QString& caption, Handler handler)
{
    // The handler is stored before add runs, so add already finds it and enables the new item.
    m_toolHandlers[objectName] = std::move(handler);
    QAction* a = item(objectName);
    if (!a) {
        // Among the study tools, before the separator that ends them.
        QAction* end = item(QStringLiteral("N15"));
        a = add(m_menu, objectName.toLatin1().constData(), caption, MenuCommand::OpenTool);
        m_menu->removeAction(a);
        // The new item moves from the end of the top menu to just before N15. If N15 cannot be
        // found, insertAction with a null anchor appends the item.
        m_menu->insertAction(end, a);
    }
    a->setEnabled(true);
}

std::optional<MenuCommand> MainMenu::commandOf(const QAction* item)
{
    const QVariant v = item->property(kCommandProperty);
    if (!v.isValid())
        return std::nullopt;
    return static_cast<MenuCommand>(v.toInt());
}

QMenu* MainMenu::addSubmenu(QMenu* parent, const char* name, const QString& caption)
{
    QMenu* sub = parent->addMenu(caption);
    sub->setObjectName(QString::fromLatin1(name));
    // Both objects get the name, so item() finds the submenu's action and submenu() finds the
    // menu. applySettings relies on the latter.
    sub->menuAction()->setObjectName(QString::fromLatin1(name));
    return sub;
}

void MainMenu::separator(QMenu* parent, const char* name)
{
    // Named separators can serve as anchors; setToolHandler inserts before N15.
    parent->addSeparator()->setObjectName(QString::fromLatin1(name));
}

QAction* MainMenu::item(const QString& objectName) const
{
    return m_menu->findChild<QAction*>(objectName);
}

QMenu* MainMenu::submenu(const QString& objectName) const
{
    return m_menu->findChild<QMenu*>(objectName);
}

void MainMenu::buildSceneMenu(const SceneCatalogue& catalogue)
{
    // Each big scene becomes a checkable submenu whose action carries its index and joins the
    // shared big scene group.
    for (int b = 0; b < catalogue.MBigScene.Lines.size(); ++b) {
        QMenu* big = m_sceneMenu->addMenu(catalogue.MBigScene.Lines.at(b));
        big->menuAction()->setCheckable(true);
        big->menuAction()->setData(b);
        m_bigSceneGroup->addAction(big->menuAction());
        // Small scenes are plain radio items, so choosing one emits smallSceneChosen(big, small)
        // instead of running a command.
        addRadioItems(big, catalogue.smallSceneTitles(b), [this, b](int s) { emit smallSceneChosen(b, s); });
    }
}

void MainMenu::addRadioItems(QMenu* menu, const QStringList& titles, const std::function<void(int)>& chosen)
{
    // The group is parented to the menu and lives as long as it does.
    auto* group = new QActionGroup(menu);
    for (int i = 0; i < titles.size(); ++i) {
        QAction* a = menu->addAction(titles.at(i));
        a->setCheckable(true);
        a->setData(i);
        group->addAction(a);
        // The lambda holds its own copy of `chosen`, so the caller's function object may go away
        // once this returns.
        connect(a, &QAction::triggered, this, [chosen, i] { chosen(i); });
    }
}

void MainMenu::buildCustomSceneMenu(const QStringList& titles)
{
    m_customMenu->clear();
    // The manager command stays first, so custom title i is action 1 + i, which markScene depends
    // on.
    add(m_customMenu, "CustomSceneManager", tx(Text::CustomSceneManagerCommand), MenuCommand::OpenTool);
    addRadioItems(m_customMenu, titles, [this](int i) { emit customSceneChosen(i); });
}

void MainMenu::markScene(const SceneCatalogue& catalogue)
{
    const QList<QAction*> items = m_sceneMenu->actions();
    if (catalogue.customMode) {
        // Checking the custom menu's action clears whichever big scene was checked, through the
        // shared group.
        m_customMenu->menuAction()->setChecked(true);
        const QList<QAction*> custom = m_customMenu->actions();
        if (1 + catalogue.customIndex < custom.size())
            custom.at(1 + catalogue.customIndex)->setChecked(true);
        return;
    }
    const int index = kSceneMenuFixedItems + catalogue.bigScene;
    // Checking for a submenu makes sure the index points at a big scene and not at one of the
    // fixed items.
    if (index >= items.size() || !items.at(index)->menu())
        return;
    QAction* big = items.at(index);
    big->setChecked(true);
    const QList<QAction*> smalls = big->menu()->actions();
    // A negative or out-of-range small scene leaves the small scene marks as they are.
    if (catalogue.smallScene >= 0 && catalogue.smallScene < smalls.size())
        smalls.at(catalogue.smallScene)->setChecked(true);
}

void MainMenu::updateSceneSteps(const SceneCatalogue& catalogue, bool autoSelectScene)
{
    // With five small scenes, last is 4. With none, last is −1.
    const int last = static_cast<int>(catalogue.MSmallScene.Lines.size()) - 1;
    // With automatic scene selection both steps stay available; otherwise Back is off on the first
    // small scene and Next on the last.
    item(QStringLiteral("BackScene"))->setEnabled(autoSelectScene || catalogue.smallScene != 0);
    item(QStringLiteral("NextScene"))->setEnabled(autoSelectScene || catalogue.smallScene != last);
}

void MainMenu::buildPlaylistMenu(const QStringList& names)
{
    m_playlistMenu->clear();
    addRadioItems(m_playlistMenu, names, [this](int i) {
        // This announces the choice the same way run announces menu commands.
        emit commandStarting();
        emit playlistItemChosen(i);
    });
}

void MainMenu::markPlaylistItem(int position)
{
    const QList<QAction*> items = m_playlistMenu->actions();
    // A position out of range leaves the current mark in place.
    if (position >= 0 && position < items.size())
        items.at(position)->setChecked(true);
}

void MainMenu::markMusicModes(const Settings& s)
{
    check("AutoPlayMusicMenu", s.AutoPlayMusic);
    check("RepeatPlayMenu", s.RepeatPlay);
    check("RandomPlayMenu", s.RandomPlay);
    check("SinglePlayMenu", s.SinglePlay);
}

void MainMenu::check(const char* name, bool on)
{
    // A name the menu does not have is ignored.
    if (QAction* a = item(QString::fromLatin1(name)))
        a->setChecked(on);
}

void MainMenu::checkTag(const char* submenuName, int tag)
{
    // The submenu must exist; the names passed in are all created in the constructor.
    QMenu* sub = submenu(QString::fromLatin1(submenuName));
    const QList<QAction*> items = sub->actions();
    for (QAction* a : items) {
        // The first checkable item with the tag wins. Example: interval tag 1 matches N42 before
        // N48, which also has tag 1.
        if (a->isCheckable() && a->data().toInt() == tag) {
            a->setChecked(true);
            return;
        }
    }
    // Values without their own item mark the last one ("自定义...").
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if ((*it)->isCheckable()) {
            (*it)->setChecked(true);
            return;
        }
    }
}

void MainMenu::applySettings(const Settings& s)
{
    check("AutoSelectSceneMenu", s.AutoSelectScene);
    check("AutoHideMenuItem", s.AutoHide);
    check("AnimateAgentMenu", s.AnimateAgent);
    check("AutoShowAgentMenu", s.AutoShowAgent);
    check("AutoShowBalloonMenu", s.AutoShowBalloon);
    check("AgentAutoSaveWZMenu", s.AgentAutoSaveWZ);
    checkTag("AgentAFYMenu", s.AgentAFY);
    checkTag("AgentBFYMenu", s.AgentBFY);
    checkTag("AgentSuDuMenu", s.AgentSuDu);
    checkTag("AgentYinDiaoMenu", s.AgentYinDiao);
    // AgentInterval is in milliseconds, and only whole seconds from 1 to 6 have their own item.
    // Example: 3000 marks tag 3, while 2500 gives −1 and so marks N48.
    const bool wholeSeconds = s.AgentInterval % 1000 == 0 && s.AgentInterval >= 1000 && s.AgentInterval <= 6000;
    checkTag("AgentIntervalMenu", wholeSeconds ? s.AgentInterval / 1000 : -1);
    // Values above 6 become −1 and fall back to N56. So does any value with no item, such as 0.
    checkTag("AgentRepeatMenu", s.AgentRepeat <= 6 ? s.AgentRepeat : -1);
    check("AutoCenterMenuItem", s.AutoCenter);
    check("AutoShowCWordMenuItem", s.AutoShowCWord);
    check("AutoShowEWordMenuItem", s.AutoShowEWord);
    checkTag("ShowReadingMenu", s.ShowReading);
    checkTag("FaceMenu", s.NFaceIndex);
    markMusicModes(s);
}

void MainMenu::setPlayStopTag(int tag)
{
    QAction* a = item(QStringLiteral("PlayStopRead"));
    a->setData(tag);
    // Tag 0 shows the stop caption and any other tag the start caption. The tag also reaches the
    // PlayStop handler when the item runs.
    a->setText(tx(tag == 0 ? Text::MenuPlayStopRead : Text::PlayStopReadStartCaption));
}

} // namespace talvora
