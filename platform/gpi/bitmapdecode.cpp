// bitmapdecode.cpp - OS/2 and Windows bitmap, icon and pointer files into
// cairo images; PNG and JPEG pictures (a Linux user's wallpapers) through
// cairo's reader and libjpeg.
//
// Every offset and count read from a file is checked against the data
// before it is used; anything that does not fit is a damaged file.
#include "gpi_bitmap.hpp"
#include "pmgpi.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace os2 {

namespace {

// Longest side accepted. At 32 bits per pel a row then takes at most 131072 bytes, so row sizes
// fit cairo's int strides.
constexpr long kMaxSide = 32768;
// The fuzz target lowers the limit to stay inside its memory bound.
#ifndef ZEQ_IMAGE_MAX_PELS
#define ZEQ_IMAGE_MAX_PELS (64LL * 1024 * 1024)
#endif
// The side limit alone would let 32768 x 32768 through, about a billion pels, so the product is
// bounded too. At the default, 67108864 pels take 256 MB as 32-bit values, and a decode holds a
// pel buffer and a surface of that size together.
constexpr long long kMaxPels = ZEQ_IMAGE_MAX_PELS;

// A little-endian view of bytes owned by the caller. u16 and u32 do no checking of their own:
// has() must have covered the bytes before either is called.
struct Reader {
    const uint8_t *d;
    size_t n;
    // Compares off first and then subtracts, because off + len could wrap around for values taken
    // from a file. With n = 100, off = 90 and len = 20 the test is 20 <= 10, so it fails.
    bool has(size_t off, size_t len) const { return off <= n && len <= n - off; }
    uint16_t u16(size_t off) const { return (uint16_t)(d[off] | (d[off + 1] << 8)); }
    uint32_t u32(size_t off) const
    {
        return (uint32_t)d[off] | ((uint32_t)d[off + 1] << 8) | ((uint32_t)d[off + 2] << 16) | ((uint32_t)d[off + 3] << 24);
    }
};

// A device-independent bitmap as found in the file.
struct Dib {
    long cx = 0, cy = 0;          // cy > 0
    bool topDown = false;
    int bpp = 0;
    // 0 is plain scan lines, 1 is 8-bit runs, 2 is 4-bit runs and 3 is colour masks; parseInfo
    // refuses other values.
    uint32_t compression = 0;
    bool bitfields = false;
    // Red, green, blue, alpha. A zero alpha mask means the file declares no alpha.
    uint32_t mask[4] = {0, 0, 0, 0};
    std::vector<uint32_t> palette;  // 0xRRGGBB
    size_t headerEnd = 0;           // first byte after header and palette
    // True for a header size known from Windows in a file that may be a Windows one; a negative
    // height is accepted only then.
    bool windows = false;
};

// Pixels bottom-up: colour and, for paletted images, the index.
struct Pels {
    long cx = 0, cy = 0;
    std::vector<uint32_t> rgb;      // 0xAARRGGBB, alpha 0xFF unless the file has alpha
    // One byte per pel at 1, 4 or 8 bits per pel; empty for deeper images. Icon masks are read
    // from here, not from rgb.
    std::vector<uint8_t> index;
    bool hasAlpha = false;
};

// Returns false so that a caller can report and leave in one statement. err may be null when the
// message is not wanted, as for the optional mask in decodeWindowsIcon.
bool fail(std::string *err, const char *what)
{
    if (err)
        *err = what;
    return false;
}

// Reads the info header at h, then any colour masks, then the palette, moving p past each one. dib
// must be freshly made: the palette is appended to and topDown is set but not cleared. When it
// returns true the size is within the limits and bpp and compression are a pair decodePels can
// handle.
bool parseInfo(const Reader &r, size_t h, Dib *dib, std::string *err, bool windowsFile)
{
    if (!r.has(h, 4))
        return fail(err, "truncated bitmap header");
    uint32_t cbFix = r.u32(h);
    // Once the whole of cbFix is known to be present, the fields inside it are read without
    // further checks.
    if (cbFix < 12 || cbFix > 124 || !r.has(h, cbFix))
        return fail(err, "bad bitmap header size");
    int palEntry;
    uint32_t clrUsed = 0;
    // The 12-byte header has unsigned 16-bit sizes, no compression field and palette entries of
    // three bytes instead of four.
    if (cbFix == 12) {
        dib->cx = r.u16(h + 4);
        dib->cy = r.u16(h + 6);
        if (r.u16(h + 8) != 1)
            return fail(err, "bad plane count");
        dib->bpp = r.u16(h + 10);
        palEntry = 3;
    } else {
        // The bit count ends at byte 16, so sizes 13 to 15 cannot hold it.
        if (cbFix < 16)
            return fail(err, "bad bitmap header size");
        int32_t cx = (int32_t)r.u32(h + 4), cy = (int32_t)r.u32(h + 8);
        dib->cx = cx;
        dib->cy = cy;
        if (r.u16(h + 12) != 1)
            return fail(err, "bad plane count");
        dib->bpp = r.u16(h + 14);
        // A header may be cut short after the bit count. A field beyond its end counts as zero: no
        // compression, and a palette of the default length.
        dib->compression = cbFix >= 20 ? r.u32(h + 16) : 0;
        clrUsed = cbFix >= 36 ? r.u32(h + 32) : 0;
        palEntry = 4;
        dib->windows = windowsFile && (cbFix == 40 || cbFix == 52 || cbFix == 56 || cbFix == 108 || cbFix == 124);
        if (cy < 0) {
            if (!dib->windows || cy < -kMaxSide)   // the most negative height has no positive
                return fail(err, "bad bitmap height");
            dib->topDown = true;
            dib->cy = -(long)cy;
        }
    }
    // Done before any buffer size is worked out from these numbers. For icons the height still
    // counts both halves, so the limit applies to the doubled height.
    if (dib->cx <= 0 || dib->cy <= 0 || dib->cx > kMaxSide || dib->cy > kMaxSide ||
        (long long)dib->cx * dib->cy > kMaxPels)
        return fail(err, "bad bitmap size");
    switch (dib->bpp) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return fail(err, "unsupported bit count");
    }
    size_t p = h + cbFix;
    // With one bit per pel, compression 3 means Huffman coding in OS/2 headers, not masks; it
    // drops through to the unsupported case below.
    if (dib->compression == 3 && dib->bpp != 1) {
        if (dib->bpp != 16 && dib->bpp != 32)
            return fail(err, "bad bit fields");
        dib->bitfields = true;
        // Headers of 52 bytes and more carry the masks inside, with alpha from 56 bytes on. After
        // a shorter header they follow as 12 extra bytes, which p must skip to reach the palette.
        if (cbFix >= 52) {
            dib->mask[0] = r.u32(h + 40);
            dib->mask[1] = r.u32(h + 44);
            dib->mask[2] = r.u32(h + 48);
            dib->mask[3] = cbFix >= 56 ? r.u32(h + 52) : 0;
        } else {
            if (!r.has(p, 12))
                return fail(err, "truncated bit fields");
            dib->mask[0] = r.u32(p);
            dib->mask[1] = r.u32(p + 4);
            dib->mask[2] = r.u32(p + 8);
            p += 12;
        }
    } else if (dib->compression == 1) {
        if (dib->bpp != 8)
            return fail(err, "bad compression");
    } else if (dib->compression == 2) {
        if (dib->bpp != 4)
            return fail(err, "bad compression");
    } else if (dib->compression != 0) {
        return fail(err, "unsupported compression");
    }
    // decodeRle counts its rows upwards from the bottom and has no way to turn them over.
    if (dib->topDown && dib->compression != 0 && !dib->bitfields)
        return fail(err, "compressed top-down bitmap");
    // Plain 16-bit pels are five bits each of red, green and blue. Giving them masks lets
    // decodePels use one path for both kinds; compression stays 0.
    if (dib->bpp == 16 && !dib->bitfields) {
        dib->bitfields = true;
        dib->mask[0] = 0x7C00;
        dib->mask[1] = 0x03E0;
        dib->mask[2] = 0x001F;
    }
    size_t count = 0;
    if (dib->bpp <= 8) {
        // Zero colours used means a full table, for example 16 entries at 4 bits. A shorter table
        // is allowed: decodePels draws an index beyond it black.
        count = clrUsed ? clrUsed : (1u << dib->bpp);
        if (count > 256)
            return fail(err, "bad palette size");
    } else if (clrUsed && clrUsed <= 256) {
        count = clrUsed;   // an optional palette before the pels: skipped
    }
    // count is at most 256 here, so the product cannot overflow.
    if (!r.has(p, count * palEntry))
        return fail(err, "truncated palette");
    for (size_t i = 0; i < count; i++) {
        size_t e = p + i * palEntry;
        // Entries are stored blue, green, red; the fourth byte of a long entry is ignored.
        dib->palette.push_back(((uint32_t)r.d[e + 2] << 16) | ((uint32_t)r.d[e + 1] << 8) | r.d[e]);
    }
    // Deep pels do not use the table, but its bytes still count in headerEnd, which is where a
    // Windows icon's pels begin.
    if (dib->bpp > 8)
        dib->palette.clear();
    dib->headerEnd = p + count * palEntry;
    return true;
}

