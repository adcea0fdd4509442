#include "agent/AgentRequest.h"

namespace talvora::agent {

namespace {
int nextRequestId()
{
    static int id = 0;
    return ++id;
}
} // namespace

AgentRequest::AgentRequest(Kind kind, QString argument)
    : m_id(nextRequestId())
    , m_kind(kind)
    , m_argument(std::move(argument))
{
}

} // namespace talvora::agent
