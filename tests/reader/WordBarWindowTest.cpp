#include "reader/WordBarWindow.h"
#include "support/Clock.h"
#include "BuiltInSentences.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace talvora;

namespace {

struct WordBarFixture : ::testing::Test {
    VirtualClock clock;
    Settings settings = Settings::defaults();
    std::unique_ptr<WordBarWindow> bar;
    QPoint pointer{2000, 2000};

    void SetUp() override
    {
        Clock::setInstance(&clock);
        settings.EFontName = settings.CFontName = QStringLiteral("DejaVu Sans");
        settings.ShowReading = 0; // the bar's own layout; the readings have tests of their own
        bar = std::make_unique<WordBarWindow>(settings);
        bar->setScreenGeometry({0, 0, 1280, 800}, {0, 0, 1280, 760});
        bar->pointerPosition = [this] { return pointer; };
        bar->applyLabelSettings();
    }
    void TearDown() override
    {
        bar.reset();
        Clock::setInstance(nullptr);
    }
    QString textOfWidth(int pixels) const
    {
        const QFontMetrics m(bar->englishWord()->font());
        QString s;
        while (m.horizontalAdvance(s + u'x') <= pixels)
            s += u'x';
        return s;
    }
};

} // namespace

TEST_F(WordBarFixture, FitsItsWidthToTheSentenceAndCentres)
{
    bar->move(10, 100);
    bar->showSentence(QStringLiteral("短い"), QStringLiteral("短"));
    EXPECT_EQ(bar->width(), 428);
    EXPECT_EQ(bar->x(), (1280 - 428) / 2);
    EXPECT_EQ(bar->height(), 2 + 51 + 2);

    const QString wide = textOfWidth(600);
    const int need = QFontMetrics(bar->englishWord()->font()).horizontalAdvance(wide) + 12;
    bar->showSentence(wide, QStringLiteral("中"));
    EXPECT_EQ(bar->width(), need + 16);
    EXPECT_EQ(bar->englishWord()->toolTip(), QString());
}

TEST_F(WordBarFixture, ScreenWideSentenceWrapsWithShowFullAndIsCutWithout)
{
    const QString wide = textOfWidth(1500);
    bar->showSentence(wide, QStringLiteral("中"));
    EXPECT_EQ(bar->width(), 1280);
    EXPECT_TRUE(bar->englishWord()->wordWrap());
    EXPECT_GT(bar->wordShowBar()->height(), 51);
    EXPECT_EQ(bar->englishWord()->toolTip(), wide);

    settings.ShowFull = false;
    bar->showSentence(wide + u'y', QStringLiteral("中"));
    EXPECT_FALSE(bar->englishWord()->wordWrap());
    EXPECT_EQ(bar->wordShowBar()->height(), 51);
    EXPECT_EQ(bar->englishWord()->toolTip(), wide + u'y');
}

TEST_F(WordBarFixture, NoResizeOrMoveWhileTheMenuIsOpen)
{
    bar->showSentence(QStringLiteral("短い"), QStringLiteral("短"));
    const QRect before = bar->geometry();
    bar->dragging = bar->rightButton = true; // a right click opened the menu
    const QString wide = textOfWidth(900);
    bar->showSentence(wide, QStringLiteral("中"));
    EXPECT_EQ(bar->geometry(), before);
    EXPECT_EQ(bar->englishWord()->toolTip(), wide);

    // However the menu closes, the bar is free again and takes the sentence that came meanwhile.
    bar->menuClosed();
    EXPECT_FALSE(bar->dragging || bar->rightButton);
    EXPECT_GT(bar->width(), 900);
    EXPECT_EQ(bar->englishWord()->toolTip(), QString());
}

TEST_F(WordBarFixture, SnapsToTheWorkAreaAfterAMove)
{
    struct Case {
        bool magnetic;
        QPoint drop, expected;
    };
    const Case cases[] = {{true, {10, 300}, {0, 300}}, {false, {10, 300}, {10, 300}}, {true, {300, 690}, {300, 705}}};
    for (const Case& c : cases) {
        settings.AutoCiXing = c.magnetic;
        bar->applyLabelSettings();
        bar->setGeometry(QRect(c.drop, QSize(428, 55)));
        bar->SnapToWorkArea();
        EXPECT_EQ(bar->pos(), c.expected) << c.magnetic;
    }
}

TEST_F(WordBarFixture, AutoHideSlidesUpOnlyAtTheTopEdge)
{
    settings.AutoHide = true;
    bar->setGeometry(300, 5, 428, 55);
    clock.advance(400); // the auto-hide check runs every 400 ms; the slide takes 400 ms
    clock.advance(399);
    EXPECT_GT(bar->y(), 2 - 55);
    clock.advance(20);
    EXPECT_EQ(bar->y(), 2 - 55);

    pointer = {400, 20}; // over the place the bar slides down to
    bar->SlideWordBar(true);
    clock.advance(420);
    EXPECT_EQ(bar->y(), 0);

    settings.AutoCiXing = false; // snap distance 1: a bar at top 5 never hides
    bar->applyLabelSettings();
    pointer = {2000, 2000};
    bar->move(300, 5);
    clock.advance(2000);
    EXPECT_EQ(bar->y(), 5);
}

