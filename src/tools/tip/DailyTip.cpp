#include "tools/tip/DailyTip.h"

namespace talvora {

DailyTip::DailyTip(QStringList tips, std::function<int(int)> draw)
    : m_tips(std::move(tips))
    , m_draw(std::move(draw))
{
}

void DailyTip::showing()
{
    if (m_tips.isEmpty()) {
        shownBefore = true;
        return;
    }
    if (!shownBefore) {
        shownBefore = true;
        m_index = 0;
        m_text = m_tips.first();
        return;
    }
    m_text = m_tips.at(m_draw(static_cast<int>(m_tips.size())));
    // Back and next go on from the first tip with this text, even when it was a later copy.
    for (int i = 0; i < m_tips.size(); ++i) {
        if (m_tips.at(i).compare(m_text, Qt::CaseInsensitive) == 0) {
            m_index = i;
            break;
        }
    }
}

void DailyTip::next()
{
    step(1);
}

void DailyTip::back()
{
    step(-1);
}

void DailyTip::step(int by)
{
    if (m_tips.isEmpty())
        return;
    const int count = static_cast<int>(m_tips.size());
    m_index = ((m_index + by) % count + count) % count;
    m_text = m_tips.at(m_index);
}

QString DailyTip::text() const
{
    return m_tips.isEmpty() ? QString() : m_text;
}

} // namespace talvora
