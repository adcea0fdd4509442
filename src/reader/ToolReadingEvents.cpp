#include "reader/ToolReadingEvents.h"

namespace talvora {

ToolReadingEvents::ToolReadingEvents(ReadingEngine& engine, Loop loop)
    : m_engine(engine)
    , m_loop(std::move(loop))
{
}

bool ToolReadingEvents::takes(Speaker speaker) const
{
    return m_loop.isReading() && m_engine.isCurrentSpeaker(speaker);
}

void ToolReadingEvents::requestStarted(Speaker speaker)
{
    if (!takes(speaker))
        return;
    m_loop.requestStarted();
    m_engine.setSpeaking(true);
}

void ToolReadingEvents::requestCompleted(Speaker speaker)
{
    if (!takes(speaker))
        return;
    m_loop.requestCompleted();
    m_engine.setSpeaking(false);
}

} // namespace talvora
