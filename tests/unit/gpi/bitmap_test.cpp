// Bitmap, icon and pointer files made here byte by byte, good and damaged;
// bitmap handles, blits and WinDrawBitmap.
#include "gpi_fixture.hpp"
#include "../../../platform/internal/gpi_bitmap.hpp"
#include "os2test_gpi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace {

struct Bytes {
    std::vector<uint8_t> d;
    Bytes &u8(unsigned v) { d.push_back((uint8_t)v); return *this; }
    Bytes &u16(unsigned v) { u8(v & 0xff); return u8((v >> 8) & 0xff); }
    Bytes &u32(uint32_t v) { u16(v & 0xffff); return u16(v >> 16); }
    Bytes &str(const char *s) { while (*s) u8((unsigned char)*s++); return *this; }
    Bytes &pad4(size_t rowStart) { while ((d.size() - rowStart) % 4) u8(0); return *this; }
    Bytes &rgb(uint32_t c) { return u8(c & 0xff).u8((c >> 8) & 0xff).u8((c >> 16) & 0xff); }
    void set32(size_t at, uint32_t v) { for (int i = 0; i < 4; i++) d[at + i] = (uint8_t)(v >> (8 * i)); }
    size_t size() const { return d.size(); }
};

// File header: type, size, hot spot, offBits (patched by the caller).
void fileHeader(Bytes &b, const char *type, int hx = 0, int hy = 0)
{
    b.str(type).u32(0).u16((unsigned)hx).u16((unsigned)hy).u32(0);
}

// OS/2 1.x bitmap: 12-byte header, RGB palette.
Bytes os2v1(int cx, int cy, int bpp, const std::vector<uint32_t> &pal, const std::vector<std::vector<int>> &rowsBottomUp,
            const char *type = "BM", int hx = 0, int hy = 0)
{
    Bytes b;
    fileHeader(b, type, hx, hy);
    b.u32(12).u16(cx).u16(cy).u16(1).u16(bpp);
    for (uint32_t c : pal)
        b.rgb(c);
    b.set32(10, (uint32_t)b.size());
    for (const auto &row : rowsBottomUp) {
        size_t start = b.size();
        if (bpp == 24) {
            for (int v : row)
                b.rgb((uint32_t)v);
        } else {
            unsigned acc = 0;
            int nbits = 0;
            for (int v : row) {
                acc = (acc << bpp) | (unsigned)v;
                nbits += bpp;
                if (nbits == 8) {
                    b.u8(acc);
                    acc = 0;
                    nbits = 0;
                }
            }
            if (nbits)
                b.u8(acc << (8 - nbits));
        }
        b.pad4(start);
    }
    b.set32(2, (uint32_t)b.size());
    return b;
}

uint32_t pel(cairo_surface_t *s, int x, int yUp)
{
    int h = cairo_image_surface_get_height(s);
    cairo_surface_flush(s);
    return ((uint32_t *)(cairo_image_surface_get_data(s) + (size_t)(h - 1 - yUp) * cairo_image_surface_get_stride(s)))[x];
}

struct Decoded {
    os2::DecodedImage img;
    bool ok;
    Decoded(const Bytes &b, LONG cx = 0, LONG cy = 0) { ok = os2::decodeImage(b.d.data(), b.size(), &img, cx, cy); }
    ~Decoded() { if (img.image) cairo_surface_destroy(img.image); }
    int w() const { return cairo_image_surface_get_width(img.image); }
    int h() const { return cairo_image_surface_get_height(img.image); }
    uint32_t at(int x, int y) const { return pel(img.image, x, y); }
};

const uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, K = 0;

} // namespace

TEST(GpiBitmapFile, Os2VersionOneDepths)
{
    Bytes b24 = os2v1(3, 2, 24, {}, {{(int)R, (int)G, (int)B}, {(int)W, (int)K, 0x123456}});
    Decoded d24(b24);
    ASSERT_TRUE(d24.ok) << d24.img.error;
    EXPECT_EQ(d24.w(), 3);
    EXPECT_EQ(d24.h(), 2);
    EXPECT_EQ(d24.at(0, 0), 0xFF000000u | R) << "first row in the file is the bottom";
    EXPECT_EQ(d24.at(2, 0), 0xFF000000u | B);
    EXPECT_EQ(d24.at(2, 1), 0xFF123456u);
    EXPECT_EQ(d24.img.kind, os2::ImageKind::Bitmap);

    // Nine pels of one bit cross a byte; the palette gives the colours.
    Bytes b1 = os2v1(9, 1, 1, {0x000080, 0xFFFF00}, {{1, 0, 1, 1, 0, 0, 0, 0, 1}});
    Decoded d1(b1);
    ASSERT_TRUE(d1.ok) << d1.img.error;
    std::vector<uint32_t> want{0xFFFF00, 0x80, 0xFFFF00, 0xFFFF00, 0x80, 0x80, 0x80, 0x80, 0xFFFF00};
    for (int x = 0; x < 9; x++)
        EXPECT_EQ(d1.at(x, 0) & 0xFFFFFF, want[x]) << x;

    std::vector<uint32_t> pal16(16, 0);
    pal16[3] = 0x333333;
    pal16[15] = 0xF0F0F0;
    Decoded d4(os2v1(3, 1, 4, pal16, {{15, 3, 0}}));
    ASSERT_TRUE(d4.ok) << d4.img.error;
    EXPECT_EQ(d4.at(0, 0) & 0xFFFFFF, 0xF0F0F0u);
    EXPECT_EQ(d4.at(1, 0) & 0xFFFFFF, 0x333333u);
    EXPECT_EQ(d4.img.bitCount, 4);
}

