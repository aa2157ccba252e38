// memdriver.cpp - the memory driver's surfaces, stacking, foreign windows,
// records and the thread that delivers its reports.
//
// Every change the driver makes on its own behalf (a foreign window that
// moved because the window manager asked, a program that closed) is queued
// and reaches the sink later, never from inside a call of the window
// manager: that is how a real server behaves and what the contract asks.
// Every surface keeps its pixels (a backing store), so this driver never
// asks for a repaint: what is uncovered is still there.
#include "memdriver.hpp"
#include "pmwin.h"
#include "settings.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <functional>

namespace os2::memdrv {

namespace {

LONG width(const RECTL &rc) { return rc.xRight - rc.xLeft; }
// The y axis points up, so the top edge has the larger value.
LONG height(const RECTL &rc) { return rc.yTop - rc.yBottom; }

// Sizes below 1 are raised to 1, so an empty or inverted rectangle still gets a real image to
// paint on. The caller owns the result and must check its status.
cairo_surface_t *newImage(LONG cx, LONG cy)
{
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max<LONG>(cx, 1), std::max<LONG>(cy, 1));
}

} // namespace

// Accepts exactly WxH with both sides from 64 to 16384, otherwise returns the fallback.
SIZEL parseScreenSize(const std::string &s, SIZEL fallback)
{
    unsigned w = 0, h = 0;
    char tail = 0;
    // The extra %c catches trailing text: "800x600" converts two items, while "800x600x" converts
    // three and is refused.
    if (std::sscanf(s.c_str(), "%ux%u%c", &w, &h, &tail) != 2)
        return fallback;
    if (w < 64 || h < 64 || w > 16384 || h > 16384)
        return fallback;
    return SIZEL{LONG(w), LONG(h)};
}

MemoryDriverImpl::MemoryDriverImpl()
{
    std::string s = setting("OS2_SCREEN", "1024x768");
    screen_ = parseScreenSize(s, SIZEL{1024, 768});
    // parseScreenSize does not say whether it fell back, so a 1024x768 result from any other text
    // is taken as a refusal and reported.
    if (s != "1024x768" && screen_.cx == 1024 && screen_.cy == 768)
        std::fprintf(stderr, "os2: OS2_SCREEN \"%s\" is not a screen size WxH (64..16384); using 1024x768\n", s.c_str());
    pointer_ = POINTL{screen_.cx / 2, screen_.cy / 2};
}

MemoryDriverImpl::~MemoryDriverImpl()
{
    // The thread works on the queue and the lock of this object, so it has to end before anything
    // is freed. A std::thread still joinable at destruction would also terminate the program.
    stopThread();
    for (auto &[h, s] : surfaces_)
        cairo_surface_destroy(s.img);
    if (rootImage_)
        cairo_surface_destroy(rootImage_);
}

// Starts the delivery thread, or just replaces the sink if the thread object is still joinable.
// The thread's first act is to take mu_, so it waits until this block is done.
bool MemoryDriverImpl::open(DriverSink *sink)
{
    {
        std::lock_guard lk(mu_);
        sink_ = sink;
        stop_ = false;
        if (!thread_.joinable())
            thread_ = std::thread([this] { deliverThread(); });
    }
    cv_.notify_all();
    return true;
}

void MemoryDriverImpl::close()
{
    // The thread is stopped before the sink is cleared, and without mu_ held, since stopThread
    // locks it. Reports still queued are not delivered here.
    stopThread();
    std::lock_guard lk(mu_);
    sink_ = nullptr;
}