// Each scan line is padded to a multiple of four bytes. Ten pels at 4 bits are 40 bits: (40 + 31)
// / 32 = 2 units, so 8 bytes. The product is taken in long long before the division.
size_t rowBytes(long cx, int bpp) { return (size_t)(((long long)cx * bpp + 31) / 32) * 4; }

// Picks the masked bits out of v and scales them to 0..255, rounding to nearest. For mask 0x7C00
// and v = 0x4000 the shift is 10, m is 31 and x is 16, giving (4080 + 15) / 31 = 132. A zero mask
// must return early, since the search for its lowest set bit would find none.
uint32_t maskValue(uint32_t v, uint32_t mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        shift++;
    uint32_t m = mask >> shift;
    uint32_t x = (v & mask) >> shift;
    return m ? (x * 255 + m / 2) / m : 0;
}

// Expands run-length data into idx, which must already hold cx * cy zeros: pels the data skips
// keep index 0. Input is a series of byte pairs, either a count with a value, or a zero followed
// by an escape code. Only an escape that lacks its data is an error.
bool decodeRle(const Reader &r, const Dib &dib, size_t off, size_t end, std::vector<uint8_t> &idx, std::string *err)
{
    long x = 0, y = 0;
    size_t p = off;
    bool four = dib.compression == 2;
    // Pels beyond the right edge or above the top are dropped while x still advances. An overlong
    // run therefore cannot spill into the next row; only an escape changes y.
    auto put = [&](uint8_t v) {
        if (x < dib.cx && y < dib.cy)
            idx[(size_t)y * dib.cx + x] = v;
        x++;
    };
    while (p < end && r.has(p, 2)) {
        uint8_t a = r.d[p], b = r.d[p + 1];
        p += 2;
        // In the 4-bit form the two halves of b alternate, high half first: a = 5 with b = 0x37
        // gives 3, 7, 3, 7, 3.
        if (a) {
            for (int i = 0; i < a; i++)
                put(four ? ((i & 1) ? (b & 0x0f) : (b >> 4)) : b);
        } else if (b == 0) {
            x = 0;
            y++;
        } else if (b == 1) {
            return true;
        } else if (b == 2) {
            // Moves the position right and up by two unsigned bytes. It cannot go back, and the
            // pels passed over stay at index 0.
            if (!r.has(p, 2))
                return fail(err, "truncated run data");
            x += r.d[p];
            y += r.d[p + 1];
            p += 2;
        } else {
            // b is 3 or more here and counts literal pels that follow. In the 4-bit form five pels
            // take (5 + 1) / 2 = 3 bytes.
            size_t bytes = four ? (b + 1) / 2 : b;
            if (!r.has(p, bytes))
                return fail(err, "truncated run data");
            for (int i = 0; i < b; i++)
                put(four ? ((i & 1) ? (r.d[p + i / 2] & 0x0f) : (r.d[p + i / 2] >> 4)) : r.d[p + i]);
            // Literal data is padded to an even length, so those 3 bytes advance p by 4. Without
            // this the next pair would be read out of step.
            p += (bytes + 1) & ~(size_t)1;
        }
        // y equal to cy is normal, since a line end may follow the last row before the end marker.
        // Beyond that nothing more could be stored, so the rest is not read.
        if (y > dib.cy)
            return true;
    }
    return true;   // a missing end marker still leaves a usable picture
}

