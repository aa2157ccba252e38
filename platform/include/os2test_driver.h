// os2test_driver.h - the memory display driver's test API.
//
// The memory driver is a headless screen: our top-level windows are cairo
// image surfaces, other programs' windows are records that tests create,
// and input is injected through the same sink the window manager listens
// on. Reports the driver makes on its own (a foreign window moved, closed,
// restacked) reach the window manager later, from the driver's thread or
// at the next call of this API, never while the window manager calls us.
//
// Two ways in: the free functions in os2test work on the driver in use
// (os2::driver(), which must be the memory driver: OS2_DRIVER=memory), and
// os2test::MemoryDriver is the same API on one instance, for tests that
// run a driver from os2::createMemoryDriver() against a sink of their own.
//
// Coordinates are PM screen coordinates (origin lower left, y up), as at
// the driver interface. Colours are 0xRRGGBB.
#pragma once
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"
#include "os2driver.hpp"

#include <cairo.h>
#include <string>
#include <vector>

namespace os2test {

// A global hotkey the window manager asked the driver to grab.
struct GrabbedKey {
    ULONG vk = 0;
    ULONG ch = 0;
    ULONG shift = 0;
};

// What DosBeep / WinAlarm reached the driver with.
struct BellLog {
    ULONG count = 0;
    ULONG lastFrequency = 0;
    ULONG lastDuration = 0;
};

// The pointer shape last set over one of our windows.
struct PointerShape {
    HWND hwnd = NULLHANDLE;
    ULONG sptr = 0;           // system pointer id, or 0 with an image
    bool hasImage = false;
    POINTL hotspot{0, 0};
};

// The root background last set.
struct RootBackground {
    os2::BackgroundMode mode = os2::BG_NONE;
    ULONG tiles = 0;
    bool keepAfterExit = false;
    SIZEL imageSize{0, 0};    // 0x0 without an image
};

// A foreign window as a test creates it.
struct ForeignSpec {
    std::string className = "XTerm";
    std::string title;
    RECTL rc{100, 100, 500, 400};
    PID pid = 0;
    bool visible = true;
    bool inSwitchList = true;
    bool jumpable = true;
};

class MemoryDriver : public os2::Driver {
public:
    // --- reports ---------------------------------------------------------
    // Delivers every queued report to the sink now, in order.
    virtual void deliverPending() = 0;
    // Number of reports queued and not yet delivered.
    virtual size_t pendingReports() = 0;
    // Keep reports queued until deliverPending() (no driver thread); for
    // tests that look at the queue itself. On by default: automatic.
    virtual void setAutoDeliver(bool on) = 0;

    // --- input (delivered synchronously, after the pending reports) -------
    // The driver hit-tests the point: over a foreign window the event is
    // marked with its id, over no window at all it goes to the desktop.
    virtual void injectRaw(const os2::RawInput &ev) = 0;
    virtual void pointerMove(LONG x, LONG y) = 0;
    virtual void buttonDown(ULONG button, LONG x, LONG y, ULONG time = 0) = 0;
    virtual void buttonUp(ULONG button, LONG x, LONG y, ULONG time = 0) = 0;
    // Down and up at the same point; with a time, up follows 30 ms later.
    virtual void click(ULONG button, LONG x, LONG y, ULONG time = 0) = 0;
    // Two clicks; with a time, 120 ms between the downs.
    virtual void doubleClick(ULONG button, LONG x, LONG y, ULONG time = 0) = 0;
    // A key to our focus window: vk VK_* or 0, ch the character or 0,
    // shift KC_SHIFT | KC_CTRL | KC_ALT. The scan code is filled in from
    // a PC keyboard table when scan is 0.
    virtual void keyDown(ULONG vk, ULONG ch, ULONG shift = 0, ULONG scan = 0, bool repeat = false) = 0;
    virtual void keyUp(ULONG vk, ULONG ch, ULONG shift = 0, ULONG scan = 0) = 0;
    virtual void key(ULONG vk, ULONG ch, ULONG shift = 0, ULONG scan = 0) = 0;   // down + up
    // A key pressed while the foreign window id has the focus: the hooks
    // see it as that window's, unless the key is grabbed (a hotkey), which
    // the driver then delivers to the desktop instead.
    virtual void keyToForeign(ULONG id, ULONG vk, ULONG ch, ULONG shift = 0) = 0;
    // Types the string key by key: '\n' and '\r' give VK_NEWLINE, '\t'
    // VK_TAB, '\b' VK_BACKSPACE, ' ' VK_SPACE; capitals and shifted
    // symbols carry KC_SHIFT.
    virtual void typeText(const char *text) = 0;
    // The display's window manager closes our top-level window (its Close
    // action, Alt+F4 in most managers); delivered before the call returns.
    virtual void managerClose(HWND hwndTop) = 0;

