#pragma once
// The hover hints of every window: shown 168 ms after the pointer rests on a control, 300 ms
// when it moves on from one hint to the next, and kept 18 s, so that the long hints (the
// lyric hint, the custom scene manager's) stay readable.
#include <QObject>
#include <QProxyStyle>

namespace talvora {

inline constexpr int kHintPauseMs = 168;
inline constexpr int kHintShortPauseMs = 300;
inline constexpr int kHintHidePauseMs = 18000;

// The pauses before a hint shows; everything else as the style it wraps.
class HintPauseStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override;
};

// Installed on the application: shows each hint for kHintHidePauseMs.
class HintDuration : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Both, for the whole application (once; later calls do nothing).
void useHintTimings();

} // namespace talvora
