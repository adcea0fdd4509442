#include "reader/WordBarLayout.h"

#include <gtest/gtest.h>

using namespace talvora::wordbar;

TEST(WordBarLayout, WidthForASentence)
{
    struct Case {
        int need, screen, expected;
    };
    const Case cases[] = {
        {200, 1280, 428}, {428, 1280, 428}, {600, 1280, 616}, {1279, 1280, 1295}, {1280, 1280, 1280}, {3000, 1280, 1280},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fittedWidth(c.need, c.screen), c.expected) << c.need;
    EXPECT_EQ(needWidth({"j", 300, 20}, {"c", 200, 20}), 312);
    EXPECT_EQ(needWidth({"j", 300, 20, false}, {"c", 200, 20}), 212);
    EXPECT_EQ(needWidth({"j", 100, 20}, {"c", 200, 20}), 212);
}

TEST(WordBarLayout, TwoShortLinesKeepTheBaseHeight)
{
    const Layout l = layout(428, {"短い", 80, 20}, {"短", 40, 18}, true);
    EXPECT_EQ(l.barHeight, kBaseHeight);
    EXPECT_EQ(l.clientHeight, kBarTop + kBaseHeight + 2);
    EXPECT_EQ(l.english.top(), (51 - 18 - 20) / 3);
    EXPECT_EQ(l.chinese.top(), 20 + 2 * ((51 - 18 - 20) / 3));
    EXPECT_FALSE(l.englishWrapped);
    EXPECT_TRUE(l.englishHint.isEmpty());
}

TEST(WordBarLayout, ScreenWideSentenceWrapsOrIsCut)
{
    const Label english{"とても長い文", 1500, 20};
    const Label chinese{"短", 100, 18};
    const Layout wrapped = layout(1280, english, chinese, true);
    EXPECT_TRUE(wrapped.englishWrapped);
    EXPECT_EQ(wrapped.english.width(), 1280 - 12 - 16);
    EXPECT_EQ(wrapped.english.height(), 40);
    EXPECT_EQ(wrapped.barHeight, 20 + kBaseHeight + kBaseTop); // one line more than the base
    EXPECT_EQ(wrapped.english.top(), kBaseTop);
    EXPECT_EQ(wrapped.chinese.top(), 40 + 2 * kBaseTop);
    EXPECT_EQ(wrapped.englishHint, english.text);

    const Layout cut = layout(1280, english, chinese, false);
    EXPECT_FALSE(cut.englishWrapped);
    EXPECT_EQ(cut.barHeight, kBaseHeight);
    EXPECT_EQ(cut.englishHint, english.text);

    // Both lines too wide: the heights add up.
    const Layout both = layout(1280, english, {"很长的中文", 1400, 18}, true);
    EXPECT_EQ(both.barHeight, 18 + 20 + kBaseHeight + kBaseTop);
}

TEST(WordBarLayout, SingleLineIsAtLeast33High)
{
    const Layout onlyChinese = layout(428, {"j", 50, 20, false}, {"短", 40, 12}, true);
    EXPECT_EQ(onlyChinese.barHeight, 33);
    EXPECT_EQ(onlyChinese.chinese.top(), (33 - 12) / 2);
    const Layout tall = layout(428, {"j", 50, 30, true}, {"c", 40, 12, false}, true);
    EXPECT_EQ(tall.barHeight, 40);
}

TEST(WordBarLayout, SnappingToTheWorkArea)
{
    const QRect work(0, 0, 1280, 760); // a taskbar of 40 pixels at the bottom
    struct Case {
        QRect window;
        int distance;
        QPoint expected;
    };
    const Case cases[] = {
        {{10, 300, 428, 55}, 18, {0, 300}},      // 10 pixels from the left edge snaps
        {{10, 300, 428, 55}, 1, {10, 300}},      // without magnetic docking it stays
        {{400, 690, 428, 55}, 18, {400, 705}},   // 15 pixels above the taskbar: bottom on its top
        {{400, 5, 428, 55}, 18, {400, 0}},
        {{840, 300, 428, 55}, 18, {852, 300}},   // 12 pixels from the right edge
        {{-50, -20, 428, 55}, 1, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(snapToWorkArea(c.window, work, c.distance), c.expected) << c.window.x() << "," << c.window.y();
}

TEST(WordBarLayout, AutoHideAndSlide)
{
    EXPECT_TRUE(autoHideApplies(true, 5, 18));
    EXPECT_FALSE(autoHideApplies(true, 5, 1));
    EXPECT_FALSE(autoHideApplies(false, 0, 18));
    const QRect bar(100, 5, 428, 55);
    const QRect hidden = slideTarget(bar, false, 2);
    EXPECT_EQ(hidden, QRect(100, 4 - 55, 428, 55));
    EXPECT_EQ(slideTarget(hidden, true, 2).top(), 0);
    EXPECT_EQ(slideStep(bar, hidden, 0), bar);
    EXPECT_EQ(slideStep(bar, hidden, 200).top(), 5 + (-51 - 5) * 200 / 400);
    EXPECT_EQ(slideStep(bar, hidden, 400), hidden);
    EXPECT_TRUE(pointerNearWindow(bar, {93, 30}, {4, 4}));
    EXPECT_FALSE(pointerNearWindow(bar, {50, 300}, {4, 4}));
}

TEST(WordBarLayout, FittedLeft)
{
    EXPECT_EQ(fittedLeft(10, 428, 1280, true), (1280 - 428) / 2);
    EXPECT_EQ(fittedLeft(1000, 428, 1280, false), 852);
    EXPECT_EQ(fittedLeft(100, 428, 1280, false), 100);
}
