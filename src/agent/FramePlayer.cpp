#include "agent/FramePlayer.h"

#include "support/Clock.h"

namespace talvora::agent {

FramePlayer::FramePlayer(ShowImage show, QObject* parent)
    : QObject(parent)
    , m_show(std::move(show))
    , m_timer(clock().createTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &ClockTimer::timeout, this, &FramePlayer::step);
}

void FramePlayer::play(const Animation& animation, std::function<void()> done)
{
    m_frames = animation.frames;
    m_done = std::move(done);
    m_index = 0;
    m_show(m_frames.first().image);
    m_timer->start(m_frames.first().durationMs);
}

void FramePlayer::stop()
{
    m_timer->stop();
    m_done = nullptr;
}

bool FramePlayer::isPlaying() const
{
    return m_timer->isActive();
}

void FramePlayer::step()
{
    if (++m_index < m_frames.size()) {
        m_show(m_frames[m_index].image);
        m_timer->start(m_frames[m_index].durationMs);
    } else if (auto done = std::exchange(m_done, nullptr)) {
        done();
    }
}

} // namespace talvora::agent
