#pragma once
// Where character A stands beside the dictation window: lower and further right on taller
// screens, so it never covers the window; on screens above 1024 pixels it stays where it is.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace talvora {

// `window` is the dictation window's frame, `character` A's size.
std::optional<QPoint> dictationPlace(int screenHeight, const QRect& window, const QSize& character);

} // namespace talvora
