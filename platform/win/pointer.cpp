// Pointers and icons: system pointers (fixed handles, drawn by the display
// driver by their SPTR_* id), pointers loaded from RT_POINTER resources or
// made from bitmaps (an image with a hot spot), the pointer in use and its
// show level.
#include "os2.h"
#include "pmframe.h"
#include "frame.hpp"
#include "os2driver.hpp"
#include "gpi_bitmap.hpp"
#include "resources.hpp"
#include "wm.hpp"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

// System handles are this base plus the id, so id 1 is 0x00050001. Own handles count up from the
// second base, which lets isSystem tell the two kinds apart by value alone.
const HPOINTER kSysBase = 0x00050000;    // + SPTR_* id
const HPOINTER kOwnBase = 0x00051000;

// There is no destructor, and records are copied freely; the image and the two bitmaps are
// released only in WinDestroyPointer. A copy of a system pointer has sptr set and no image.
struct Pointer {
    ULONG sptr = 0;                    // system pointer id, or 0
    cairo_surface_t *image = nullptr;  // owned; null for system pointers
    POINTL hot{0, 0};
    bool fPointer = true;
    HBITMAP hbm = 0;                   // made on demand for WinQueryPointerInfo
    HBITMAP hbmMini = 0;               // the same at half size (DP_MINI)
};

// The mutex guards the other fields. Handles are taken from next, which only counts up, so a
// destroyed handle is not given out again. The pointer shows while hideLevel is 0.
struct Pointers {
    std::mutex lock;
    std::map<HPOINTER, Pointer> own;
    HPOINTER next = kOwnBase;
    HPOINTER current = kSysBase + SPTR_ARROW;
    LONG hideLevel = 0;
};

Pointers &ptrs()
{
    static Pointers p;
    return p;
}

// The base itself is excluded, as ids start at 1.
bool isSystem(HPOINTER h)
{
    return h > kSysBase && h <= kSysBase + SPTR_CPTR;
}

// Takes over the caller's reference to the image, which may be null.
HPOINTER addOwn(cairo_surface_t *image, POINTL hot, bool fPointer, ULONG sptr = 0)
{
    Pointers &p = ptrs();
    std::lock_guard<std::mutex> g(p.lock);
    Pointer ptr;
    ptr.image = image;
    ptr.hot = hot;
    ptr.fPointer = fPointer;
    ptr.sptr = sptr;
    HPOINTER h = p.next++;
    p.own[h] = ptr;
    return h;
}

// The half-size picture of an icon, as the system menu button shows it.
HBITMAP miniOf(cairo_surface_t *image)
{
    int cx = cairo_image_surface_get_width(image), cy = cairo_image_surface_get_height(image);
    // The lower limit of 1 keeps a picture one pixel wide or high from shrinking to nothing: 32 by
    // 32 gives 16 by 16, while 1 by 32 gives 1 by 16.
    int mx = std::max(1, cx / 2), my = std::max(1, cy / 2);
    cairo_surface_t *mini = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, mx, my);
    cairo_t *cr = cairo_create(mini);
    // The scale uses the rounded size, so an odd width still fits whole: 33 pixels are drawn at
    // 16/33. It has to be set before the source, because cairo fixes the source to the
    // transformation in force at that moment.
    cairo_scale(cr, (double)mx / cx, (double)my / cy);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    HBITMAP hbm = os2::gpiBitmapFromSurface(mini);
    cairo_surface_destroy(mini);   // the handle keeps its own reference
    return hbm;
}

// Tells the driver the shape over the window under the pointer.
void showShape()
{
    ULONG sptr = 0;
    cairo_surface_t *image = nullptr;
    POINTL hot{0, 0};
    HPOINTER cur;
    LONG level;
    {
        // Only copies are taken here. pointerShape locks the same mutex, which is not recursive,
        // so calling it inside this block would deadlock.
        Pointers &p = ptrs();
        std::lock_guard<std::mutex> g(p.lock);
        cur = p.current;
        level = p.hideLevel;
    }
    // A hidden pointer (or WinSetPointer with no handle) is shape 0, no image.
    if (level == 0 && cur)
        os2::pointerShape(cur, &sptr, &image, &hot);
    POINTL pt{0, 0};
    WinQueryPointerPos(HWND_DESKTOP, &pt);
    HWND hwnd = WinWindowFromPoint(HWND_DESKTOP, &pt, FALSE);
    // Over the bare desktop there is no window to name, and the driver gets a null handle.
    if (hwnd == HWND_DESKTOP || hwnd == WinQueryDesktopWindow(0, 0))
        hwnd = NULLHANDLE;
    os2::driver().setPointerShape(hwnd, sptr, image, hot);
}

} // namespace