void MemoryDriverImpl::stopThread()
{
    {
        std::lock_guard lk(mu_);
        stop_ = true;
    }
    cv_.notify_all();
    // A thread cannot join itself, so a call from the delivery thread only sets the flag. The lock
    // is already released, because the thread needs it to wake up and see stop_.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

// --- reports ----------------------------------------------------------------

void MemoryDriverImpl::queue(Report r)
{
    // Does not lock: callers hold mu_ while they change the records, so the report enters the
    // queue in the same order as the change it describes.
    reports_.push(std::move(r));
    cv_.notify_all();
}

// Lists the foreign ids from top to bottom, leaving out our surfaces. Moving a surface between two
// foreign windows therefore does not count as a change of their order. The caller holds mu_.
std::vector<ULONG> MemoryDriverImpl::foreignOrder() const
{
    std::vector<ULONG> ids;
    for (const StackItem &it : stack_)
        if (it.foreign)
            ids.push_back(it.key);
    return ids;
}

// Only a real change is reported: the window manager answers a report by
// restacking, and an unchanged order must not start that over again.
void MemoryDriverImpl::queueStackingIfChanged(const std::vector<ULONG> &before)
{
    if (foreignOrder() != before)
        queueStacking();
}

void MemoryDriverImpl::queueStacking()
{
    Report r;
    r.kind = Report::Stacking;
    // The order is captured now, so the report describes the stack at this moment, not at
    // delivery.
    r.ids = foreignOrder();
    queue(std::move(r));
}

// Delivers on the calling thread, whatever autoDeliver_ says. Call it after releasing mu_, which
// the queue receives as an argument.
void MemoryDriverImpl::deliverPending()
{
    reports_.deliver(mu_, sink_, drv::ReportQueue::Briefly);
}

size_t MemoryDriverImpl::pendingReports()
{
    std::lock_guard lk(mu_);
    return reports_.size();
}

// Switches only the background thread. With it off, reports stay queued until something calls
// deliverPending or injects input, which makes their timing predictable.
void MemoryDriverImpl::setAutoDeliver(bool on)
{
    {
        std::lock_guard lk(mu_);
        autoDeliver_ = on;
    }
    cv_.notify_all();
}

void MemoryDriverImpl::deliverThread()
{
    std::unique_lock lk(mu_);
    for (;;) {
        // The predicate is checked again after each wake-up, so a spurious one does no harm. It
        // reads stop_, autoDeliver_, sink_ and the queue, so a change that could make it true must
        // be followed by a notify on cv_.
        cv_.wait(lk, [this] { return stop_ || (autoDeliver_ && sink_ && !reports_.empty()); });
        if (stop_)
            return;
        // The lock is released during delivery, so the sink's work does not block other callers on
        // it. It is taken again before the predicate is tested.
        lk.unlock();
        reports_.deliver(mu_, sink_, drv::ReportQueue::Patient);
        lk.lock();
    }
}

void MemoryDriverImpl::loseDisplay()
{
    {
        std::lock_guard lk(mu_);
        // The loss is reported once. Further calls do nothing until reset clears the flag.
        if (displayLost_)
            return;
        displayLost_ = true;
        Report r;
        r.kind = Report::Lost;
        queue(std::move(r));
    }
    deliverPending();
}

// --- stacking -------------------------------------------------------------------

void MemoryDriverImpl::unstack(bool foreign, ULONG key)
{
    // Both fields are compared because window handles and foreign ids are separate number ranges:
    // surface 5 and foreign window 5 can be stacked at the same time.
    std::erase_if(stack_, [&](const StackItem &it) { return it.foreign == foreign && it.key == key; });
}

// Removing the old entry first keeps each window in the stack at most once. The front of stack_ is
// the top.
void MemoryDriverImpl::stackAtTop(bool foreign, ULONG key)
{
    unstack(foreign, key);
    stack_.insert(stack_.begin(), StackItem{foreign, key});
}

std::vector<os2test::MemoryDriver::StackEntry> MemoryDriverImpl::stacking()
{
    std::lock_guard lk(mu_);
    std::vector<StackEntry> out;
    for (const StackItem &it : stack_)
        out.push_back(StackEntry{it.foreign, it.key});
    return out;
}

// --- our surfaces -----------------------------------------------------------------

SIZEL MemoryDriverImpl::screenSize()
{
    std::lock_guard lk(mu_);
    return screen_;
}

// Creates the backing image and puts the surface on top, even when it is not visible yet. Using a
// handle again replaces its image and record. If the image cannot be made, an existing surface is
// left as it was.
bool MemoryDriverImpl::createSurface(HWND hwnd, const RECTL &rc, ULONG flags)
{
    if (!hwnd)
        return false;
    cairo_surface_t *img = newImage(width(rc), height(rc));
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return false;
    }
    std::lock_guard lk(mu_);
    auto old = surfaces_.find(hwnd);
    // Without this the old image would leak when the record is overwritten below.
    if (old != surfaces_.end())
        cairo_surface_destroy(old->second.img);
    Surface &s = surfaces_[hwnd];
    s.hwnd = hwnd;
    s.rc = rc;
    s.flags = flags;
    s.visible = (flags & SURF_VISIBLE) != 0;
    s.img = img;
    s.flushes = 0;
    stackAtTop(false, hwnd);
    return true;
}

