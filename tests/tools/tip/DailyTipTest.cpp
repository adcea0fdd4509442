/*
 * Tests how DailyTip picks and steps through tips with an injected random function, and how
 * TipWindow keeps its check box and the StartTip setting in step. Draws feeds scripted numbers and
 * counts the calls. Each Case runs a list of steps and records the text and index after every
 * step. The draw count must equal the script's length, so any extra or missing random call fails
 * the case.
 */
#include "tools/tip/DailyTip.h"
#include "tools/tip/TipWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <deque>

using namespace talvora;

namespace {

// Draws the given numbers in turn and counts the draws.
struct Draws {
    std::deque<int> next;
    int count = 0;
    std::function<int(int)> fn()
    {
        // The lambda captures this, so the Draws must outlive whatever holds the function. Once
        // the script runs out it returns 0, and every draw is checked against the bound it is
        // given.
        return [this](int bound) {
            ++count;
            const int n = next.empty() ? 0 : next.front();
            if (!next.empty())
                next.pop_front();
            EXPECT_LT(n, bound);
            return n;
        };
    }
};

enum class Step { Show, Next, Back };

struct Case {
    const char* name;
    QStringList tips;
    bool ranBefore;
    std::deque<int> draws;
    std::vector<Step> steps;
    // The tip and its position after each step.
    std::vector<std::pair<QString, int>> seen;
};

class DailyTipRules : public ::testing::TestWithParam<Case> {};

TEST_P(DailyTipRules, PickAndStep)
{
    const Case& c = GetParam();
    Draws draws{c.draws};
    DailyTip tip(c.tips, draws.fn());
    // Set after construction but before the first showing, which is where the first-run rule is
    // decided.
    tip.shownBefore = c.ranBefore;
    std::vector<std::pair<QString, int>> seen;
    for (Step s : c.steps) {
        switch (s) {
        case Step::Show: tip.showing(); break;
        case Step::Next: tip.next(); break;
        case Step::Back: tip.back(); break;
        }
        seen.emplace_back(tip.text(), tip.index());
    }
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(draws.count, static_cast<int>(c.draws.size()));
}

const QStringList kTips = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")};
using S = Step;

// On a first run, Show gives the first tip without a draw, and only the second Show draws (2 gives
// the third tip). A draw that lands on a later copy reports the first copy's index, even when the
// copies differ in case: draw 2 gives "TIP" at index 0, and Back from 0 wraps to 2. An empty list
// gives index -1 and empty text, and it never draws.
INSTANTIATE_TEST_SUITE_P(
    Tips, DailyTipRules,
    ::testing::Values(
        Case{"FirstRunStartsWithTheFirstThenRandom", kTips, false, {2},
             {S::Show, S::Show},
             {{"一", 0}, {"三", 2}}},
        Case{"LaterRunStartsRandom", kTips, true, {1}, {S::Show}, {{"二", 1}}},
        Case{"NextWrapsToTheFirst", kTips, true, {2}, {S::Show, S::Next, S::Next}, {{"三", 2}, {"一", 0}, {"二", 1}}},
        Case{"BackWrapsToTheLast", kTips, false, {}, {S::Show, S::Back, S::Back}, {{"一", 0}, {"三", 2}, {"二", 1}}},
        Case{"IdenticalTipsGoOnFromTheFirstCopy",
             {"相同", "乙", "丙", "相同"}, true, {3},
             {S::Show, S::Next},
             {{"相同", 0}, {"乙", 1}}},
        Case{"CopiesDifferingInLetterCaseAreOne",
             {"Tip", "乙", "TIP"}, true, {2},
             {S::Show, S::Back},
             {{"TIP", 0}, {"TIP", 2}}},
        Case{"EmptyListShowsNothing", {}, true, {}, {S::Show, S::Next, S::Back}, {{"", -1}, {"", -1}, {"", -1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TipWindow, CheckBoxMirrorsStartTipAndIsSavedAtClose)
{
    Settings settings = Settings::defaults();
    settings.StartTip = false;
    // The first show uses the first tip without a draw, so this single 1 is used only by the
    // second show.
    Draws draws{{1}};
    TipWindow window(kTips, settings, draws.fn());
    EXPECT_EQ(window.objectName(), QStringLiteral("TEveryDayTip"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("每日一贴")); // as the menu and the options say
    auto* autoLoad = window.findChild<QCheckBox*>(QStringLiteral("AutoLoad"));
    auto* tipShow = window.findChild<QLabel*>(QStringLiteral("TipShow"));
    ASSERT_TRUE(autoLoad && tipShow);

    window.show();
    EXPECT_FALSE(autoLoad->isChecked());
    EXPECT_EQ(tipShow->text(), QStringLiteral("一"));
    window.findChild<QPushButton*>(QStringLiteral("BackTipBtn"))->click();
    EXPECT_EQ(tipShow->text(), QStringLiteral("三"));
    autoLoad->setChecked(true);
    window.findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
    EXPECT_FALSE(window.isVisible());
    // Closing writes the box's state back into this settings object, which is why the test can
    // read it after the click.
    EXPECT_TRUE(settings.StartTip);

    // Shown again: a random tip, and Escape saves the box too.
    window.show();
    EXPECT_EQ(tipShow->text(), QStringLiteral("二"));
    autoLoad->setChecked(false);
    window.reject();
    EXPECT_FALSE(settings.StartTip);
}

} // namespace