bool decodePels(const Reader &r, const Dib &dib, size_t off, long rows, Pels *out, std::string *err)
{
    bool rle = dib.compression == 1 || dib.compression == 2;
    // Plain scan lines are all in the file: a short file is refused before
    // its claimed size is allocated.
    if (!rle && !r.has(off, rowBytes(dib.cx, dib.bpp) * rows))
        return fail(err, "truncated bitmap data");
    out->cx = dib.cx;
    out->cy = rows;
    out->rgb.assign((size_t)dib.cx * rows, 0xFF000000u);
    out->index.assign(dib.bpp <= 8 ? (size_t)dib.cx * rows : 0, 0);
    if (dib.compression == 1 || dib.compression == 2) {
        if (off >= r.n)
            return fail(err, "bitmap data outside the file");
        // decodeRle takes its bounds from the Dib, so the height must match the rows just
        // allocated and not the height in the header.
        Dib d2 = dib;
        d2.cy = rows;
        if (!decodeRle(r, d2, off, r.n, out->index, err))
            return false;
    } else {
        size_t rb = rowBytes(dib.cx, dib.bpp);
        if (!r.has(off, rb * rows))
            return fail(err, "truncated bitmap data");
        bool anyAlpha = false;
        for (long y = 0; y < rows; y++) {
            long fy = dib.topDown ? (rows - 1 - y) : y;   // file row for bottom-up row y
            const uint8_t *row = r.d + off + rb * fy;
            for (long x = 0; x < dib.cx; x++) {
                size_t o = (size_t)y * dib.cx + x;
                switch (dib.bpp) {
                // The leftmost pel is the highest bit: x = 10 is read from byte 1, shifted down by
                // 5.
                case 1: out->index[o] = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
                case 4: out->index[o] = (x & 1) ? (row[x >> 1] & 0x0f) : (row[x >> 1] >> 4); break;
                case 8: out->index[o] = row[x]; break;
                case 16: {
                    uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
                    out->rgb[o] = 0xFF000000u | (maskValue(v, dib.mask[0]) << 16) | (maskValue(v, dib.mask[1]) << 8) |
                                  maskValue(v, dib.mask[2]);
                    break;
                }
                case 24:
                    out->rgb[o] = 0xFF000000u | ((uint32_t)row[3 * x + 2] << 16) | ((uint32_t)row[3 * x + 1] << 8) | row[3 * x];
                    break;
                case 32: {
                    const uint8_t *q = row + 4 * x;
                    uint32_t v = q[0] | (q[1] << 8) | (q[2] << 16) | ((uint32_t)q[3] << 24);
                    uint32_t a = 0xFF;
                    // With masks, the fourth byte counts as alpha only if an alpha mask is given;
                    // otherwise a stays 0xFF. Without masks the fourth byte is tried as alpha, and
                    // anyAlpha decides after the loop whether that holds.
                    if (dib.bitfields) {
                        out->rgb[o] = (maskValue(v, dib.mask[0]) << 16) | (maskValue(v, dib.mask[1]) << 8) | maskValue(v, dib.mask[2]);
                        if (dib.mask[3]) {
                            a = maskValue(v, dib.mask[3]);
                            anyAlpha = anyAlpha || a;
                        }
                    } else {
                        out->rgb[o] = v & 0xFFFFFF;
                        a = q[3];
                        anyAlpha = anyAlpha || a;
                    }
                    out->rgb[o] = (out->rgb[o] & 0xFFFFFF) | (a << 24);
                    break;
                }
                }
            }
        }
        // One nonzero alpha anywhere keeps the values for the whole picture. decodeWindowsIcon
        // uses hasAlpha to choose between these values and the icon's own mask.
        if (dib.bpp == 32) {
            // Most 32-bit files leave the fourth byte zero: then it is not alpha.
            out->hasAlpha = anyAlpha;
            if (!anyAlpha)
                for (uint32_t &v : out->rgb)
                    v |= 0xFF000000u;
        }
    }
    // Both the run-length and the plain path leave just indices for paletted images; the colours
    // are filled in here.
    if (dib.bpp <= 8) {
        for (size_t o = 0; o < out->index.size(); o++) {
            uint8_t i = out->index[o];
            out->rgb[o] = 0xFF000000u | (i < dib.palette.size() ? dib.palette[i] : 0);
        }
    }
    return true;
}