void MemoryDriverImpl::destroySurface(HWND hwnd)
{
    std::lock_guard lk(mu_);
    auto it = surfaces_.find(hwnd);
    if (it == surfaces_.end())
        return;
    cairo_surface_destroy(it->second.img);   // a PS still painting keeps its own reference
    surfaces_.erase(it);
    unstack(false, hwnd);
}

// Only the flag changes. A hidden surface keeps its place in the stack and its pixels, and hitTest
// passes over it.
void MemoryDriverImpl::showSurface(HWND hwnd, bool visible)
{
    std::lock_guard lk(mu_);
    auto it = surfaces_.find(hwnd);
    if (it != surfaces_.end())
        it->second.visible = visible;
}

void MemoryDriverImpl::setSurfaceRect(HWND hwnd, const RECTL &rc)
{
    std::lock_guard lk(mu_);
    auto it = surfaces_.find(hwnd);
    if (it == surfaces_.end())
        return;
    Surface &s = it->second;
    // A pure move keeps the image, so pointers obtained from surface() stay good. A change of size
    // replaces it, and callers must fetch it again.
    if (width(rc) != width(s.rc) || height(rc) != height(s.rc)) {
        // As a server resizes a window: the content stays anchored at the
        // upper left, the new part is blank until the window paints it.
        cairo_surface_t *img = newImage(width(rc), height(rc));
        if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(img);
            // The old rectangle stays as well, so rectangle and image still agree in size.
            return;
        }
        cairo_surface_flush(s.img);
        cairo_t *cr = cairo_create(img);
        // SOURCE copies the alpha values too instead of blending. Cairo image rows start at the
        // top, so painting at 0,0 keeps the upper left corner in place, and areas beyond the old
        // image stay transparent.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, s.img, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(s.img);
        s.img = img;
    }
    s.rc = rc;
}

// Puts a surface directly below another window: in the order A, B, C, placing C behind A gives A,
// C, B. If the reference names both kinds, the foreign window counts. An empty reference means the
// top.
void MemoryDriverImpl::restackSurface(HWND hwnd, const StackRef &behind)
{
    std::lock_guard lk(mu_);
    if (!surfaces_.count(hwnd))
        return;
    // Taken out before the search, so the iterator found below stays valid for the insert. A
    // surface asked to go behind itself is thus not found and ends on top.
    unstack(false, hwnd);
    if (behind.surface || behind.foreign) {
        auto at = std::find_if(stack_.begin(), stack_.end(), [&](const StackItem &it) {
            return behind.foreign ? (it.foreign && it.key == behind.foreign) : (!it.foreign && it.key == behind.surface);
        });
        if (at != stack_.end()) {
            stack_.insert(at + 1, StackItem{false, hwnd});
            return;
        }
    }
    // Behind a window we do not know (gone, or not a surface): on top, as
    // the window manager's own order puts it when it cannot be placed.
    stack_.insert(stack_.begin(), StackItem{false, hwnd});
}

// Returns the driver's own pointer without adding a reference. It can go stale when the surface is
// resized, created again or destroyed, so take a cairo reference to keep it longer.
cairo_surface_t *MemoryDriverImpl::surface(HWND hwnd)
{
    std::lock_guard lk(mu_);
    auto it = surfaces_.find(hwnd);
    return it == surfaces_.end() ? nullptr : it->second.img;
}

void MemoryDriverImpl::flush(HWND hwnd, const RECTL &rc)
{
    std::lock_guard lk(mu_);
    auto it = surfaces_.find(hwnd);
    if (it != surfaces_.end()) {
        // Tells cairo that pixels may have been written behind its back. The whole image is
        // marked, and each call counts as one flush whatever its rectangle.
        cairo_surface_mark_dirty(it->second.img);
        ++it->second.flushes;
    }
}