namespace os2 {

// The image is lent, with no reference added, so the caller must not destroy it. An unknown handle
// returns false and leaves the outputs untouched, which is why showShape sets them to "no shape"
// first. A copied system pointer comes back with its id and a null image, just like the original.
bool pointerShape(HPOINTER hptr, ULONG *sptr, cairo_surface_t **image, POINTL *hotspot)
{
    if (isSystem(hptr)) {
        *sptr = hptr - kSysBase;
        *image = nullptr;
        *hotspot = POINTL{0, 0};
        return true;
    }
    Pointers &p = ptrs();
    std::lock_guard<std::mutex> g(p.lock);
    auto it = p.own.find(hptr);
    if (it == p.own.end())
        return false;
    *sptr = it->second.sptr;
    *image = it->second.image;
    *hotspot = it->second.hot;
    return true;
}

} // namespace os2

// Without fCopy nothing is recorded: the same id gives the same handle each time, and
// WinDestroyPointer refuses it because it is not in the map. For a copy, ids from SPTR_APPICON to
// SPTR_ICONWARNING count as icons and the others as pointers.
extern "C" HPOINTER APIENTRY WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fCopy)
{
    if (iptr < SPTR_ARROW || iptr > SPTR_CPTR) {
        os2::wmSetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return NULLHANDLE;
    }
    // A copy is the caller's own handle, to be destroyed; it still shows
    // as the system pointer it came from.
    if (fCopy)
        return addOwn(nullptr, POINTL{0, 0}, iptr < SPTR_APPICON || iptr > SPTR_ICONWARNING, (ULONG)iptr);
    return kSysBase + (HPOINTER)iptr;
}

extern "C" HPOINTER APIENTRY WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres)
{
    const os2::ResourceEntry *res = os2::findResource(hmod, RT_POINTER, idres);
    if (!res || !res->data || res->size == 0) {
        os2::wmSetError(PMERR_RESOURCE_NOT_FOUND);
        return NULLHANDLE;
    }
    os2::DecodedImage di;
    // The system pointer size is passed along with the data as the size wanted.
    if (!os2::decodeImage(res->data, res->size, &di, WinQuerySysValue(HWND_DESKTOP, SV_CXPOINTER),
                          WinQuerySysValue(HWND_DESKTOP, SV_CYPOINTER))) {
        os2::wmSetError(PMERR_INVALID_RESOURCE_FORMAT);
        return NULLHANDLE;
    }
    // The decoded image now belongs to the new handle. Any kind other than Icon is recorded as a
    // pointer.
    return addOwn(di.image, di.hotspot, di.kind != os2::ImageKind::Icon);
}

extern "C" HPOINTER APIENTRY WinCreatePointer(HWND hwndDesktop, HBITMAP hbmPointer, BOOL fPointer,
                                              LONG xHotspot, LONG yHotspot)
{
    cairo_surface_t *image = os2::gpiComposePointer(hbmPointer, NULLHANDLE);
    if (!image) {
        os2::wmSetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return NULLHANDLE;
    }
    return addOwn(image, POINTL{xHotspot, yHotspot}, fPointer != FALSE);
}

extern "C" HPOINTER APIENTRY WinCreatePointerIndirect(HWND hwndDesktop, PPOINTERINFO pptri)
{
    if (!pptri) {
        os2::wmSetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return NULLHANDLE;
    }
    // Unlike WinCreatePointer, this can pass a separate colour bitmap along with the mask.
    cairo_surface_t *image = os2::gpiComposePointer(pptri->hbmPointer, pptri->hbmColor);
    if (!image) {
        os2::wmSetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return NULLHANDLE;
    }
    return addOwn(image, POINTL{pptri->xHotspot, pptri->yHotspot}, pptri->fPointer != FALSE);
}

