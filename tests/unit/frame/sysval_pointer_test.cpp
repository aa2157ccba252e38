// System values and pointers.
#include "frame_fixture.hpp"
#include "os2test_gpi.h"

#include <cstring>
#include <vector>

namespace {

// A 2x2 24-bit Windows bitmap: a pointer resource may hold any image file.
std::vector<unsigned char> tinyBmp()
{
    // 14 bytes of file header, 40 of info header and 16 of pixels make 70. A row of two pixels
    // takes 2 * 3 = 6 bytes and is padded to 8, so two rows take 16.
    std::vector<unsigned char> b(14 + 40 + 16, 0);
    // BMP fields are little-endian, low byte first: put32(10, 54) stores 0x36, 0, 0, 0 at offsets
    // 10 to 13.
    auto put32 = [&](size_t at, ULONG v) { for (int i = 0; i < 4; i++) b[at + i] = (unsigned char)(v >> (8 * i)); };
    auto put16 = [&](size_t at, USHORT v) { b[at] = (unsigned char)v; b[at + 1] = (unsigned char)(v >> 8); };
    b[0] = 'B'; b[1] = 'M';
    put32(2, (ULONG)b.size());
    // Pixel data starts right after both headers, 14 + 40 = 54. Fields not written stay 0, which
    // for the compression field means uncompressed.
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 2);
    put16(26, 1);
    put16(28, 24);
    put32(34, 16);
    for (size_t i = 54; i < b.size(); i++)
        b[i] = 0x80;
    return b;
}
// Defined ahead of the resource table that takes its data(), since objects within one source file
// are initialized in order of definition.
const std::vector<unsigned char> kBmp = tinyBmp();
// Found under its id but too short to be an image, so loading it fails later than an id that does
// not exist.
const unsigned char kJunk[] = {'P', 'T', 1, 2, 3};

// The literal 70 repeats the size of the vector built by tinyBmp; a change to that picture's size
// has to be made here too.
OS2_RESOURCES_BEGIN(ptrtest)
OS2_RESOURCE_BYTES(RT_POINTER, 330, kBmp.data(), 70)
OS2_RESOURCE_BYTES(RT_POINTER, kResId, kBmp.data(), 70)
OS2_RESOURCE_ARRAY(RT_POINTER, 331, kJunk)
OS2_RESOURCES_END(ptrtest)

class SysValues : public FrameTest {};

TEST_F(SysValues, TableAndScreen)
{
    SIZEL sz = os2::driver().screenSize();
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), sz.cx);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), sz.cy);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME), 500);
    for (LONG sv : {SV_CXSIZEBORDER, SV_CYSIZEBORDER, SV_CXBORDER, SV_CXDLGFRAME, SV_CYTITLEBAR, SV_CYMENU,
                    SV_CXICON, SV_CXPOINTER, SV_CXDBLCLK, SV_CXMINMAXBUTTON, SV_CXVSCROLL, SV_CYHSCROLL})
        EXPECT_GT(WinQuerySysValue(HWND_DESKTOP, sv), 0) << "value " << sv;
    EXPECT_LT(WinQuerySysValue(HWND_DESKTOP, SV_CYFULLSCREEN), sz.cy);

    // Reading the last error also clears it, so this drops anything left by earlier calls. The
    // check below then sees only the error of the bad index.
    WinGetLastError(hab());
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, -1), 0);
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab())), PMERR_PARAMETER_OUT_OF_RANGE);
    // The number of values is one past the last valid index.
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CSYSVALUES), 0);

    // The old width is put back afterwards, so that later tests in the same process do not lay out
    // their frames with a border of 7.
    LONG old = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    ASSERT_TRUE(WinSetSysValue(HWND_DESKTOP, SV_CXSIZEBORDER, 7));
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER), 7);
    WinSetSysValue(HWND_DESKTOP, SV_CXSIZEBORDER, old);
    EXPECT_FALSE(WinSetSysValue(HWND_DESKTOP, SV_CXSCREEN, 10)) << "the display decides";
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), sz.cx);
}

class Pointers : public FrameTest {};

TEST_F(Pointers, SystemPointersAndCopies)
{
    // With FALSE the call hands out the shared system pointer, the same handle each time. With
    // TRUE, as further down, it makes a copy that the caller owns and has to destroy.
    HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE), arrow);
    EXPECT_NE(WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE), arrow);
    EXPECT_FALSE(WinDestroyPointer(arrow)) << "the system's own";
    EXPECT_FALSE(WinQuerySysPointer(HWND_DESKTOP, 0, FALSE));
    EXPECT_FALSE(WinQuerySysPointer(HWND_DESKTOP, 999, FALSE));

    HPOINTER copy = WinQuerySysPointer(HWND_DESKTOP, SPTR_MOVE, TRUE);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, WinQuerySysPointer(HWND_DESKTOP, SPTR_MOVE, FALSE));
    ASSERT_TRUE(WinSetPointer(HWND_DESKTOP, copy));
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), copy);
    // The copy has a handle of its own, but the driver still sees it as the system shape it was
    // made from.
    EXPECT_EQ(os2test::memoryDriver().pointerShape().sptr, (ULONG)SPTR_MOVE);
    // The copy is destroyed while it is the current pointer. After that its handle is dead, both
    // for a second destroy and for being set again.
    EXPECT_TRUE(WinDestroyPointer(copy));
    EXPECT_FALSE(WinDestroyPointer(copy));
    EXPECT_FALSE(WinSetPointer(HWND_DESKTOP, copy));

    ASSERT_TRUE(WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE)));
    EXPECT_EQ(os2test::memoryDriver().pointerShape().sptr, (ULONG)SPTR_WAIT);
    POINTERINFO pi{};
    ASSERT_TRUE(WinQueryPointerInfo(WinQueryPointer(HWND_DESKTOP), &pi));
    EXPECT_TRUE(pi.fPointer);
}

