// Greetings, speaking gestures and reactions by character id.
#include "CastFixture.h"

using namespace talvora;
using namespace talvora::testing;

namespace {

using CastAnimationTables = CastFixture;

TEST_F(CastAnimationTables, GreetingByTheIdOfTheFileName)
{
    struct Case {
        const char* file;
        QStringList greeting;
    };
    const Case cases[] = {
        {"Leo.lxc", {"A Greet"}},
        {"LEO.v2.lxc", {"A Greet"}},
        {"Cami.lxc", {"A Wave"}},
        {"Birdie.lxc", {"A Wave", "A RestPose"}},
        {"Bonzi.lxc", {"A Greet", "A RestPose"}},
        {"Gourdy.lxc", {"A Idle1_1"}},
        {"Max.blue.lxc", {"A Wave"}},
        {"Nova.lxc", {"A Wave"}},
        // A greeting the character lacks is skipped.
        {"Joe.lxc", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        load(Speaker::A, QString::fromLatin1(c.file));
        cast.PlayGreeting(Speaker::A);
        EXPECT_EQ(played(), c.greeting);
        cast.UnloadCharacter(Speaker::A);
    }
}

TEST_F(CastAnimationTables, SpeakingGestureFacesTheListener)
{
    struct Case {
        Speaker speaker;
        const char* file;
        const char* towardsLeft;  // the listener stands further left
        const char* towardsRight; // further right
    };
    const Case cases[] = {
        {Speaker::A, "Max.lxc", "GlanceRight", "Blink"},
        {Speaker::B, "Cami.lxc", "Blink", "Blink"},
        {Speaker::A, "Gourdy.lxc", "MoveRight", "MoveLeft"},
        {Speaker::A, "Leo.lxc", "LookRight", "LookLeft"},
        {Speaker::B, "Birdie.lxc", "LookRight", "LookLeft"},
        {Speaker::B, "Pikachu.lxc", "Blink", "Blink"},
        {Speaker::A, "Pikachu.lxc", "LookRight", "LookLeft"},
        {Speaker::A, "Nova.lxc", "LookRight", "LookLeft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Speaker listener = c.speaker == Speaker::A ? Speaker::B : Speaker::A;
        const QString role = c.speaker == Speaker::A ? QStringLiteral("A ") : QStringLiteral("B ");
        load(c.speaker, QString::fromLatin1(c.file));
        load(listener, QStringLiteral("Joe.lxc"));
        cast.character(c.speaker)->setLeft(500);
        for (auto [listenerLeft, expected] : {std::pair{100, c.towardsLeft}, std::pair{900, c.towardsRight}}) {
            cast.character(listener)->setLeft(static_cast<qint16>(listenerLeft));
            cast.PlaySpeakingGesture(c.speaker);
            EXPECT_EQ(played(), QStringList{role + QString::fromLatin1(expected)}) << listenerLeft;
        }
        cast.character(listener)->setLeft(500);
        cast.PlaySpeakingGesture(c.speaker);
        EXPECT_EQ(played(), QStringList{}) << "level: no gesture";
        cast.UnloadCharacter(Speaker::A);
        cast.UnloadCharacter(Speaker::B);
    }
}

TEST_F(CastAnimationTables, ReactionsOfCharacterA)
{
    struct Case {
        const char* file;
        QStringList great, other, peek, question;
    };
    const Case cases[] = {
        {"Cami.lxc", {"A Blink"}, {"A Congratulate"}, {"A MoveRet"}, {"A Blink"}},
        {"Leo.lxc", {"A Acknowledge"}, {"A Warn"}, {"A Suggest"}, {"A Idle1_1"}},
        {"Max.lxc", {"A Acknowledge"}, {"A Alert"}, {"A Alert"}, {"A Blink"}},
        {"Birdie.lxc", {"A Congratulate"}, {"A Alert"}, {"A Decline"}, {"A Blink"}},
        {"Bonzi.lxc", {"A PleasedHard"}, {"A Giggle"}, {"A Explain", "A RestPose"}, {"A Blink"}},
        {"Waxylite.lxc", {"A Acknowledge"}, {"A Blinking"}, {"A Blinking"}, {"A Rocking"}},
        {"Nova.lxc", {"A Blink"}, {"A Blink"}, {"A Blink"}, {"A Blink"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        load(Speaker::A, QString::fromLatin1(c.file));
        cast.PlayAnswerReaction(QStringLiteral("Great"));
        EXPECT_EQ(played(), c.great);
        cast.PlayAnswerReaction(QStringLiteral("great"));
        EXPECT_EQ(played(), c.other) << "only \"Great\" itself is great";
        cast.PlayPeekReaction();
        EXPECT_EQ(played(), c.peek);
        cast.PlayQuestionReaction();
        EXPECT_EQ(played(), c.question);
        cast.UnloadCharacter(Speaker::A);
    }
}

} // namespace
