/*
 * Reads Qt's current screen list on each call and turns each screen's full and available geometry
 * into TRect values; Screen points at one file-local instance.
 */
#include "vcl/screens.h"

#include <QGuiApplication>
#include <QScreen>

#include "vcl/sysutils.h"

namespace {

TRect to_rect(const QRect& r)
{
    // Right and bottom lie one past the last pixel: a 1920-wide screen at left 0 gives right 1920.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

TScreen the_screen;

} // namespace

TScreen* const Screen = &the_screen;

int TScreen::GetMonitorCount() const
{
    return static_cast<int>(QGuiApplication::screens().size());
}

TMonitor TScreen::GetMonitor(int index) const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (index < 0 || index >= screens.size())
        throw Exception(u"Bildschirmindex außerhalb des gültigen Bereichs.");
    const QScreen* const screen = screens[index];
    return {to_rect(screen->geometry()), to_rect(screen->availableGeometry()),
            screen == QGuiApplication::primaryScreen()};
}
