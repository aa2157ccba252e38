// A memory presentation space drawing into a bitmap, for pixel checks.
#pragma once

#include "os2.h"
#include "os2test_gpi.h"

#include <gtest/gtest.h>
#include <string>

// Builds a 24-bit bitmap selected into a memory PS, fills it white unless told not to, and lets
// tests read it back by pel. Coordinates follow the PS, with y counted upwards. The destructor
// takes things down in reverse: the bitmap is deselected before it is deleted, and the PS goes
// before its device context.
struct MemPS {
    HDC hdc = NULLHANDLE;
    HPS hps = NULLHANDLE;
    HBITMAP hbm = NULLHANDLE;
    LONG cx, cy;

    MemPS(LONG w, LONG h, bool white = true) : cx(w), cy(h)
    {
        hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
        SIZEL sz{0, 0};
        hps = GpiCreatePS(0, hdc, &sz, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
        BITMAPINFOHEADER2 bmp{};
        bmp.cbFix = sizeof bmp;
        bmp.cx = (ULONG)w;
        bmp.cy = (ULONG)h;
        bmp.cPlanes = 1;
        bmp.cBitCount = 24;
        hbm = GpiCreateBitmap(hps, &bmp, 0, nullptr, nullptr);
        GpiSetBitmap(hps, hbm);
        if (white) {
            RECTL all{0, 0, w, h};
            WinFillRect(hps, &all, CLR_WHITE);
        }
    }
    ~MemPS()
    {
        GpiSetBitmap(hps, NULLHANDLE);
        GpiDeleteBitmap(hbm);
        GpiDestroyPS(hps);
        DevCloseDC(hdc);
    }
    ULONG pel(LONG x, LONG y) const { return os2test::gpiBitmapPel(hbm, x, y); }
    // Bounding box of the pels that differ from bg; empty when none.
    RECTL inkBox(ULONG bg = 0xFFFFFF) const
    {
        // Starts inside out, so the first differing pel sets all four sides; the + 1 makes right
        // and top exclusive.
        RECTL r{cx, cy, 0, 0};
        for (LONG y = 0; y < cy; y++)
            for (LONG x = 0; x < cx; x++)
                if (pel(x, y) != bg) {
                    r.xLeft = std::min(r.xLeft, x);
                    r.yBottom = std::min(r.yBottom, y);
                    r.xRight = std::max(r.xRight, x + 1);
                    r.yTop = std::max(r.yTop, y + 1);
                }
        // With no differing pel, xRight is still 0 and the inside-out start value must not get
        // out.
        if (r.xRight <= r.xLeft)
            r = RECTL{0, 0, 0, 0};
        return r;
    }
    LONG count(ULONG rgb) const
    {
        LONG n = 0;
        for (LONG y = 0; y < cy; y++)
            for (LONG x = 0; x < cx; x++)
                n += pel(x, y) == rgb;
        return n;
    }
    void snapshot(const char *name) const
    {
        std::string path = std::string(ZEQ_ARTIFACT_DIR) + "/gpi_" + name + ".png";
        os2test::gpiBitmapWritePng(hbm, path.c_str());
    }
};
