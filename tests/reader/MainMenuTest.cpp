/*
 * These tests cover MainMenu, the popup menu that mirrors Settings in its check marks, lists the
 * catalogue's scenes and the playlist, and turns item triggers into MenuCommand values with tags.
 * Menus and items are reached by object name through submenu() and item(). A table binds each
 * command item to a handler and checks that triggering it runs that handler once with the expected
 * tag. A final count ties the table to the set of items that carry a command.
 */
#include "reader/MainMenu.h"
#include "reader/Skins.h"
#include "FakePackage.h"
#include "library/SceneCatalogue.h"
#include "support/TextTable.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace talvora;

namespace {

// Returns the first checked action in the menu, or nullptr when none is checked.
QAction* checkedIn(QMenu* menu)
{
    for (QAction* a : menu->actions())
        if (a->isChecked())
            return a;
    return nullptr;
}

} // namespace

TEST(MainMenu, CheckMarksMirrorTheSettings)
{
    QWidget owner;
    MainMenu menu(&owner);
    Settings s = Settings::defaults();
    struct Case {
        int interval, repeat;
        const char* intervalItem;
        const char* repeatItem;
    };
    // Values matching a preset mark that preset's item: 3000 ms marks N44 and 6000 ms marks N47.
    // 2500 and 10000 ms, and repeat counts 7 and 10, fall on N48 and N56, the items the command
    // table binds to OpenTool with tag 1.
    const Case cases[] = {{3000, 1, "N44", "N50"}, {10000, 10, "N48", "N56"}, {6000, 7, "N47", "N56"},
                          {2500, 6, "N48", "N55"}};
    for (const Case& c : cases) {
        s.AgentInterval = c.interval;
        s.AgentRepeat = c.repeat;
        menu.applySettings(s);
        EXPECT_EQ(checkedIn(menu.submenu("AgentIntervalMenu"))->objectName(), QString::fromLatin1(c.intervalItem));
        EXPECT_EQ(checkedIn(menu.submenu("AgentRepeatMenu"))->objectName(), QString::fromLatin1(c.repeatItem));
    }
    // The remaining marks come from the defaults: normal speed, N58 and N59 for the voices, and
    // the kana reading.
    EXPECT_EQ(checkedIn(menu.submenu("AgentSuDuMenu"))->text(), QStringLiteral("正常速度"));
    EXPECT_EQ(checkedIn(menu.submenu("AgentAFYMenu"))->objectName(), QStringLiteral("N58"));
    EXPECT_EQ(checkedIn(menu.submenu("AgentBFYMenu"))->objectName(), QStringLiteral("N59"));
    EXPECT_EQ(checkedIn(menu.submenu("ShowReadingMenu"))->objectName(), QStringLiteral("ShowReadingKana"));
    EXPECT_EQ(menu.submenu("ShowReadingMenu")->title(), QStringLiteral("读音注释"));
    EXPECT_TRUE(menu.item("AutoCenterMenuItem")->isChecked());
    EXPECT_FALSE(menu.item("AutoHideMenuItem")->isChecked());
    EXPECT_EQ(menu.item("ExitMenu")->text(), QStringLiteral("退出(&X)"));
    EXPECT_FALSE(menu.item("PaiHangMenu")->isVisible());
    // Tag 1 gives the start caption from the text table, and tag 0 the stop caption.
    menu.setPlayStopTag(1);
    EXPECT_EQ(menu.item("PlayStopRead")->text(), tx(Text::PlayStopReadStartCaption));
    menu.setPlayStopTag(0);
    EXPECT_EQ(menu.item("PlayStopRead")->text(), QStringLiteral("停止朗读"));
}