TEST_F(Pointers, HiddenWhileTheLevelIsAboveZero)
{
    ASSERT_TRUE(WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_TEXT, FALSE)));
    // Hiding nests: two hides raise the level from 0 to 2, so two shows are needed before the
    // pointer is seen again.
    WinShowPointer(HWND_DESKTOP, FALSE);
    WinShowPointer(HWND_DESKTOP, FALSE);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_POINTERLEVEL), 2);
    os2test::PointerShape ps = os2test::memoryDriver().pointerShape();
    EXPECT_EQ(ps.sptr, 0u);
    EXPECT_FALSE(ps.hasImage);
    WinShowPointer(HWND_DESKTOP, TRUE);
    EXPECT_EQ(os2test::memoryDriver().pointerShape().sptr, 0u) << "still hidden once";
    WinShowPointer(HWND_DESKTOP, TRUE);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_POINTERLEVEL), 0);
    // The shape returns without another WinSetPointer, so the current pointer must be kept while
    // hidden.
    EXPECT_EQ(os2test::memoryDriver().pointerShape().sptr, (ULONG)SPTR_TEXT);
    // If a surplus show took the level to -1, the next single hide would only bring it to 0 and
    // leave the pointer visible.
    WinShowPointer(HWND_DESKTOP, TRUE);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_POINTERLEVEL), 0) << "never below zero";
}

TEST_F(Pointers, LoadedFromResources)
{
    HPOINTER hptr = WinLoadPointer(HWND_DESKTOP, 0, 330);
    ASSERT_TRUE(hptr);
    ASSERT_TRUE(WinSetPointer(HWND_DESKTOP, hptr));
    os2test::PointerShape ps = os2test::memoryDriver().pointerShape();
    EXPECT_TRUE(ps.hasImage);
    POINTERINFO pi{};
    ASSERT_TRUE(WinQueryPointerInfo(hptr, &pi));
    EXPECT_TRUE(pi.hbmColor);
    ASSERT_TRUE(pi.hbmMiniColor);
    BITMAPINFOHEADER2 bmi{};
    // The structure's size goes in first, because it tells the call how many bytes of the header
    // it may fill.
    bmi.cbFix = sizeof bmi;
    ASSERT_TRUE(GpiQueryBitmapInfoHeader(pi.hbmMiniColor, &bmi));
    EXPECT_EQ(bmi.cx, 1u) << "half of the 2x2 picture";
    EXPECT_TRUE(WinDestroyPointer(hptr));
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE))
        << "destroying the pointer in use falls back to the arrow";

    // Clears the fallout of earlier calls, so that the two failures below can be told apart: 999
    // is not in the table, while 331 is there but cannot be read as a picture.
    WinGetLastError(hab());
    EXPECT_FALSE(WinLoadPointer(HWND_DESKTOP, 0, 999));
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab())), PMERR_RESOURCE_NOT_FOUND);
    EXPECT_FALSE(WinLoadPointer(HWND_DESKTOP, 0, 331)) << "damaged data";
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab())), PMERR_INVALID_RESOURCE_FORMAT);
}

TEST_F(Pointers, CreatedFromABitmap)
{
    cairo_surface_t *img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    HBITMAP hbm = os2test::gpiBitmapFromSurface(img);
    // Drops the test's only reference at once, so the bitmap must not depend on the caller keeping
    // the surface.
    cairo_surface_destroy(img);
    ASSERT_TRUE(hbm);
    // The two hotspot coordinates differ, so swapped axes would show up in the checks below.
    HPOINTER hptr = WinCreatePointer(HWND_DESKTOP, hbm, TRUE, 3, 4);
    ASSERT_TRUE(hptr);
    POINTERINFO pi{};
    ASSERT_TRUE(WinQueryPointerInfo(hptr, &pi));
    EXPECT_EQ(pi.xHotspot, 3);
    EXPECT_EQ(pi.yHotspot, 4);
    ASSERT_TRUE(WinSetPointer(HWND_DESKTOP, hptr));
    os2test::PointerShape ps = os2test::memoryDriver().pointerShape();
    EXPECT_TRUE(ps.hasImage);
    EXPECT_EQ(ps.hotspot.x, 3);
    EXPECT_EQ(ps.hotspot.y, 4);

    // The rest of pi still describes the first pointer, bitmaps included, so the second one is
    // built from that pointer's pictures with only the x hotspot changed.
    pi.xHotspot = 7;
    HPOINTER hptr2 = WinCreatePointerIndirect(HWND_DESKTOP, &pi);
    ASSERT_TRUE(hptr2);
    POINTERINFO pi2{};
    ASSERT_TRUE(WinQueryPointerInfo(hptr2, &pi2));
    EXPECT_EQ(pi2.xHotspot, 7);
    EXPECT_TRUE(WinDestroyPointer(hptr2));
    EXPECT_TRUE(WinDestroyPointer(hptr));
    // The bitmap is still the test's to delete, and it goes only after both pointers are
    // destroyed.
    GpiDeleteBitmap(hbm);
    EXPECT_FALSE(WinCreatePointer(HWND_DESKTOP, NULLHANDLE, TRUE, 0, 0));
    EXPECT_FALSE(WinCreatePointerIndirect(HWND_DESKTOP, nullptr));
}

} // namespace
