// os2driver.hpp - the display driver interface.
//
// The window manager owns all state and decides; a driver is told what was
// decided and reports what happened. This base class is the null driver:
// every member has an empty body, and each driver overrides what it does.
//
// Coordinates at this interface are PM screen coordinates: origin at the
// lower left of the screen, y growing upwards; rectangles are RECTL with
// xRight/yTop exclusive. Drivers convert to their own device space.
//
// Threads: the window manager calls the driver with its lock held, from any
// thread. A driver reports through DriverSink from any thread (a test, its
// own event thread); the sink takes the window manager's lock itself, so a
// driver must never call the sink while the window manager is calling it.
//
// Every reference a driver is given is its own: a surface (the HWND it was
// created for) or a foreign id. The window manager translates its handles
// before it calls; a driver never looks a handle up.
//
// Tests drive a driver through this interface (os2test_driver.h), so it is
// part of the test API; the program itself never sees it.
#pragma once
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"

#include <cairo.h>
#include <cstdint>
#include <string>
#include <vector>

namespace os2 {

// Raw input as the device saw it; the window manager turns it into PM
// messages (clicks, double clicks, WM_CHAR flags) and passes the hooks.
struct RawInput {
    enum Kind { PointerMove, ButtonDown, ButtonUp, KeyDown, KeyUp };
    Kind kind = PointerMove;
    POINTL pt{0, 0};          // pointer position, screen coordinates
    ULONG button = 0;         // 1, 2 or 3 for button events
    ULONG time = 0;           // milliseconds; 0: the window manager stamps it
                              // with its own clock (the fake clock in tests)
    // Keys: the PM virtual key (VK_*, 0 when the key has none), the
    // hardware scan code, the character (0 when the key gives none) and
    // the shift state as KC_SHIFT | KC_CTRL | KC_ALT bits.
    ULONG vk = 0;
    ULONG scan = 0;
    ULONG ch = 0;
    ULONG shift = 0;
    bool repeat = false;
    // Input that went to another program's window (global input recorded
    // by the driver): the hooks see it, no queue of ours receives it.
    // foreign = the driver id of that window, or 0; toDesktop = the input
    // went to the desktop (root window) itself.
    ULONG foreign = 0;
    bool toDesktop = false;
};

// Another program's top-level window as the driver sees it.
struct ForeignInfo {
    ULONG id = 0;             // driver id, stable for the window's life
    PID pid = 0;              // owning process, 0 when unknown
    std::string className;    // class (X11: WM_CLASS class)
    std::string title;        // window text
    RECTL rc{0, 0, 0, 0};     // frame rectangle, screen coordinates
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool inSwitchList = true; // has a switch-list entry
    bool jumpable = true;     // its switch-list entry is jumpable
};

// One change of a foreign window in a batch (WinSetMultWindowPos).
struct ForeignOp {
    ULONG id = 0;
    ULONG fl = 0;             // SWP_* flags
    RECTL rc{0, 0, 0, 0};     // new rectangle when SWP_MOVE / SWP_SIZE
    ULONG behindId = 0;       // SWP_ZORDER: place behind this driver id,
    bool toTop = false;       //   or at the top / bottom of the stack
    bool toBottom = false;
};

inline bool sameRect(const RECTL &a, const RECTL &b)
{
    return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
}

inline bool sameInfo(const ForeignInfo &a, const ForeignInfo &b)
{
    return a.title == b.title && a.className == b.className && sameRect(a.rc, b.rc) && a.visible == b.visible &&
           a.minimized == b.minimized && a.maximized == b.maximized && a.inSwitchList == b.inSwitchList &&
           a.jumpable == b.jumpable && a.pid == b.pid;
}

// What a surface is stacked behind: one of our surfaces, another
// program's window, or (both 0) nothing: the top of the stack. bottom:
// nothing is below it (it is behind the lowest of the others).
struct StackRef {
    HWND surface = NULLHANDLE;
    ULONG foreign = 0;
    bool bottom = false;
};

// What a driver reports. Implemented by the window manager.
class DriverSink {
public:
    virtual ~DriverSink() = default;
    virtual void input(const RawInput &ev) = 0;
    virtual void foreignCreated(const ForeignInfo &info) = 0;
    virtual void foreignChanged(const ForeignInfo &info) = 0;   // moved, sized, renamed, (un)mapped, state
    virtual void foreignDestroyed(ULONG id) = 0;
    // Stacking order of all foreign windows, top first, after a change.
    virtual void foreignStacking(const std::vector<ULONG> &idsTopFirst) = 0;
    // A part of one of our top-level surfaces must be painted again.
    virtual void expose(HWND hwndTop, const RECTL &rcScreen) = 0;
    // The display is gone: the window manager posts WM_QUIT to every queue.
    virtual void displayLost() = 0;
    // The display's window manager asks one of our top-level windows to
    // close (X: WM_DELETE_WINDOW), as the window's own Close would.
    virtual void closeRequested(HWND hwndTop) {}
};

// Flags of a top-level surface.
enum SurfaceFlags : ULONG {
    SURF_VISIBLE = 0x0001,
    SURF_POPUP = 0x0002,       // menus, popups: no window-manager decoration
    SURF_SAVEBITS = 0x0004,
};

// What a driver can do beyond the interface's defaults.
enum DriverCaps : ULONG {
    CAP_AUDIBLE_BELL = 0x0001,  // the bell is heard for its duration
};

// Root background modes (WinSetDesktopBkgnd).
enum BackgroundMode : ULONG { BG_NONE = 0, BG_NORMAL = 1, BG_SCALED = 2, BG_TILED = 3 };

class Driver {
public:
    virtual ~Driver() = default;
    virtual const char *name() const { return "null"; }   // for messages only
    virtual ULONG capabilities() const { return 0; }       // DriverCaps
    virtual bool open(DriverSink *sink) { sink_ = sink; return true; }
    virtual void close() {}

