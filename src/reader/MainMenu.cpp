#include "reader/MainMenu.h"

#include "library/SceneCatalogue.h"
#include "reader/Skins.h"
#include "support/TextTable.h"

#include <QActionGroup>

namespace talvora {

namespace {
const QStringList kIntervalCaptions = {QStringLiteral("一秒"), QStringLiteral("二秒"), QStringLiteral("三秒"),
                                       QStringLiteral("四秒"), QStringLiteral("五秒"), QStringLiteral("六秒")};
const QStringList kRepeatCaptions = {QStringLiteral("一遍"), QStringLiteral("二遍"), QStringLiteral("三遍"),
                                     QStringLiteral("四遍"), QStringLiteral("五遍"), QStringLiteral("六遍")};
constexpr int kSceneMenuFixedItems = 2; // N3 and CustomSceneMenu
const char* const kCommandProperty = "talvoraCommand";
} // namespace

MainMenu::MainMenu(QWidget* owner)
    : QObject(owner)
    , m_menu(new QMenu(owner))
{
    using C = MenuCommand;
    m_menu->setObjectName(QStringLiteral("XHMenu"));
    QMenu* top = m_menu;
    add(top, "SystemSetting", QStringLiteral("系统设置"), C::SystemSetting, 1);
    separator(top, "N17");

    m_sceneMenu = addSubmenu(top, "SceneMenu", QStringLiteral("选择情景对话"));
    add(m_sceneMenu, "N3", QStringLiteral("选择情景对话"), C::SystemSetting, 0);
    m_bigSceneGroup = new QActionGroup(this);
    m_customMenu = addSubmenu(m_sceneMenu, "CustomSceneMenu", tx(Text::CustomSceneMenuCaption));
    m_customMenu->menuAction()->setCheckable(true);
    m_bigSceneGroup->addAction(m_customMenu->menuAction());
    buildCustomSceneMenu({});

    add(top, "AutoSelectSceneMenu", QStringLiteral("自动切换情景对话"), C::AutoSelectScene)->setCheckable(true);

    QMenu* change = addSubmenu(top, "ChangeSSMenu", QStringLiteral("切换 句子/情景对话"));
    add(change, "BackSentence", QStringLiteral("上一句"), C::StepSentence, 1);
    add(change, "NextSentence", QStringLiteral("下一句"), C::StepSentence, 2);
    separator(change, "N28");
    add(change, "FirstSentence", QStringLiteral("第一句"), C::StepSentence, 3);
    add(change, "LastSentence", QStringLiteral("最后一句"), C::StepSentence, 4);
    separator(change, "N9");
    add(change, "BackScene", QStringLiteral("上一组小情景"), C::StepScene, 1);
    add(change, "NextScene", QStringLiteral("下一组小情景"), C::StepScene, 2);
    separator(change, "N29");
    add(change, "FirstScene", QStringLiteral("第一组小情景"), C::StepScene, 3);
    add(change, "LastScene", QStringLiteral("最后一组小情景"), C::StepScene, 4);

    QMenu* agents = addSubmenu(top, "N2", QStringLiteral("卡通对话角色"));
    add(agents, "AutoShowBalloonMenu", QStringLiteral("显示对话泡泡"), C::AgentSwitch, 1)->setCheckable(true);
    add(agents, "AnimateAgentMenu", QStringLiteral("动画卡通对话角色"), C::AgentSwitch, 2)->setCheckable(true);
    add(agents, "AutoShowAgentMenu", QStringLiteral("朗读时显示卡通对话角色"), C::AgentSwitch, 3)->setCheckable(true);
    add(agents, "AgentAutoSaveWZMenu", QStringLiteral("自动保存卡通对话角色位置"), C::AgentSwitch, 4)->setCheckable(true);
    separator(agents, "N5");
    QMenu* speed = addSubmenu(agents, "AgentSuDuMenu", QStringLiteral("朗读速度"));
    auto* speedGroup = new QActionGroup(this);
    const char* speedNames[] = {"N10", "N18", "N25", "N27", "N30"};
    const QStringList speedCaptions = {QStringLiteral("缓慢"), QStringLiteral("慢速"), QStringLiteral("正常速度"),
                                       QStringLiteral("快速"), QStringLiteral("极快")};
    for (int i = 0; i < 5; ++i)
        add(speed, speedNames[i], speedCaptions[i], C::Speed, i, speedGroup);
    QMenu* pitch = addSubmenu(agents, "AgentYinDiaoMenu", QStringLiteral("朗读音调"));
    auto* pitchGroup = new QActionGroup(this);
    add(pitch, "N31", QStringLiteral("低音朗读"), C::Pitch, 0, pitchGroup);
    add(pitch, "N34", QStringLiteral("正常音调"), C::Pitch, 1, pitchGroup);
    add(pitch, "N35", QStringLiteral("高音朗读"), C::Pitch, 2, pitchGroup);
    QMenu* interval = addSubmenu(agents, "AgentIntervalMenu", QStringLiteral("朗读间隔时间"));
    auto* intervalGroup = new QActionGroup(this);
    const char* intervalNames[] = {"N42", "N43", "N44", "N45", "N46", "N47"};
    for (int i = 0; i < 6; ++i)
        add(interval, intervalNames[i], kIntervalCaptions[i], C::Interval, i + 1, intervalGroup);
    add(interval, "N48", QStringLiteral("自定义..."), C::SystemSetting, 1, intervalGroup);
    QMenu* repeat = addSubmenu(agents, "AgentRepeatMenu", QStringLiteral("每句朗读次数"));
    auto* repeatGroup = new QActionGroup(this);
    const char* repeatNames[] = {"N50", "N51", "N52", "N53", "N54", "N55"};
    for (int i = 0; i < 6; ++i)
        add(repeat, repeatNames[i], kRepeatCaptions[i], C::Repeat, i + 1, repeatGroup);
    add(repeat, "N56", QStringLiteral("自定义..."), C::SystemSetting, 1, repeatGroup);
    separator(agents, "N40");
    addSubmenu(agents, "AgentAMenu", QStringLiteral("卡通对话角色A"));
    addSubmenu(agents, "AgentBMenu", QStringLiteral("卡通对话角色B"));
    separator(agents, "N49");
    QMenu* voiceA = addSubmenu(agents, "AgentAFYMenu", QStringLiteral("卡通对话角色A 发音"));
    auto* voiceAGroup = new QActionGroup(this);
    add(voiceA, "N57", QStringLiteral("男声发音"), C::VoiceA, 0, voiceAGroup);
    add(voiceA, "N58", QStringLiteral("女声发音"), C::VoiceA, 1, voiceAGroup);
    QMenu* voiceB = addSubmenu(agents, "AgentBFYMenu", QStringLiteral("卡通对话角色B 发音"));
    auto* voiceBGroup = new QActionGroup(this);
    add(voiceB, "N59", QStringLiteral("男声发音"), C::VoiceB, 0, voiceBGroup);
    add(voiceB, "N60", QStringLiteral("女声发音"), C::VoiceB, 1, voiceBGroup);

    separator(top, "N26");
    add(top, "AutoHideMenuItem", QStringLiteral("自动隐藏主窗口"), C::AutoHide)->setCheckable(true);
    add(top, "AutoCenterMenuItem", QStringLiteral("朗读时主窗口居中对齐"), C::AutoCenter)->setCheckable(true);
    separator(top, "N6");
    add(top, "PlayStopRead", QStringLiteral("停止朗读"), C::PlayStop, 0);
    add(top, "AutoShowCWordMenuItem", QStringLiteral("主窗口显示中文解释"), C::ShowChinese)->setCheckable(true);
    add(top, "AutoShowEWordMenuItem", QStringLiteral("主窗口显示日文句子"), C::ShowJapanese)->setCheckable(true);
    separator(top, "N11");
    QMenu* faces = addSubmenu(top, "FaceMenu", QStringLiteral("界面方案"));
    auto* faceGroup = new QActionGroup(this);
    for (int n = 1; n <= SkinBook::kCount; ++n)
        add(faces, QStringLiteral("Face%1").arg(n).toLatin1().constData(), SkinBook::menuCaption(n), C::Skin, n, faceGroup);
    QMenu* music = addSubmenu(top, "BackMusicMenu", QStringLiteral("背景音乐"));
    add(music, "AutoPlayMusicMenu", QStringLiteral("自动播放"), C::MusicMode, 1)->setCheckable(true);
    m_playlistMenu = addSubmenu(music, "MusicListMenu", QStringLiteral("播放列表"));
    add(music, "RepeatPlayMenu", QStringLiteral("循环播放"), C::MusicMode, 2)->setCheckable(true);
    add(music, "RandomPlayMenu", QStringLiteral("随机播放"), C::MusicMode, 3)->setCheckable(true);
    add(music, "SinglePlayMenu", QStringLiteral("单曲重复播放"), C::MusicMode, 4)->setCheckable(true);
    add(music, "BackPlayMenu", QStringLiteral("上一首"), C::MusicPlay, 1);
    add(music, "N4", QStringLiteral("播放"), C::MusicPlay, 2);
    add(music, "N39", QStringLiteral("暂停"), C::MusicPlay, 3);
    add(music, "N38", QStringLiteral("下一首"), C::MusicPlay, 4);
    add(music, "N37", QStringLiteral("选项设置"), C::SystemSetting, 3);
    separator(top, "N19");
    add(top, "N13", QStringLiteral("听写句子"), C::Dictation);
    add(top, "PaiHangMenu", QStringLiteral("听写分数排行榜"), C::Ranking)->setVisible(false);
    add(top, "N8", QStringLiteral("语言复读机"), C::Repeater);
    add(top, "MP31", QStringLiteral("语音转录MP3"), C::Mp3Export);
    add(top, "N14", QStringLiteral("整篇朗读/打印"), C::FullText);
    separator(top, "N15");
    add(top, "N41", QStringLiteral("日语语法汇编"), C::Grammar);
    add(top, "T1", QStringLiteral("每日一贴(&T)"), C::DailyTip);
    add(top, "HelpMenu", QStringLiteral("使用帮助(&H)"), C::Help);
    add(top, "AboutMenu", QStringLiteral("关于(&A)"), C::About);
    separator(top, "N16");
    add(top, "N33", QStringLiteral("恢复默认设置"), C::RestoreDefaults);
    separator(top, "N32");
    add(top, "ExitMenu", QStringLiteral("退出(&X)"), C::Exit);
    add(top, "HideMenu", QStringLiteral("隐藏此菜单"), C::HideMenu);
}

QAction* MainMenu::add(QMenu* parent, const char* name, const QString& caption, MenuCommand command, int tag,
                       QActionGroup* group)
{
    QAction* a = parent->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setData(tag);
    a->setProperty(kCommandProperty, static_cast<int>(command));
    a->setEnabled(m_handlers.count(command) > 0);
    if (group) {
        a->setCheckable(true);
        group->addAction(a);
    }
    connect(a, &QAction::triggered, this, [this, a, command] { run(command, a); });
    return a;
}

void MainMenu::run(MenuCommand command, QAction* item)
{
    const auto handler = m_handlers.find(command);
    if (handler == m_handlers.end())
        return;
    emit commandStarting();
    handler->second(item->data().toInt(), item->isChecked());
}

void MainMenu::setHandler(MenuCommand command, Handler handler)
{
    m_handlers[command] = std::move(handler);
    const QList<QAction*> items = m_menu->findChildren<QAction*>();
    for (QAction* a : items)
        if (commandOf(a) == command)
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
    sub->menuAction()->setObjectName(QString::fromLatin1(name));
    return sub;
}

void MainMenu::separator(QMenu* parent, const char* name)
{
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
    for (int b = 0; b < catalogue.MBigScene.Lines.size(); ++b) {
        QMenu* big = m_sceneMenu->addMenu(catalogue.MBigScene.Lines.at(b));
        big->menuAction()->setCheckable(true);
        big->menuAction()->setData(b);
        m_bigSceneGroup->addAction(big->menuAction());
        addRadioItems(big, catalogue.smallSceneTitles(b), [this, b](int s) { emit smallSceneChosen(b, s); });
    }
}

void MainMenu::addRadioItems(QMenu* menu, const QStringList& titles, const std::function<void(int)>& chosen)
{
    auto* group = new QActionGroup(menu);
    for (int i = 0; i < titles.size(); ++i) {
        QAction* a = menu->addAction(titles.at(i));
        a->setCheckable(true);
        a->setData(i);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [chosen, i] { chosen(i); });
    }
}