TEST(GpiBitmapFile, Os2VersionTwoAndWindowsHeaders)
{
    // OS/2 2.x: 64-byte header, RGB2 palette of cclrUsed entries.
    Bytes b;
    fileHeader(b, "BM");
    b.u32(64).u32(2).u32(1).u16(1).u16(8).u32(0).u32(0).u32(0).u32(0).u32(3).u32(0);
    while (b.size() < 14 + 64)
        b.u8(0);
    for (uint32_t c : {R, G, B})
        b.rgb(c).u8(0);
    b.set32(10, (uint32_t)b.size());
    b.u8(2).u8(1).u8(0).u8(0);
    Decoded d8(b);
    ASSERT_TRUE(d8.ok) << d8.img.error;
    EXPECT_EQ(d8.at(0, 0) & 0xFFFFFF, B);
    EXPECT_EQ(d8.at(1, 0) & 0xFFFFFF, G);

    // Windows, top-down (negative height), 32 bits with an unused fourth byte.
    Bytes w;
    fileHeader(w, "BM");
    w.u32(40).u32(2).u32((uint32_t)-2).u16(1).u16(32).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    w.set32(10, (uint32_t)w.size());
    w.rgb(R).u8(0).rgb(G).u8(0);   // top row
    w.rgb(B).u8(0).rgb(W).u8(0);   // bottom row
    Decoded d32(w);
    ASSERT_TRUE(d32.ok) << d32.img.error;
    EXPECT_EQ(d32.at(0, 1), 0xFF000000u | R);
    EXPECT_EQ(d32.at(0, 0), 0xFF000000u | B);

    // Windows 16 bits with 5-6-5 bit fields.
    Bytes f;
    fileHeader(f, "BM");
    f.u32(40).u32(2).u32(1).u16(1).u16(16).u32(3).u32(0).u32(0).u32(0).u32(0).u32(0);
    f.u32(0xF800).u32(0x07E0).u32(0x001F);
    f.set32(10, (uint32_t)f.size());
    f.u16(0xF800).u16(0x07E0);
    Decoded d16(f);
    ASSERT_TRUE(d16.ok) << d16.img.error;
    EXPECT_EQ(d16.at(0, 0), 0xFF000000u | R);
    EXPECT_EQ(d16.at(1, 0), 0xFF000000u | G);

    // Windows RLE8: a run, an end of line, literal pels, end of bitmap.
    Bytes r;
    fileHeader(r, "BM");
    r.u32(40).u32(4).u32(2).u16(1).u16(8).u32(1).u32(0).u32(0).u32(0).u32(2).u32(0);
    r.rgb(K).u8(0).rgb(W).u8(0);
    r.set32(10, (uint32_t)r.size());
    r.u8(4).u8(1).u8(0).u8(0).u8(0).u8(4).u8(1).u8(0).u8(1).u8(0).u8(0).u8(1);
    Decoded drle(r);
    ASSERT_TRUE(drle.ok) << drle.img.error;
    for (int x = 0; x < 4; x++)
        EXPECT_EQ(drle.at(x, 0) & 0xFFFFFF, W);
    EXPECT_EQ(drle.at(0, 1) & 0xFFFFFF, W);
    EXPECT_EQ(drle.at(1, 1) & 0xFFFFFF, K);
}

TEST(GpiBitmapFile, ArraysPickTheNearestSize)
{
    Bytes small = os2v1(2, 2, 24, {}, {{(int)R, (int)R}, {(int)R, (int)R}});
    Bytes large = os2v1(4, 4, 24, {}, {{(int)G, (int)G, (int)G, (int)G}, {(int)G, (int)G, (int)G, (int)G},
                                       {(int)G, (int)G, (int)G, (int)G}, {(int)G, (int)G, (int)G, (int)G}});
    // BA header (14) then the embedded file; offsets in a file are absolute.
    Bytes a;
    auto entry = [&](const Bytes &bm, bool last) {
        size_t base = a.size();
        a.str("BA").u32(40).u32(0).u16(0).u16(0);
        size_t fileAt = a.size();
        a.d.insert(a.d.end(), bm.d.begin(), bm.d.end());
        uint32_t offBits = bm.d[10] | (bm.d[11] << 8) | (bm.d[12] << 16) | ((uint32_t)bm.d[13] << 24);
        a.set32(fileAt + 10, (uint32_t)(offBits + fileAt));
        if (!last)
            a.set32(base + 6, (uint32_t)a.size());
    };
    entry(small, false);
    entry(large, true);
    Decoded pickSmall(a, 2, 2), pickLarge(a, 5, 5), pickDefault(a);
    ASSERT_TRUE(pickSmall.ok && pickLarge.ok && pickDefault.ok) << pickSmall.img.error;
    EXPECT_EQ(pickSmall.w(), 2);
    EXPECT_EQ(pickSmall.at(0, 0) & 0xFFFFFF, R);
    EXPECT_EQ(pickLarge.w(), 4);
    EXPECT_EQ(pickLarge.at(3, 3) & 0xFFFFFF, G);
    EXPECT_EQ(pickDefault.w(), 4) << "without a wish the largest";

    // The first link ending the list leaves one image; a link back to an
    // earlier header is damage, not a loop.
    size_t second = 14 + small.size();
    Bytes one = a;
    one.set32(6, 0);
    Decoded d1(one);
    ASSERT_TRUE(d1.ok) << d1.img.error;
    EXPECT_EQ(d1.w(), 2);
    Bytes cyc = a;
    cyc.set32(second + 6, 2);
    Decoded dc(cyc);
    EXPECT_FALSE(dc.ok);
    EXPECT_FALSE(dc.img.error.empty());
}

