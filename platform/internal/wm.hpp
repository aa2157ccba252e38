// wm.hpp - what the window manager offers other platform areas beyond the
// public API: foreign windows, top-level lookup, the clock, error setting.
#pragma once

#include "os2def.h"
#include "pmerr.h"
#include "driver.hpp"

#include <vector>

namespace os2 {

// ---- Foreign (other programs') top-level windows -------------------------
// The handle standing for driver window id, or NULLHANDLE.
HWND wmHwndFromForeign(ULONG id);
// A copy of the driver's last report of a foreign window; false when hwnd
// is not a foreign window.
bool wmForeignInfo(HWND hwnd, ForeignInfo *info);
bool wmIsForeign(HWND hwnd);
// All foreign windows, top of the stack first.
std::vector<HWND> wmForeignWindows();

// Told after a foreign window appeared, changed or went away (the switch
// list keeps its entries in step). Called without the window manager's
// lock, on the thread the driver reported from.
enum ForeignEvent { FOREIGN_CREATED = 1, FOREIGN_CHANGED = 2, FOREIGN_DESTROYED = 3 };
using ForeignObserver = void (*)(HWND hwnd, ForeignEvent what);
void wmSetForeignObserver(ForeignObserver fn);

// ---- Windows ------------------------------------------------------------------
// The child of HWND_DESKTOP that contains hwnd (hwnd itself when it is
// one); NULLHANDLE for the desktop, object windows and stale handles.
HWND wmTopLevel(HWND hwnd);
// The rectangle a minimized or maximized window returns to (parent
// coordinates); false when the window is neither.
bool wmRestoreRect(HWND hwnd, RECTL *rc);
// The calling thread's queue, or NULLHANDLE.
HMQ wmCurrentQueue();

// ---- Errors and time ------------------------------------------------------
// Sets the calling thread's last error (WinGetLastError), for Win* calls
// written in other areas. Severity SEVERITY_ERROR unless given.
void wmSetError(ULONG code, ULONG severity = SEVERITY_ERROR);
// Milliseconds of the window manager's clock (fake in tests).
ULONG wmNow();

// The window manager's end of the driver interface.
DriverSink *wmSink();

// Handles the messages other threads send to the calling thread's queue,
// waiting up to ms for one to come; a thread without a queue just waits.
// Blocking waits of the control program call it, so that a thread that
// waits for another never leaves that one hanging in a send to it.
void wmServeSentMessages(ULONG ms);

// The display went away (the driver reported it lost).
bool wmDisplayLost();

} // namespace os2
