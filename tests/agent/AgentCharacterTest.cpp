// A character's properties, its balloon and mouth while it speaks, and the mouse.
#include "AgentFixture.h"

#include "agent/CharacterWindow.h"
#include "agent/SpeechBalloon.h"

#include <QTest>

using namespace talvora;
using namespace talvora::testing;

namespace {

using AgentCharacterTest = AgentFixture;

TEST_F(AgentCharacterTest, PositionsReadBackAsWrittenEvenOffTheScreen)
{
    agent::AgentCharacter* a = load(agentA, QStringLiteral("Cami"));
    a->Show(1);
    clock.advance(0);
    for (qint16 v : {qint16(-188), qint16(-178), qint16(0), qint16(600), qint16(-32768), qint16(32767)}) {
        SCOPED_TRACE(v);
        a->setLeft(v);
        a->setTop(static_cast<qint16>(-v));
        EXPECT_EQ(a->Left(), v);
        EXPECT_EQ(a->Top(), static_cast<qint16>(-v));
        EXPECT_EQ(a->window()->pos(), QPoint(v, static_cast<qint16>(-v)));
    }
    EXPECT_EQ(a->Width(), kTestWidth);
    EXPECT_EQ(a->Height(), kTestHeight);
}

TEST_F(AgentCharacterTest, AParkedCharacterKeepsSpeakingAndRaisingEvents)
{
    agent::AgentCharacter* a = load(agentA, QStringLiteral("Cami"));
    a->setLeft(-188);
    a->Show(1);
    a->Speak(QStringLiteral("はい"));
    clock.advance(1000);
    EXPECT_EQ(log.lines, (QStringList{"A+Show 1@0", "A-Show 1@0", "A+Speak@0", "A-Speak@200"}));
    EXPECT_EQ(a->Left(), -188);
}

TEST_F(AgentCharacterTest, TheBalloonShowsTheWordsAsTheyAreSpokenThenCloses)
{
    agent::AgentCharacter* a = load(agentA, QStringLiteral("Cami"));
    a->Show(1);
    a->Speak(QStringLiteral("\\Pit=50\\ \\Spd=80\\ おはよう"));
    clock.advance(150); // two words out
    EXPECT_TRUE(a->balloon()->isVisible());
    EXPECT_EQ(a->balloon()->shownText(), QStringLiteral("おは"));
    clock.advance(300);
    EXPECT_EQ(a->balloon()->shownText(), QStringLiteral("おはよう"));
    clock.advance(5000);
    EXPECT_FALSE(a->balloon()->isVisible()) << "the balloon closes after the speech";
}

TEST_F(AgentCharacterTest, TheMapFormSpeaksWithoutABalloon)
{
    agent::AgentCharacter* a = load(agentA, QStringLiteral("Cami"));
    a->Show(1);
    a->Speak(QStringLiteral("\\Spd=130\\  \\map=\"おはよう\"=\"\"\\"));
    bool balloonSeen = false;
    clock.advanceUntil(
        [&] {
            balloonSeen |= a->balloon()->isVisible();
            return log.lines.size() == 4;
        },
        5000);
    EXPECT_EQ(log.lines.last(), QStringLiteral("A-Speak@400"));
    EXPECT_FALSE(balloonSeen);
}

TEST_F(AgentCharacterTest, TheMouthMovesOnlyWhileSpeaking)
{
    agent::AgentCharacter* a = load(agentA, QStringLiteral("Cami"));
    a->Show(1);
    a->Speak(QStringLiteral("あいうえおかきくけこ"));
    QSet<QString> shapes;
    clock.advanceUntil(
        [&] {
            shapes.insert(a->window()->currentImage());
            return log.lines.size() == 4;
        },
        5000);
    EXPECT_TRUE(shapes.contains(QStringLiteral("open.svg")) || shapes.contains(QStringLiteral("wide.svg")));
    EXPECT_EQ(a->window()->currentImage(), QStringLiteral("rest.svg"));
}

TEST_F(AgentCharacterTest, AnIdleCharacterBlinksNowAndThenWithoutRequests)
{
    agent::AgentCharacter* a = load(agentA, QStringLiteral("Cami"));
    a->Show(1);
    clock.advance(0);
    log.lines.clear();
    EXPECT_TRUE(clock.advanceUntil([&] { return a->window()->currentImage() == QStringLiteral("pose.svg"); }, 8000));
    EXPECT_TRUE(clock.advanceUntil([&] { return a->window()->currentImage() == QStringLiteral("rest.svg"); }, 1000));
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(AgentCharacterTest, SpeechUsesTheCharactersVoiceStartingWithItsDefault)
{
    agent::AgentCharacter* a = load(agentA, QStringLiteral("Cami"));
    ASSERT_TRUE(agentB.Characters().Load(QStringLiteral("Leo"),
                                         makeTestCharacter(QStringLiteral("Leo"), {}, agent::Voice::Male)));
    agent::AgentCharacter* b = agentB.Characters().Character(QStringLiteral("Leo"));
    EXPECT_EQ(a->TTSModeID(), QStringLiteral("female-voice"));
    EXPECT_EQ(b->TTSModeID(), QStringLiteral("male-voice"));
    a->Speak(QStringLiteral("あ"));
    clock.advance(0);
    a->setTTSModeID(QStringLiteral("male-voice"));
    a->Speak(QStringLiteral("い"));
    clock.advance(1000);
    ASSERT_EQ(speech.calls.size(), 2);
    EXPECT_EQ(speech.calls[0].modeId, QStringLiteral("female-voice")) << "the voice at the request's start";
    EXPECT_EQ(speech.calls[1].modeId, QStringLiteral("male-voice"));
}

TEST_F(AgentCharacterTest, PlainPropertiesReadBack)
{
    agent::AgentCharacter* a = load(agentA, QStringLiteral("Cami"));
    a->setLanguageID(2052);
    a->setAutoPopupMenu(false);
    a->Commands().Add(QStringLiteral("Hello"));
    EXPECT_EQ(a->Commands().Count(), 1);
    a->Commands().RemoveAll();
    EXPECT_EQ(a->Commands().Count(), 0);
    EXPECT_EQ(a->LanguageID(), 2052);
    EXPECT_FALSE(a->AutoPopupMenu());
    EXPECT_EQ(a->AnimationNames(), (QStringList{"RestPose", "Show", "Blink", "Wave"}));
    EXPECT_EQ(a->Name(), QStringLiteral("Cami"));
}

TEST_F(AgentCharacterTest, CharactersAreFoundByIdInAnyCaseAndLoadedOnce)
{
    load(agentA, QStringLiteral("Cami"));
    EXPECT_NE(agentA.Characters().Character(QStringLiteral("cAMI")), nullptr);
    QString error;
    EXPECT_FALSE(agentA.Characters().Load(QStringLiteral("CAMI"), makeTestCharacter(QStringLiteral("Cami")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(agentA.Characters().Unload(QStringLiteral("DefChar")));
    EXPECT_TRUE(agentA.Characters().Unload(QStringLiteral("Cami")));
    EXPECT_EQ(agentA.Characters().Character(QStringLiteral("Cami")), nullptr);
}

struct MouseEvent {
    QString kind;
    QString id;
    int button;
    int shift;
};

TEST_F(AgentCharacterTest, ClicksDoubleClicksAndDrags)
{
    agent::AgentCharacter* a = load(agentA, QStringLiteral("Cami"));
    a->setLeft(40);
    a->setTop(50);
    a->Show(1);
    clock.advance(0);
    QList<MouseEvent> events;
    QObject::connect(&agentA, &agent::TAgent::OnClick, [&](const QString& id, int b, int s, int, int) {
        events.append({QStringLiteral("click"), id, b, s});
    });
    QObject::connect(&agentA, &agent::TAgent::OnDblClick, [&](const QString& id, int b, int s, int, int) {
        events.append({QStringLiteral("dblclick"), id, b, s});
    });
    QWidget* w = a->window();

    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    QTest::mouseClick(w, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(30, 30));
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].kind, QStringLiteral("click"));
    EXPECT_EQ(events[0].id, QStringLiteral("Cami"));
    EXPECT_EQ(events[0].button, 1);
    EXPECT_EQ(events[1].button, 2);
    EXPECT_EQ(events[1].shift, 3);

    events.clear();
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().kind, QStringLiteral("dblclick"));

    // A drag moves the character and is no click.
    events.clear();
    // Each event is made just before it is sent: events of one device share their point.
    const auto send = [w](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    };
    send(QEvent::MouseButtonPress, QPointF(30, 30), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, QPointF(80, 10), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPointF(30, 30), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(a->Left(), 90);
    EXPECT_EQ(a->Top(), 30);
}

} // namespace