// Pels bottom-up into a new ARGB32 (premultiplied) surface.
cairo_surface_t *toSurface(long cx, long cy, const std::vector<uint32_t> &argb)
{
    // Cairo reports failure through the status of the surface it returns, not through a null
    // pointer, and even a failed surface has to be destroyed. On success the caller owns the
    // result.
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (int)cx, (int)cy);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    // Direct access to the pels has to stand between a flush and a mark_dirty, or cairo may go on
    // using what it knew of the surface before.
    cairo_surface_flush(s);
    unsigned char *d = cairo_image_surface_get_data(s);
    int st = cairo_image_surface_get_stride(s);
    for (long y = 0; y < cy; y++) {
        // The input runs bottom-up and cairo's rows run top-down, so y = 0 goes to the last row.
        // Rows are stepped by the stride, which cairo chooses.
        uint32_t *row = (uint32_t *)(d + (size_t)(cy - 1 - y) * st);
        for (long x = 0; x < cx; x++) {
            uint32_t v = argb[(size_t)y * cx + x];
            uint32_t a = v >> 24;
            if (a == 255) {
                row[x] = v;
            } else if (a == 0) {
                row[x] = 0;
            } else {
                // Cairo expects colours already multiplied by alpha. Red 200 at alpha 128 is
                // stored as 200 * 128 / 255 = 100.
                uint32_t rr = ((v >> 16) & 0xff) * a / 255, gg = ((v >> 8) & 0xff) * a / 255, bb = (v & 0xff) * a / 255;
                row[x] = (a << 24) | (rr << 16) | (gg << 8) | bb;
            }
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// One image of a file: a bitmap, or an icon/pointer with its mask.
struct Candidate {
    // In decodeWindowsIcon this holds the position of the directory entry instead.
    size_t off = 0;         // its BITMAPFILEHEADER(2)
    uint16_t type = 0;
    long cx = 0, cy = 0;    // displayed size
    int bpp = 0;
};

// Reads the headers of one image without touching its pels, so that all images of an array can be
// compared before one is decoded. A candidate it accepts has its 14-byte file header present,
// which decodeOs2 relies on.
bool inspect(const Reader &r, size_t off, Candidate *c, std::string *err)
{
    if (!r.has(off, 14))
        return fail(err, "truncated file header");
    c->off = off;
    c->type = r.u16(off);
    Dib dib;
    if (!parseInfo(r, off + 14, &dib, err, c->type == BFT_BMAP))
        return false;
    c->cx = dib.cx;
    c->cy = dib.cy;
    c->bpp = dib.bpp;
    if (c->type == BFT_ICON || c->type == BFT_POINTER || c->type == BFT_COLORICON || c->type == BFT_COLORPOINTER) {
        // An icon or pointer starts with a one-bit bitmap of double height, two masks stacked, so
        // the displayed height is half: 64 rows mean a 32-row icon.
        if (dib.bpp != 1 || dib.cy % 2)
            return fail(err, "bad icon mask");
        c->cy = dib.cy / 2;
        c->bpp = 1;
        if (c->type == BFT_COLORICON || c->type == BFT_COLORPOINTER) {
            Dib col;
            // A colour icon has a second file header and info header straight after the mask's
            // palette. Its depth replaces the mask's when candidates are compared.
            if (!r.has(dib.headerEnd, 14) || !parseInfo(r, dib.headerEnd + 14, &col, err, false))
                return fail(err, "bad colour header of icon");
            c->bpp = col.bpp;
        }
    } else if (c->type != BFT_BMAP) {
        // This also refuses an array header here, so arrays cannot be nested.
        return fail(err, "unknown file type");
    }
    return true;
}

bool better(const Candidate &a, const Candidate &b, long cxWant, long cyWant)
{
    // Is a a better pick than b?
    if (cxWant <= 0 || cyWant <= 0) {
        // With no wanted size the largest area wins, then the greater depth. Equal candidates give
        // false, which leaves the earlier one chosen.
        long aa = a.cx * a.cy, bb = b.cx * b.cy;
        if (aa != bb)
            return aa > bb;
        return a.bpp > b.bpp;
    }
    // Distance is the sum of the differences in width and height. For a wanted 32 x 32, a 40 x 40
    // image scores 16 and a 16 x 16 one scores 32, so the larger is taken.
    long da = std::labs(a.cx - cxWant) + std::labs(a.cy - cyWant);
    long db = std::labs(b.cx - cxWant) + std::labs(b.cy - cyWant);
    if (da != db)
        return da < db;
    return a.bpp > b.bpp;
}

// Decodes the candidate chosen by decodeImage. The headers are parsed again because a Candidate
// keeps just the position and the figures needed for comparing.
bool decodeOs2(const Reader &r, const Candidate &c, DecodedImage *out)
{
    std::string *err = &out->error;
    size_t off = c.off;
    Dib dib;
    if (!parseInfo(r, off + 14, &dib, err, c.type == BFT_BMAP))
        return false;
    // Counted from the start of the file and not from this image's header, so it is used with r
    // unchanged even inside an array.
    uint32_t offBits = r.u32(off + 10);
    // The hotspot is kept as stored, counted from the bottom. decodeWindowsIcon turns its top-down
    // value over to match. A plain bitmap has none, and it is reset to 0, 0 below.
    out->hotspot = POINTL{(SHORT)r.u16(off + 6), (SHORT)r.u16(off + 8)};
    if (c.type == BFT_BMAP) {
        Pels p;
        if (!decodePels(r, dib, offBits, dib.cy, &p, err))
            return false;
        out->kind = ImageKind::Bitmap;
        out->bitCount = dib.bpp;
        out->image = toSurface(p.cx, p.cy, p.rgb);
        out->hotspot = POINTL{0, 0};
        return out->image ? true : fail(err, "out of memory");
    }
    Pels mask;
    // Takes the full doubled height, so both masks land in one index array.
    if (!decodePels(r, dib, offBits, dib.cy, &mask, err))
        return false;
    long cx = dib.cx, cy = dib.cy / 2;
    bool color = c.type == BFT_COLORICON || c.type == BFT_COLORPOINTER;
    Pels col;
    if (color) {
        // The colour picture has its own headers and its own pel offset. Its size need not equal
        // the mask's, which is why the loop below tests against col.cx and col.cy.
        size_t off2 = dib.headerEnd;
        Dib cd;
        if (!parseInfo(r, off2 + 14, &cd, err, false))
            return false;
        if (!decodePels(r, cd, r.u32(off2 + 10), cd.cy, &col, err))
            return false;
        out->bitCount = cd.bpp;
    } else {
        out->bitCount = 1;
    }
    std::vector<uint32_t> argb((size_t)cx * cy, 0);
    for (long y = 0; y < cy; y++)
        for (long x = 0; x < cx; x++) {
            // The lower half of the stacked rows is the XOR mask and the upper half the AND mask.
            // For a 32-row icon, row 0 is paired with row 32.
            uint8_t xr = mask.index[(size_t)y * cx + x];
            uint8_t an = mask.index[(size_t)(y + cy) * cx + x];
            // The AND bit is looked at first. Where it is clear the pel belongs to the icon: the
            // colour pel if the colour picture reaches that far, otherwise white or black by the
            // XOR bit.
            uint32_t v;
            if (an && !xr)
                v = 0;                                   // screen shows through
            else if (an && xr)
                v = 0xFF000000u;                         // inverts the screen: drawn black
            else if (color && x < col.cx && y < col.cy)
                v = 0xFF000000u | (col.rgb[(size_t)y * col.cx + x] & 0xFFFFFF);
            else
                v = xr ? 0xFFFFFFFFu : 0xFF000000u;
            argb[(size_t)y * cx + x] = v;
        }
    out->kind = (c.type == BFT_POINTER || c.type == BFT_COLORPOINTER) ? ImageKind::Pointer : ImageKind::Icon;
    out->hasMask = true;
    out->image = toSurface(cx, cy, argb);
    return out->image ? true : fail(err, "out of memory");
}

// Position in a PNG held in memory. pos never passes n, so n - pos cannot wrap.
struct PngReader {
    const uint8_t *d;
    size_t n, pos;
};

// Cairo's read callback. It hands over exactly the length asked for or fails; a partial read would
// leave cairo with bytes nobody filled in.
cairo_status_t readPng(void *closure, unsigned char *data, unsigned int length)
{
    PngReader *pr = (PngReader *)closure;
    if (pr->n - pr->pos < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, pr->d + pr->pos, length);
    pr->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// Handles the Windows icon and cursor format: a 6-byte header, then 16-byte directory entries
// pointing to the images. One entry is chosen by better(), and its image is either a complete PNG
// or a bitmap without a file header, colour rows first and mask rows after.
bool decodeWindowsIcon(const Reader &r, DecodedImage *out, long cxWant, long cyWant)
{
    std::string *err = &out->error;
    if (!r.has(0, 6))
        return fail(err, "truncated icon directory");
    uint16_t type = r.u16(2), count = r.u16(4);
    if (count == 0 || !r.has(6, (size_t)count * 16))
        return fail(err, "bad icon directory");
    int best = -1;
    Candidate bc;
    for (int i = 0; i < count; i++) {
        size_t e = 6 + (size_t)i * 16;
        Candidate c;
        // The size is a single byte, so 256 is written as 0.
        c.cx = r.d[e] ? r.d[e] : 256;
        c.cy = r.d[e + 1] ? r.d[e + 1] : 256;
        // In a cursor this field holds the vertical hotspot and not a depth, so cursors are
        // compared by size alone.
        c.bpp = type == 1 ? r.u16(e + 6) : 0;
        c.off = e;
        uint32_t size = r.u32(e + 8), off = r.u32(e + 12);
        // A bad entry is passed over so that the others can still be used. The minimum of 8 bytes
        // lets the PNG signature be compared below.
        if (!r.has(off, size) || size < 8)
            continue;
        if (best < 0 || better(c, bc, cxWant, cyWant)) {
            best = i;
            bc = c;
        }
    }
    if (best < 0)
        return fail(err, "icon images outside the file");
    size_t e = bc.off;
    uint32_t size = r.u32(e + 8), off = r.u32(e + 12);
    // From here offsets count from the start of the chosen image, and reads cannot run on into its
    // neighbours.
    Reader sub{r.d + off, size};
    out->kind = type == 2 ? ImageKind::Pointer : ImageKind::Icon;
    out->hasMask = true;
    long hx = type == 2 ? r.u16(e + 4) : 0, hy = type == 2 ? r.u16(e + 6) : 0;
    if (size >= 8 && std::memcmp(sub.d, "\x89PNG\r\n\x1a\n", 8) == 0) {
        PngReader pr{sub.d, sub.n, 0};
        cairo_surface_t *s = cairo_image_surface_create_from_png_stream(readPng, &pr);
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            return fail(err, "bad PNG image in icon");
        }
        out->image = s;
        out->bitCount = 32;
        // Cursor hotspots count from the top, while the result counts from the bottom. With a
        // height of 32, hy = 5 becomes 26.
        out->hotspot = POINTL{hx, cairo_image_surface_get_height(s) - 1 - hy};
        return true;
    }
    Dib dib;
    if (!parseInfo(sub, 0, &dib, err, true))
        return false;
    // The header's height covers colour rows plus mask rows, so it must be even. The layout used
    // below, colours first and both parts bottom-up, has no top-down form.
    if (dib.cy % 2 || dib.topDown)
        return fail(err, "bad icon image height");
    long cx = dib.cx, cy = dib.cy / 2;
    Pels xr;
    // No pel offset is stored in an icon image; the pels follow the palette directly. Passing cy,
    // half the header's height, stops before the mask.
    if (!decodePels(sub, dib, dib.headerEnd, cy, &xr, err))
        return false;
    // The mask shares the width but is plain one-bit data, whatever the depth of the colours.
    Dib md = dib;
    md.bpp = 1;
    md.compression = 0;
    md.bitfields = false;
    md.palette = {0, 0xFFFFFF};
    Pels an;
    // Mask rows have their own padding: 48 pels take 8 bytes a row, not 6.
    size_t maskOff = dib.headerEnd + rowBytes(cx, dib.bpp) * cy;
    // A mask that does not fit the data is tolerated. The icon is then opaque unless it has alpha,
    // and the null err keeps a message from being left behind.
    bool haveMask = decodePels(sub, md, maskOff, cy, &an, nullptr);
    std::vector<uint32_t> argb((size_t)cx * cy, 0);
    for (size_t o = 0; o < argb.size(); o++) {
        uint32_t v = xr.rgb[o];
        // Real alpha takes precedence over the mask. Otherwise a set mask bit with a black pel is
        // transparent, and with any other colour it would invert the screen.
        if (xr.hasAlpha)
            argb[o] = v;
        else if (haveMask && an.index[o])
            argb[o] = (v & 0xFFFFFF) ? 0xFF000000u : 0;  // inverted pels drawn black
        else
            argb[o] = 0xFF000000u | (v & 0xFFFFFF);
    }
    out->bitCount = dib.bpp;
    out->hotspot = POINTL{hx, cy - 1 - hy};
    out->image = toSurface(cx, cy, argb);
    return out->image ? true : fail(err, "out of memory");
}

} // namespace

namespace gpi {

// Pels of a bitmap given as an info record (header and palette) and its
// scan lines, as GpiCreateBitmap and GpiSetBitmapBits receive them.
bool decodeDibPels(const void *info, size_t infoSize, const void *bits, size_t bitsSize, long rows,
                   long *cx, long *cy, int *bpp, std::vector<uint32_t> *argb, std::vector<uint8_t> *index,
                   std::string *err)
{
    // Header and scan lines come in separate buffers, so each gets its own Reader and the pels
    // start at offset 0 of the second.
    Reader hr{(const uint8_t *)info, infoSize};
    Dib dib;
    if (!parseInfo(hr, 0, &dib, err, true))
        return false;
    // Bit fields also have a nonzero compression value but are plain scan lines, so they are let
    // through.
    if (dib.compression != 0 && !dib.bitfields)
        return fail(err, "compressed bitmap data");
    // A negative or excessive count means the full height. With fewer rows argb and index hold
    // just those lines, while *cy still reports the header's height.
    if (rows < 0 || rows > dib.cy)
        rows = dib.cy;
    Reader br{(const uint8_t *)bits, bitsSize};
    Pels p;
    // Lines are returned in the order they were passed in: clearing topDown keeps decodePels from
    // turning them over.
    Dib d2 = dib;
    d2.topDown = false;
    if (!decodePels(br, d2, 0, rows, &p, err))
        return false;
    *cx = dib.cx;
    *cy = dib.cy;
    *bpp = dib.bpp;
    *argb = std::move(p.rgb);
    *index = std::move(p.index);
    return true;
}

size_t dibRowBytes(long cx, int bpp) { return rowBytes(cx, bpp); }

// Header and palette size of an info record, or 0 when it is not one.
size_t dibInfoSize(const void *info)
{
    // No length comes with the pointer, so the caller must have 12 readable bytes for a 12-byte
    // header, 16 for a longer one, and 36 once the size field reaches 36.
    const uint8_t *d = (const uint8_t *)info;
    uint32_t cbFix = d[0] | (d[1] << 8) | (d[2] << 16) | ((uint32_t)d[3] << 24);
    if (cbFix < 12 || cbFix > 124)
        return 0;
    int bpp = cbFix == 12 ? (d[10] | (d[11] << 8)) : (d[14] | (d[15] << 8));
    uint32_t used = cbFix >= 36 ? (d[32] | (d[33] << 8) | (d[34] << 16) | ((uint32_t)d[35] << 24)) : 0;
    // A 40-byte header at 8 bits with no colour count gives 40 + 256 * 4 = 1064; a 12-byte header
    // at 4 bits gives 12 + 16 * 3 = 60. Deeper pels count no palette.
    size_t count = bpp <= 8 ? (used && used <= 256 ? used : (1u << bpp)) : 0;
    return cbFix + count * (cbFix == 12 ? 3 : 4);
}

} // namespace gpi

namespace {

// PNG files (a Linux user's wallpapers) are decoded by cairo's own reader.
bool decodePng(const uint8_t *data, size_t size, DecodedImage *out)
{
    // The same limits as for bitmaps, before the reader allocates the size
    // the header (IHDR, first after the signature) claims.
    if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return fail(&out->error, "damaged PNG image");
    // PNG stores its numbers with the high byte first, unlike the bitmap formats that Reader
    // serves.
    auto be32 = [&](size_t at) {
        return ((uint32_t)data[at] << 24) | ((uint32_t)data[at + 1] << 16) | ((uint32_t)data[at + 2] << 8) | data[at + 3];
    };
    uint32_t cx = be32(16), cy = be32(20);
    if (cx == 0 || cy == 0 || cx > (uint32_t)kMaxSide || cy > (uint32_t)kMaxSide || (long long)cx * cy > kMaxPels)
        return fail(&out->error, "PNG image too large");
    // Every chunk within the file: the reader allocates a chunk's claimed
    // length before it reads it.
    for (size_t pos = 8; pos + 12 <= size;) {
        // A chunk is a length, a type, the data and a check value, which makes 12 bytes besides
        // the data. The loop condition keeps size - pos - 12 from wrapping. The first chunk, IHDR
        // with 13 bytes, moves pos from 8 to 33.
        uint32_t len = be32(pos);
        if (len > size - pos - 12)
            return fail(&out->error, "damaged PNG image");
        // Bytes after the end chunk are not examined, so a file with something appended is still
        // accepted.
        bool end = std::memcmp(data + pos + 4, "IEND", 4) == 0;
        pos += 12 + (size_t)len;
        if (end)
            break;
    }
    PngReader pr{data, size, 0};
    cairo_surface_t *s = cairo_image_surface_create_from_png_stream(readPng, &pr);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return fail(&out->error, "damaged PNG image");
    }
    // Cairo may pick another format, such as RGB24 for a picture without alpha. The copy makes
    // sure that this function hands out ARGB32.
    if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
        cairo_surface_t *argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s),
                                                           cairo_image_surface_get_height(s));
        cairo_t *cr = cairo_create(argb);
        cairo_set_source_surface(cr, s, 0, 0);
        // SOURCE replaces the target's pels, alpha included, instead of blending onto them.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(s);
        s = argb;
    }
    out->image = s;
    out->kind = ImageKind::Bitmap;
    out->bitCount = 32;
    return true;
}