TEST(MainMenu, SceneMenuAndSteps)
{
    talvora::testing::FakePackage content;
    content.put(tx(Text::BigSceneListEntry), {"问候", "车站"});
    for (int b = 0; b < 2; ++b) {
        content.put(SceneCatalogue::smallListEntry(b), {"一", "二", "三"});
        for (int s = 0; s < 3; ++s)
            content.put(SceneCatalogue::sentenceEntry(b, s), {"あ   啊"});
    }
    SceneCatalogue catalogue(content, [](bool) { return nullptr; });
    catalogue.loadCatalogue();
    QWidget owner;
    MainMenu menu(&owner);
    menu.buildSceneMenu(catalogue);
    QMenu* scenes = menu.submenu("SceneMenu");
    // Two big scenes give four actions: the big scenes sit at indexes 2 and 3, each with a submenu
    // of its three small scenes.
    ASSERT_EQ(scenes->actions().size(), 4);
    EXPECT_EQ(scenes->actions().at(3)->text(), QStringLiteral("车站"));
    EXPECT_EQ(scenes->actions().at(3)->menu()->actions().size(), 3);

    int chosenBig = -1, chosenSmall = -1;
    QObject::connect(&menu, &MainMenu::smallSceneChosen, [&](int b, int s) { chosenBig = b; chosenSmall = s; });
    // Triggering the third small scene of the second big scene emits (1, 2).
    scenes->actions().at(3)->menu()->actions().at(2)->trigger();
    EXPECT_EQ(std::make_pair(chosenBig, chosenSmall), std::make_pair(1, 2));

    catalogue.selectSmallScene(1, 2);
    // Both the big scene and its small scene are checked, and the other big scene is not.
    menu.markScene(catalogue);
    EXPECT_TRUE(scenes->actions().at(3)->isChecked());
    EXPECT_TRUE(scenes->actions().at(3)->menu()->actions().at(2)->isChecked());
    EXPECT_FALSE(scenes->actions().at(2)->isChecked());

    // "下一组小情景" is disabled on the last small scene of a big scene unless automatic change is on.
    menu.updateSceneSteps(catalogue, false);
    // Scene (1, 2) is the last of the last big scene. Next is disabled unless automatic change is
    // on, while Back stays enabled. At (0, 0) Back is disabled and Next is enabled.
    EXPECT_FALSE(menu.item("NextScene")->isEnabled());
    EXPECT_TRUE(menu.item("BackScene")->isEnabled());
    menu.updateSceneSteps(catalogue, true);
    EXPECT_TRUE(menu.item("NextScene")->isEnabled());
    catalogue.selectSmallScene(0, 0);
    menu.updateSceneSteps(catalogue, false);
    EXPECT_FALSE(menu.item("BackScene")->isEnabled());
    EXPECT_TRUE(menu.item("NextScene")->isEnabled());
}

TEST(MainMenu, PlaylistSubmenu)
{
    QWidget owner;
    MainMenu menu(&owner);
    Settings s = Settings::defaults();
    s.RandomPlay = s.AutoPlayMusic = true;
    menu.applySettings(s);
    for (const auto& [item, on] : {std::pair{"AutoPlayMusicMenu", true}, std::pair{"RepeatPlayMenu", true},
                                   std::pair{"RandomPlayMenu", true}, std::pair{"SinglePlayMenu", false}})
        EXPECT_EQ(menu.item(QString::fromLatin1(item))->isChecked(), on) << item;

    menu.buildPlaylistMenu({"a.mid", "b.mp3"});
    menu.buildPlaylistMenu({"a.mid", "b.mp3", "c.mp3"}); // built again, not appended
    QMenu* list = menu.submenu("MusicListMenu");
    ASSERT_EQ(list->actions().size(), 3);
    menu.markPlaylistItem(2);
    menu.markPlaylistItem(7); // out of range: the mark stays
    EXPECT_EQ(checkedIn(list), list->actions().at(2));
    int chosen = -1;
    QObject::connect(&menu, &MainMenu::playlistItemChosen, [&](int i) { chosen = i; });
    // Triggering the second entry emits its index, 1.
    list->actions().at(1)->trigger();
    EXPECT_EQ(chosen, 1);
}

