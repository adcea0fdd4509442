/*
 * FakeCast implements ReadingHost by putting each gesture, speech and wait on a per-speaker queue.
 * The queue is run by single-shot timers on the virtual clock, reports requestStarted and
 * requestCompleted back to the engine, and records each speech with its time and speaker.
 * EngineFixture installs the clock, fills a FakePackage, loads the SceneCatalogue and selects
 * small scene (0, 0). It then builds the cast and the ReadingEngine and points the cast back at
 * the engine, which must happen before any queued request runs. A generation counter lets
 * stopAllRequests void every timer already scheduled.
 */
#pragma once
// The reading engine on the virtual clock over a small catalogue (two big scenes of two small
// scenes of three sentences) with characters whose request queues keep time like the agent
// layer's.
#include "FakePackage.h"
#include "reader/ReadingEngine.h"
#include "support/Clock.h"
#include "support/TextTable.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

namespace talvora::testing {

// Two characters with request queues on the virtual clock: a gesture lasts 500 ms, a speech
// 1500 ms, a wait until the awaited request completes. Events reach the engine like the
// agent layer's.
class FakeCast : public ReadingHost {
public:
    struct Request {
        int id;
        enum Kind { Gesture, Speech, Wait } kind;
        // Id of the request a Wait blocks on; other kinds leave it 0.
        int awaited = 0;
    };
    struct Spoken {
        qint64 at;
        Speaker speaker;
        QString text;
    };

    explicit FakeCast(VirtualClock& clock)
        : m_clock(clock)
    {
    }
    ReadingEngine* engine = nullptr;
    std::vector<Spoken> spoken;
    std::vector<QString> shown;
    int stopAllCount = 0;

    void showCharacters() override {}
    void setVoiceMode(bool) override {}
    QString speedTag() const override { return QStringLiteral("\\Spd=130\\ "); }
    QString pitchTag() const override { return {}; }
    void playSpeakingGesture(Speaker s) override { enqueue(s, {++m_nextId, Request::Gesture}); }
    int speak(Speaker s, const QString& text) override
    {
        const int id = ++m_nextId;
        m_texts[id] = text;
        enqueue(s, {id, Request::Speech});
        return id;
    }
    void wait(Speaker s, int request) override { enqueue(s, {++m_nextId, Request::Wait, request}); }
    void stopAllRequests() override
    {
        ++stopAllCount;
        for (Speaker s : {Speaker::A, Speaker::B}) {
            auto& q = queue(s);
            // A speaker counts as running only while its front request has started. Only then does
            // the engine get a completion, so every requestStarted is paired with one
            // requestCompleted.
            const bool running = !q.empty() && m_running[index(s)];
            q.clear();
            m_running[index(s)] = false;
            if (running)
                engine->requestCompleted(s);
        }
        // Raising the generation makes each timer scheduled before the stop return without effect.
        ++m_generation;
    }
    void hideSceneLabel() override {}
    void showSentence(const QString& japanese, const QString&) override { shown.push_back(japanese); }

    // Who spoke which Japanese sentence, in order.
    std::vector<std::pair<Speaker, QString>> speakers() const
    {
        std::vector<std::pair<Speaker, QString>> out;
        for (const Spoken& s : spoken)
            out.emplace_back(s.speaker, s.text.mid(QStringLiteral("\\Spd=130\\ ").size()));
        return out;
    }

private:
    static int index(Speaker s) { return s == Speaker::A ? 0 : 1; }
    std::deque<Request>& queue(Speaker s) { return m_queues[index(s)]; }

    void enqueue(Speaker s, Request r)
    {
        queue(s).push_back(r);
        // Only a request entering an empty queue schedules a run; later ones are started by run()
        // when the one before them completes.
        if (queue(s).size() == 1)
            m_clock.singleShot(0, &m_context, [this, s, g = m_generation] { if (g == m_generation) run(s); });
    }
    void run(Speaker s)
    {
        // Prevents a second start while the front request is still in progress.
        if (queue(s).empty() || m_running[index(s)])
            return;
        const Request r = queue(s).front();
        // A Wait whose awaited request has not completed polls again every 10 ms without reporting
        // a start.
        if (r.kind == Request::Wait && !m_completed.count(r.awaited)) {
            m_clock.singleShot(10, &m_context, [this, s, g = m_generation] { if (g == m_generation) run(s); });
            return;
        }
        m_running[index(s)] = true;
        engine->requestStarted(s);
        if (r.kind == Request::Speech)
            spoken.push_back({m_clock.nowMs(), s, m_texts[r.id]});
        // A satisfied Wait takes 0 ms, so it starts and completes on the next clock step.
        const int duration = r.kind == Request::Gesture ? 500 : r.kind == Request::Speech ? 1500 : 0;
        m_clock.singleShot(duration, &m_context, [this, s, r, g = m_generation] {
            if (g != m_generation)
                return;
            m_running[index(s)] = false;
            // The request is popped only on completion, so the front of the queue is always the
            // running request.
            queue(s).pop_front();
            m_completed.insert(r.id);
            engine->requestCompleted(s);
            run(s);
        });
    }

    VirtualClock& m_clock;
    QObject m_context;
    std::deque<Request> m_queues[2];
    bool m_running[2] = {false, false};
    std::map<int, QString> m_texts;
    std::set<int> m_completed;
    int m_nextId = 0;
    // Compared with the value captured by each timer; only timers from the current generation act.
    int m_generation = 0;
};

struct EngineFixture : ::testing::Test {
    VirtualClock clock;
    FakePackage content;
    std::unique_ptr<SceneCatalogue> catalogue;
    Settings settings = Settings::defaults();
    std::unique_ptr<FakeCast> cast;
    std::unique_ptr<ReadingEngine> engine;

    void SetUp() override
    {
        Clock::setInstance(&clock);
        content.put(tx(Text::BigSceneListEntry), {"Big0", "Big1"});
        for (int b = 0; b < 2; ++b) {
            content.put(SceneCatalogue::smallListEntry(b), {"S0", "S1"});
            for (int s = 0; s < 2; ++s)
                content.put(SceneCatalogue::sentenceEntry(b, s),
                            {QStringLiteral("b%1s%2-0   c").arg(b).arg(s), QStringLiteral("b%1s%2-1   c").arg(b).arg(s),
                             QStringLiteral("b%1s%2-2   c").arg(b).arg(s)});
        }
        catalogue = std::make_unique<SceneCatalogue>(content, [](bool) { return nullptr; });
        catalogue->loadCatalogue();
        catalogue->selectSmallScene(0, 0);
        settings.AnimateAgent = false;
        cast = std::make_unique<FakeCast>(clock);
        engine = std::make_unique<ReadingEngine>(*catalogue, *cast, settings);
        // run() calls engine->requestStarted, so this link must exist before the clock advances.
        cast->engine = engine.get();
    }
    void TearDown() override
    {
        engine.reset();
        Clock::setInstance(nullptr);
    }
    void readUntil(std::size_t utterances)
    {
        // Up to 600000 ms of virtual time may pass before giving up.
        clock.advanceUntil([&] { return cast->spoken.size() >= utterances; }, 600000);
    }
};

} // namespace talvora::testing
