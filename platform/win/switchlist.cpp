// The switch list: entries of our own programs' windows (WinAddSwitchEntry,
// frames made with FCF_TASKLIST) and of other programs' top-level windows,
// which the display driver reports. Foreign entries are not stored for
// good: every query brings them in step with what the window manager knows
// (title, jumpable flag, window gone), so they can never go stale. An
// entry of ours whose window has been destroyed is dropped the same way.
#include "os2.h"
#include "pmframe.h"
#include "frame.hpp"
#include "wm.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>
#include <unistd.h>

namespace {

struct Entry {
    HSWITCH hsw = 0;
    SWCNTRL ctl{};
    bool foreign = false;
};

struct SwitchList {
    std::recursive_mutex lock;
    std::vector<Entry> entries;   // in the order they were added
    HSWITCH next = 1;
};

SwitchList &list()
{
    static SwitchList s;
    return s;
}

void copyTitle(char *dst, const char *src)
{
    std::strncpy(dst, src ? src : "", MAXNAMEL + 3);
    dst[MAXNAMEL + 3] = 0;
}

PID currentPid()
{
    return (PID)getpid();
}

// Brings the list in step with the windows as they are now. Caller holds
// the lock.
void sync(SwitchList &sl)
{
    // Drop entries whose window is gone (a window handle of 0 is allowed:
    // an entry for a program without a window).
    sl.entries.erase(std::remove_if(sl.entries.begin(), sl.entries.end(),
                                    [](const Entry &e) {
                                        return e.ctl.hwnd != NULLHANDLE && !WinIsWindow(0, e.ctl.hwnd);
                                    }),
                     sl.entries.end());

    // Foreign windows: the window manager's children of the desktop.
    std::vector<HWND> seen;
    HENUM henum = WinBeginEnumWindows(HWND_DESKTOP);
    HWND hwnd;
    while ((hwnd = WinGetNextWindow(henum)) != NULLHANDLE) {
        os2::ForeignInfo fi;
        if (!os2::wmIsForeign(hwnd) || !os2::wmForeignInfo(hwnd, &fi))
            continue;
        auto it = std::find_if(sl.entries.begin(), sl.entries.end(),
                               [hwnd](const Entry &e) { return e.foreign && e.ctl.hwnd == hwnd; });
        if (!fi.inSwitchList) {
            if (it != sl.entries.end())
                sl.entries.erase(it);
            continue;
        }
        if (it == sl.entries.end()) {
            Entry e;
            e.hsw = sl.next++;
            e.foreign = true;
            e.ctl.hwnd = hwnd;
            e.ctl.idProcess = fi.pid;
            sl.entries.push_back(e);
            it = sl.entries.end() - 1;
        }
        // Listed is listed: a minimized (unmapped) window keeps its entry.
        it->ctl.uchVisibility = SWL_VISIBLE;
        it->ctl.fbJump = fi.jumpable ? SWL_JUMPABLE : SWL_NOTJUMPABLE;
        it->ctl.idProcess = fi.pid;
        copyTitle(it->ctl.szSwtitle, fi.title.c_str());
        seen.push_back(hwnd);
    }
    WinEndEnumWindows(henum);
    sl.entries.erase(std::remove_if(sl.entries.begin(), sl.entries.end(),
                                    [&seen](const Entry &e) {
                                        return e.foreign &&
                                               std::find(seen.begin(), seen.end(), e.ctl.hwnd) == seen.end();
                                    }),
                     sl.entries.end());
}

Entry *find(SwitchList &sl, HSWITCH hsw)
{
    for (Entry &e : sl.entries)
        if (e.hsw == hsw)
            return &e;
    return nullptr;
}

void badHandle()
{
    os2::wmSetError(PMERR_PARAMETER_OUT_OF_RANGE);
}

} // namespace

extern "C" HSWITCH APIENTRY WinAddSwitchEntry(PSWCNTRL pswctl)
{
    if (!pswctl) {
        os2::wmSetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return NULLHANDLE;
    }
    if (pswctl->hwnd != NULLHANDLE && !WinIsWindow(0, pswctl->hwnd)) {
        os2::wmSetError(PMERR_INVALID_HWND);
        return NULLHANDLE;
    }
    SwitchList &sl = list();
    std::lock_guard<std::recursive_mutex> g(sl.lock);
    Entry e;
    e.hsw = sl.next++;
    e.ctl = *pswctl;
    e.ctl.szSwtitle[MAXNAMEL + 3] = 0;
    if (e.ctl.idProcess == 0)
        e.ctl.idProcess = currentPid();
    if (e.ctl.uchVisibility == 0)
        e.ctl.uchVisibility = SWL_VISIBLE;
    if (e.ctl.fbJump == 0)
        e.ctl.fbJump = SWL_JUMPABLE;
    sl.entries.push_back(e);
    return e.hsw;
}

extern "C" HSWITCH APIENTRY WinCreateSwitchEntry(HAB hab, PSWCNTRL pswctl)
{
    return WinAddSwitchEntry(pswctl);
}