bool MemoryDriverImpl::surfaceVisible(HWND hwnd)
{
    std::lock_guard lk(mu_);
    auto it = surfaces_.find(hwnd);
    return it != surfaces_.end() && it->second.visible;
}

bool MemoryDriverImpl::surfaceRect(HWND hwnd, RECTL *rc)
{
    std::lock_guard lk(mu_);
    auto it = surfaces_.find(hwnd);
    if (it == surfaces_.end())
        return false;
    // rc may be null when the caller only wants to know whether the surface exists.
    if (rc)
        *rc = it->second.rc;
    return true;
}

ULONG MemoryDriverImpl::surfaceFlags(HWND hwnd)
{
    std::lock_guard lk(mu_);
    auto it = surfaces_.find(hwnd);
    // These are the flags given at creation. showSurface does not update them, so ask
    // surfaceVisible for the current state. An unknown handle also gives 0.
    return it == surfaces_.end() ? 0 : it->second.flags;
}

// --- pointer, bell, background ------------------------------------------------------

POINTL MemoryDriverImpl::pointerPos()
{
    std::lock_guard lk(mu_);
    return pointer_;
}

void MemoryDriverImpl::setPointerPos(POINTL pt)
{
    std::lock_guard lk(mu_);
    // Kept on the screen: at a width of 1024, x ends up in 0 to 1023. Injected events are not
    // limited this way, and no input report is sent from here.
    pointer_.x = std::clamp<LONG>(pt.x, 0, screen_.cx - 1);
    pointer_.y = std::clamp<LONG>(pt.y, 0, screen_.cy - 1);
}

void MemoryDriverImpl::setPointerShape(HWND hwnd, ULONG sptr, cairo_surface_t *image, POINTL hotspot)
{
    std::lock_guard lk(mu_);
    pointerShape_.hwnd = hwnd;
    // An image takes precedence over a system pointer number, so the number is cleared. Only the
    // fact that there was an image is recorded, not the image itself.
    pointerShape_.sptr = image ? 0 : sptr;
    pointerShape_.hasImage = image != nullptr;
    pointerShape_.hotspot = hotspot;
}

os2test::PointerShape MemoryDriverImpl::pointerShape()
{
    std::lock_guard lk(mu_);
    return pointerShape_;
}

void MemoryDriverImpl::bell(ULONG frequency, ULONG duration)
{
    std::lock_guard lk(mu_);
    ++bell_.count;
    bell_.lastFrequency = frequency;
    bell_.lastDuration = duration;
}

os2test::BellLog MemoryDriverImpl::bellLog()
{
    std::lock_guard lk(mu_);
    return bell_;
}

// Records the background and keeps a private copy of the image. BG_NONE, a null image or one in an
// error state drops the previous image and leaves the mode at BG_NONE.
void MemoryDriverImpl::setRootBackground(cairo_surface_t *image, BackgroundMode mode, ULONG tiles, bool keepAfterExit)
{
    // A copy: the caller may free or reuse its bitmap afterwards.
    cairo_surface_t *copy = nullptr;
    if (image && mode != BG_NONE && cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        // Finishes pending drawing on the caller's surface before its pixels are read. The copying
        // happens outside the lock, so other callers do not wait for it.
        cairo_surface_flush(image);
        int w = cairo_image_surface_get_width(image);
        int h = cairo_image_surface_get_height(image);
        // Cairo reports a size of 0 for a surface that is not an image surface, so such a surface
        // counts as no background.
        if (w > 0 && h > 0) {
            copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            cairo_t *cr = cairo_create(copy);
            cairo_set_source_surface(cr, image, 0, 0);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr);
            cairo_destroy(cr);
        }
    }
    std::lock_guard lk(mu_);
    if (rootImage_)
        cairo_surface_destroy(rootImage_);
    rootImage_ = copy;
    // The mode follows the copy, not the request, so a recorded mode other than BG_NONE comes with
    // an image. The tiles and keepAfterExit values are stored either way.
    root_.mode = copy ? mode : BG_NONE;
    root_.tiles = tiles;
    root_.keepAfterExit = keepAfterExit;
    root_.imageSize = copy ? SIZEL{cairo_image_surface_get_width(copy), cairo_image_surface_get_height(copy)}
                           : SIZEL{0, 0};
}

