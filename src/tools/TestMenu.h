#pragma once
// The "选择..." menu of the tools that work on one dialogue at a time: a submenu per group,
// a checkable item per dialogue, the current one checked.
#include <functional>

class QMenu;

namespace talvora {

class SceneTests;

void buildTestMenu(QMenu& menu, const SceneTests& scenes, std::function<void(int group, int test)> chosen);
void markTest(QMenu& menu, const SceneTests& scenes);

} // namespace talvora
