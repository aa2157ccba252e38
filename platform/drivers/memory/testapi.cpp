// testapi.cpp - the test API on the driver in use, and the message pump
// tests use between injecting input and looking at the result.
#include "memdriver.hpp"
#include "pmwin.h"
#include "wm.hpp"

#include <cstdio>
#include <cstdlib>

namespace os2test {

MemoryDriver &memoryDriver()
{
    auto *md = dynamic_cast<MemoryDriver *>(&os2::driver());
    if (!md) {
        std::fprintf(stderr, "os2test: the memory driver's test API needs OS2_DRIVER=memory (driver in use: %s)\n",
                     os2::driver().name());
        std::abort();
    }
    return *md;
}

ULONG createForeign(const char *className, const char *title, const RECTL &rc, PID pid, bool visible,
                    bool inSwitchList, bool jumpable)
{
    ForeignSpec spec;
    spec.className = className ? className : "";
    spec.title = title ? title : "";
    spec.rc = rc;
    spec.pid = pid;
    spec.visible = visible;
    spec.inSwitchList = inSwitchList;
    spec.jumpable = jumpable;
    return memoryDriver().createForeign(spec);
}

HWND foreignHwnd(ULONG id)
{
    memoryDriver().deliverPending();
    return os2::wmHwndFromForeign(id);
}

ULONG pumpMessages()
{
    // A bound, so that a window that invalidates itself while painting
    // fails the test instead of hanging it.
    constexpr ULONG kMaxMessages = 100000;
    MemoryDriver &md = memoryDriver();
    HMQ hmq = os2::wmCurrentQueue();
    if (!hmq)
        return 0;
    HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
    ULONG count = 0;
    for (;;) {
        md.deliverPending();
        QMSG qmsg{};
        bool any = false;
        while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) {
            if (qmsg.msg == WM_QUIT) {
                // Left for the test's own loop to find.
                WinPostQueueMsg(hmq, WM_QUIT, qmsg.mp1, qmsg.mp2);
                return count;
            }
            WinDispatchMsg(hab, &qmsg);
            any = true;
            if (++count >= kMaxMessages) {
                std::fprintf(stderr, "os2test: pumpMessages stopped after %lu messages (a message loop?)\n",
                             (unsigned long)count);
                return count;
            }
            md.deliverPending();
        }
        if (!any && md.pendingReports() == 0)
            return count;
    }
}

} // namespace os2test