// The table lists each item that carries a command, with its command and the tag it should pass.
// Several items share a command and differ only by tag.
TEST(MainMenu, EveryItemRunsItsCommandWithItsTag)
{
    QWidget owner;
    MainMenu menu(&owner);
    using C = MenuCommand;
    struct Case {
        const char* item;
        MenuCommand command;
        int tag;
    };
    const Case cases[] = {
        {"SystemSetting", C::OpenTool, 1}, {"N3", C::OpenTool, 0},  {"N48", C::OpenTool, 1},
        {"N56", C::OpenTool, 1},          {"AutoSelectSceneMenu", C::AutoSelectScene, 0},
        {"BackSentence", C::StepSentence, 1},  {"NextSentence", C::StepSentence, 2},
        {"FirstSentence", C::StepSentence, 3}, {"LastSentence", C::StepSentence, 4},
        {"BackScene", C::StepScene, 1},        {"NextScene", C::StepScene, 2},
        {"FirstScene", C::StepScene, 3},       {"LastScene", C::StepScene, 4},
        {"AutoShowBalloonMenu", C::AgentSwitch, 1}, {"AnimateAgentMenu", C::AgentSwitch, 2},
        {"AutoShowAgentMenu", C::AgentSwitch, 3},   {"AgentAutoSaveWZMenu", C::AgentSwitch, 4},
        {"N10", C::Speed, 0},  {"N18", C::Speed, 1},  {"N25", C::Speed, 2},  {"N27", C::Speed, 3},
        {"N30", C::Speed, 4},  {"N31", C::Pitch, 0},  {"N34", C::Pitch, 1},  {"N35", C::Pitch, 2},
        {"N42", C::Interval, 1}, {"N43", C::Interval, 2}, {"N44", C::Interval, 3}, {"N45", C::Interval, 4},
        {"N46", C::Interval, 5}, {"N47", C::Interval, 6}, {"N50", C::Repeat, 1}, {"N51", C::Repeat, 2},
        {"N52", C::Repeat, 3}, {"N53", C::Repeat, 4}, {"N54", C::Repeat, 5}, {"N55", C::Repeat, 6},
        {"N57", C::VoiceA, 0}, {"N58", C::VoiceA, 1}, {"N59", C::VoiceB, 0}, {"N60", C::VoiceB, 1},
        {"AutoHideMenuItem", C::AutoHide, 0},  {"AutoCenterMenuItem", C::AutoCenter, 0},
        {"PlayStopRead", C::PlayStop, 0},      {"AutoShowCWordMenuItem", C::ShowChinese, 0},
        {"AutoShowEWordMenuItem", C::ShowJapanese, 0}, {"N13", C::OpenTool, 0}, {"PaiHangMenu", C::OpenTool, 0},
        {"N8", C::OpenTool, 0}, {"MP31", C::OpenTool, 0}, {"N14", C::OpenTool, 0}, {"N41", C::OpenTool, 0},
        {"T1", C::OpenTool, 0}, {"HelpMenu", C::Help, 0}, {"AboutMenu", C::OpenTool, 0},
        {"N33", C::RestoreDefaults, 0}, {"ExitMenu", C::Exit, 0}, {"HideMenu", C::HideMenu, 0},
        {"CustomSceneManager", C::OpenTool, 0},
        {"AutoPlayMusicMenu", C::MusicMode, 1}, {"RepeatPlayMenu", C::MusicMode, 2},
        {"RandomPlayMenu", C::MusicMode, 3},    {"SinglePlayMenu", C::MusicMode, 4},
        {"BackPlayMenu", C::MusicPlay, 1}, {"N4", C::MusicPlay, 2}, {"N39", C::MusicPlay, 3},
        {"N38", C::MusicPlay, 4}, {"N37", C::OpenTool, 3},
        {"ShowReadingNone", C::ShowReading, 0}, {"ShowReadingKana", C::ShowReading, 1},
        {"ShowReadingAccent", C::ShowReading, 2},
    };
    // Without a handler an item is offered disabled and does nothing.
    EXPECT_FALSE(menu.item("AboutMenu")->isEnabled());
    menu.item("PaiHangMenu")->setVisible(true); // shown once the ranking file exists

    std::vector<std::pair<MenuCommand, int>> ran;
    int starting = 0;
    QObject::connect(&menu, &MainMenu::commandStarting, [&] { ++starting; });
    for (const Case& c : cases) {
        // `c` is captured by value, so each handler records its own command even though the loop
        // variable changes.
        auto handler = [&ran, c](int tag, bool) { ran.emplace_back(c.command, tag); };
        // A tool's items are bound one by one, by name.
        if (c.command == C::OpenTool)
            menu.setToolHandler(QString::fromLatin1(c.item), {}, handler);
        else
            menu.setHandler(c.command, handler);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        QAction* item = menu.item(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
        ran.clear();
        item->trigger();
        // Exactly one handler must run per trigger, so no item reaches two bindings.
        ASSERT_EQ(ran.size(), 1u);
        EXPECT_EQ(ran.front(), std::make_pair(c.command, c.tag));
    }
    // commandStarting fires once for each item triggered.
    EXPECT_EQ(starting, static_cast<int>(std::size(cases)));

    // Every item that runs something is in the table: a renamed or added item shows up here.
    int commandItems = 0;
    for (const QAction* a : menu.menu()->findChildren<QAction*>())
        if (MainMenu::commandOf(a))
            ++commandItems;
    // The nineteen schemes of "界面方案" are checked with the skins (SkinsTest).
    EXPECT_EQ(commandItems, static_cast<int>(std::size(cases)) + SkinBook::kCount);
}