    // --- foreign windows ----------------------------------------------------
    virtual ULONG createForeign(const ForeignSpec &spec) = 0;   // -> driver id, on top
    virtual bool setForeignTitle(ULONG id, const char *title) = 0;
    virtual bool setForeignRect(ULONG id, const RECTL &rc) = 0;
    virtual bool setForeignVisible(ULONG id, bool visible) = 0;
    virtual bool setForeignState(ULONG id, bool minimized, bool maximized) = 0;
    virtual bool setForeignSwitchFlags(ULONG id, bool inSwitchList, bool jumpable) = 0;
    virtual bool raiseForeign(ULONG id) = 0;          // the program raised itself
    // The program ignores closeForeign (a program asking "save changes?").
    virtual bool setForeignIgnoresClose(ULONG id, bool ignores) = 0;
    virtual bool destroyForeign(ULONG id) = 0;
    virtual bool queryForeign(ULONG id, os2::ForeignInfo *info) = 0;
    virtual ULONG activeForeign() = 0;                // 0: none
    virtual ULONG closeRequests(ULONG id) = 0;        // closeForeign calls seen
    // Whole stack, top first: foreign ids (>0) and our HWNDs are told apart
    // by isForeign.
    struct StackEntry { bool isForeign; ULONG idOrHwnd; };
    virtual std::vector<StackEntry> stacking() = 0;

    // --- screen -------------------------------------------------------------
    // The composed screen; the caller owns the reference.
    virtual cairo_surface_t *screenImage() = 0;
    // 0xRRGGBB of the composed screen at a PM screen point (cheap: only
    // that pixel is composed, so tests may read areas pixel by pixel).
    virtual ULONG screenPixel(LONG x, LONG y) = 0;
    // Writes the screen, or the part rc of it, as PNG. false on failure.
    virtual bool saveScreenPng(const char *path) = 0;
    virtual bool saveRectPng(const RECTL &rc, const char *path) = 0;
    virtual void setDesktopColor(ULONG rgb) = 0;
    virtual ULONG desktopColor() = 0;
    virtual bool surfaceVisible(HWND hwnd) = 0;
    virtual bool surfaceRect(HWND hwnd, RECTL *rc) = 0;
    virtual ULONG surfaceFlags(HWND hwnd) = 0;

    // --- records --------------------------------------------------------------
    virtual BellLog bellLog() = 0;
    virtual std::vector<GrabbedKey> grabbedKeys() = 0;
    // Marks a key as held by another program: grabKey then fails.
    virtual void holdKeyElsewhere(ULONG vk, ULONG ch, ULONG shift, bool held = true) = 0;
    virtual PointerShape pointerShape() = 0;
    virtual RootBackground rootBackground() = 0;

