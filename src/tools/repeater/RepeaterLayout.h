#pragma once
// The repeater window's geometry rules: the two sentence lines in the word bar panel, and the
// window's width following the longer line.

namespace talvora::repeater {

// The narrowest client width: the controls' width.
constexpr int kNarrowestClient = 466;

struct WordBarTops {
    int english;
    int chinese;
};
// The Japanese line a third of the free height down, the translation below it at the same gap.
WordBarTops wordBarTops(int barHeight, int englishHeight, int chineseHeight);

struct WindowWidth {
    // True: `width` is the window's outer width (frame included); else its client width.
    bool outer;
    int width;
};
// `need`: the longer line's width plus its margins on both sides.
WindowWidth windowWidth(int need, int screenWidth);

} // namespace talvora::repeater
