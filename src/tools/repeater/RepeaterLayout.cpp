#include "tools/repeater/RepeaterLayout.h"

namespace talvora::repeater {

WordBarTops wordBarTops(int barHeight, int englishHeight, int chineseHeight)
{
    const int english = (barHeight - chineseHeight - englishHeight) / 3;
    return {english, englishHeight + 2 * english};
}

WindowWidth windowWidth(int need, int screenWidth)
{
    if (need >= screenWidth)
        return {true, screenWidth};
    if (need <= kNarrowestClient)
        return {false, kNarrowestClient};
    return {false, need};
}

} // namespace talvora::repeater
