#pragma once
// Window services that need windows: timers and suspended drawing.

#include "win32/base.h"

using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR id, DWORD time);

constexpr UINT USER_TIMER_MINIMUM = 10;

// Starts (or restarts with the new period) timer `id` of a window. Without a callback every
// period posts WM_TIMER with WParam = id to the window's Dispatch. Returns id (1 for id 0),
// or 0 for an unknown window.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC callback);
// Stops a timer; FALSE when there was none.
BOOL KillTimer(HWND window, UINT_PTR id);
// Suspends drawing of one window; a null handle resumes it. FALSE while another window is
// locked or for an unknown window.
BOOL LockWindowUpdate(HWND window);
