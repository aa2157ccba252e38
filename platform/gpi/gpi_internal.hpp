// gpi_internal.hpp - the GPI's objects: presentation spaces, device
// contexts, bitmaps, realized fonts, and the canvas a drawing call paints
// through.
//
// Locking: one GPI mutex guards every object here. It is the innermost lock
// of the platform: the GPI never calls the window manager while holding it
// (window-DC targets are fetched before and flushed after).
#pragma once

#include "os2def.h"
#include "pmgpi.h"
#include "pmwindraw.h"
#include "pmerr.h"
#include "gpi_bridge.hpp"
#include "os2test_gpi.h"

#include <cairo.h>
#include <cairo-ft.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace os2::gpi {

std::recursive_mutex &gpiLock();

// Holds the GPI lock. Errors set while it is held reach the window
// manager (which takes its own lock) only when the outermost guard ends.
class GpiGuard {
public:
    GpiGuard();
    ~GpiGuard();
    GpiGuard(const GpiGuard &) = delete;
    GpiGuard &operator=(const GpiGuard &) = delete;
};

// ---- Fonts -----------------------------------------------------------------
// What a PS asks for; realized into a Font on use.
struct FontRequest {
    std::string face = "Helv";   // PM face name
    bool bold = false;
    bool italic = false;
    bool underscore = false;
    bool strikeout = false;
    LONG points = 8;             // nominal size; 0: sized by emPels
    double emPels = 0;           // with points 0: em height in pels
    double cxPels = 0;           //   and em width (0: same as height)
    bool charBoxSized = false;   // follows the PS's character box
    FATTRS fattrs{};             // logical fonts: as created
};

struct Font {
    std::string face;            // PM face name
    std::string family;          // fontconfig family matched
    bool bold = false, italic = false, underscore = false, strikeout = false;
    bool fixedPitch = false;
    LONG points = 0;
    double em = 0, cx = 0;       // pels
    cairo_scaled_font_t *scaled = nullptr;
    LONG ascent = 0, descent = 0, height = 0; // pels, rounded up
    LONG maxAdvance = 0;
    std::unordered_map<unsigned, std::pair<unsigned long, double>> glyphs; // code -> glyph, advance
    ~Font();
};

// The font a request realizes to under a character box (pels).
std::shared_ptr<Font> realizeFont(const FontRequest &rq, double boxCx, double boxCy);
// Parses "8.Helv", "10.Helvetica Bold", "12.Tms Rmn.Italic".
bool parseFontName(PCSZ name, FontRequest *rq);
// Bytes of a PM string as Unicode code points (UTF-8 when the bytes are
// valid UTF-8 with multibyte sequences, code page 850 otherwise).
std::vector<unsigned> decodeText(const char *s, size_t n);
// Glyph and advance of one code point.
std::pair<unsigned long, double> glyphOf(Font &f, unsigned code);
double textWidth(Font &f, const std::vector<unsigned> &codes);
class Canvas;
struct PS;
// Draws codes with the baseline start at window point (x, y); returns the
// advance. adx: per-character increments (may be null); clip: an extra
// clip rectangle in window coordinates (may be null); opaque: the text box
// is filled with back first.
double drawGlyphs(PS &ps, Canvas &cv, Font &f, LONG x, LONG y, const std::vector<unsigned> &codes,
                  const LONG *adx, ULONG rgb, LONG mix, bool opaque, ULONG back, const RECTL *clip,
                  bool underscore, bool strikeout);

// ---- Objects ---------------------------------------------------------------
struct Bitmap {
    HBITMAP h = 0;
    cairo_surface_t *img = nullptr;   // ARGB32
    LONG cx = 0, cy = 0;
    USHORT bitCount = 24;
    USHORT planes = 1;
    HPS selectedIn = 0;
    ~Bitmap();
};

struct DC {
    HDC h = 0;
    LONG type = OD_MEMORY;
    HWND hwnd = 0;                    // window DCs
    HPS ps = 0;                       // associated PS
};

enum class PSKind { Window, Normal };

struct PS {
    HPS h = 0;
    PSKind kind = PSKind::Normal;
    HWND hwnd = 0;
    HDC hdc = 0;
    ULONG options = 0;
    SIZEL page{0, 0};
    PaintTarget pt;                    // window PSs: as given; window DCs: refreshed per call
    bool windowDC = false;
    HBITMAP bitmap = 0;
    // colours
    bool rgbMode = false;
    std::vector<ULONG> table;          // logical colour table, index -> RGB
    LONG color = CLR_DEFAULT, backColor = CLR_DEFAULT;
    LONG mix = FM_DEFAULT, backMix = BM_DEFAULT;
    // lines and areas
    LONG lineType = LINETYPE_DEFAULT;
    FIXED lineWidth = LINEWIDTH_NORMAL;
    POINTL pos{0, 0};
    ARCPARAMS arc{1, 1, 0, 0};
    bool inArea = false;
    ULONG areaFlags = 0;
    std::vector<std::vector<POINTL>> figures;
    // clipping, world coordinates, exclusive right/top
    bool hasClip = false;
    RECTL clip{0, 0, 0, 0};
    std::vector<RECTL> excluded;
    // fonts
    FontRequest defaultFont;
    std::map<LONG, FontRequest> lcids;
    LONG lcid = 0;
    SIZEF charBox{0, 0};
    std::shared_ptr<Font> cur;         // realized current font
    // window PSs: painted part, window coordinates
    RECTL painted{0, 0, 0, 0};
};