    virtual SIZEL screenSize() { return SIZEL{1024, 768}; }

    // Our own top-level windows (children of HWND_DESKTOP). The surface is
    // the window's whole rectangle; its device origin is the upper left.
    virtual bool createSurface(HWND hwnd, const RECTL &rc, ULONG flags) { return true; }
    virtual void destroySurface(HWND hwnd) {}
    virtual void showSurface(HWND hwnd, bool visible) {}
    virtual void setSurfaceRect(HWND hwnd, const RECTL &rc) {}
    // Place hwnd behind the surface or foreign window named (neither: at
    // the top of the stack).
    virtual void restackSurface(HWND hwnd, const StackRef &behind) {}
    // Keep the surface above other programs' windows (WinSetTopmost), or
    // stack it as any other again.
    virtual void keepSurfaceAbove(HWND hwnd, bool above) {}
    virtual cairo_surface_t *surface(HWND hwnd) { return nullptr; }
    // The window's text, for the display's own lists and title bars.
    virtual void setSurfaceTitle(HWND hwnd, const std::string &title) {}
    // The keyboard goes to this top-level window of ours (a popup menu that
    // has the focus) whichever program the display gives it to;
    // NULLHANDLE gives it back.
    virtual void grabKeyboard(HWND hwndTop) {}
    // Likewise the pointer, for a popup menu that holds the capture.
    virtual void grabPointer(HWND hwndTop) {}
    // The window manager made this top-level window of ours the active
    // one: the display's keyboard focus follows. The display never gives
    // our windows the focus by itself (a click is ours to judge).
    virtual void focusSurface(HWND hwndTop) {}
    // Painting into the surface has finished for rc (screen coordinates).
    virtual void flush(HWND hwnd, const RECTL &rc) {}

    virtual POINTL pointerPos() { return POINTL{0, 0}; }
    virtual void setPointerPos(POINTL pt) {}
    // Pointer shape over our window: a system pointer id (SPTR_*), or an
    // image with its hot spot when image is not null.
    virtual void setPointerShape(HWND hwnd, ULONG sptr, cairo_surface_t *image, POINTL hotspot) {}
    virtual void bell(ULONG frequency, ULONG duration) {}
    virtual void setRootBackground(cairo_surface_t *image, BackgroundMode mode, ULONG tiles, bool keepAfterExit) {}

    // Other programs' windows: one batch, one flush.
    virtual void applyForeign(const std::vector<ForeignOp> &ops) {}
    virtual void closeForeign(ULONG id) {}        // WM_SYSCOMMAND SC_CLOSE
    virtual void activateForeign(ULONG id) {}     // WinSwitchToProgram, focus
    virtual void focusForeign(ULONG id) {}        // the keyboard focus, not raised
    virtual std::vector<ForeignInfo> enumForeign() { return {}; }  // top first

    // A service the display has once, whichever program gives it (the
    // system's Window List): true when this process is now the one; a
    // display of one process only has none to share.
    virtual bool claimDisplayService(const char *name) { return false; }

    // Global hotkeys: keep the focused program from receiving them.
    // Returns false when another program already holds the key.
    virtual bool grabKey(ULONG vk, ULONG ch, ULONG shift) { return true; }
    virtual void ungrabKey(ULONG vk, ULONG ch, ULONG shift) {}

protected:
    DriverSink *sink_ = nullptr;
};

// The driver in use, chosen at the first WinInitialize from OS2_DRIVER
// (memory, x11) or the display: x11 when $DISPLAY is set, memory otherwise.
Driver &driver();

// Driver factories; each driver's source defines its own.
Driver *createMemoryDriver();
Driver *createX11Driver();   // nullptr when the display cannot be opened

} // namespace os2

#pragma GCC visibility pop
