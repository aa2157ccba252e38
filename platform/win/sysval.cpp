// System values: a table of the plain Warp look's metrics and settings.
// The screen size always comes from the display driver, so a changed
// OS2_SCREEN or a resized X screen is seen at once.
#include "os2.h"
#include "pmframe.h"
#include "os2driver.hpp"
#include "wm.hpp"
#include "frame.hpp"

#include <array>
#include <mutex>

namespace {

// Answers queries for system values from one mutex-guarded table filled with defaults on first
// use, except for screen geometry and the pointer level, which are asked for live at each query. A
// set stores the value under the mutex, lets go of it and then posts the change to frame windows.
// Slots the constructor does not name stay 0.
struct SysValues {
    std::mutex lock;
    std::array<LONG, SV_CSYSVALUES> v{};

    SysValues()
    {
        v[SV_SWAPBUTTON] = FALSE;
        v[SV_DBLCLKTIME] = 500;
        v[SV_CXDBLCLK] = 4;
        v[SV_CYDBLCLK] = 4;
        v[SV_CXSIZEBORDER] = 4;
        v[SV_CYSIZEBORDER] = 4;
        v[SV_ALARM] = TRUE;
        v[SV_CURSORRATE] = 530;
        v[SV_FIRSTSCROLLRATE] = 200;
        v[SV_SCROLLRATE] = 50;
        v[SV_NUMBEREDLISTS] = 0;
        v[SV_WARNINGFREQ] = 1000;
        v[SV_NOTEFREQ] = 2000;
        v[SV_ERRORFREQ] = 300;
        v[SV_WARNINGDURATION] = 100;
        v[SV_NOTEDURATION] = 100;
        v[SV_ERRORDURATION] = 100;
        v[SV_CXVSCROLL] = 16;
        v[SV_CYHSCROLL] = 16;
        v[SV_CYVSCROLLARROW] = 16;
        v[SV_CXHSCROLLARROW] = 16;
        v[SV_CXBORDER] = 1;
        v[SV_CYBORDER] = 1;
        v[SV_CXDLGFRAME] = 3;
        v[SV_CYDLGFRAME] = 3;
        v[SV_CYTITLEBAR] = 20;
        v[SV_CYVSLIDER] = 9;
        v[SV_CXHSLIDER] = 9;
        v[SV_CXMINMAXBUTTON] = 20;
        v[SV_CYMINMAXBUTTON] = 20;
        v[SV_CYMENU] = 20;
        v[SV_CXICON] = 32;
        v[SV_CYICON] = 32;
        v[SV_CXPOINTER] = 32;
        v[SV_CYPOINTER] = 32;
        v[SV_DEBUG] = FALSE;
        v[SV_CMOUSEBUTTONS] = 3;
        v[SV_POINTERLEVEL] = 0;
        v[SV_CURSORLEVEL] = 0;
        v[SV_TRACKRECTLEVEL] = 0;
        v[SV_CTIMERS] = 128;
        v[SV_MOUSEPRESENT] = TRUE;
        v[SV_CXBYTEALIGN] = 8;
        v[SV_CYBYTEALIGN] = 1;
        v[SV_NOTRESERVED] = 0;
        v[SV_EXTRAKEYBEEP] = FALSE;
        v[SV_SETLIGHTS] = TRUE;
        v[SV_INSERTMODE] = TRUE;
        v[SV_MENUROLLDOWNDELAY] = 250;
        v[SV_MENUROLLUPDELAY] = 250;
        v[SV_ALTMNEMONIC] = TRUE;
        v[SV_TASKLISTMOUSEACCESS] = TRUE;
        v[SV_CXICONTEXTWIDTH] = 75;
        v[SV_CICONTEXTLINES] = 3;
        v[SV_CHORDTIME] = 200;
        v[SV_CXCHORD] = 4;
        v[SV_CYCHORD] = 4;
        v[SV_CXMOTIONSTART] = 6;
        v[SV_CYMOTIONSTART] = 6;
        v[SV_ANIMATION] = FALSE;
        v[SV_ANIMATIONSPEED] = 0;
        v[SV_MONOICONS] = FALSE;
    }
};

// The table is built on the first call, and the language makes that safe when several threads
// arrive together.
SysValues &sysValues()
{
    static SysValues s;
    return s;
}

// Values that are worked out at query time. WinSetSysValue refuses them, since a stored value
// would never be read back.
bool derived(LONG i)
{
    return i == SV_CXSCREEN || i == SV_CYSCREEN || i == SV_CXFULLSCREEN || i == SV_CYFULLSCREEN ||
           i == SV_POINTERLEVEL;
}

} // namespace

extern "C" LONG APIENTRY WinQuerySysValue(HWND hwndDesktop, LONG iSysValue)
{
    // The index goes straight into the array, so it is checked first. 0 is also a legal value;
    // only the error code tells a failure apart.
    if (iSysValue < 0 || iSysValue >= SV_CSYSVALUES) {
        os2::wmSetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return 0;
    }
    // This has to come before the derived() branch: derived() includes the pointer level, and the
    // switch there would answer it with a height.
    if (iSysValue == SV_POINTERLEVEL)
        return os2::pointerHideLevel();
    if (derived(iSysValue)) {
        SIZEL sz = os2::driver().screenSize();
        LONG cyTitle;
        {
            // The driver has already been asked, so the mutex is held only for copying one number.
            std::lock_guard<std::mutex> g(sysValues().lock);
            cyTitle = sysValues().v[SV_CYTITLEBAR];
        }
        switch (iSysValue) {
        case SV_CXSCREEN:
        case SV_CXFULLSCREEN: return sz.cx;
        case SV_CYSCREEN: return sz.cy;
        // Only SV_CYFULLSCREEN gets here: a screen 768 high with the default title bar of 20 gives
        // 748. Setting SV_CYTITLEBAR therefore changes this answer too.
        default: return sz.cy - cyTitle;
        }
    }
    std::lock_guard<std::mutex> g(sysValues().lock);
    return sysValues().v[iSysValue];
}

extern "C" BOOL APIENTRY WinSetSysValue(HWND hwndDesktop, LONG iSysValue, LONG lValue)
{
    // The screen geometry belongs to the display, not to the table.
    if (iSysValue < 0 || iSysValue >= SV_CSYSVALUES || derived(iSysValue)) {
        os2::wmSetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    {
        // The inner block frees the mutex before the broadcast. It is not recursive, so code
        // reached from there could not query a value while it was held.
        std::lock_guard<std::mutex> g(sysValues().lock);
        // The value is stored as given, with no range check.
        sysValues().v[iSysValue] = lValue;
    }
    // Top-level windows learn of it as PM tells them.
    WinBroadcastMsg(HWND_DESKTOP, WM_SYSVALUECHANGED, MPFROMLONG(iSysValue), MPFROMLONG(iSysValue),
                    BMSG_POST | BMSG_FRAMEONLY);
    return TRUE;
}
