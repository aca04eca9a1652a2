/*
 * Records which window handles are alive, so timers and suspended drawing act only on live
 * windows. register_window and unregister_window keep the table in step with the controls.
 * FindControl turns a handle back into its control only while it is registered. SetTimer keeps one
 * Qt timer per window and id, and KillTimer stops it. Unregistering destroys that window's timers
 * and clears its lock.
 */
#include "vcl/winuser.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include <QDateTime>
#include <QTimer>

#include "vcl/controls.h"
#include "vcl/detail.h"

namespace {

// The window table of the user-interface thread: which handles are alive, their timers and
// the one window whose drawing is suspended. A window's timers go with the window.
struct WindowTable {
    std::set<HWND> windows;
    std::map<std::pair<HWND, UINT_PTR>, std::unique_ptr<QTimer>> timers;
    HWND locked = nullptr;
};

WindowTable& table()
{
    // Built on first use and shared by every function in this file.
    static WindowTable instance;
    return instance;
}

} // namespace

namespace vcl::detail {

void register_window(TWinControl* control)
{
    table().windows.insert(control->GetHandle());
}

void unregister_window(TWinControl* control)
{
    WindowTable& t = table();
    const HWND handle = control->GetHandle();
    t.windows.erase(handle);
    // Erasing the entries destroys the QTimers, so no timeout fires for a window that is gone.
    std::erase_if(t.timers, [handle](const auto& entry) { return entry.first.first == handle; });
    if (t.locked == handle)
        t.locked = nullptr;
}

} // namespace vcl::detail

TWinControl* FindControl(HWND handle)
{
    // A handle is the control's own address, so a registered handle casts straight back; an
    // unknown handle gives null without being dereferenced.
    return table().windows.contains(handle) ? static_cast<TWinControl*>(handle) : nullptr;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC callback)
{
    if (FindControl(window) == nullptr)
        return 0;
    // operator[] creates an empty slot for a new window and id pair; an existing timer is reused.
    auto& timer = table().timers[{window, id}];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setTimerType(Qt::CoarseTimer);
    }
    // Drops the previous callback, so a restart never runs two handlers on one tick.
    timer->disconnect();
    QObject::connect(timer.get(), &QTimer::timeout, [window, id, callback] {
        // The window is looked up again on every tick, so a tick never reaches an unregistered
        // control.
        TWinControl* const target = FindControl(window);
        if (target == nullptr)
            return;
        if (callback != nullptr) {
            // Milliseconds since the epoch, cut down to 32 bits.
            const auto now = static_cast<DWORD>(QDateTime::currentMSecsSinceEpoch());
            vcl::detail::guarded(target, [&] { callback(window, WM_TIMER, id, now); });
            return;
        }
        vcl::detail::deliver(target, TMessage{WM_TIMER, id, 0, 0});
    });
    // The period is clamped to fit QTimer's int. Example: 0 becomes 10, and anything above the
    // largest int becomes that int.
    timer->start(static_cast<int>(std::clamp<UINT>(milliseconds, USER_TIMER_MINIMUM, 0x7FFFFFFF)));
    return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    // Stopped, not destroyed: a handler may kill the very timer whose signal runs it.
    const auto it = table().timers.find({window, id});
    // A timer that is already stopped gives FALSE; its entry stays, so SetTimer can start it
    // again.
    if (it == table().timers.end() || !it->second->isActive())
        return FALSE;
    it->second->stop();
    return TRUE;
}

BOOL LockWindowUpdate(HWND window)
{
    WindowTable& t = table();
    if (window == nullptr) {
        // Resuming turns drawing back on for the locked window if it is still registered. It then
        // clears the lock and always succeeds.
        if (TWinControl* const locked = FindControl(t.locked);
            locked != nullptr && locked->widget())
            locked->widget()->setUpdatesEnabled(true);
        t.locked = nullptr;
        return TRUE;
    }
    TWinControl* const target = FindControl(window);
    // Locking the window that is already locked succeeds again.
    if (target == nullptr || (t.locked != nullptr && t.locked != window))
        return FALSE;
    t.locked = window;
    if (target->widget() != nullptr)
        target->widget()->setUpdatesEnabled(false);
    return TRUE;
}
