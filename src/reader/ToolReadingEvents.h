#pragma once
// The characters' request events for a tool's own reading loop (the full-text window, the
// real-time export): while the loop reads, the current speaker's start stops its timer and its
// completion lets it go on, and the reading engine's speaking state follows them. The other
// character's events are not the loop's.
#include "reader/ReadingEngine.h"

#include <functional>

namespace talvora {

class ToolReadingEvents final : public CharacterEventSink {
public:
    struct Loop {
        std::function<bool()> isReading;
        std::function<void()> requestStarted;
        std::function<void()> requestCompleted;
    };

    ToolReadingEvents(ReadingEngine& engine, Loop loop);

    void requestStarted(Speaker speaker) override;
    void requestCompleted(Speaker speaker) override;

private:
    bool takes(Speaker speaker) const;

    ReadingEngine& m_engine;
    Loop m_loop;
};

} // namespace talvora