TEST(GpiBitmapFile, PointersAndIconsCarryTheirMasks)
{
    // Mono pointer 2x2: XOR in the lower half, AND in the upper.
    Bytes pt = os2v1(2, 4, 1, {K, W}, {{0, 1}, {0, 1}, {0, 0}, {1, 1}}, "PT", 1, 1);
    Decoded d(pt);
    ASSERT_TRUE(d.ok) << d.img.error;
    EXPECT_EQ(d.img.kind, os2::ImageKind::Pointer);
    EXPECT_EQ(d.h(), 2);
    EXPECT_EQ(d.img.hotspot.x, 1);
    EXPECT_EQ(d.img.hotspot.y, 1);
    EXPECT_EQ(d.at(0, 0), 0xFF000000u) << "AND 0 XOR 0: black";
    EXPECT_EQ(d.at(1, 0), 0xFFFFFFFFu) << "AND 0 XOR 1: white";
    EXPECT_EQ(d.at(0, 1), 0u) << "AND 1 XOR 0: transparent";

    // Colour icon: the mask bitmap, then the colour bitmap.
    Bytes mask = os2v1(2, 4, 1, {K, W}, {{0, 0}, {0, 0}, {0, 1}, {0, 1}}, "CI");
    Bytes col = os2v1(2, 2, 24, {}, {{(int)R, (int)G}, {(int)B, (int)W}}, "CI");
    Bytes ci;
    size_t maskHdrEnd = 14 + 12 + 2 * 3;
    ci.d.insert(ci.d.end(), mask.d.begin(), mask.d.begin() + maskHdrEnd);
    size_t colAt = ci.size();
    ci.d.insert(ci.d.end(), col.d.begin(), col.d.begin() + 14 + 12);
    size_t maskBits = ci.size();
    ci.d.insert(ci.d.end(), mask.d.begin() + maskHdrEnd, mask.d.end());
    size_t colBits = ci.size();
    ci.d.insert(ci.d.end(), col.d.begin() + 14 + 12, col.d.end());
    ci.set32(10, (uint32_t)maskBits);
    ci.set32(colAt + 10, (uint32_t)colBits);
    Decoded dci(ci);
    ASSERT_TRUE(dci.ok) << dci.img.error;
    EXPECT_EQ(dci.img.kind, os2::ImageKind::Icon);
    EXPECT_EQ(dci.at(0, 0), 0xFF000000u | R);
    EXPECT_EQ(dci.at(1, 0), 0u) << "masked out";
    EXPECT_EQ(dci.at(0, 1), 0xFF000000u | B);

    // Windows icon: directory, 24-bit colour image and AND mask.
    Bytes ico;
    ico.u16(0).u16(1).u16(1);
    ico.u8(2).u8(2).u8(0).u8(0).u16(1).u16(24).u32(0).u32(22);
    size_t img = ico.size();
    ico.u32(40).u32(2).u32(4).u16(1).u16(24).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    ico.rgb(R).rgb(K).u16(0);
    ico.rgb(B).rgb(W).u16(0);
    ico.u8(0x40).u8(0).u8(0).u8(0).u32(0);   // bottom row: second pel masked
    ico.set32(6 + 8, (uint32_t)(ico.size() - img));
    Decoded dico(ico);
    ASSERT_TRUE(dico.ok) << dico.img.error;
    EXPECT_EQ(dico.at(0, 0), 0xFF000000u | R);
    EXPECT_EQ(dico.at(1, 0), 0u);
    EXPECT_EQ(dico.at(1, 1), 0xFF000000u | W);
}