// libjpeg reports a fatal error through error_exit, which must not
// return: it jumps back to the decode with the library's message kept.
struct JpegError {
    // Must stay the first member: libjpeg knows just a pointer to mgr, and the handlers cast it
    // back to JpegError.
    jpeg_error_mgr mgr;
    // Set by runJpeg and valid only while that call is active, so no libjpeg call that can fail
    // may come after it returns.
    jmp_buf back;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

void jpegErrorExit(j_common_ptr cinfo)
{
    JpegError *e = (JpegError *)cinfo->err;
    (*cinfo->err->format_message)(cinfo, e->message);
    // Lands at the setjmp in runJpeg. The message has to be formatted first, while the failing
    // call's details are still in cinfo.
    std::longjmp(e->back, 1);
}

// Warnings are mostly harmless (stray bytes before a marker), but data
// that ends early decodes to a grey remainder: such a file is damaged.
void jpegMessage(j_common_ptr cinfo, int level)
{
    JpegError *e = (JpegError *)cinfo->err;
    // A negative level marks a warning. Just the first early end of data is recorded, and runJpeg
    // tests the flag, since libjpeg itself carries on after a warning.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF && !e->truncated) {
        e->truncated = true;
        (*cinfo->err->format_message)(cinfo, e->message);
    }
}