extern "C" ULONG APIENTRY WinRemoveSwitchEntry(HSWITCH hsw)
{
    SwitchList &sl = list();
    std::lock_guard<std::recursive_mutex> g(sl.lock);
    auto it = std::find_if(sl.entries.begin(), sl.entries.end(),
                           [hsw](const Entry &e) { return e.hsw == hsw && !e.foreign; });
    if (it == sl.entries.end()) {
        badHandle();
        return 1;
    }
    sl.entries.erase(it);
    return 0;
}

extern "C" ULONG APIENTRY WinQuerySwitchEntry(HSWITCH hsw, PSWCNTRL pswctl)
{
    if (!pswctl)
        return 1;
    SwitchList &sl = list();
    std::lock_guard<std::recursive_mutex> g(sl.lock);
    sync(sl);
    Entry *e = find(sl, hsw);
    if (!e) {
        badHandle();
        return 1;
    }
    *pswctl = e->ctl;
    return 0;
}

extern "C" ULONG APIENTRY WinChangeSwitchEntry(HSWITCH hsw, PSWCNTRL pswctl)
{
    if (!pswctl)
        return 1;
    SwitchList &sl = list();
    std::lock_guard<std::recursive_mutex> g(sl.lock);
    Entry *e = find(sl, hsw);
    if (!e || e->foreign) {
        // Another program's entry is that program's to change.
        badHandle();
        return 1;
    }
    e->ctl = *pswctl;
    e->ctl.szSwtitle[MAXNAMEL + 3] = 0;
    return 0;
}

extern "C" HSWITCH APIENTRY WinQuerySwitchHandle(HWND hwnd, PID pid)
{
    SwitchList &sl = list();
    std::lock_guard<std::recursive_mutex> g(sl.lock);
    sync(sl);
    for (const Entry &e : sl.entries) {
        if (hwnd != NULLHANDLE) {
            if (e.ctl.hwnd == hwnd)
                return e.hsw;
        } else if (e.ctl.idProcess == pid) {
            return e.hsw;
        }
    }
    // A child window finds the entry of its frame.
    if (hwnd != NULLHANDLE) {
        HWND p = hwnd;
        while ((p = WinQueryWindow(p, QW_PARENT)) != NULLHANDLE && p != WinQueryDesktopWindow(0, 0))
            for (const Entry &e : sl.entries)
                if (e.ctl.hwnd == p)
                    return e.hsw;
    }
    badHandle();
    return NULLHANDLE;
}

extern "C" ULONG APIENTRY WinQuerySwitchList(HAB hab, PSWBLOCK pswblk, ULONG cbBuf)
{
    SwitchList &sl = list();
    std::lock_guard<std::recursive_mutex> g(sl.lock);
    sync(sl);
    ULONG n = (ULONG)sl.entries.size();
    if (!pswblk || cbBuf == 0)
        return n;
    if (cbBuf < sizeof(ULONG)) {
        os2::wmSetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return 0;
    }
    ULONG fit = (cbBuf - sizeof(ULONG)) / sizeof(SWENTRY);
    ULONG count = std::min(n, fit);
    pswblk->cswentry = count;
    for (ULONG i = 0; i < count; i++) {
        pswblk->aswentry[i].hswitch = sl.entries[i].hsw;
        pswblk->aswentry[i].swctl = sl.entries[i].ctl;
    }
    return count;
}

extern "C" ULONG APIENTRY WinSwitchToProgram(HSWITCH hsw)
{
    HWND hwnd;
    {
        SwitchList &sl = list();
        std::lock_guard<std::recursive_mutex> g(sl.lock);
        sync(sl);
        Entry *e = find(sl, hsw);
        if (!e) {
            badHandle();
            return 1;
        }
        hwnd = e->ctl.hwnd;
    }
    if (hwnd == NULLHANDLE)
        return 1;
    // Restore a minimized window, then raise and activate it; foreign
    // windows pass this on to the display driver through the core.
    SWP swp;
    ULONG fl = SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE;
    if (WinQueryWindowPos(hwnd, &swp) && (swp.fl & SWP_MINIMIZE))
        fl |= SWP_RESTORE;
    if (!WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, fl))
        return 1;
    return 0;
}

namespace os2 {

HSWITCH frameAddSwitchEntry(HWND hwndFrame, PCSZ pszTitle)
{
    SWCNTRL ctl{};
    ctl.hwnd = hwndFrame;
    ctl.idProcess = currentPid();
    ctl.uchVisibility = SWL_VISIBLE;
    ctl.fbJump = SWL_JUMPABLE;
    copyTitle(ctl.szSwtitle, pszTitle);
    return WinAddSwitchEntry(&ctl);
}

void frameSetSwitchTitle(HSWITCH hsw, PCSZ pszTitle)
{
    SwitchList &sl = list();
    std::lock_guard<std::recursive_mutex> g(sl.lock);
    if (Entry *e = find(sl, hsw))
        copyTitle(e->ctl.szSwtitle, pszTitle);
}

} // namespace os2
