#pragma once
// A change of the settings as the parts of the program hear of it: the values before and
// after. Each part reacts to the keys it owns and leaves the others alone. When the program
// starts, every part hears of every key once, so each takes its state from the settings in
// one way.
#include "support/Settings.h"

namespace talvora {

class SettingsChange {
public:
    SettingsChange(const Settings& before, const Settings& after)
        : m_before(before)
        , m_after(after)
    {
    }
    // Every key counts as changed: the settings as the program first takes them.
    static SettingsChange everything(const Settings& settings)
    {
        SettingsChange c(settings, settings);
        c.m_everything = true;
        return c;
    }

    const Settings& before() const { return m_before; }
    const Settings& after() const { return m_after; }

    template <typename T>
    bool changed(T Settings::*field) const
    {
        return m_everything || m_before.*field != m_after.*field;
    }
    template <typename... T>
    bool anyChanged(T Settings::*... fields) const
    {
        return (changed(fields) || ...);
    }

private:
    const Settings& m_before;
    const Settings& m_after;
    bool m_everything = false;
};

} // namespace talvora