// Errors the GPI sets (WinGetLastError). The window manager's codes come
// from pmerr.h; the GPI's own lie in its range above GPIERR_BASE.
enum GpiError : ULONG {
    GPIERR_SETID_IN_USE = 0x2033,
    GPIERR_INV_COLOR_FORMAT = 0x2046,
    GPIERR_INV_COLOR_DATA = 0x2047,
    GPIERR_INV_COLOR_ATTR = 0x2048,
    GPIERR_INV_HBITMAP = 0x2051,
    GPIERR_INV_HDC = 0x2067,
    GPIERR_INV_DC_TYPE = 0x2076,
    GPIERR_INV_HPS = 0x207F,
    GPIERR_INV_SETID = 0x2087,
};

PS *findPS(HPS hps);
DC *findDC(HDC hdc);
Bitmap *findBitmap(HBITMAP hbm);
HBITMAP addBitmap(std::unique_ptr<Bitmap> bm);
bool destroyBitmapHandle(HBITMAP hbm);
void setError(ULONG code);

// ---- Colours -----------------------------------------------------------------
const std::vector<ULONG> &defaultColorTable();
ULONG sysColor(LONG clr);
bool isSysColor(LONG clr);
// Resolves a colour value in the PS's mode; false when it is not valid.
bool resolveColor(const PS &ps, LONG value, bool background, ULONG *rgb);
ULONG foreRgb(const PS &ps);
ULONG backRgb(const PS &ps);

// ---- Canvas --------------------------------------------------------------------
// One drawing call's view of the PS's target. Device coordinates of a
// window point (x, y): (ox + x, height - (oy + y)) at pel boundaries.
class Canvas {
public:
    explicit Canvas(PS &ps);
    ~Canvas();
    bool ok() const { return cr_ != nullptr; }
    cairo_t *cr() const { return cr_; }
    double dx(double x) const { return ox_ + x; }
    double dy(double y) const { return h_ - (oy_ + y); }
    // Adds a rectangle [x1,x2) x [y1,y2) in window coordinates to the path.
    void rect(LONG x1, LONG y1, LONG x2, LONG y2);
    // Paints what build() puts on the path (fill or stroke done by build)
    // in colour rgb with mix; bounds is the affected part (window coords,
    // exclusive) used for mixes and the painted rectangle.
    void paint(ULONG rgb, LONG mix, const RECTL &bounds, const std::function<void(cairo_t *)> &build);
    // Applies fn(src, dst) -> result to each pel of the window rectangle rc
    // where mask (device-space A8 of the same rectangle, may be null: all
    // pels) is set.
    void mixPels(const RECTL &rc, cairo_surface_t *mask, const std::function<ULONG(ULONG dst, int x, int y)> &fn);
    // The clip in window coordinates.
    RECTL clipRect() const { return clip_; }
    void touched(const RECTL &rc);
    // Reads a pel (window coordinates); false outside the target.
    bool readPel(LONG x, LONG y, ULONG *rgb);
    cairo_surface_t *surface() const { return surf_; }
private:
    PS &ps_;
    cairo_t *cr_ = nullptr;
    cairo_surface_t *surf_ = nullptr;
    double ox_ = 0, oy_ = 0, h_ = 0;
    RECTL clip_{0, 0, 0, 0};
    std::vector<RECTL> parts_;   // with excluded rectangles: the pieces left
};

// Mix of a foreground mix mode: result from source and destination (RGB).
ULONG applyMix(LONG mix, ULONG src, ULONG dst);
ULONG applyRop(LONG rop, ULONG pat, ULONG src, ULONG dst);

RECTL intersect(const RECTL &a, const RECTL &b);
RECTL unite(const RECTL &a, const RECTL &b);
bool isEmpty(const RECTL &r);

// For window-DC PSs: refresh the target before drawing (call without the
// GPI lock) and flush after.
struct WindowDCGuard {
    explicit WindowDCGuard(HPS hps);
    ~WindowDCGuard();
    HWND hwnd = 0;
    HPS hpsRef_ = 0;
};

// ---- Bitmap data ------------------------------------------------------------------
bool decodeDibPels(const void *info, size_t infoSize, const void *bits, size_t bitsSize, long rows,
                   long *cx, long *cy, int *bpp, std::vector<uint32_t> *argb, std::vector<uint8_t> *index,
                   std::string *err);
size_t dibRowBytes(long cx, int bpp);
size_t dibInfoSize(const void *info);

// ---- Journal -------------------------------------------------------------------
void journal(PS *ps, const char *call, std::vector<POINTL> pts = {}, RECTL rc = {0, 0, 0, 0},
             std::string text = {}, std::vector<LONG> args = {}, LONG result = 0);
bool journalOn();
Font *currentFont(PS &ps);   // realized current font (may be null when none resolves)

} // namespace os2::gpi
