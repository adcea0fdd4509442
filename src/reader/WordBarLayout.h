#pragma once
// The word bar's layout rules as plain arithmetic, so they are tested without a window: the
// width it takes for a sentence, wrapping of lines wider than the screen, heights and label
// positions, magnetic docking to the work area and the auto-hide slide.
#include <QRect>
#include <QString>

namespace talvora::wordbar {

inline constexpr int kBaseHeight = 51;   // design height of WordShowBar (H0)
inline constexpr int kBaseTop = 5;       // design top of EnglishWord (T0)
inline constexpr int kBarLeft = 11;      // WordShowBar's left
inline constexpr int kBarTop = 2;        // WordShowBar's top
inline constexpr int kLabelLeft = 6;     // left of both word labels
inline constexpr int kMinClientWidth = 428;
inline constexpr int kSlideMs = 400;

// A word label as its text would be drawn on one line.
struct Label {
    QString text;
    int width = 0;  // natural width of the text
    int height = 0; // height of one line
    bool visible = true;
    int rubyHeight = 0; // the readings' band above each line, when they are shown
};

struct Layout {
    int barWidth = 0;
    int barHeight = 0;
    int clientHeight = 0;
    QRect english; // label geometry inside the bar
    QRect chinese;
    bool englishWrapped = false;
    bool chineseWrapped = false;
    QString englishHint;
    QString chineseHint;
};

// The width the labels need: the wider visible label's width plus twice its left.
int needWidth(const Label& english, const Label& chinese);
// The window width for a sentence (FitWordBar): 428, need + 16, or the screen's width.
int fittedWidth(int need, int screenWidth);
// The window width right after the settings are loaded.
int initialWidth(int need, int clientWidth, int screenWidth);
// Wrapping, heights and label positions for a window of `clientWidth`.
Layout layout(int clientWidth, const Label& english, const Label& chinese, bool showFull);
// The left edge after fitting: centred, or pulled back inside the screen.
int fittedLeft(int left, int width, int screenWidth, bool centre);
// The hint a label gets: its text when it does not fit `clientWidth`, else nothing.
QString hintFor(const Label& label, int clientWidth);

// Magnetic docking: edges within `snapDistance` of the work area's edges move onto them.
QPoint snapToWorkArea(const QRect& window, const QRect& workArea, int snapDistance);

// Auto-hide works only while the bar sits at the top edge.
bool autoHideApplies(bool autoHide, int top, int snapDistance);
// Where the slide ends: top 0 to show, or only a strip of two border heights left visible.
QRect slideTarget(const QRect& window, bool show, int borderHeight);
// The window's bounds `elapsedMs` into a slide from `from` to `to`.
QRect slideStep(const QRect& from, const QRect& to, qint64 elapsedMs);
// The pointer counts as over the bar within twice the double-click distance of it.
bool pointerNearWindow(const QRect& window, const QPoint& pointer, const QSize& doubleClickArea);

} // namespace talvora::wordbar
