#include "app/Platform.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

namespace talvora {

namespace {

bool x11Compositing()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    int screen = 0;
    if (const char* display = qgetenv("DISPLAY").constData(); const char* dot = std::strrchr(display, '.'))
        screen = std::atoi(dot + 1);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t id = atom->atom;
    free(atom);
    if (id == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, id), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    free(owner);
    return owned;
}

} // namespace

bool windowEffectsSupported()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
    return platform == QLatin1String("xcb") && x11Compositing();
}

bool isTraditionalChineseLocale(const QLocale& locale)
{
    return locale.language() == QLocale::Chinese
        && (locale.territory() == QLocale::Taiwan || locale.territory() == QLocale::HongKong);
}

} // namespace talvora