void MainMenu::buildCustomSceneMenu(const QStringList& titles)
{
    m_customMenu->clear();
    add(m_customMenu, "CustomSceneManager", tx(Text::CustomSceneManagerCommand), MenuCommand::CustomSceneManager);
    addRadioItems(m_customMenu, titles, [this](int i) { emit customSceneChosen(i); });
}

void MainMenu::markScene(const SceneCatalogue& catalogue)
{
    const QList<QAction*> items = m_sceneMenu->actions();
    if (catalogue.customMode) {
        m_customMenu->menuAction()->setChecked(true);
        const QList<QAction*> custom = m_customMenu->actions();
        if (1 + catalogue.customIndex < custom.size())
            custom.at(1 + catalogue.customIndex)->setChecked(true);
        return;
    }
    const int index = kSceneMenuFixedItems + catalogue.bigScene;
    if (index >= items.size() || !items.at(index)->menu())
        return;
    QAction* big = items.at(index);
    big->setChecked(true);
    const QList<QAction*> smalls = big->menu()->actions();
    if (catalogue.smallScene >= 0 && catalogue.smallScene < smalls.size())
        smalls.at(catalogue.smallScene)->setChecked(true);
}

void MainMenu::updateSceneSteps(const SceneCatalogue& catalogue, bool autoSelectScene)
{
    const int last = static_cast<int>(catalogue.MSmallScene.Lines.size()) - 1;
    item(QStringLiteral("BackScene"))->setEnabled(autoSelectScene || catalogue.smallScene != 0);
    item(QStringLiteral("NextScene"))->setEnabled(autoSelectScene || catalogue.smallScene != last);
}