// The record is copied out and erased under the lock, and what it owned is released afterwards.
// System handles are not in the map and fail with PMERR_INVALID_HPTR.
extern "C" BOOL APIENTRY WinDestroyPointer(HPOINTER hptr)
{
    Pointer ptr;
    {
        Pointers &p = ptrs();
        std::lock_guard<std::mutex> g(p.lock);
        auto it = p.own.find(hptr);
        if (it == p.own.end()) {
            os2::wmSetError(PMERR_INVALID_HPTR);
            return FALSE;
        }
        ptr = it->second;
        p.own.erase(it);
        // The current pointer must not go on naming an erased record, so the arrow takes its
        // place.
        if (p.current == hptr)
            p.current = kSysBase + SPTR_ARROW;
    }
    if (ptr.image)
        cairo_surface_destroy(ptr.image);
    if (ptr.hbm)
        GpiDeleteBitmap(ptr.hbm);
    if (ptr.hbmMini)
        GpiDeleteBitmap(ptr.hbmMini);
    return TRUE;
}

// A null handle is accepted and means that no pointer is shown. System handles need no lookup;
// others must be in the map.
extern "C" BOOL APIENTRY WinSetPointer(HWND hwndDesktop, HPOINTER hptr)
{
    if (hptr && !isSystem(hptr)) {
        Pointers &p = ptrs();
        std::lock_guard<std::mutex> g(p.lock);
        if (!p.own.count(hptr)) {
            os2::wmSetError(PMERR_INVALID_HPTR);
            return FALSE;
        }
    }
    {
        Pointers &p = ptrs();
        std::lock_guard<std::mutex> g(p.lock);
        p.current = hptr;
    }
    // Called once the guard is gone, because showShape takes the same lock.
    showShape();
    return TRUE;
}

extern "C" HPOINTER APIENTRY WinQueryPointer(HWND hwndDesktop)
{
    Pointers &p = ptrs();
    std::lock_guard<std::mutex> g(p.lock);
    return p.current;
}

extern "C" BOOL APIENTRY WinQueryPointerInfo(HPOINTER hptr, PPOINTERINFO pptri)
{
    if (!pptri) {
        os2::wmSetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    if (isSystem(hptr)) {
        ULONG id = hptr - kSysBase;
        *pptri = POINTERINFO{};
        // The same icon range as in WinQuerySysPointer. The bitmap fields stay null for a system
        // pointer.
        pptri->fPointer = id < SPTR_APPICON || id > SPTR_ICONWARNING;
        return TRUE;
    }
    Pointers &p = ptrs();
    std::lock_guard<std::mutex> g(p.lock);
    auto it = p.own.find(hptr);
    if (it == p.own.end()) {
        os2::wmSetError(PMERR_INVALID_HPTR);
        return FALSE;
    }
    // This has to be a reference: the bitmaps made below are stored in the map's record, where
    // later queries reuse them and WinDestroyPointer finds them. The caller receives handles that
    // the pointer still owns and should not delete them. With no image, as in a copied system
    // pointer, they stay null.
    Pointer &ptr = it->second;
    if (ptr.image && !ptr.hbm) {
        ptr.hbm = os2::gpiBitmapFromSurface(ptr.image);
        ptr.hbmMini = miniOf(ptr.image);
    }
    // Our images carry their own transparency, so the "mask" is the
    // picture itself and there is no AND/XOR pair.
    *pptri = POINTERINFO{};
    pptri->fPointer = ptr.fPointer;
    pptri->xHotspot = ptr.hot.x;
    pptri->yHotspot = ptr.hot.y;
    pptri->hbmPointer = ptr.hbm;
    pptri->hbmColor = ptr.hbm;
    pptri->hbmMiniPointer = ptr.hbmMini;
    pptri->hbmMiniColor = ptr.hbmMini;
    return TRUE;
}

// Hiding is counted: two hides and one show leave the level at 1, still hidden, and a second show
// brings it to 0. Further shows stay at 0, so they cannot be saved up against a later hide.
extern "C" BOOL APIENTRY WinShowPointer(HWND hwndDesktop, BOOL fShow)
{
    bool changed;
    {
        Pointers &p = ptrs();
        std::lock_guard<std::mutex> g(p.lock);
        LONG before = p.hideLevel;
        if (fShow) {
            if (p.hideLevel > 0)
                p.hideLevel--;
        } else {
            p.hideLevel++;
        }
        // True only when the level reaches or leaves 0. Going from 1 to 2 changes nothing on
        // screen, and the driver is not called.
        changed = (before == 0) != (p.hideLevel == 0);
    }
    if (changed)
        showShape();
    return TRUE;
}

namespace os2 {

LONG pointerHideLevel()
{
    Pointers &p = ptrs();
    std::lock_guard<std::mutex> g(p.lock);
    return p.hideLevel;
}

} // namespace os2