// What the decode needs after a jump back: kept outside the jumping frame.
struct JpegJob {
    jpeg_decompress_struct cinfo;
    JpegError err;
    // Owned by the job until decodeJpeg passes it on or destroys it.
    cairo_surface_t *image = nullptr;
    // One CMYK scan line waiting for conversion. As a member it is freed when decodeJpeg returns,
    // even after a jump.
    std::vector<uint8_t> row;
    int orientation = 1;          // Exif: how the stored picture is to be turned
};

// The Exif orientation (1 to 8) of an APP1 marker's data, 1 when it has
// none or it cannot be read. Every offset is checked against the data.
int exifOrientation(const uint8_t *d, size_t n)
{
    // Six bytes of prefix and the eight-byte TIFF header are the least that can be read below.
    if (n < 14 || std::memcmp(d, "Exif\0\0", 6) != 0)
        return 1;
    // Offsets inside Exif data count from the TIFF header, not from the start of the marker.
    const uint8_t *t = d + 6;
    size_t tn = n - 6;
    // "II" means low byte first and "MM" high byte first; the two readers below follow this
    // choice.
    bool little = t[0] == 'I' && t[1] == 'I';
    if (!little && !(t[0] == 'M' && t[1] == 'M'))
        return 1;
    auto u16 = [&](size_t at) { return little ? (unsigned)(t[at] | (t[at + 1] << 8)) : (unsigned)((t[at] << 8) | t[at + 1]); };
    auto u32 = [&](size_t at) {
        return little ? (uint32_t)t[at] | ((uint32_t)t[at + 1] << 8) | ((uint32_t)t[at + 2] << 16) | ((uint32_t)t[at + 3] << 24)
                      : ((uint32_t)t[at] << 24) | ((uint32_t)t[at + 1] << 16) | ((uint32_t)t[at + 2] << 8) | t[at + 3];
    };
    if (u16(2) != 42)
        return 1;
    uint32_t ifd = u32(4);
    // Leaves room for the two-byte entry count, again by subtracting so that a large offset cannot
    // wrap.
    if (ifd > tn || tn - ifd < 2)
        return 1;
    unsigned count = u16(ifd);
    for (unsigned i = 0; i < count; i++) {
        size_t e = ifd + 2 + (size_t)i * 12;
        if (e + 12 > tn)
            return 1;
        // Tag 0x0112 is the orientation and type 3 a 16-bit number. Such a value sits at the front
        // of the four-byte value field, so reading two bytes at e + 8 is right in either byte
        // order.
        if (u16(e) == 0x0112 && u16(e + 2) == 3) {
            unsigned v = u16(e + 8);
            return v >= 1 && v <= 8 ? (int)v : 1;
        }
    }
    return 1;
}