TEST(GpiBitmapFile, DamagedFilesGiveErrors)
{
    Bytes good = os2v1(3, 2, 8, std::vector<uint32_t>(256, 0), {{1, 2, 3}, {4, 5, 6}});
    struct Case { const char *what; size_t at; uint32_t v; int width; };
    Case cases[] = {
        {"unknown type", 0, 0x5858, 2},
        {"header size too small", 14, 11, 4},
        {"header size too large", 14, 200, 4},
        {"zero width", 18, 0, 2},
        {"seven bits", 24, 7, 2},
        {"two planes", 22, 2, 2},
        {"bits past the end", 10, 100000, 4},
        {"offset wraps", 10, 0xFFFFFFF0u, 4},
    };
    for (const Case &c : cases) {
        Bytes b = good;
        if (c.width == 2) {
            b.d[c.at] = c.v & 0xff;
            b.d[c.at + 1] = (c.v >> 8) & 0xff;
        } else {
            b.set32(c.at, c.v);
        }
        Decoded d(b);
        EXPECT_FALSE(d.ok) << c.what;
        EXPECT_FALSE(d.img.error.empty()) << c.what;
        EXPECT_EQ(d.img.image, nullptr) << c.what;
    }
    // Too many palette entries for eight bits (2.x header, cclrUsed 1000).
    Bytes p;
    fileHeader(p, "BM");
    p.u32(40).u32(1).u32(1).u16(1).u16(8).u32(0).u32(0).u32(0).u32(0).u32(1000).u32(0);
    EXPECT_FALSE(Decoded(p).ok);
    // An icon mask of odd height.
    EXPECT_FALSE(Decoded(os2v1(2, 3, 1, {K, W}, {{0, 0}, {0, 0}, {0, 0}}, "IC")).ok);
    // An icon directory whose image lies outside the file.
    Bytes ico;
    ico.u16(0).u16(1).u16(1).u8(2).u8(2).u8(0).u8(0).u16(1).u16(24).u32(100).u32(5000);
    EXPECT_FALSE(Decoded(ico).ok);

    // Every truncation of good files fails cleanly or decodes; cut into the
    // pels, an uncompressed bitmap always fails.
    for (const Bytes *f : {&good}) {
        for (size_t n = 0; n < f->size(); n++) {
            os2::DecodedImage img;
            bool ok = os2::decodeImage(f->d.data(), n, &img);
            EXPECT_EQ(ok, img.image != nullptr);
            EXPECT_FALSE(ok) << "cut at " << n;
            if (img.image)
                cairo_surface_destroy(img.image);
        }
    }
    // Any one byte of a pointer file set to 0xFF or 0: decoded or refused,
    // and a decoded image always has the size its header gives.
    Bytes pt = os2v1(2, 4, 1, {K, W}, {{0, 1}, {0, 1}, {0, 0}, {1, 1}}, "PT");
    for (size_t i = 0; i < pt.size(); i++)
        for (uint8_t v : {0xFF, 0x00}) {
            Bytes b = pt;
            b.d[i] = v;
            os2::DecodedImage img;
            bool ok = os2::decodeImage(b.d.data(), b.size(), &img);
            ASSERT_EQ(ok, img.image != nullptr) << i;
            if (ok) {
                EXPECT_GT(cairo_image_surface_get_width(img.image), 0);
                cairo_surface_destroy(img.image);
            } else {
                EXPECT_FALSE(img.error.empty()) << i;
            }
        }
}

