#pragma once
// Plays an animation's frames one after another on the clock service.
#include "agent/CharacterFile.h"

#include <QObject>

#include <functional>

namespace talvora {
class ClockTimer;
}

namespace talvora::agent {

class FramePlayer : public QObject {
    Q_OBJECT
public:
    using ShowImage = std::function<void(const QString& image)>;

    FramePlayer(ShowImage show, QObject* parent);

    // Shows the first frame now and each next one when the one before has had its time;
    // `done` runs after the last. Replaces what was playing without running its `done`.
    void play(const Animation& animation, std::function<void()> done);
    // Stops where it is; `done` does not run.
    void stop();
    bool isPlaying() const;

private:
    void step();

    ShowImage m_show;
    ClockTimer* m_timer;
    QList<Frame> m_frames;
    qsizetype m_index = 0;
    std::function<void()> m_done;
};

} // namespace talvora::agent
