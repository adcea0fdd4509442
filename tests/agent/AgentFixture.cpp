#include "AgentFixture.h"

namespace talvora::testing {

namespace {
QString describe(const agent::Request& r)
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
} // namespace

void RequestLog::watch(agent::TAgent& control, const QString& role, const VirtualClock& clock)
{
    QObject::connect(&control, &agent::TAgent::OnRequestStart, [this, role, &clock](const agent::Request& r) {
        lines.append(role + u'+' + describe(r) + u'@' + QString::number(clock.nowMs()));
    });
    QObject::connect(&control, &agent::TAgent::OnRequestComplete, [this, role, &clock](const agent::Request& r) {
        lines.append(role + u'-' + describe(r) + u'@' + QString::number(clock.nowMs()));
    });
}

AgentFixture::AgentFixture()
{
    log.watch(agentA, QStringLiteral("A"), clock);
    log.watch(agentB, QStringLiteral("B"), clock);
}

agent::AgentCharacter* AgentFixture::load(agent::TAgent& control, const QString& id, const QStringList& extra)
{
    QString error;
    EXPECT_TRUE(control.Characters().Load(id, makeTestCharacter(id, extra), &error)) << error.toStdString();
    return control.Characters().Character(id);
}

} // namespace talvora::testing
