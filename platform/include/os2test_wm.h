/* os2test_wm.h - test controls of the window manager.
 *
 * A fake clock replaces the millisecond clock that stamps messages and
 * drives timers; advancing it posts the WM_TIMER messages that have become
 * due (the receiving thread still has to read its queue). The sink is the
 * window manager's end of the driver interface, so tests can inject raw
 * input and foreign-window events without a driver of their own.
 */
#ifndef OS2TEST_WM_H
#define OS2TEST_WM_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"

#ifdef __cplusplus
namespace os2 { class DriverSink; }

namespace os2test {
void useFakeClock(ULONG msStart = 1000);
void useRealClock();
void advanceClock(ULONG ms);
ULONG clockNow();
os2::DriverSink *wmSink();
// True for the handle of another program's window.
bool isForeign(HWND hwnd);
// The place a minimized or maximized window is restored to.
bool restoreRect(HWND hwnd, RECTL *rc);
// The data of a resource of a module (NULLHANDLE: the program), or null.
const void *resourceData(HMODULE hmod, ULONG type, ULONG id);
} // namespace os2test
#endif

#pragma GCC visibility pop
#endif /* OS2TEST_WM_H */