os2test::RootBackground MemoryDriverImpl::rootBackground()
{
    std::lock_guard lk(mu_);
    return root_;
}

void MemoryDriverImpl::setDesktopColor(ULONG rgb)
{
    std::lock_guard lk(mu_);
    // Only the low 24 bits are kept, so 0xFF102030 is stored as 0x102030.
    desktopRgb_ = rgb & 0xFFFFFF;
}

ULONG MemoryDriverImpl::desktopColor()
{
    std::lock_guard lk(mu_);
    return desktopRgb_;
}

// --- keys ------------------------------------------------------------------------------

namespace {
// All three values must match exactly. The same key with another shift state is a different grab.
bool sameKey(const os2test::GrabbedKey &k, ULONG vk, ULONG ch, ULONG shift)
{
    return k.vk == vk && k.ch == ch && k.shift == shift;
}
} // namespace

// Takes no lock because grabKey and keyToForeign call it with mu_ already held.
bool MemoryDriverImpl::isGrabbed(ULONG vk, ULONG ch, ULONG shift) const
{
    return std::any_of(grabs_.begin(), grabs_.end(), [&](const auto &k) { return sameKey(k, vk, ch, shift); });
}

bool MemoryDriverImpl::grabKey(ULONG vk, ULONG ch, ULONG shift)
{
    std::lock_guard lk(mu_);
    // Imitates another program owning the key: the grab is refused and grabs_ is not touched.
    if (std::any_of(heldElsewhere_.begin(), heldElsewhere_.end(),
                    [&](const auto &k) { return sameKey(k, vk, ch, shift); }))
        return false;
    // Grabbing a key again succeeds but adds no second entry, so a single ungrabKey releases it.
    if (!isGrabbed(vk, ch, shift))
        grabs_.push_back(os2test::GrabbedKey{vk, ch, shift});
    return true;
}

void MemoryDriverImpl::ungrabKey(ULONG vk, ULONG ch, ULONG shift)
{
    std::lock_guard lk(mu_);
    std::erase_if(grabs_, [&](const auto &k) { return sameKey(k, vk, ch, shift); });
}

std::vector<os2test::GrabbedKey> MemoryDriverImpl::grabbedKeys()
{
    std::lock_guard lk(mu_);
    return grabs_;
}

void MemoryDriverImpl::holdKeyElsewhere(ULONG vk, ULONG ch, ULONG shift, bool held)
{
    std::lock_guard lk(mu_);
    // Erasing first avoids duplicates and also serves as the release when held is false. A grab
    // already in grabs_ is not withdrawn.
    std::erase_if(heldElsewhere_, [&](const auto &k) { return sameKey(k, vk, ch, shift); });
    if (held)
        heldElsewhere_.push_back(os2test::GrabbedKey{vk, ch, shift});
}

// --- foreign windows: what the window manager asks -------------------------------------

Foreign *MemoryDriverImpl::findForeign(ULONG id)
{
    auto it = foreign_.find(id);
    return it == foreign_.end() ? nullptr : &it->second;
}

// Moves a window between normal, minimized and maximized; minimized wins if both are asked for. A
// window at {10,10,210,110} that is maximized and then minimized returns to {10,10,210,110} on
// restore, because restoreRc is saved only when leaving the normal state. The caller holds mu_ and
// reports the change.
void MemoryDriverImpl::setForeignMinMax(Foreign &f, bool minimized, bool maximized)
{
    ForeignInfo &i = f.info;
    if (minimized) {
        // Saving it from a maximized window would store the full-screen rectangle and lose the
        // normal one.
        if (!i.minimized && !i.maximized)
            f.restoreRc = i.rc;
        i.minimized = true;
        i.maximized = false;
    } else if (maximized) {
        if (!i.minimized && !i.maximized)
            f.restoreRc = i.rc;
        i.minimized = false;
        i.maximized = true;
        i.rc = RECTL{0, 0, screen_.cx, screen_.cy};
    } else if (i.minimized || i.maximized) {
        i.minimized = false;
        i.maximized = false;
        i.rc = f.restoreRc;
    }
}

