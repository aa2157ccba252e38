// memdriver.hpp - the memory display driver: a headless screen.
//
// One stack holds our surfaces and the foreign windows, top first, as a
// real server's stacking order would. State is behind mu_; reports to the
// sink are queued under mu_ and delivered with mu_ released, by the
// driver thread or by a test-API call, one deliverer at a time (deliverMu_)
// so that they arrive in the order they were made.
#pragma once

#include "os2driver.hpp"
#include "os2test_driver.h"
#include "../report.hpp"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace os2::memdrv {

struct Surface {
    HWND hwnd = NULLHANDLE;
    RECTL rc{0, 0, 0, 0};
    ULONG flags = 0;
    bool visible = false;
    cairo_surface_t *img = nullptr;     // one reference held here
    ULONG flushes = 0;
};

struct Foreign {
    ForeignInfo info;
    RECTL restoreRc{0, 0, 0, 0};
    bool ignoresClose = false;
    ULONG closeRequests = 0;
};

struct StackItem {
    bool foreign = false;
    ULONG key = 0;                      // foreign id or HWND
};

using drv::Report;

// Parses "WxH"; the default on anything else.
SIZEL parseScreenSize(const std::string &s, SIZEL fallback);

// The PC keyboard scan code of a character or a virtual key, 0 if none.
ULONG scanOfChar(ULONG ch);
ULONG scanOfVk(ULONG vk);
// The unshifted key of a character typed with shift ('A' -> 'a', '!' -> '1'),
// or 0 when the character needs no shift.
ULONG unshiftedOf(ULONG ch);

class MemoryDriverImpl final : public os2test::MemoryDriver {
public:
    MemoryDriverImpl();
    ~MemoryDriverImpl() override;

    // Driver
    const char *name() const override { return "memory"; }
    bool open(DriverSink *sink) override;
    void close() override;
    SIZEL screenSize() override;
    bool createSurface(HWND hwnd, const RECTL &rc, ULONG flags) override;
    void destroySurface(HWND hwnd) override;
    void showSurface(HWND hwnd, bool visible) override;
    void setSurfaceRect(HWND hwnd, const RECTL &rc) override;
    void restackSurface(HWND hwnd, const StackRef &behind) override;
    cairo_surface_t *surface(HWND hwnd) override;
    void flush(HWND hwnd, const RECTL &rc) override;
    POINTL pointerPos() override;
    void setPointerPos(POINTL pt) override;
    void setPointerShape(HWND hwnd, ULONG sptr, cairo_surface_t *image, POINTL hotspot) override;
    void bell(ULONG frequency, ULONG duration) override;
    void setRootBackground(cairo_surface_t *image, BackgroundMode mode, ULONG tiles, bool keepAfterExit) override;
    void applyForeign(const std::vector<ForeignOp> &ops) override;
    void closeForeign(ULONG id) override;
    void activateForeign(ULONG id) override;
    void focusForeign(ULONG id) override;
    std::vector<ForeignInfo> enumForeign() override;
    bool grabKey(ULONG vk, ULONG ch, ULONG shift) override;
    void ungrabKey(ULONG vk, ULONG ch, ULONG shift) override;

