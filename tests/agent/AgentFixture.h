#pragma once
// Two agent controls on the virtual clock with the fake speech engine, and a log of their
// request events.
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

// One line per event: "<role><+ start|- complete><kind>[ <argument>]@<ms>", with "!" after
// the kind for an interrupted request.
class RequestLog {
public:
    void watch(agent::TAgent& control, const QString& role, const VirtualClock& clock);
    QStringList lines;
};

class AgentFixture : public ::testing::Test {
protected:
    AgentFixture();
    agent::AgentCharacter* load(agent::TAgent& control, const QString& id, const QStringList& extra = {});

    VirtualClockInstalled virtualClock;
    VirtualClock& clock = virtualClock.clock;
    FakeSpeechEngine speech;
    agent::TAgent agentA{speech};
    agent::TAgent agentB{speech};
    RequestLog log;
};

} // namespace talvora::testing