// Carries out a batch in order under a single lock and queues the reports at the end. Nothing is
// delivered from here, since the window manager is the caller. Unknown ids are skipped, as the
// program may have closed in the meantime.
void MemoryDriverImpl::applyForeign(const std::vector<ForeignOp> &ops)
{
    std::lock_guard lk(mu_);
    const std::vector<ULONG> orderBefore = foreignOrder();
    std::vector<ULONG> changed;
    for (const ForeignOp &op : ops) {
        Foreign *f = findForeign(op.id);
        if (!f)
            continue;
        ForeignInfo before = f->info;
        ForeignInfo &i = f->info;
        // The state change comes before move and size, so a rectangle in the same operation
        // overrides the one that restoring or maximizing sets.
        if (op.fl & SWP_MINIMIZE)
            setForeignMinMax(*f, true, false);
        else if (op.fl & SWP_MAXIMIZE)
            setForeignMinMax(*f, false, true);
        else if (op.fl & SWP_RESTORE)
            setForeignMinMax(*f, false, false);
        if (op.fl & (SWP_MOVE | SWP_SIZE)) {
            // Whatever is not asked for is taken from the current rectangle: moving
            // {10,10,210,110} to 50,60 gives {50,60,250,160}. Negative sizes become 0.
            LONG cx = (op.fl & SWP_SIZE) ? width(op.rc) : width(i.rc);
            LONG cy = (op.fl & SWP_SIZE) ? height(op.rc) : height(i.rc);
            LONG x = (op.fl & SWP_MOVE) ? op.rc.xLeft : i.rc.xLeft;
            LONG y = (op.fl & SWP_MOVE) ? op.rc.yBottom : i.rc.yBottom;
            i.rc = RECTL{x, y, x + std::max<LONG>(cx, 0), y + std::max<LONG>(cy, 0)};
        }
        if (op.fl & SWP_SHOW)
            i.visible = true;
        if (op.fl & SWP_HIDE)
            i.visible = false;
        if (op.fl & SWP_ZORDER) {
            if (op.toTop) {
                stackAtTop(true, op.id);
            } else if (op.toBottom) {
                unstack(true, op.id);
                // The bottom of the whole stack, so below our own surfaces too.
                stack_.push_back(StackItem{true, op.id});
            } else if (op.behindId && op.behindId != op.id) {
                auto at = std::find_if(stack_.begin(), stack_.end(),
                                       [&](const StackItem &it) { return it.foreign && it.key == op.behindId; });
                // The target is looked up before the window is taken out, so an unknown one leaves
                // the order alone. It has to be searched again afterwards, because erasing
                // invalidates the iterator.
                if (at != stack_.end()) {
                    unstack(true, op.id);
                    at = std::find_if(stack_.begin(), stack_.end(),
                                      [&](const StackItem &it) { return it.foreign && it.key == op.behindId; });
                    stack_.insert(at + 1, StackItem{true, op.id});
                }
            }
        }
        // Comes after the z-order step, so activation puts the window on top even if the same
        // operation placed it elsewhere.
        if (op.fl & SWP_ACTIVATE) {
            stackAtTop(true, op.id);
            activeForeign_ = op.id;
        }
        // Only the active window can give up activation. A late request for another one must not
        // clear it.
        if ((op.fl & SWP_DEACTIVATE) && activeForeign_ == op.id)
            activeForeign_ = 0;
        // Each id is listed once however many operations touch it. The comparison is per
        // operation, so a window moved away and back within the batch is still reported, with its
        // final state.
        if (!sameInfo(before, i) && std::find(changed.begin(), changed.end(), op.id) == changed.end())
            changed.push_back(op.id);
    }
    // One batch, one flush: the reports follow the whole batch.
    for (ULONG id : changed) {
        Report r;
        r.kind = Report::Changed;
        r.info = foreign_[id].info;
        queue(std::move(r));
    }
    queueStackingIfChanged(orderBefore);
}