// The picture turned as its Exif orientation says (a camera's photo held
// upright); a new image, or nullptr when memory is short.
cairo_surface_t *orient(cairo_surface_t *src, int orientation)
{
    int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    // Orientations 5 to 8 include a quarter turn, so width and height change places.
    bool swap = orientation >= 5;
    cairo_surface_t *dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, swap ? h : w, swap ? w : h);
    if (cairo_surface_status(dst) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(dst);
        return nullptr;
    }
    cairo_surface_flush(src);
    cairo_surface_flush(dst);
    const unsigned char *sp = cairo_image_surface_get_data(src);
    unsigned char *dp = cairo_image_surface_get_data(dst);
    int ss = cairo_image_surface_get_stride(src), ds = cairo_image_surface_get_stride(dst);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // Each source pel is sent to one place in the result. For orientation 6 and a 4 x 3
            // source, the top left pel goes to nx = 3 - 1 - 0 = 2, ny = 0, the top right corner of
            // a 3 x 4 picture.
            int nx = x, ny = y;   // top-down coordinates in the turned picture
            switch (orientation) {
            case 2: nx = w - 1 - x; break;                        // mirrored
            case 3: nx = w - 1 - x; ny = h - 1 - y; break;        // upside down
            case 4: ny = h - 1 - y; break;                        // mirrored upside down
            case 5: nx = y; ny = x; break;                        // mirrored, a quarter turn
            case 6: nx = h - 1 - y; ny = x; break;                // a quarter turn clockwise
            case 7: nx = h - 1 - y; ny = w - 1 - x; break;
            case 8: nx = y; ny = w - 1 - x; break;                // a quarter turn back
            }
            ((uint32_t *)(dp + (size_t)ny * ds))[nx] = ((const uint32_t *)(sp + (size_t)y * ss))[x];
        }
    cairo_surface_mark_dirty(dst);
    return dst;
}

// Holds the libjpeg calls that may jump. On failure it releases nothing: the decompressor and any
// image stay in job for decodeJpeg to clean up. Locals with destructors must not be alive across
// those calls, because a jump would skip them.
bool runJpeg(JpegJob &job, const uint8_t *data, size_t size, std::string *error)
{
    jpeg_decompress_struct &cinfo = job.cinfo;
    // The handlers go in before jpeg_create_decompress, since that call can already fail.
    cinfo.err = jpeg_std_error(&job.err.mgr);
    job.err.mgr.error_exit = jpegErrorExit;
    job.err.mgr.emit_message = jpegMessage;
    job.err.truncated = false;
    job.err.message[0] = '\0';
    // Returns 0 when first reached and nonzero after a jump from jpegErrorExit.
    if (setjmp(job.err.back)) {
        *error = std::string("damaged JPEG image: ") + job.err.message;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, (unsigned long)size);
    // Has to be requested before the header is read, as markers are otherwise dropped while it is
    // parsed.
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    // A file may carry several APP1 markers, not all of them Exif; those give 1 and the search
    // goes on.
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && (job.orientation = exifOrientation(m->data, m->data_length)) != 1)
            break;
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // cairo's ARGB32 in memory, little endian: blue, green, red, alpha.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    long cx = (long)cinfo.output_width, cy = (long)cinfo.output_height;
    // Checked before the surface is allocated, with the same limits as for the other formats.
    if (cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide || (long long)cx * cy > kMaxPels) {
        *error = "JPEG image too large";
        return false;
    }
    job.image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (int)cx, (int)cy);
    // The failed surface stays in job.image, where decodeJpeg destroys it.
    if (cairo_surface_status(job.image) != CAIRO_STATUS_SUCCESS) {
        *error = "out of memory";
        return false;
    }
    cairo_surface_flush(job.image);
    unsigned char *pels = cairo_image_surface_get_data(job.image);
    int stride = cairo_image_surface_get_stride(job.image);
    job.row.resize((size_t)cx * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        unsigned char *dst = pels + (size_t)cinfo.output_scanline * stride;
        // BGRA lines are decoded straight into the surface. CMYK lines go through job.row, because
        // they still have to be converted.
        JSAMPROW rows[1] = {cmyk ? job.row.data() : dst};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
            break;
        if (cmyk) {
            // Adobe writes CMYK inverted: each value is already 255 - ink.
            for (long x = 0; x < cx; x++) {
                const uint8_t *q = &job.row[(size_t)x * 4];
                // As ink is stored inverted, multiplying by the black value gives the colour
                // directly: 200 with k = 128 becomes 200 * 128 / 255 = 100.
                uint32_t k = q[3];
                uint32_t r = q[0] * k / 255, g = q[1] * k / 255, b = q[2] * k / 255;
                ((uint32_t *)dst)[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
            }
        }
        // libjpeg would fill the remaining rows with made-up data, so the loop stops at the first
        // sign of an early end.
        if (job.err.truncated)
            break;
    }
    if (job.err.truncated) {
        *error = std::string("damaged JPEG image: ") + job.err.message;
        return false;
    }
    jpeg_finish_decompress(&cinfo);
    // Finishing reads on to the end marker and may run out of data there, so the flag is tested
    // once more.
    if (job.err.truncated) {
        *error = std::string("damaged JPEG image: ") + job.err.message;
        return false;
    }
    cairo_surface_mark_dirty(job.image);
    return true;
}

