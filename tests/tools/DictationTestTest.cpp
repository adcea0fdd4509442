#include "tools/DictationTest.h"

#include <gtest/gtest.h>

#include <map>

using namespace talvora;
using O = DictationTest::Outcome;
using S = DictationTest::ButtonState;

namespace {

// Two big scenes of two small scenes; the number of sentences of each test is given.
class FakeSource : public SceneTestSource {
public:
    std::optional<QString> custom;
    QStringList customNames;
    std::map<std::pair<int, int>, int> sizes{{{0, 0}, 3}, {{0, 1}, 4}, {{1, 0}, 7}, {{1, 1}, 2}};
    std::map<int, int> customSizes;

    std::optional<QString> customGroup() const override { return custom; }
    QStringList bigScenes() const override { return {QStringLiteral("问候"), QStringLiteral("车站")}; }
    QStringList smallScenes(int) const override { return {QStringLiteral("一"), QStringLiteral("二")}; }
    QStringList customScenes() const override { return customNames; }
    static QStringList lines(const QString& prefix, int n)
    {
        QStringList out{QStringLiteral("a line without the three spaces")};
        for (int i = 0; i < n; ++i)
            out.append(prefix + QString::number(i) + QStringLiteral("   译") + QString::number(i));
        return out;
    }
    QStringList sentenceLines(int big, int small) override
    {
        return lines(QStringLiteral("文%1%2-").arg(big).arg(small), sizes[{big, small}]);
    }
    std::optional<QStringList> customSentenceLines(int index) override
    {
        if (!customSizes.count(index))
            return std::nullopt;
        return lines(QStringLiteral("自%1-").arg(index), customSizes[index]);
    }
};

// Answers every question of the current test, right or wrong as `right` says.
void answerAll(DictationTest& t, bool right)
{
    for (int q = 0; q < t.questionCount(); ++q) {
        t.click(right ? t.sentence() : QStringLiteral("x"));
        if (t.state() == S::Scored)
            t.click(QStringLiteral("x"));
    }
}

} // namespace

TEST(DictationTest, ScoresAndButtonStatesThroughATest)
{
    FakeSource source;
    DictationTest t(source);
    t.start({0, 0});
    EXPECT_EQ(t.testName(), QStringLiteral("问候-一"));
    ASSERT_EQ(t.questionCount(), 3);
    EXPECT_EQ(t.sentence(), QStringLiteral("文00-0"));
    EXPECT_EQ(t.state(), S::Answering);
    EXPECT_EQ(t.click(QStringLiteral(" \t")), O::Blank);
    EXPECT_EQ(t.state(), S::Answering);
    EXPECT_EQ(t.click(QStringLiteral("文00-0")), O::Right);
    EXPECT_EQ(t.state(), S::Scored);
    EXPECT_EQ(t.click(QStringLiteral("anything")), O::NextQuestion);
    EXPECT_EQ(t.click(QStringLiteral("wrong")), O::Wrong);
    EXPECT_EQ(t.click(QStringLiteral("x")), O::NextQuestion);
    EXPECT_EQ(t.state(), S::AnsweringLast);
    EXPECT_EQ(t.click(t.sentence()), O::RightAndFinished);
    EXPECT_EQ(t.state(), S::Finished);
    EXPECT_EQ(std::make_tuple(t.right(), t.wrong(), t.score()), std::make_tuple(2, 1, 66));
    EXPECT_EQ(t.click(QStringLiteral("x")), O::NextTest);
    EXPECT_EQ(t.testName(), QStringLiteral("问候-二"));
    EXPECT_EQ(std::make_tuple(t.right(), t.wrong(), t.score(), t.questionIndex()), std::make_tuple(0, 0, 0, 0));
}

TEST(DictationTest, FullMarksDependOnTheNumberOfQuestions)
{
    FakeSource source;
    struct Case {
        int big, small, score;
    };
    for (const Case c : {Case{0, 0, 99}, Case{0, 1, 100}, Case{1, 0, 98}}) {
        DictationTest t(source);
        t.start({c.big, c.small});
        answerAll(t, true);
        EXPECT_EQ(t.score(), c.score) << t.questionCount();
    }
}