void MainMenu::buildPlaylistMenu(const QStringList& names)
{
    m_playlistMenu->clear();
    addRadioItems(m_playlistMenu, names, [this](int i) {
        emit commandStarting();
        emit playlistItemChosen(i);
    });
}

void MainMenu::markPlaylistItem(int position)
{
    const QList<QAction*> items = m_playlistMenu->actions();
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
    if (QAction* a = item(QString::fromLatin1(name)))
        a->setChecked(on);
}

void MainMenu::checkTag(const char* submenuName, int tag)
{
    QMenu* sub = submenu(QString::fromLatin1(submenuName));
    const QList<QAction*> items = sub->actions();
    for (QAction* a : items) {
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
    const bool wholeSeconds = s.AgentInterval % 1000 == 0 && s.AgentInterval >= 1000 && s.AgentInterval <= 6000;
    checkTag("AgentIntervalMenu", wholeSeconds ? s.AgentInterval / 1000 : -1);
    checkTag("AgentRepeatMenu", s.AgentRepeat <= 6 ? s.AgentRepeat : -1);
    check("AutoCenterMenuItem", s.AutoCenter);
    check("AutoShowCWordMenuItem", s.AutoShowCWord);
    check("AutoShowEWordMenuItem", s.AutoShowEWord);
    checkTag("FaceMenu", s.NFaceIndex);
    markMusicModes(s);
}

void MainMenu::setPlayStopTag(int tag)
{
    QAction* a = item(QStringLiteral("PlayStopRead"));
    a->setData(tag);
    a->setText(tag == 0 ? QStringLiteral("停止朗读") : tx(Text::PlayStopReadStartCaption));
}

} // namespace talvora
