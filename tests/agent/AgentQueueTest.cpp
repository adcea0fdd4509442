// The request queue of a character: order, events, Wait across characters and StopAll.
#include "AgentFixture.h"

#include "agent/CharacterWindow.h"
#include "agent/SpeechBalloon.h"

using namespace talvora;
using namespace talvora::testing;
using agent::AgentRequest;

namespace {

using AgentQueue = AgentFixture;

TEST_F(AgentQueue, RequestsRunInQueueOrderEachWithStartAndCompletion)
{
    agent::AgentCharacter* a = load(agentA, QStringLiteral("Cami"));
    a->Show(1);
    a->Play(QStringLiteral("Wave"));
    a->Speak(QStringLiteral("\\Spd=130\\ こんにちは"));
    EXPECT_TRUE(log.lines.isEmpty()) << "nothing starts inside the call";
    clock.advance(5000);
    const QStringList expected = {"A+Show 1@0", "A-Show 1@0", "A+Play Wave@0", "A-Play Wave@400", "A+Speak@400",
                                  "A-Speak@900"};
    EXPECT_EQ(log.lines, expected);
    ASSERT_EQ(speech.calls.size(), 1);
    EXPECT_EQ(speech.calls[0].text, QStringLiteral("\\Spd=130\\ こんにちは"));
}

TEST_F(AgentQueue, ShowPlaysTheShowingAnimationOnlyWhenAskedAndOnlyOnce)
{
    struct Case {
        int fast;
        qint64 completesAt;
    };
    for (const Case& c : {Case{0, 300}, Case{1, 0}}) {
        SCOPED_TRACE(c.fast);
        agent::TAgent control(speech);
        QStringList lines;
        QObject::connect(&control, &agent::TAgent::OnRequestComplete,
                         [&](const agent::Request&) { lines.append(QString::number(clock.nowMs())); });
        const qint64 start = clock.nowMs();
        ASSERT_TRUE(control.Characters().Load(QStringLiteral("Leo"), makeTestCharacter(QStringLiteral("Leo"))));
        agent::AgentCharacter* leo = control.Characters().Character(QStringLiteral("Leo"));
        EXPECT_FALSE(leo->Visible());
        leo->Show(c.fast);
        leo->Show(0); // already visible by then: completes at once
        clock.advance(1000);
        EXPECT_TRUE(leo->Visible());
        EXPECT_TRUE(leo->window()->isVisible());
        EXPECT_EQ(lines, (QStringList{QString::number(start + c.completesAt), QString::number(start + c.completesAt)}));
    }
}

TEST_F(AgentQueue, AnUnknownAnimationIsRefusedAndQueuesNothing)
{
    agent::AgentCharacter* a = load(agentA, QStringLiteral("Cami"));
    EXPECT_EQ(a->Play(QStringLiteral("Somersault")), nullptr);
    EXPECT_NE(a->Play(QStringLiteral("wave")), nullptr) << "names match in any case";
    clock.advance(1000);
    EXPECT_EQ(log.lines, (QStringList{"A+Play Wave@0", "A-Play Wave@400"}));
}

TEST_F(AgentQueue, WaitMakesTheCharactersSpeakInTurn)
{
    agent::AgentCharacter* a = load(agentA, QStringLiteral("Cami"));
    agent::AgentCharacter* b = load(agentB, QStringLiteral("Leo"));
    const agent::Request first = a->Speak(QStringLiteral("あいう"));
    b->Wait(first);
    const agent::Request second = b->Speak(QStringLiteral("えお"));
    a->Wait(second);
    a->Speak(QStringLiteral("か"));
    clock.advance(5000);
    const QStringList expected = {"A+Speak@0", "B+Wait@0",  "A-Speak@300", "B-Wait@300", "B+Speak@300",
                                  "A+Wait@300", "B-Speak@500", "A-Wait@500", "A+Speak@500", "A-Speak@600"};
    EXPECT_EQ(log.lines, expected);
    EXPECT_EQ(first->status(), AgentRequest::Complete);
}

TEST_F(AgentQueue, StopAllCompletesEveryRequestAtOnceInQueueOrder)
{
    agent::AgentCharacter* a = load(agentA, QStringLiteral("Cami"));
    agent::AgentCharacter* b = load(agentB, QStringLiteral("Leo"));
    a->Play(QStringLiteral("Wave"));
    const agent::Request speech1 = a->Speak(QStringLiteral("あいうえお"));
    a->Play(QStringLiteral("Blink"));
    b->Wait(speech1);
    clock.advance(450);
    log.lines.clear();

    a->StopAll();
    EXPECT_EQ(log.lines, (QStringList{"A-Speak!@450", "B-Wait@450", "A-Play! Blink@450"}));
    EXPECT_EQ(speech.stops, 1);
    EXPECT_FALSE(a->balloon()->isVisible());
    EXPECT_EQ(a->window()->currentImage(), QStringLiteral("rest.svg"));

    clock.advance(5000);
    EXPECT_EQ(log.lines.size(), 3) << "nothing runs after StopAll";
    a->StopAll(); // an empty queue: nothing to report
    EXPECT_EQ(log.lines.size(), 3);
}

TEST_F(AgentQueue, RequestsQueuedFromACompletionHandlerRunAfterIt)
{
    agent::AgentCharacter* a = load(agentA, QStringLiteral("Cami"));
    a->Play(QStringLiteral("Wave"));
    a->Play(QStringLiteral("Blink"));
    QObject::connect(&agentA, &agent::TAgent::OnRequestComplete, [&](const agent::Request& r) {
        if (r->argument() == QStringLiteral("Wave"))
            a->StopAll();
        if (r->status() == AgentRequest::Interrupted)
            a->Speak(QStringLiteral("あ"));
    });
    clock.advance(2000);
    EXPECT_EQ(log.lines,
              (QStringList{"A+Play Wave@0", "A-Play Wave@400", "A-Play! Blink@400", "A+Speak@400", "A-Speak@500"}));
}

TEST_F(AgentQueue, UnloadingACharacterReleasesWhoeverWaitsForIt)
{
    load(agentA, QStringLiteral("Cami"));
    agent::AgentCharacter* b = load(agentB, QStringLiteral("Leo"));
    const agent::Request pending = agentA.Characters().Character(QStringLiteral("Cami"))->Speak(QStringLiteral("あいう"));
    b->Wait(pending);
    clock.advance(50);
    ASSERT_TRUE(agentA.Characters().Unload(QStringLiteral("CAMI")));
    EXPECT_EQ(agentA.Characters().Character(QStringLiteral("Cami")), nullptr);
    EXPECT_EQ(log.lines, (QStringList{"A+Speak@0", "B+Wait@0", "B-Wait@50"}));
}

} // namespace