TEST(DictationTest, PeeksCountOnceAndRechoosingKeepsTheCounters)
{
    FakeSource source;
    DictationTest t(source);
    t.start({0, 1});
    EXPECT_TRUE(t.peek(t.mask()));
    EXPECT_FALSE(t.peek(t.sentence())); // the hint shows the sentence already
    EXPECT_EQ(t.peeked(), 1);
    t.click(QStringLiteral("x"));
    EXPECT_FALSE(t.peek(t.sentence())); // after scoring
    EXPECT_EQ(t.peeked(), 1);

    // The test under way again: first question, counters kept; right never exceeds N.
    for (int round = 0; round < 3; ++round) {
        t.choose(t.scenes().group(), t.scenes().test());
        answerAll(t, true);
    }
    EXPECT_EQ(t.questionIndex(), 3);
    EXPECT_EQ(t.right(), 4);
    EXPECT_EQ(t.wrong(), 1);
    EXPECT_EQ(t.peeked(), 1);
    t.choose(1, 0); // another test: fresh counters
    EXPECT_EQ(std::make_tuple(t.right(), t.wrong(), t.peeked()), std::make_tuple(0, 0, 0));
}

TEST(DictationTest, AdvancingFollowsTheMenuAcrossGroupsAndWraps)
{
    FakeSource source;
    auto order = [&source](int steps) {
        DictationTest t(source);
        t.start({1, 1});
        QStringList names{t.testName()};
        for (int i = 0; i < steps; ++i) {
            answerAll(t, false);
            EXPECT_EQ(t.click(QStringLiteral("x")), O::NextTest);
            names.append(t.testName());
        }
        return names;
    };
    EXPECT_EQ(order(2), (QStringList{"车站-二", "问候-一", "问候-二"}));

    source.custom = QStringLiteral("自定义情景对话");
    source.customNames = {QStringLiteral("甲"), QStringLiteral("乙")};
    source.customSizes = {{0, 1}, {1, 2}};
    EXPECT_EQ(order(4), (QStringList{"车站-二", "自定义情景对话-甲", "自定义情景对话-乙", "问候-一", "问候-二"}));
}

TEST(DictationTest, AnEmptyTestAsksNothingAndAMissingCustomSceneFallsBack)
{
    FakeSource source;
    source.sizes[{1, 1}] = 0;
    DictationTest t(source);
    t.start({1, 1});
    EXPECT_EQ(t.questionCount(), 0);
    EXPECT_FALSE(t.hasQuestion());
    EXPECT_EQ(t.sentence(), QString());
    EXPECT_EQ(t.click(QStringLiteral("x")), O::NoQuestion);
    EXPECT_FALSE(t.peek(QString()));

    source.custom = QStringLiteral("自定义情景对话");
    source.customNames = {QStringLiteral("甲")};
    DictationTest c(source);
    c.start({0, 0});
    c.choose(0, 0); // the custom scene has no sentences in the library
    EXPECT_EQ(std::make_pair(c.scenes().group(), c.scenes().test()), std::make_pair(1, 0));
    EXPECT_EQ(c.testName(), QStringLiteral("问候-一"));
}

// The test menu opens on the dialogue the reader is on, a custom one included.
TEST(DictationTest, OpensOnTheReadersDialogue)
{
    struct Case {
        const char* what;
        ReaderScene reader;
        bool customGroup;
        const char* opened;
    };
    const Case cases[] = {
        {"built-in", {1, 1, std::nullopt}, true, "车站-二"},
        {"built-in, no custom group", {1, 0, std::nullopt}, false, "车站-一"},
        {"custom", {0, 0, 1}, true, "自定义情景对话-乙"},
        {"custom, first", {1, 1, 0}, true, "自定义情景对话-甲"},
        {"custom past the list", {0, 0, 5}, true, "问候-一"},
        {"custom without sentences", {0, 0, 2}, true, "问候-一"},
        {"built-in past the catalogue", {4, 0, std::nullopt}, true, "问候-一"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSource source;
        if (c.customGroup) {
            source.custom = QStringLiteral("自定义情景对话");
            source.customNames = {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")};
            source.customSizes = {{0, 1}, {1, 2}};
        }
        DictationTest t(source);
        t.start(c.reader);
        EXPECT_EQ(t.testName(), QString::fromUtf8(c.opened));
    }
}