void MemoryDriverImpl::closeForeign(ULONG id)
{
    std::lock_guard lk(mu_);
    Foreign *f = findForeign(id);
    if (!f)
        return;
    // Counted before the check below, so a test can see requests that the program ignored.
    ++f->closeRequests;
    if (f->ignoresClose)
        return;
    // This ends the life of what f points to, so f must not be used after it.
    foreign_.erase(id);
    unstack(true, id);
    if (activeForeign_ == id)
        activeForeign_ = 0;
    Report r;
    r.kind = Report::Destroyed;
    r.id = id;
    // Only queued, because the window manager is inside this call. destroyForeign, the program's
    // side of the same event, delivers at once.
    queue(std::move(r));
}

void MemoryDriverImpl::activateForeign(ULONG id)
{
    std::lock_guard lk(mu_);
    Foreign *f = findForeign(id);
    if (!f)
        return;
    // As a desktop's activation does: an iconified window comes back.
    if (f->info.minimized) {
        setForeignMinMax(*f, false, false);
        Report r;
        r.kind = Report::Changed;
        r.info = f->info;
        queue(std::move(r));
    }
    // Taken before the window is raised, so activating the one already on top queues no stacking
    // report.
    const std::vector<ULONG> orderBefore = foreignOrder();
    activeForeign_ = id;
    stackAtTop(true, id);
    queueStackingIfChanged(orderBefore);
}

// Makes the window active without raising or restoring it and without a report. An unknown id
// leaves the active window as it is.
void MemoryDriverImpl::focusForeign(ULONG id)
{
    std::lock_guard lk(mu_);
    if (findForeign(id))
        activeForeign_ = id;
}

std::vector<ForeignInfo> MemoryDriverImpl::enumForeign()
{
    std::lock_guard lk(mu_);
    std::vector<ForeignInfo> out;
    for (const StackItem &it : stack_)
        if (it.foreign)
            out.push_back(foreign_[it.key].info);
    return out;
}

// --- foreign windows: what the programs do (test API) --------------------------------

ULONG MemoryDriverImpl::createForeign(const os2test::ForeignSpec &spec)
{
    ULONG id;
    {
        std::lock_guard lk(mu_);
        // Ids count upwards and are not handed out again after a window closes, so a late report
        // cannot be mistaken for a newer window's.
        id = nextForeignId_++;
        Foreign &f = foreign_[id];
        f.info.id = id;
        f.info.pid = spec.pid;
        f.info.className = spec.className;
        f.info.title = spec.title;
        f.info.rc = spec.rc;
        f.info.visible = spec.visible;
        f.info.inSwitchList = spec.inSwitchList;
        f.info.jumpable = spec.jumpable;
        f.restoreRc = spec.rc;
        stackAtTop(true, id);
        Report r;
        r.kind = Report::Created;
        r.info = f.info;
        queue(std::move(r));
        // Follows the Created report, so the sink has heard of the id before it appears in an
        // order. A new window on top always changes the order, so there is no comparison.
        queueStacking();
    }
    deliverPending();
    return id;
}

// A program changed its own window: the record, then the report.
bool MemoryDriverImpl::changeForeign(ULONG id, const std::function<void(Foreign &)> &fn)
{
    {
        std::lock_guard lk(mu_);
        Foreign *f = findForeign(id);
        if (!f)
            return false;
        ForeignInfo before = f->info;
        // fn runs with mu_ held, so it must not call methods that take the lock.
        fn(*f);
        if (!sameInfo(before, f->info)) {
            Report r;
            r.kind = Report::Changed;
            r.info = f->info;
            queue(std::move(r));
        }
    }
    // Outside the block, so the lock is free again before the sink is called.
    deliverPending();
    return true;
}

bool MemoryDriverImpl::setForeignTitle(ULONG id, const char *title)
{
    // A null title is stored as an empty string.
    std::string t = title ? title : "";
    return changeForeign(id, [&](Foreign &f) { f.info.title = t; });
}

bool MemoryDriverImpl::setForeignRect(ULONG id, const RECTL &rc)
{
    return changeForeign(id, [&](Foreign &f) {
        f.info.rc = rc;
        // In the normal state the restore rectangle follows along. While minimized or maximized it
        // keeps the earlier normal one.
        if (!f.info.minimized && !f.info.maximized)
            f.restoreRc = rc;
    });
}

