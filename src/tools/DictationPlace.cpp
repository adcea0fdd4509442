#include "tools/DictationPlace.h"

namespace talvora {

std::optional<QPoint> dictationPlace(int screenHeight, const QRect& w, const QSize& c)
{
    const int bottom = w.top() + w.height();
    const int right = w.left() + w.width();
    const int h = c.height();
    const int wd = c.width();
    if (screenHeight <= 480)
        return QPoint(right - wd, bottom - h / 2);
    if (screenHeight <= 600)
        return QPoint(right - wd / 2, bottom - h / 3);
    if (screenHeight <= 768)
        return QPoint(right - wd / 4, bottom + h / 4);
    if (screenHeight <= 864)
        return QPoint(right + wd / 5, bottom + h / 2);
    if (screenHeight <= 1024)
        return QPoint(right + wd / 3, bottom + h);
    return std::nullopt;
}

} // namespace talvora
