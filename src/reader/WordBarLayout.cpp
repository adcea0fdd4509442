#include "reader/WordBarLayout.h"

namespace talvora::wordbar {

int needWidth(const Label& english, const Label& chinese)
{
    const Label& wider = english.visible && english.width >= chinese.width ? english : chinese;
    return wider.width + 2 * kLabelLeft;
}

int fittedWidth(int need, int screenWidth)
{
    if (need >= screenWidth)
        return screenWidth;
    return need > kMinClientWidth ? need + 16 : kMinClientWidth;
}

int initialWidth(int need, int clientWidth, int screenWidth)
{
    if (clientWidth < need && need < screenWidth)
        return need + 16;
    return need < screenWidth ? kMinClientWidth : screenWidth;
}

QString hintFor(const Label& label, int clientWidth)
{
    return clientWidth < label.width + 2 * kLabelLeft ? label.text : QString();
}

Layout layout(int clientWidth, const Label& english, const Label& chinese, bool showFull)
{
    Layout out;
    int wrappedHeight = 0;
    // The readings sit above the Japanese line: the line is that much taller, and so is the bar.
    int englishHeight = english.height + english.rubyHeight;
    int chineseHeight = chinese.height;
    int englishWidth = english.width;
    int chineseWidth = chinese.width;
    const int wrapWidth = clientWidth - 2 * kLabelLeft - 16;

    out.englishHint = hintFor(english, clientWidth);
    if (!out.englishHint.isEmpty() && showFull) {
        out.englishWrapped = true;
        englishWidth = wrapWidth;
        wrappedHeight = englishHeight + kBaseHeight + kBaseTop;
        englishHeight *= 2;
    }
    out.chineseHint = hintFor(chinese, clientWidth);
    if (!out.chineseHint.isEmpty() && showFull) {
        out.chineseWrapped = true;
        chineseWidth = wrapWidth;
        wrappedHeight = wrappedHeight != 0 ? chineseHeight + wrappedHeight
                                           : chineseHeight + kBaseHeight + kBaseTop + english.rubyHeight;
        chineseHeight *= 2;
    }

    out.barWidth = clientWidth;
    const bool both = english.visible && chinese.visible;
    if (both)
        out.barHeight = showFull && wrappedHeight != 0 ? wrappedHeight : kBaseHeight + english.rubyHeight;
    else
        out.barHeight = std::max(33, 2 * kBaseTop + (english.visible ? englishHeight : chineseHeight));
    out.clientHeight = kBarTop + out.barHeight + 2;

    int englishTop = 0;
    int chineseTop = 0;
    if (both) {
        if (showFull && wrappedHeight != 0) {
            englishTop = kBaseTop;
            chineseTop = englishHeight + 2 * kBaseTop;
        } else {
            englishTop = (out.barHeight - chineseHeight - englishHeight) / 3;
            chineseTop = englishHeight + 2 * englishTop;
        }
    } else {
        englishTop = (out.barHeight - englishHeight) / 2;
        chineseTop = (out.barHeight - chineseHeight) / 2;
    }
    out.english = QRect(kLabelLeft, englishTop, englishWidth, englishHeight);
    out.chinese = QRect(kLabelLeft, chineseTop, chineseWidth, chineseHeight);
    return out;
}

int fittedLeft(int left, int width, int screenWidth, bool centre)
{
    if (centre)
        return (screenWidth - width) / 2;
    return left + width > screenWidth ? screenWidth - width : left;
}

QPoint snapToWorkArea(const QRect& window, const QRect& work, int d)
{
    int left = window.left();
    int top = window.top();
    const int right = work.x() + work.width();
    const int bottom = work.y() + work.height();
    if (left < work.left() + d)
        left = work.left();
    if (top < work.top() + d)
        top = work.top();
    if (left + window.width() > right - d)
        left = right - window.width();
    if (top + window.height() > bottom - d)
        top = bottom - window.height();
    return {left, top};
}

bool autoHideApplies(bool autoHide, int top, int snapDistance)
{
    return autoHide && top <= snapDistance;
}

QRect slideTarget(const QRect& window, bool show, int borderHeight)
{
    QRect target = window;
    target.moveTop(show ? 0 : 2 * borderHeight - window.height());
    return target;
}

QRect slideStep(const QRect& from, const QRect& to, qint64 elapsedMs)
{
    if (elapsedMs >= kSlideMs)
        return to;
    auto step = [elapsedMs](int a, int b) { return a + static_cast<int>((b - a) * elapsedMs / kSlideMs); };
    return {step(from.left(), to.left()), step(from.top(), to.top()), step(from.width(), to.width()),
            step(from.height(), to.height())};
}

bool pointerNearWindow(const QRect& window, const QPoint& pointer, const QSize& doubleClickArea)
{
    const int dx = 2 * doubleClickArea.width();
    const int dy = 2 * doubleClickArea.height();
    return window.adjusted(-dx, -dy, dx, dy).contains(pointer);
}

} // namespace talvora::wordbar
