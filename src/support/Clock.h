#pragma once
// The clock service: every timer of the reading machinery, the tools and the audio engine
// comes from here. The real clock runs on Qt timers; the virtual clock (tests) jumps to the
// next due timer without waiting, so hours of reading run in milliseconds.
#include <QObject>

#include <functional>
#include <memory>

namespace talvora {

class ClockTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;
    virtual bool isSingleShot() const = 0;
    virtual void start() = 0;
    void start(int ms)
    {
        setInterval(ms);
        start();
    }
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void timeout();
};

class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since the clock started.
    virtual qint64 nowMs() const = 0;
    // A stopped, repeating timer with interval 0, owned by `parent` when given.
    virtual ClockTimer* createTimer(QObject* parent = nullptr) = 0;

    // Runs `fn` once after `ms`, unless `context` is destroyed first.
    void singleShot(int ms, QObject* context, std::function<void()> fn);

    // The clock of this process: the real one unless a test has installed another.
    static Clock& instance();
    // Installs `clock` (not owned) for the rest of the process; nullptr restores the real clock.
    static void setInstance(Clock* clock);
};

inline Clock& clock()
{
    return Clock::instance();
}

class RealClock final : public Clock {
public:
    RealClock();
    ~RealClock() override;
    qint64 nowMs() const override;
    ClockTimer* createTimer(QObject* parent = nullptr) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

class VirtualTimer;

// Time stands still until a test moves it. Moving it fires every timer due on the way, in
// time order (equal times: the order they were started), and delivers posted events after
// each one, as the event loop would.
class VirtualClock final : public Clock {
public:
    VirtualClock();
    ~VirtualClock() override;
    qint64 nowMs() const override { return m_now; }
    ClockTimer* createTimer(QObject* parent = nullptr) override;

    // Moves time forward by `ms`, firing what falls due.
    void advance(qint64 ms);
    // Jumps to the next due timer and fires it; false when no timer is active.
    bool advanceToNext();
    // Advances until `done()` holds or `limitMs` of virtual time pass; true when it held.
    bool advanceUntil(const std::function<bool()>& done, qint64 limitMs);
    int activeTimerCount() const;

private:
    friend class VirtualTimer;
    void schedule(VirtualTimer* timer);
    void unschedule(VirtualTimer* timer);
    VirtualTimer* nextDue() const;
    void fire(VirtualTimer* timer);

    qint64 m_now = 0;
    quint64 m_sequence = 0;
    std::vector<VirtualTimer*> m_active;
};

} // namespace talvora