TEST_F(WordBarFixture, SceneTitleBetweenScenes)
{
    bar->showSentence(QStringLiteral("文"), QStringLiteral("句"));
    bar->showSceneCaption(QStringLiteral("问候与介绍 — 初次见面"));
    EXPECT_TRUE(bar->englishWord()->text().isEmpty());
    EXPECT_FALSE(bar->sceneContent()->isHidden());
    EXPECT_EQ(bar->width(), bar->sceneContent()->width() + 2 * 6 + 12);
    bar->hideSceneLabel();
    EXPECT_TRUE(bar->sceneContent()->isHidden());
}

TEST_F(WordBarFixture, ToolModeParksTheBarAtTheTopAndRestoresIt)
{
    bar->move(300, 400);
    bar->EnterToolMode();
    EXPECT_EQ(bar->y(), 0);
    EXPECT_TRUE(settings.AutoHide);
    bar->LeaveToolMode();
    EXPECT_EQ(bar->y(), 400);
    EXPECT_FALSE(settings.AutoHide);
}

TEST_F(WordBarFixture, TurningAutoHideOnBringsALowBarUpToTheEdgeAndLeavesAHighOneAlone)
{
    struct Case {
        int top, expectedTop;
    };
    // A bar within the docking distance stays put; one further down comes up to it. Either
    // way the bar then slides to the top edge and hides when the pointer is away.
    for (const Case& c : {Case{5, 5}, Case{18, 18}, Case{400, 18}}) {
        settings.AutoHide = false;
        bar->setGeometry(300, c.top, 428, 55);
        bar->AutoHideMenuItemClick(true);
        EXPECT_EQ(bar->y(), c.expectedTop) << c.top;
        EXPECT_TRUE(settings.AutoHide);
        clock.advance(1200);
        EXPECT_EQ(bar->y(), 2 - 55) << c.top;
    }
    bar->AutoHideMenuItemClick(false);
    EXPECT_EQ(bar->y(), 0);
    EXPECT_FALSE(settings.AutoHide);
}

TEST_F(WordBarFixture, ACutSentenceIsReadableInFullFromTheHint)
{
    settings.ShowFull = false;
    bar->applyLabelSettings();
    const QString wide = textOfWidth(1500);
    bar->showSentence(wide, QStringLiteral("中"));
    const QPoint overJapanese = bar->englishWord()->mapTo(bar.get(), QPoint(5, 5));
    const QPoint overChinese = bar->chineseWord()->mapTo(bar.get(), QPoint(5, 5));
    EXPECT_EQ(bar->hintAt(overJapanese), wide);
    EXPECT_EQ(bar->hintAt(overChinese), QString()); // the translation fits: no hint
    EXPECT_EQ(bar->hintAt(QPoint(-5, -5)), QString());
}

TEST_F(WordBarFixture, ReadingsTakeALineAboveTheJapaneseOnlyWhenShown)
{
    const QString sentence = QStringLiteral("今日は三時に友達と会いました。");
    struct Case {
        int showReading;
        bool ruby;
    };
    int lastHeight = 0;
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
        const Settings before = settings;
        settings.ShowReading = c.showReading;
        bar->settingsChanged(SettingsChange(before, settings));
        bar->showSentence(sentence, QStringLiteral("今天三点见了朋友。"));
        SCOPED_TRACE(c.showReading);
        EXPECT_EQ(bar->rubyWord()->isVisibleTo(bar.get()), c.ruby);
        EXPECT_EQ(bar->englishWord()->isVisibleTo(bar.get()), !c.ruby);
        // Each mode adds to the one before: nothing, the readings, the accent above them.
        EXPECT_GT(bar->height(), lastHeight);
        lastHeight = bar->height();
        if (c.ruby) {
            const RubyLine line = bar->rubyWord()->line();
            EXPECT_GE(bar->rubyWord()->height(), std::ceil(line.size().height()));
            EXPECT_LE(bar->rubyWord()->geometry().bottom(), bar->chineseWord()->geometry().top());
            EXPECT_EQ(bar->rubyWord()->ruby().marked(),
                      QStringLiteral("{今日|きょう}は{三時|さんじ}に{友達|ともだち}と{会|あ}いました。"));
        }
    }
    EXPECT_EQ(bar->height(), 2 + 51 + 2 + bar->rubyWord()->height() - bar->englishWord()->fontMetrics().height());
    // With the Japanese line hidden the readings go with it.
    settings.AutoShowEWord = false;
    bar->applyLabelSettings();
    EXPECT_FALSE(bar->rubyWord()->isVisibleTo(bar.get()));
}

TEST_F(WordBarFixture, TheLongestSentenceWithReadingsFitsASmallScreen)
{
    settings.ShowReading = 2;
    bar->setScreenGeometry({0, 0, 800, 600}, {0, 0, 800, 570});
    bar->applyLabelSettings();
    const auto [japanese, chinese] = talvora::testing::longestBuiltInSentence();
    bar->showSentence(japanese, chinese);
    EXPECT_LE(bar->width(), 800);
    EXPECT_LE(bar->height(), 600 / 4);
    const RubyLine line = bar->rubyWord()->line(bar->rubyWord()->width());
    EXPECT_LE(line.width(), bar->rubyWord()->width());
    EXPECT_LE(line.size().height(), bar->rubyWord()->height());
    EXPECT_LE(bar->rubyWord()->geometry().bottom(), bar->chineseWord()->geometry().top());
}
