// wm.hpp - what the window manager offers other platform areas beyond the
// public API: foreign windows, the calling thread's queue, error setting.
#pragma once

#include "os2def.h"
#include "pmerr.h"
#include "os2driver.hpp"

#include <vector>

namespace os2 {

// ---- Foreign (other programs') top-level windows -------------------------
// The handle standing for driver window id, or NULLHANDLE.
HWND wmHwndFromForeign(ULONG id);
// A copy of the driver's last report of a foreign window; false when hwnd
// is not a foreign window.
bool wmForeignInfo(HWND hwnd, ForeignInfo *info);
bool wmIsForeign(HWND hwnd);

// ---- Windows ------------------------------------------------------------------
// The calling thread's queue, or NULLHANDLE.
HMQ wmCurrentQueue();

// A queue for one of the platform's own threads (drag listeners, the
// dump thread): it never becomes the program's main queue, which other
// programs' windows and the desktop are served by, even when it is made
// while the program has no queue.
HMQ wmCreateServiceQueue(HAB hab);

// ---- Errors ---------------------------------------------------------------
// Sets the calling thread's last error (WinGetLastError), for Win* calls
// written in other areas. Severity SEVERITY_ERROR unless given.
void wmSetError(ULONG code, ULONG severity = SEVERITY_ERROR);

// Handles the messages other threads send to the calling thread's queue,
// waiting up to ms for one to come; a thread without a queue just waits.
// Blocking waits of the control program call it, so that a thread that
// waits for another never leaves that one hanging in a send to it.
void wmServeSentMessages(ULONG ms);

// The display went away (the driver reported it lost).
bool wmDisplayLost();

} // namespace os2