bool decodeJpeg(const uint8_t *data, size_t size, DecodedImage *out)
{
    JpegJob job;
    // Cleared so that the destroy call below finds no memory manager, and does nothing, if
    // creation failed early.
    std::memset(&job.cinfo, 0, sizeof job.cinfo);
    bool ok = runJpeg(job, data, size, &out->error);
    // Runs on success and failure alike; the picture is in the cairo surface and no longer needs
    // the decompressor.
    jpeg_destroy_decompress(&job.cinfo);
    if (!ok) {
        if (job.image)
            cairo_surface_destroy(job.image);
        return false;
    }
    if (job.orientation != 1) {
        cairo_surface_t *turned = orient(job.image, job.orientation);
        // orient returns a separate surface, so the unturned one is released whether or not that
        // worked.
        cairo_surface_destroy(job.image);
        if (!turned)
            return fail(&out->error, "out of memory");
        job.image = turned;
    }
    out->image = job.image;
    out->kind = ImageKind::Bitmap;
    out->bitCount = 24;
    return true;
}

// The kinds of file this decoder knows, by their first bytes.
bool knownBitmapType(uint16_t type)
{
    switch (type) {
    case BFT_BMAP: case BFT_BITMAPARRAY: case BFT_ICON: case BFT_POINTER: case BFT_COLORICON: case BFT_COLORPOINTER:
        return true;
    default:
        return false;
    }
}

} // namespace

// Tells the format by its first bytes and hands over to the matching decoder. The PNG and JPEG
// signatures are tested first, then the Windows icon directory, then the OS/2 types. cxWant and
// cyWant guide the choice where a file holds several images; zero or less asks for the largest. On
// failure out->error says why.
bool decodeImage(const void *data, size_t size, DecodedImage *out, LONG cxWant, LONG cyWant)
{
    static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    static const uint8_t jpegSignature[3] = {0xFF, 0xD8, 0xFF};

    if (!out)
        return false;
    *out = DecodedImage{};
    // Six bytes cover the JPEG signature and the two 16-bit fields read below; the longer PNG
    // signature has its own size test.
    if (!data || size < 6)
        return fail(&out->error, "file too short");
    if (size >= sizeof pngSignature && std::memcmp(data, pngSignature, sizeof pngSignature) == 0)
        return decodePng((const uint8_t *)data, size, out);
    if (std::memcmp(data, jpegSignature, sizeof jpegSignature) == 0)
        return decodeJpeg((const uint8_t *)data, size, out);
    Reader r{(const uint8_t *)data, size};
    uint16_t type = r.u16(0);
    if (type == 0 && (r.u16(2) == 1 || r.u16(2) == 2))
        return decodeWindowsIcon(r, out, cxWant, cyWant);
    if (!knownBitmapType(type))
        return fail(&out->error, "not a bitmap, PNG or JPEG file");
    std::vector<Candidate> cands;
    if (type == BFT_BITMAPARRAY) {
        size_t off = 0;
        // Takes at most 256 images from the chain; any after that are ignored.
        for (int guard = 0; guard < 256; guard++) {
            if (!r.has(off, 14) || r.u16(off) != BFT_BITMAPARRAY)
                return fail(&out->error, "bad bitmap array header");
            Candidate c;
            std::string e;
            // The image's own file header follows the 14-byte array header. A damaged image is
            // skipped, and the first message is kept in case no usable one turns up.
            if (inspect(r, off + 14, &c, &e))
                cands.push_back(c);
            else if (cands.empty() && out->error.empty())
                out->error = e;
            uint32_t next = r.u32(off + 6);
            if (next == 0)
                break;
            // Links count from the start of the file and must point forward, so the chain cannot
            // loop.
            if (next <= off || next >= size)
                return fail(&out->error, "bad bitmap array link");
            off = next;
        }
        if (cands.empty()) {
            if (out->error.empty())
                out->error = "empty bitmap array";
            return false;
        }
    } else {
        Candidate c;
        if (!inspect(r, 0, &c, &out->error))
            return false;
        cands.push_back(c);
    }
    // The first candidate is compared with itself, which changes nothing. On a tie the earlier
    // image in the file stays.
    const Candidate *best = &cands[0];
    for (const Candidate &c : cands)
        if (better(c, *best, cxWant, cyWant))
            best = &c;
    // A skipped image may have left its message here although another one is usable.
    out->error.clear();
    return decodeOs2(r, *best, out);
}

bool decodeImageFile(const char *path, DecodedImage *out, LONG cxWant, LONG cyWant)
{
    if (!out)
        return false;
    *out = DecodedImage{};
    FILE *f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return fail(&out->error, "cannot open file");
    std::vector<uint8_t> buf;
    uint8_t tmp[65536];
    size_t n;
    while ((n = std::fread(tmp, 1, sizeof tmp, f)) > 0) {
        buf.insert(buf.end(), tmp, tmp + n);
        // Stops reading once more than 256 MB are held; the decoder then works with the part that
        // was read.
        if (buf.size() > 256u * 1024 * 1024)
            break;
    }
    std::fclose(f);
    // An empty file arrives here with size 0 and is refused as too short.
    return decodeImage(buf.data(), buf.size(), out, cxWant, cyWant);
}

} // namespace os2