    // test API
    void deliverPending() override;
    size_t pendingReports() override;
    void setAutoDeliver(bool on) override;
    void injectRaw(const RawInput &ev) override;
    void pointerMove(LONG x, LONG y) override;
    void buttonDown(ULONG button, LONG x, LONG y, ULONG time) override;
    void buttonUp(ULONG button, LONG x, LONG y, ULONG time) override;
    void click(ULONG button, LONG x, LONG y, ULONG time) override;
    void doubleClick(ULONG button, LONG x, LONG y, ULONG time) override;
    void keyDown(ULONG vk, ULONG ch, ULONG shift, ULONG scan, bool repeat) override;
    void keyUp(ULONG vk, ULONG ch, ULONG shift, ULONG scan) override;
    void key(ULONG vk, ULONG ch, ULONG shift, ULONG scan) override;
    void keyToForeign(ULONG id, ULONG vk, ULONG ch, ULONG shift) override;
    void typeText(const char *text) override;
    void managerClose(HWND hwndTop) override;
    ULONG createForeign(const os2test::ForeignSpec &spec) override;
    bool setForeignTitle(ULONG id, const char *title) override;
    bool setForeignRect(ULONG id, const RECTL &rc) override;
    bool setForeignVisible(ULONG id, bool visible) override;
    bool setForeignState(ULONG id, bool minimized, bool maximized) override;
    bool setForeignSwitchFlags(ULONG id, bool inSwitchList, bool jumpable) override;
    bool raiseForeign(ULONG id) override;
    bool setForeignIgnoresClose(ULONG id, bool ignores) override;
    bool destroyForeign(ULONG id) override;
    bool queryForeign(ULONG id, ForeignInfo *info) override;
    ULONG activeForeign() override;
    ULONG closeRequests(ULONG id) override;
    std::vector<StackEntry> stacking() override;
    cairo_surface_t *screenImage() override;
    ULONG screenPixel(LONG x, LONG y) override;
    bool saveScreenPng(const char *path) override;
    bool saveRectPng(const RECTL &rc, const char *path) override;
    void setDesktopColor(ULONG rgb) override;
    ULONG desktopColor() override;
    bool surfaceVisible(HWND hwnd) override;
    bool surfaceRect(HWND hwnd, RECTL *rc) override;
    ULONG surfaceFlags(HWND hwnd) override;
    os2test::BellLog bellLog() override;
    std::vector<os2test::GrabbedKey> grabbedKeys() override;
    void holdKeyElsewhere(ULONG vk, ULONG ch, ULONG shift, bool held) override;
    os2test::PointerShape pointerShape() override;
    os2test::RootBackground rootBackground() override;
    void reset() override;
    void loseDisplay() override;

private:
    // All of these expect mu_ held.
    void queue(Report r);
    void queueStacking();
    void queueStackingIfChanged(const std::vector<ULONG> &before);
    std::vector<ULONG> foreignOrder() const;
    Foreign *findForeign(ULONG id);
    bool changeForeign(ULONG id, const std::function<void(Foreign &)> &fn);   // takes mu_
    void unstack(bool foreign, ULONG key);
    void stackAtTop(bool foreign, ULONG key);
    void setForeignMinMax(Foreign &f, bool minimized, bool maximized);
    cairo_surface_t *composeLocked(int dx, int dy, int w, int h);
    void paintForeign(cairo_t *cr, const Foreign &f);
    void hitTest(RawInput &ev);
    bool isGrabbed(ULONG vk, ULONG ch, ULONG shift) const;

    void sendInput(RawInput ev);
    void deliverThread();
    void stopThread();

    std::mutex mu_;
    std::condition_variable cv_;
    std::thread thread_;
    bool stop_ = false;
    bool autoDeliver_ = true;
    drv::ReportQueue reports_;

    SIZEL screen_{1024, 768};
    std::map<HWND, Surface> surfaces_;
    std::map<ULONG, Foreign> foreign_;
    std::vector<StackItem> stack_;      // top first
    ULONG nextForeignId_ = 0x100;
    ULONG activeForeign_ = 0;
    POINTL pointer_{0, 0};
    os2test::PointerShape pointerShape_;
    os2test::BellLog bell_;
    std::vector<os2test::GrabbedKey> grabs_;
    std::vector<os2test::GrabbedKey> heldElsewhere_;
    ULONG desktopRgb_ = 0x3A6EA5;
    cairo_surface_t *rootImage_ = nullptr;
    os2test::RootBackground root_;
    bool displayLost_ = false;
    // Where each button's down went: its up goes there too.
    struct DownTarget { ULONG foreign = 0; bool toDesktop = false; };
    DownTarget downTarget_[4];
};

} // namespace os2::memdrv
