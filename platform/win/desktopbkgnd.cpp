// The screen's background picture. The window manager keeps nothing but
// the bitmap handle it last showed; the driver puts the image on the root
// window (X11) or under the composed screen (memory driver).
#include "os2.h"
#include "pmdesk.h"
#include "os2driver.hpp"
#include "dosinternal.hpp"
#include "gpi_bitmap.hpp"
#include "wm.hpp"

#include <cstring>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

// Shows a bitmap or an image file as the desktop background and remembers which handle is on show.
// WinSetDesktopBkgnd obtains the image, passes it to the driver with the mode from modeOf, then
// lets forget drop the earlier handle before recording the new one. One shared record holds this
// state, and its lock is held for the whole change.
struct Background {
    std::mutex lock;
    HBITMAP hbmShown = NULLHANDLE;   // a handle we made for a loaded file
    // True for a bitmap made here from a file. A handle supplied by the caller is recorded as well
    // but is not deleted here.
    bool ownsHandle = false;
};

Background &background()
{
    static Background b;
    return b;
}

// Tiling wins when both SDT_TILE and SDT_SCALE are set.
os2::BackgroundMode modeOf(ULONG fl)
{
    if (fl & SDT_TILE)
        return os2::BG_TILED;
    if (fl & SDT_SCALE)
        return os2::BG_SCALED;
    return os2::BG_NORMAL;
}

// The caller must hold b.lock.
void forget(Background &b)
{
    if (b.ownsHandle && b.hbmShown != NULLHANDLE)
        GpiDeleteBitmap(b.hbmShown);
    b.hbmShown = NULLHANDLE;
    b.ownsHandle = false;
}

} // namespace

extern "C" HBITMAP APIENTRY WinSetDesktopBkgnd(HWND hwndDesktop, PDESKTOP pdskNew)
{
    if (hwndDesktop != HWND_DESKTOP && hwndDesktop != WinQueryDesktopWindow(0, NULLHANDLE)) {
        os2::wmSetError(PMERR_INVALID_HWND);
        return NULLHANDLE;
    }
    if (!pdskNew || pdskNew->cbSize < sizeof(DESKTOP)) {
        os2::wmSetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return NULLHANDLE;
    }
    Background &b = background();
    std::lock_guard<std::mutex> g(b.lock);
    const ULONG fl = pdskNew->fl;
    const bool keep = (fl & SDT_RETAIN) != 0;

    // Removal takes precedence over the other flags. It returns NULLHANDLE like a failure does,
    // but sets no error.
    if (fl & (SDT_DESTROY | SDT_NOBKGND)) {
        os2::driver().setRootBackground(nullptr, os2::BG_NONE, 0, keep);
        forget(b);
        return NULLHANDLE;
    }

    // Failures below return before the driver call, so the earlier background and its record stay
    // as they were.
    cairo_surface_t *image = nullptr;
    HBITMAP hbm = NULLHANDLE;
    bool owns = false;
    if (fl & SDT_LOADFILE) {
        // The extra byte ends a name that fills szFile completely.
        char file[sizeof(pdskNew->szFile) + 1];
        std::memcpy(file, pdskNew->szFile, sizeof(pdskNew->szFile));
        file[sizeof(pdskNew->szFile)] = '\0';
        std::string host;
        if (file[0] == '\0' || os2::hostPath(file, host) != NO_ERROR) {
            os2::wmSetError(PMERR_RESOURCE_NOT_FOUND);
            return NULLHANDLE;
        }
        os2::DecodedImage img;
        if (!os2::decodeImageFile(host.c_str(), &img)) {
            // A file that is there but no picture we read is told apart.
            os2::wmSetError(access(host.c_str(), R_OK) == 0 ? PMERR_INVALID_RESOURCE_FORMAT
                                                            : PMERR_RESOURCE_NOT_FOUND);
            return NULLHANDLE;
        }
        hbm = os2::gpiBitmapFromSurface(img.image);
        image = img.image;
        owns = true;
    } else {
        hbm = pdskNew->hbm;
        cairo_surface_t *s = os2::gpiBitmapSurface(hbm);
        if (!s) {
            os2::wmSetError(PMERR_PARAMETER_OUT_OF_RANGE);
            return NULLHANDLE;
        }
        // Takes a reference of its own, so the destroy below is right for both sources of the
        // image.
        image = cairo_surface_reference(s);
    }

    // A count of 3 with SDT_TILE passes 3; a zero or negative count, or no SDT_TILE, passes 0.
    const ULONG tiles = (fl & SDT_TILE) && pdskNew->lTileCount > 0 ? (ULONG)pdskNew->lTileCount : 0;
    os2::driver().setRootBackground(image, modeOf(fl), tiles, keep);
    cairo_surface_destroy(image);
    forget(b);
    b.hbmShown = hbm;
    b.ownsHandle = owns;
    return hbm;
}
