#include "reader/MainMenu.h"
#include "FakePackage.h"
#include "library/SceneCatalogue.h"
#include "support/TextTable.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace talvora;

namespace {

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
    const Case cases[] = {{3000, 1, "N44", "N50"}, {10000, 10, "N48", "N56"}, {6000, 7, "N47", "N56"},
                          {2500, 6, "N48", "N55"}};
    for (const Case& c : cases) {
        s.AgentInterval = c.interval;
        s.AgentRepeat = c.repeat;
        menu.applySettings(s);
        EXPECT_EQ(checkedIn(menu.submenu("AgentIntervalMenu"))->objectName(), QString::fromLatin1(c.intervalItem));
        EXPECT_EQ(checkedIn(menu.submenu("AgentRepeatMenu"))->objectName(), QString::fromLatin1(c.repeatItem));
    }
    EXPECT_EQ(checkedIn(menu.submenu("AgentSuDuMenu"))->text(), QStringLiteral("正常速度"));
    EXPECT_EQ(checkedIn(menu.submenu("AgentAFYMenu"))->objectName(), QStringLiteral("N58"));
    EXPECT_EQ(checkedIn(menu.submenu("AgentBFYMenu"))->objectName(), QStringLiteral("N59"));
    EXPECT_TRUE(menu.item("AutoCenterMenuItem")->isChecked());
    EXPECT_FALSE(menu.item("AutoHideMenuItem")->isChecked());
    EXPECT_EQ(menu.item("ExitMenu")->text(), QStringLiteral("退出(&X)"));
    EXPECT_FALSE(menu.item("PaiHangMenu")->isVisible());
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
    ASSERT_EQ(scenes->actions().size(), 4);
    EXPECT_EQ(scenes->actions().at(3)->text(), QStringLiteral("车站"));
    EXPECT_EQ(scenes->actions().at(3)->menu()->actions().size(), 3);

    int chosenBig = -1, chosenSmall = -1;
    QObject::connect(&menu, &MainMenu::smallSceneChosen, [&](int b, int s) { chosenBig = b; chosenSmall = s; });
    scenes->actions().at(3)->menu()->actions().at(2)->trigger();
    EXPECT_EQ(std::make_pair(chosenBig, chosenSmall), std::make_pair(1, 2));

    catalogue.selectSmallScene(1, 2);
    menu.markScene(catalogue);
    EXPECT_TRUE(scenes->actions().at(3)->isChecked());
    EXPECT_TRUE(scenes->actions().at(3)->menu()->actions().at(2)->isChecked());
    EXPECT_FALSE(scenes->actions().at(2)->isChecked());

    // "下一组小情景" is disabled on the last small scene of a big scene unless automatic change is on.
    menu.updateSceneSteps(catalogue, false);
    EXPECT_FALSE(menu.item("NextScene")->isEnabled());
    EXPECT_TRUE(menu.item("BackScene")->isEnabled());
    menu.updateSceneSteps(catalogue, true);
    EXPECT_TRUE(menu.item("NextScene")->isEnabled());
    catalogue.selectSmallScene(0, 0);
    menu.updateSceneSteps(catalogue, false);
    EXPECT_FALSE(menu.item("BackScene")->isEnabled());
    EXPECT_TRUE(menu.item("NextScene")->isEnabled());
}