    // Back to a fresh screen: foreign windows destroyed (and reported),
    // records cleared, pointer at the centre. Our surfaces stay: they
    // belong to the window manager.
    virtual void reset() = 0;
    // The display goes away (a server that died): reported once, until reset.
    virtual void loseDisplay() = 0;
};

// The driver in use as the memory driver; aborts with a message when
// another driver is in use.
MemoryDriver &memoryDriver();

// A new driver chosen by the environment as os2::driver() chooses its own
// (OS2_DRIVER, DISPLAY), not installed; the caller owns it.
os2::Driver *chooseDriver();

// Makes os2::driver() return drv from now on; only before the first
// WinInitialize. The caller keeps ownership.
void useDriver(os2::Driver *drv);

// --- the same API on the driver in use -----------------------------------
inline void pointerMove(LONG x, LONG y) { memoryDriver().pointerMove(x, y); }
inline void buttonDown(ULONG b, LONG x, LONG y, ULONG t = 0) { memoryDriver().buttonDown(b, x, y, t); }
inline void buttonUp(ULONG b, LONG x, LONG y, ULONG t = 0) { memoryDriver().buttonUp(b, x, y, t); }
inline void click(ULONG b, LONG x, LONG y, ULONG t = 0) { memoryDriver().click(b, x, y, t); }
inline void doubleClick(ULONG b, LONG x, LONG y, ULONG t = 0) { memoryDriver().doubleClick(b, x, y, t); }
inline void keyDown(ULONG vk, ULONG ch, ULONG shift = 0, ULONG scan = 0, bool repeat = false) { memoryDriver().keyDown(vk, ch, shift, scan, repeat); }
inline void keyUp(ULONG vk, ULONG ch, ULONG shift = 0, ULONG scan = 0) { memoryDriver().keyUp(vk, ch, shift, scan); }
inline void key(ULONG vk, ULONG ch, ULONG shift = 0, ULONG scan = 0) { memoryDriver().key(vk, ch, shift, scan); }
inline void typeText(const char *text) { memoryDriver().typeText(text); }
inline void injectRaw(const os2::RawInput &ev) { memoryDriver().injectRaw(ev); }

inline ULONG createForeign(const ForeignSpec &spec) { return memoryDriver().createForeign(spec); }
ULONG createForeign(const char *className, const char *title, const RECTL &rc, PID pid = 0,
                    bool visible = true, bool inSwitchList = true, bool jumpable = true);
inline bool destroyForeign(ULONG id) { return memoryDriver().destroyForeign(id); }
inline bool queryForeign(ULONG id, os2::ForeignInfo *info) { return memoryDriver().queryForeign(id, info); }
inline ULONG activeForeign() { return memoryDriver().activeForeign(); }
// The HWND the window manager gave the foreign window (after delivering
// the pending reports); NULLHANDLE when it has none.
HWND foreignHwnd(ULONG id);

inline cairo_surface_t *screenImage() { return memoryDriver().screenImage(); }
inline ULONG screenPixel(LONG x, LONG y) { return memoryDriver().screenPixel(x, y); }
inline bool saveScreenPng(const char *path) { return memoryDriver().saveScreenPng(path); }
inline bool saveRectPng(const RECTL &rc, const char *path) { return memoryDriver().saveRectPng(rc, path); }
inline BellLog bellLog() { return memoryDriver().bellLog(); }
inline std::vector<GrabbedKey> grabbedKeys() { return memoryDriver().grabbedKeys(); }
inline void holdKeyElsewhere(ULONG vk, ULONG ch, ULONG shift, bool held = true) { memoryDriver().holdKeyElsewhere(vk, ch, shift, held); }
inline void resetDriver() { memoryDriver().reset(); }
inline void loseDisplay() { memoryDriver().loseDisplay(); }

// Delivers the driver's pending reports, then dispatches every message of
// the calling thread's queue (WM_PAINT included) until it is empty, and
// again while the dispatching made new reports. Returns the number of
// messages dispatched. The thread must have a message queue.
ULONG pumpMessages();

} // namespace os2test

#pragma GCC visibility pop
