#include "reader/ReadingEngine.h"
#include "EngineFixture.h"

using namespace talvora;
using talvora::testing::EngineFixture;
using talvora::testing::FakeCast;

namespace {

constexpr Speaker A = Speaker::A;
constexpr Speaker B = Speaker::B;

} // namespace

TEST_F(EngineFixture, SpeakersTakeTurnsAndTheSceneStartsAgain)
{
    engine->StartReading();
    readUntil(5);
    const std::vector<std::pair<Speaker, QString>> expected{
        {A, "b0s0-0"}, {B, "b0s0-1"}, {A, "b0s0-2"}, {B, "b0s0-0"}, {A, "b0s0-1"}};
    EXPECT_EQ(cast->speakers(), expected);
}

TEST_F(EngineFixture, ThreeRepeatsAlternateTheSpeakerAtEveryUtterance)
{
    settings.AgentRepeat = 3;
    engine->StartReading();
    readUntil(6);
    const std::vector<std::pair<Speaker, QString>> expected{
        {A, "b0s0-0"}, {B, "b0s0-0"}, {A, "b0s0-0"}, {B, "b0s0-1"}, {A, "b0s0-1"}, {B, "b0s0-1"}};
    EXPECT_EQ(cast->speakers(), expected);
}

TEST_F(EngineFixture, ThePauseRunsFromTheEndOfEachUtterance)
{
    settings.AnimateAgent = true;
    engine->StartReading();
    readUntil(3);
    // Gesture 500 ms, speech 1500 ms, then the 3000 ms pause; the listener's wait is ignored.
    EXPECT_EQ(cast->spoken[0].at, 500);
    EXPECT_EQ(cast->spoken[1].at - cast->spoken[0].at, 1500 + 3000 + 500);
    engine->chooseIntervalSeconds(1);
    readUntil(4);
    EXPECT_EQ(cast->spoken[3].at - cast->spoken[2].at, 1500 + 1000 + 500);
    EXPECT_EQ(settings.AgentInterval, 1000);
}

TEST_F(EngineFixture, AutomaticSceneChangeAfterTheLastSentence)
{
    settings.AutoSelectScene = true;
    engine->StartReading();
    readUntil(4);
    EXPECT_EQ(cast->speakers().back().second, QStringLiteral("b0s1-0"));
    EXPECT_EQ(catalogue->smallScene, 1);
}

TEST_F(EngineFixture, SentenceCommands)
{
    engine->StartReading();
    clock.advance(0);
    ASSERT_EQ(cast->spoken.size(), 1u);
    // "上一句" right after sentence 0: index -1 reads sentence 0 again, at once.
    engine->stepSentence(SentenceStep::Back);
    clock.advance(0);
    ASSERT_EQ(cast->spoken.size(), 2u);
    EXPECT_EQ(cast->speakers().back(), std::make_pair(B, QStringLiteral("b0s0-0")));
    // "最后一句" reads the last sentence at once; the next tick passes the end.
    engine->stepSentence(SentenceStep::Last);
    clock.advance(0);
    ASSERT_EQ(cast->spoken.size(), 3u);
    EXPECT_EQ(cast->speakers().back().second, QStringLiteral("b0s0-2"));
    EXPECT_EQ(engine->sentenceIndex(), 3);
    readUntil(4);
    EXPECT_EQ(cast->speakers().back().second, QStringLiteral("b0s0-0"));
    EXPECT_GE(cast->stopAllCount, 2);
}

TEST_F(EngineFixture, LoweringTheRepeatCountBelowTheCounter)
{
    settings.AgentRepeat = 3;
    engine->StartReading();
    readUntil(2);
    EXPECT_EQ(engine->repeatCounter(), 2);
    engine->chooseRepeats(1);
    readUntil(5);
    const auto said = cast->speakers();
    EXPECT_EQ(said[2].second, QStringLiteral("b0s0-0"));
    EXPECT_EQ(said[3].second, QStringLiteral("b0s0-1"));
    EXPECT_EQ(said[4].second, QStringLiteral("b0s0-2"));
    EXPECT_EQ(engine->repeatCounter(), 2);
}

TEST_F(EngineFixture, LateEventsOfTheListenerAndDictationChangeNothing)
{
    engine->StartReading();
    readUntil(1);
    ASSERT_TRUE(engine->isSpeaking());
    engine->requestCompleted(B); // the listener
    EXPECT_TRUE(engine->isSpeaking());
    EXPECT_FALSE(engine->readTimer()->isActive());

    CharacterEventSink dictation; // takes the events of its model sentence and does nothing
    engine->setEventSink(&dictation);
    engine->requestCompleted(A);
    EXPECT_TRUE(engine->isSpeaking());
    EXPECT_FALSE(engine->readTimer()->isActive());
    engine->setEventSink(nullptr);
}

TEST_F(EngineFixture, StopAndStartItem)
{
    engine->StartReading();
    EXPECT_EQ(engine->playStopTag(), 0);
    engine->PlayStopReadClick();
    EXPECT_FALSE(engine->isReading());
    EXPECT_EQ(engine->playStopTag(), 1);
    const std::size_t said = cast->spoken.size();
    clock.advance(60000);
    EXPECT_EQ(cast->spoken.size(), said);
    engine->PlayStopReadClick();
    clock.advance(0);
    EXPECT_EQ(cast->spoken.size(), said + 1);
    EXPECT_EQ(engine->playStopTag(), 0);
}