bool MemoryDriverImpl::setForeignVisible(ULONG id, bool visible)
{
    return changeForeign(id, [&](Foreign &f) { f.info.visible = visible; });
}

bool MemoryDriverImpl::setForeignState(ULONG id, bool minimized, bool maximized)
{
    return changeForeign(id, [&](Foreign &f) { setForeignMinMax(f, minimized, maximized); });
}

bool MemoryDriverImpl::setForeignSwitchFlags(ULONG id, bool inSwitchList, bool jumpable)
{
    return changeForeign(id, [&](Foreign &f) {
        f.info.inSwitchList = inSwitchList;
        f.info.jumpable = jumpable;
    });
}

// Raises the window without making it active. One already on top causes no report, but the result
// is still true.
bool MemoryDriverImpl::raiseForeign(ULONG id)
{
    {
        std::lock_guard lk(mu_);
        if (!findForeign(id))
            return false;
        const std::vector<ULONG> orderBefore = foreignOrder();
        stackAtTop(true, id);
        queueStackingIfChanged(orderBefore);
    }
    deliverPending();
    return true;
}

bool MemoryDriverImpl::setForeignIgnoresClose(ULONG id, bool ignores)
{
    std::lock_guard lk(mu_);
    Foreign *f = findForeign(id);
    if (!f)
        return false;
    // Affects only closeForeign. destroyForeign removes the window regardless, and since the
    // setting is not part of the reported information, nothing is queued.
    f->ignoresClose = ignores;
    return true;
}

bool MemoryDriverImpl::destroyForeign(ULONG id)
{
    {
        std::lock_guard lk(mu_);
        // erase returns the number of records removed, so 0 means the id was unknown and no report
        // is due.
        if (!foreign_.erase(id))
            return false;
        unstack(true, id);
        if (activeForeign_ == id)
            activeForeign_ = 0;
        Report r;
        r.kind = Report::Destroyed;
        r.id = id;
        queue(std::move(r));
    }
    deliverPending();
    return true;
}

bool MemoryDriverImpl::queryForeign(ULONG id, ForeignInfo *info)
{
    std::lock_guard lk(mu_);
    Foreign *f = findForeign(id);
    if (!f)
        return false;
    if (info)
        *info = f->info;
    return true;
}

ULONG MemoryDriverImpl::activeForeign()
{
    std::lock_guard lk(mu_);
    return activeForeign_;
}

// The count disappears with the record, so after a successful close the answer is 0, the same as
// for an unknown id.
ULONG MemoryDriverImpl::closeRequests(ULONG id)
{
    std::lock_guard lk(mu_);
    Foreign *f = findForeign(id);
    return f ? f->closeRequests : 0;
}

// Returns the driver to a starting state between tests. Our surfaces, the autoDeliver_ setting and
// the id counter are left alone, so ids from before do not come back.
void MemoryDriverImpl::reset()
{
    deliverPending();
    std::vector<ULONG> ids;
    {
        std::lock_guard lk(mu_);
        // Ids are gathered first because destroyForeign takes mu_ and erases from foreign_, which
        // must not happen inside this loop. Going through it also tells the sink about each window
        // that goes away.
        for (auto &[id, f] : foreign_)
            ids.push_back(id);
    }
    for (ULONG id : ids)
        destroyForeign(id);
    std::lock_guard lk(mu_);
    activeForeign_ = 0;
    bell_ = os2test::BellLog{};
    grabs_.clear();
    heldElsewhere_.clear();
    pointerShape_ = os2test::PointerShape{};
    pointer_ = POINTL{screen_.cx / 2, screen_.cy / 2};
    if (rootImage_)
        cairo_surface_destroy(rootImage_);
    // Cleared after the destroy, or the destructor would free the same image a second time.
    rootImage_ = nullptr;
    root_ = os2test::RootBackground{};
    desktopRgb_ = 0x3A6EA5;
    displayLost_ = false;
}

} // namespace os2::memdrv

namespace os2 {

// The caller owns the returned object. No thread runs until open is called.
Driver *createMemoryDriver()
{
    return new memdrv::MemoryDriverImpl();
}

} // namespace os2
