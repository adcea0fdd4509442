#pragma once
// The daily tip's choice of tip: the first showing of a run starts with the first tip unless
// the program has run before, every later showing with a random one; back and next step
// through the list, wrapping at both ends. An empty list has no tip to show.
#include <QStringList>

#include <functional>

namespace talvora {

class DailyTip {
public:
    // `draw` gives a number from 0 to bound - 1, each equally likely.
    DailyTip(QStringList tips, std::function<int(int bound)> draw);

    // Whether the next showing picks a random tip. The start-up sets it to "the program has
    // run before"; every showing sets it.
    bool shownBefore = false;

    // The window is being shown: picks the tip it opens with.
    void showing();
    void next();
    void back();

    // The tip on show; empty when the list is.
    QString text() const;
    // Its position in the list; -1 for an empty list.
    int index() const { return m_tips.isEmpty() ? -1 : m_index; }
    const QStringList& tips() const { return m_tips; }

private:
    void step(int by);

    QStringList m_tips;
    std::function<int(int)> m_draw;
    int m_index = 0;
    QString m_text;
};

} // namespace talvora
