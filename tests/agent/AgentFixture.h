#pragma once
// Two agent controls on the virtual clock with the fake speech engine, and a log of their
// request events. Header-only, like FakeSpeechEngine.h.
#include "FakeSpeechEngine.h"
#include "TestCharacters.h"

#include "agent/TAgent.h"
#include "support/Clock.h"

#include <gtest/gtest.h>

namespace talvora::testing {

// Installs the virtual clock for the lifetime of the test, before anything makes a timer.
struct VirtualClockInstalled {
    VirtualClockInstalled() { Clock::setInstance(&clock); }
    ~VirtualClockInstalled() { Clock::setInstance(nullptr); }
    VirtualClock clock;
};

// One line per request event: "<role><+ start|- complete><kind>[!][ <argument>]@<ms>"; "!"
// marks an interrupted request, the argument is a Play's animation or a Show's flag.
class RequestLog {
public:
    void watch(agent::TAgent& control, const QString& role, const VirtualClock& clock)
    {
        QObject::connect(&control, &agent::TAgent::OnRequestStart, [this, role, &clock](const agent::Request& r) {
            lines.append(role + u'+' + describe(r) + u'@' + QString::number(clock.nowMs()));
        });
        QObject::connect(&control, &agent::TAgent::OnRequestComplete, [this, role, &clock](const agent::Request& r) {
            lines.append(role + u'-' + describe(r) + u'@' + QString::number(clock.nowMs()));
        });
    }

    static QString describe(const agent::Request& r)
    {
        using Kind = agent::AgentRequest::Kind;
        static const QHash<Kind, QString> kinds = {{Kind::Speak, QStringLiteral("Speak")},
                                                   {Kind::Play, QStringLiteral("Play")},
                                                   {Kind::Show, QStringLiteral("Show")},
                                                   {Kind::Wait, QStringLiteral("Wait")}};
        QString text = kinds.value(r->kind());
        if (r->status() == agent::AgentRequest::Interrupted)
            text += u'!';
        if (r->kind() == Kind::Play || r->kind() == Kind::Show)
            text += u' ' + r->argument();
        return text;
    }

    QStringList lines;
};

class AgentFixture : public ::testing::Test {
protected:
    AgentFixture()
    {
        log.watch(agentA, QStringLiteral("A"), clock);
        log.watch(agentB, QStringLiteral("B"), clock);
    }

    agent::AgentCharacter* load(agent::TAgent& control, const QString& id, const QStringList& extra = {})
    {
        QString error;
        EXPECT_TRUE(control.Characters().Load(id, makeTestCharacter(id, extra), &error)) << error.toStdString();
        return control.Characters().Character(id);
    }

    VirtualClockInstalled virtualClock;
    VirtualClock& clock = virtualClock.clock;
    FakeSpeechEngine speech;
    agent::TAgent agentA{speech};
    agent::TAgent agentB{speech};
    RequestLog log;
};

} // namespace talvora::testing
