#pragma once
// What this desktop can do, computed once at process start.
#include <QLocale>

namespace talvora {

// Window effects (translucent windows, drop shadows) are supported where the desktop
// composites windows: on Wayland always, on X11 while a compositing manager owns the
// _NET_WM_CM_S<screen> selection. This stands for the Windows 2000/XP/Vista check of the
// original program; elsewhere (offscreen, plain X11) they are not.
bool windowEffectsSupported();

// The system language is Chinese as used in Taiwan or Hong Kong.
bool isTraditionalChineseLocale(const QLocale& locale);

} // namespace talvora