TEST(GpiBitmapHandle, CreateInitQueryBitsAndBlit)
{
    MemPS m(8, 8);
    // A 1-bit bitmap from data: bits set to the left.
    struct { BITMAPINFOHEADER2 h; RGB2 pal[2]; } info{};
    info.h.cbFix = 16;
    info.h.cx = 4;
    info.h.cy = 2;
    info.h.cPlanes = 1;
    info.h.cBitCount = 1;
    info.pal[1] = RGB2{0xff, 0xff, 0xff, 0};
    BYTE bits[8] = {0xC0, 0, 0, 0, 0x30, 0, 0, 0};
    HBITMAP hbm = GpiCreateBitmap(m.hps, &info.h, CBM_INIT, bits, (PBITMAPINFO2)&info);
    ASSERT_NE(hbm, NULLHANDLE);
    BITMAPINFOHEADER p1;
    ASSERT_TRUE(GpiQueryBitmapParameters(hbm, &p1));
    EXPECT_EQ(p1.cx, 4);
    EXPECT_EQ(p1.cy, 2);
    EXPECT_EQ(p1.cBitCount, 1);
    EXPECT_EQ(os2test::gpiBitmapPel(hbm, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(os2test::gpiBitmapPel(hbm, 2, 0), 0u);
    EXPECT_EQ(os2test::gpiBitmapPel(hbm, 2, 1), 0xFFFFFFu);

    // Mono to colour: 1 pels take the foreground colour.
    POINTL dst{1, 1};
    ASSERT_TRUE(WinDrawBitmap(m.hps, hbm, nullptr, &dst, CLR_RED, CLR_BLUE, DBM_NORMAL));
    EXPECT_EQ(m.pel(1, 1), 0xFF0000u);
    EXPECT_EQ(m.pel(3, 1), 0x0000FFu);
    EXPECT_EQ(m.pel(3, 2), 0xFF0000u);
    EXPECT_EQ(m.pel(5, 1), 0xFFFFFFu);
    RECTL stretch{0, 4, 8, 8};
    WinDrawBitmap(m.hps, hbm, nullptr, (PPOINTL)&stretch, CLR_GREEN, CLR_BLACK, DBM_STRETCH);
    EXPECT_EQ(m.pel(0, 4), 0x00FF00u);
    EXPECT_EQ(m.pel(3, 4), 0x00FF00u);
    EXPECT_EQ(m.pel(4, 4), 0u);
    EXPECT_TRUE(GpiDeleteBitmap(hbm));
    EXPECT_FALSE(GpiDeleteBitmap(hbm));

    // GpiQueryBitmapBits gives back what was drawn, bottom-up, 24 bits.
    struct { BITMAPINFOHEADER2 h; } q{};
    q.h.cbFix = 16;
    q.h.cPlanes = 1;
    q.h.cBitCount = 24;
    BYTE buf[24 * 8];
    ASSERT_EQ(GpiQueryBitmapBits(m.hps, 1, 1, buf, (PBITMAPINFO2)&q), 1);
    EXPECT_EQ(q.h.cx, 8u);
    EXPECT_EQ(buf[3 * 1 + 2], 0xFF);   // (1,1) red
    EXPECT_EQ(buf[3 * 1 + 0], 0x00);
    EXPECT_EQ(buf[3 * 3 + 0], 0xFF);   // (3,1) blue

    // A selected bitmap is not deleted, nor selected twice.
    EXPECT_FALSE(GpiDeleteBitmap(m.hbm));
    MemPS other(2, 2);
    EXPECT_EQ(GpiSetBitmap(other.hps, m.hbm), HBM_ERROR);

    // Blits: copy, stretch, and a ROP that needs the destination.
    MemPS t(16, 16);
    POINTL cp[3] = {{0, 0}, {8, 8}, {0, 0}};
    ASSERT_EQ(GpiBitBlt(t.hps, m.hps, 3, cp, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    EXPECT_EQ(t.pel(1, 1), 0xFF0000u);
    EXPECT_EQ(t.pel(3, 1), 0x0000FFu);
    EXPECT_EQ(t.pel(8, 8), 0xFFFFFFu);
    POINTL st[4] = {{0, 0}, {16, 16}, {0, 0}, {8, 8}};
    GpiBitBlt(t.hps, m.hps, 4, st, ROP_SRCCOPY, BBO_IGNORE);
    EXPECT_EQ(t.pel(2, 2), 0xFF0000u);
    EXPECT_EQ(t.pel(3, 3), 0xFF0000u);
    EXPECT_EQ(t.pel(6, 2), 0x0000FFu);
    POINTL inv[2] = {{0, 0}, {4, 4}};
    GpiBitBlt(t.hps, NULLHANDLE, 2, inv, ROP_DSTINVERT, BBO_IGNORE);
    EXPECT_EQ(t.pel(2, 2), 0x00FFFFu);
    EXPECT_EQ(t.pel(5, 5), 0x0000FFu) << "outside the inverted part";
    EXPECT_EQ(GpiBitBlt(t.hps, NULLHANDLE, 3, cp, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR) << "no source PS";
}

TEST(GpiBitmapHandle, PointerComposedFromMaskBitmap)
{
    MemPS m(4, 4);
    struct { BITMAPINFOHEADER2 h; RGB2 pal[2]; } info{};
    info.h.cbFix = 16;
    info.h.cx = 2;
    info.h.cy = 4;
    info.h.cPlanes = 1;
    info.h.cBitCount = 1;
    info.pal[1] = RGB2{0xff, 0xff, 0xff, 0};
    // rows bottom-up: XOR {0,1} {0,0}, AND {0,0} {1,1}
    BYTE bits[16] = {0x40, 0, 0, 0, 0x00, 0, 0, 0, 0x00, 0, 0, 0, 0xC0, 0, 0, 0};
    HBITMAP hbm = GpiCreateBitmap(m.hps, &info.h, CBM_INIT, bits, (PBITMAPINFO2)&info);
    cairo_surface_t *img = os2test::gpiComposePointer(hbm, NULLHANDLE);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(cairo_image_surface_get_height(img), 2);
    EXPECT_EQ(pel(img, 0, 0), 0xFF000000u);
    EXPECT_EQ(pel(img, 1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(pel(img, 0, 1), 0u);
    cairo_surface_destroy(img);

    // Through a pointer handle onto a blue PS: the masked pel stays blue.
    HPOINTER hptr = WinCreatePointer(HWND_DESKTOP, hbm, TRUE, 0, 0);
    ASSERT_NE(hptr, NULLHANDLE);
    RECTL all{0, 0, 4, 4};
    WinFillRect(m.hps, &all, CLR_BLUE);
    ASSERT_TRUE(WinDrawPointer(m.hps, 1, 1, hptr, DP_NORMAL));
    EXPECT_EQ(m.pel(1, 1), 0u);
    EXPECT_EQ(m.pel(2, 1), 0xFFFFFFu);
    EXPECT_EQ(m.pel(1, 2), 0x0000FFu);
    EXPECT_EQ(m.pel(3, 3), 0x0000FFu);
    WinDestroyPointer(hptr);
    GpiDeleteBitmap(hbm);
}

TEST(GpiBitmapHandle, LoadBitmapFromResources)
{
    static Bytes file = os2v1(2, 2, 24, {}, {{(int)R, (int)G}, {(int)B, (int)W}});
    static const Bytes broken = [] {
        Bytes b = os2v1(2, 2, 24, {}, {{(int)R, (int)G}, {(int)B, (int)W}});
        b.d.erase(b.d.end() - 3, b.d.end());
        return b;
    }();
    static const OS2RESOURCE table[] = {
        {RT_BITMAP, 700, file.d.data(), (ULONG)file.size()},
        {RT_BITMAP, 701, broken.d.data(), (ULONG)broken.size()},
        {0, 0, nullptr, 0},
    };
    Os2ResourceRegistrar reg(table);
    MemPS m(8, 8);
    HBITMAP hbm = GpiLoadBitmap(m.hps, NULLHANDLE, 700, 0, 0);
    ASSERT_NE(hbm, NULLHANDLE);
    BITMAPINFOHEADER2 h{};
    h.cbFix = sizeof h;
    ASSERT_TRUE(GpiQueryBitmapInfoHeader(hbm, &h));
    EXPECT_EQ(h.cx, 2u);
    EXPECT_EQ(h.cBitCount, 24);
    EXPECT_EQ(os2test::gpiBitmapPel(hbm, 1, 1), W);
    // Stretched on load to the asked size.
    HBITMAP big = GpiLoadBitmap(m.hps, NULLHANDLE, 700, 4, 4);
    ASSERT_NE(big, NULLHANDLE);
    EXPECT_EQ(os2test::gpiBitmapPel(big, 3, 3), W);
    EXPECT_EQ(os2test::gpiBitmapPel(big, 0, 0), R);
    EXPECT_EQ(GpiLoadBitmap(m.hps, NULLHANDLE, 701, 0, 0), NULLHANDLE) << "damaged resource";
    EXPECT_EQ(GpiLoadBitmap(m.hps, NULLHANDLE, 702, 0, 0), NULLHANDLE) << "no such resource";
    GpiDeleteBitmap(hbm);
    GpiDeleteBitmap(big);
}

TEST(GpiBitmapHandle, SystemBitmaps)
{
    struct { ULONG id; LONG size; } cases[] = {
        {SBMP_MAXBUTTON, 20}, {SBMP_MINBUTTONDEP, 20}, {SBMP_SBUPARROW, 16}, {SBMP_COMBODOWN, 16}, {SBMP_MENUCHECK, 12},
    };
    for (auto &c : cases) {
        HBITMAP hbm = WinGetSysBitmap(HWND_DESKTOP, c.id);
        ASSERT_NE(hbm, NULLHANDLE) << c.id;
        BITMAPINFOHEADER h;
        ASSERT_TRUE(GpiQueryBitmapParameters(hbm, &h));
        EXPECT_EQ(h.cx, c.size) << c.id;
        // Something dark is drawn on the face: a glyph or a shadow edge.
        bool dark = false;
        for (LONG y = 0; y < c.size; y++)
            for (LONG x = 0; x < c.size; x++)
                dark = dark || os2test::gpiBitmapPel(hbm, x, y) == 0;
        EXPECT_TRUE(dark) << c.id;
        GpiDeleteBitmap(hbm);
    }
    // Raised and pressed buttons swap their light and dark edges.
    HBITMAP up = WinGetSysBitmap(HWND_DESKTOP, SBMP_MINBUTTON), down = WinGetSysBitmap(HWND_DESKTOP, SBMP_MINBUTTONDEP);
    EXPECT_EQ(os2test::gpiBitmapPel(up, 0, 19), 0xFFFFFFu);
    EXPECT_EQ(os2test::gpiBitmapPel(down, 0, 19), 0x808080u);
    GpiDeleteBitmap(up);
    GpiDeleteBitmap(down);
    EXPECT_EQ(WinGetSysBitmap(HWND_DESKTOP, 9999), NULLHANDLE);
}

TEST(GpiBitmapFile, VersionTwoColourPointerInAnArray)
{
    // BA header, then the mask's and the colour image's 2.x headers, then pels.
    Bytes f;
    f.str("BA").u32(0).u32(0).u16(0).u16(0);
    auto header2 = [&](int cx, int cy, int bpp) {
        size_t at = f.size();
        f.str("CP").u32(0).u16(1).u16(0).u32(0);
        f.u32(64).u32((uint32_t)cx).u32((uint32_t)cy).u16(1).u16((unsigned)bpp);
        while (f.size() < at + 14 + 64)
            f.u8(0);
        return at;
    };
    size_t maskAt = header2(2, 4, 1);
    f.rgb(K).u8(0).rgb(W).u8(0);
    size_t colAt = header2(2, 2, 24);
    size_t maskBits = f.size();
    // XOR rows {0,0} {0,0}; AND rows {0,1} {0,0}: pel (1,0) is transparent.
    f.d.resize(maskBits + 4 * 4, 0);   // four rows of 4 bytes
    f.d[maskBits + 8] = 0x40;          // first AND row, second pel
    size_t colBits = f.size();
    f.rgb(R).rgb(G).u16(0).rgb(B).rgb(W).u16(0);
    f.set32(maskAt + 10, (uint32_t)maskBits);
    f.set32(colAt + 10, (uint32_t)colBits);
    Decoded d(f);
    ASSERT_TRUE(d.ok) << d.img.error;
    EXPECT_EQ(d.img.kind, os2::ImageKind::Pointer);
    EXPECT_EQ(d.img.hotspot.x, 1);
    EXPECT_EQ(d.img.bitCount, 24);
    EXPECT_EQ(d.at(0, 0), 0xFF000000u | R);
    EXPECT_EQ(d.at(1, 0), 0u);
    EXPECT_EQ(d.at(1, 1), 0xFF000000u | W);
}

namespace {
cairo_status_t collectPng(void *closure, const unsigned char *data, unsigned int length)
{
    ((std::vector<uint8_t> *)closure)->insert(((std::vector<uint8_t> *)closure)->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}
} // namespace

// Wallpapers on Linux are PNG files: opaque ones come out as ARGB32 like
// every other image; a damaged one is an error, not a picture.
TEST(GpiBitmapFile, PngImagesDecodeAndDamagedOnesFail)
{
    cairo_surface_t *src = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 3, 2);
    cairo_t *cr = cairo_create(src);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr);
    cairo_rectangle(cr, 0, 0, 1, 1);    // top left red
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::vector<uint8_t> png;
    ASSERT_EQ(cairo_surface_write_to_png_stream(src, collectPng, &png), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(src);

    os2::DecodedImage img;
    ASSERT_TRUE(os2::decodeImage(png.data(), png.size(), &img)) << img.error;
    EXPECT_EQ(cairo_image_surface_get_format(img.image), CAIRO_FORMAT_ARGB32);
    EXPECT_EQ(cairo_image_surface_get_width(img.image), 3);
    EXPECT_EQ(cairo_image_surface_get_height(img.image), 2);
    EXPECT_EQ(pel(img.image, 0, 1), 0xFF000000u | R);
    EXPECT_EQ(pel(img.image, 2, 0), 0xFF000000u | B);
    cairo_surface_destroy(img.image);

    std::vector<uint8_t> cut(png.begin(), png.begin() + png.size() / 2);
    os2::DecodedImage bad;
    EXPECT_FALSE(os2::decodeImage(cut.data(), cut.size(), &bad));
    EXPECT_EQ(bad.image, nullptr);
    EXPECT_FALSE(bad.error.empty());
}

namespace {

// A JPEG file written by libjpeg: cx x cy pels of `components` samples
// (3 RGB, 4 Adobe CMYK), each pel's samples from fn(x, y from the top).
std::vector<uint8_t> writeJpeg(int cx, int cy, int components, const std::function<std::vector<uint8_t>(int, int)> &fn,
                               const std::vector<uint8_t> &app1 = {})
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char *buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = (JDIMENSION)cx;
    c.image_height = (JDIMENSION)cy;
    c.input_components = components;
    c.in_color_space = components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    if (!app1.empty())
        jpeg_write_marker(&c, JPEG_APP0 + 1, app1.data(), (unsigned)app1.size());
    std::vector<uint8_t> row((size_t)cx * components);
    for (int y = 0; y < cy; y++) {
        for (int x = 0; x < cx; x++) {
            std::vector<uint8_t> v = fn(x, y);
            std::copy(v.begin(), v.end(), row.begin() + (size_t)x * components);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> out(buf, buf + size);
    jpeg_destroy_compress(&c);
    free(buf);
    return out;
}

// JPEG is lossy: a colour is near its pure value in every channel.
bool near(uint32_t got, uint32_t want)
{
    for (int sh = 0; sh < 24; sh += 8)
        if (std::abs(int((got >> sh) & 0xff) - int((want >> sh) & 0xff)) > 24)
            return false;
    return (got >> 24) == 0xff;
}

} // namespace

// JPEG wallpapers, RGB and Adobe CMYK, come out opaque with their colours
// where they were (left red, right blue, top row white in the CMYK one).
TEST(GpiBitmapFile, JpegImagesDecode)
{
    std::vector<uint8_t> rgb = writeJpeg(32, 16, 3, [](int x, int) {
        return x < 16 ? std::vector<uint8_t>{255, 0, 0} : std::vector<uint8_t>{0, 0, 255};
    });
    // inverted ink, as Adobe writes it: 255 is none
    std::vector<uint8_t> cmyk = writeJpeg(32, 16, 4, [](int x, int y) {
        if (y < 8)
            return std::vector<uint8_t>{255, 255, 255, 255};
        return x < 16 ? std::vector<uint8_t>{255, 0, 0, 255} : std::vector<uint8_t>{0, 0, 255, 255};
    });
    struct Case {
        const char *what;
        const std::vector<uint8_t> &file;
        uint32_t leftBottom, rightBottom, leftTop;
    } cases[] = {
        {"rgb", rgb, R, B, R},
        {"cmyk", cmyk, R, B, W},
    };
    for (const Case &c : cases) {
        os2::DecodedImage img;
        ASSERT_TRUE(os2::decodeImage(c.file.data(), c.file.size(), &img)) << c.what << ": " << img.error;
        EXPECT_EQ(img.kind, os2::ImageKind::Bitmap);
        EXPECT_EQ(cairo_image_surface_get_format(img.image), CAIRO_FORMAT_ARGB32);
        EXPECT_EQ(cairo_image_surface_get_width(img.image), 32);
        EXPECT_EQ(cairo_image_surface_get_height(img.image), 16);
        EXPECT_TRUE(near(pel(img.image, 3, 2), 0xFF000000u | c.leftBottom)) << c.what << std::hex << pel(img.image, 3, 2);
        EXPECT_TRUE(near(pel(img.image, 28, 2), 0xFF000000u | c.rightBottom)) << c.what << std::hex << pel(img.image, 28, 2);
        EXPECT_TRUE(near(pel(img.image, 3, 13), 0xFF000000u | c.leftTop)) << c.what << std::hex << pel(img.image, 3, 13);
        cairo_surface_destroy(img.image);
    }
}

// What a user may name as a wallpaper and is no picture that can be read:
// each is an error with its reason, never a picture (a cut JPEG would
// otherwise decode to a grey remainder).
TEST(GpiBitmapFile, UnreadablePicturesGiveErrors)
{
    std::vector<uint8_t> jpeg = writeJpeg(64, 64, 3, [](int x, int y) {
        return std::vector<uint8_t>{uint8_t(x * 4), uint8_t(y * 4), uint8_t(x ^ y)};
    });
    std::vector<uint8_t> png;
    {
        cairo_surface_t *src = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 40);
        ASSERT_EQ(cairo_surface_write_to_png_stream(src, collectPng, &png), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(src);
    }
    auto cut = [](const std::vector<uint8_t> &v, size_t n) { return std::vector<uint8_t>(v.begin(), v.begin() + n); };
    auto text = [](const char *s) { return std::vector<uint8_t>(s, s + strlen(s)); };
    std::vector<uint8_t> junkAfterSoi = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 2, 3, 4, 5, 6, 7};
    // a chunk after the header that claims a gigabyte
    std::vector<uint8_t> pngHugeChunk = png;
    pngHugeChunk[33] = 0x40;
    pngHugeChunk[34] = pngHugeChunk[35] = pngHugeChunk[36] = 0;
    // a top-down Windows bitmap of the most negative height
    Bytes minHeight;
    minHeight.str("BM").u32(0).u32(0).u32(54).u32(40).u32(4).u32(0x80000000u).u16(1).u16(24);
    while (minHeight.size() < 54 + 48)
        minHeight.u8(0);
    struct Case {
        const char *what;
        std::vector<uint8_t> file;
        const char *reason;    // part of the error text
    } cases[] = {
        {"JPEG cut in its scan", cut(jpeg, jpeg.size() * 2 / 3), "JPEG"},
        {"JPEG cut in its header", cut(jpeg, 40), "JPEG"},
        {"JPEG marker, then junk", junkAfterSoi, "JPEG"},
        {"PNG cut", cut(png, png.size() - 20), "PNG"},
        {"PNG chunk longer than the file", pngHugeChunk, "PNG"},
        {"bitmap of height -2^31", minHeight.d, "height"},
        {"text named .png", text("This is not a picture, just some words.\n"), "not a bitmap"},
        {"empty file", {}, "short"},
    };
    for (const Case &c : cases) {
        os2::DecodedImage img;
        EXPECT_FALSE(os2::decodeImage(c.file.data(), c.file.size(), &img)) << c.what;
        EXPECT_EQ(img.image, nullptr) << c.what;
        EXPECT_NE(img.error.find(c.reason), std::string::npos) << c.what << ": " << img.error;
    }
}

namespace {

// An Exif block holding only the orientation, in either byte order.
std::vector<uint8_t> exif(unsigned orientation, bool little)
{
    std::vector<uint8_t> d = {'E', 'x', 'i', 'f', 0, 0};
    auto u16 = [&](unsigned v) {
        if (little) { d.push_back(uint8_t(v)); d.push_back(uint8_t(v >> 8)); }
        else { d.push_back(uint8_t(v >> 8)); d.push_back(uint8_t(v)); }
    };
    auto u32 = [&](uint32_t v) {
        if (little) { u16(v & 0xffff); u16(v >> 16); } else { u16(v >> 16); u16(v & 0xffff); }
    };
    d.push_back(little ? 'I' : 'M');
    d.push_back(little ? 'I' : 'M');
    u16(42);
    u32(8);
    u16(1);                                   // one entry
    u16(0x0112); u16(3); u32(1); u16(orientation); u16(0);
    u32(0);
    return d;
}

} // namespace

// A camera's photo comes out upright: the Exif orientation turns or
// mirrors it (quadrants red, blue above green, white as stored); an Exif
// block that cannot be read leaves it as stored.
TEST(GpiBitmapFile, JpegExifOrientationTurnsThePicture)
{
    auto quadrants = [](int x, int y) {
        if (y < 8)
            return x < 16 ? std::vector<uint8_t>{255, 0, 0} : std::vector<uint8_t>{0, 0, 255};
        return x < 16 ? std::vector<uint8_t>{0, 255, 0} : std::vector<uint8_t>{255, 255, 255};
    };
    std::vector<uint8_t> damaged = exif(6, true);
    damaged[10] = 0xf0;                        // its directory beyond the block
    damaged[11] = 0x7f;
    struct Case {
        const char *what;
        std::vector<uint8_t> app1;
        int cx, cy;
        uint32_t tl, tr, bl, br;               // quadrant colours, top down
    } cases[] = {
        {"none", {}, 32, 16, R, B, G, W},
        {"6 (a quarter turn clockwise)", exif(6, true), 16, 32, G, R, W, B},
        {"3 (upside down), big endian", exif(3, false), 32, 16, W, G, B, R},
        {"8 (a quarter turn back)", exif(8, true), 16, 32, B, W, R, G},
        {"2 (mirrored), big endian", exif(2, false), 32, 16, B, R, W, G},
        {"damaged block", damaged, 32, 16, R, B, G, W},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> file = writeJpeg(32, 16, 3, quadrants, c.app1);
        os2::DecodedImage img;
        ASSERT_TRUE(os2::decodeImage(file.data(), file.size(), &img)) << c.what << ": " << img.error;
        int w = cairo_image_surface_get_width(img.image), h = cairo_image_surface_get_height(img.image);
        EXPECT_EQ(w, c.cx) << c.what;
        EXPECT_EQ(h, c.cy) << c.what;
        if (w == c.cx && h == c.cy) {
            auto at = [&](int x, int yDown) { return pel(img.image, x, h - 1 - yDown); };
            EXPECT_TRUE(near(at(w / 4, h / 4), 0xFF000000u | c.tl)) << c.what << " top left " << std::hex << at(w / 4, h / 4);
            EXPECT_TRUE(near(at(3 * w / 4, h / 4), 0xFF000000u | c.tr)) << c.what << " top right " << std::hex << at(3 * w / 4, h / 4);
            EXPECT_TRUE(near(at(w / 4, 3 * h / 4), 0xFF000000u | c.bl)) << c.what << " bottom left " << std::hex << at(w / 4, 3 * h / 4);
            EXPECT_TRUE(near(at(3 * w / 4, 3 * h / 4), 0xFF000000u | c.br)) << c.what << " bottom right " << std::hex << at(3 * w / 4, 3 * h / 4);
        }
        cairo_surface_destroy(img.image);
    }
}
