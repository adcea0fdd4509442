#include "support/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace talvora {

namespace {

Clock*& installed()
{
    static Clock* clock = nullptr;
    return clock;
}

class QtClockTimer final : public ClockTimer {
public:
    explicit QtClockTimer(QObject* parent)
        : ClockTimer(parent)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &ClockTimer::timeout);
    }
    void setInterval(int ms) override { m_timer.setInterval(ms); }
    int interval() const override { return m_timer.interval(); }
    void setSingleShot(bool s) override { m_timer.setSingleShot(s); }
    bool isSingleShot() const override { return m_timer.isSingleShot(); }
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

void Clock::singleShot(int ms, QObject* context, std::function<void()> fn)
{
    ClockTimer* timer = createTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &ClockTimer::timeout, timer, [timer, fn = std::move(fn)] {
        timer->deleteLater();
        fn();
    });
    timer->start(ms);
}

Clock& Clock::instance()
{
    static RealClock real;
    Clock* c = installed();
    return c ? *c : real;
}

void Clock::setInstance(Clock* clock)
{
    installed() = clock;
}

struct RealClock::Impl {
    QElapsedTimer elapsed;
};

RealClock::RealClock()
    : d(std::make_unique<Impl>())
{
    d->elapsed.start();
}

RealClock::~RealClock() = default;

qint64 RealClock::nowMs() const
{
    return d->elapsed.elapsed();
}

ClockTimer* RealClock::createTimer(QObject* parent)
{
    return new QtClockTimer(parent);
}

class VirtualTimer final : public ClockTimer {
public:
    VirtualTimer(VirtualClock* clock, QObject* parent)
        : ClockTimer(parent)
        , m_clock(clock)
    {
    }
    ~VirtualTimer() override { stop(); }
    void setInterval(int ms) override
    {
        m_interval = std::max(0, ms);
        if (m_active)
            start();
    }
    int interval() const override { return m_interval; }
    void setSingleShot(bool s) override { m_singleShot = s; }
    bool isSingleShot() const override { return m_singleShot; }
    void start() override
    {
        m_due = m_clock->m_now + m_interval;
        m_order = ++m_clock->m_sequence;
        if (!m_active)
            m_clock->schedule(this);
        m_active = true;
    }
    void stop() override
    {
        if (m_active)
            m_clock->unschedule(this);
        m_active = false;
    }
    bool isActive() const override { return m_active; }

    VirtualClock* m_clock;
    qint64 m_due = 0;
    quint64 m_order = 0;
    int m_interval = 0;
    bool m_singleShot = false;
    bool m_active = false;
};

VirtualClock::VirtualClock() = default;

VirtualClock::~VirtualClock()
{
    for (VirtualTimer* t : m_active)
        t->m_active = false;
}

ClockTimer* VirtualClock::createTimer(QObject* parent)
{
    return new VirtualTimer(this, parent);
}

void VirtualClock::schedule(VirtualTimer* timer)
{
    m_active.push_back(timer);
}

void VirtualClock::unschedule(VirtualTimer* timer)
{
    std::erase(m_active, timer);
}

VirtualTimer* VirtualClock::nextDue() const
{
    VirtualTimer* best = nullptr;
    for (VirtualTimer* t : m_active)
        if (!best || t->m_due < best->m_due || (t->m_due == best->m_due && t->m_order < best->m_order))
            best = t;
    return best;
}

void VirtualClock::fire(VirtualTimer* timer)
{
    m_now = std::max(m_now, timer->m_due);
    if (timer->m_singleShot) {
        timer->stop();
    } else {
        // A zero interval still moves time forward, so a busy timer cannot stall the clock.
        timer->m_due = m_now + std::max(1, timer->m_interval);
        timer->m_order = ++m_sequence;
    }
    emit timer->timeout();
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents();
}

void VirtualClock::advance(qint64 ms)
{
    const qint64 target = m_now + ms;
    for (VirtualTimer* t = nextDue(); t && t->m_due <= target; t = nextDue())
        fire(t);
    m_now = target;
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents();
}

bool VirtualClock::advanceToNext()
{
    VirtualTimer* t = nextDue();
    if (!t)
        return false;
    fire(t);
    return true;
}

bool VirtualClock::advanceUntil(const std::function<bool()>& done, qint64 limitMs)
{
    const qint64 limit = m_now + limitMs;
    while (!done()) {
        VirtualTimer* t = nextDue();
        if (!t || t->m_due > limit) {
            m_now = std::max(m_now, limit);
            return done();
        }
        fire(t);
    }
    return true;
}

int VirtualClock::activeTimerCount() const
{
    return static_cast<int>(m_active.size());
}

} // namespace talvora
