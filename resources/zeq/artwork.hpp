// artwork.hpp - bitmaps, icons and pointers of the program drawn as text.
//
// Each picture is a set of rows of characters, one character a pel, top
// row first; a palette maps characters to colours. The builders turn a
// picture into the bytes of the file format the resource loaders read:
// a Windows bitmap (24 bits), a Windows icon (32 bits with its mask) or an
// OS/2 pointer (monochrome AND/XOR masks with a hot spot).
#pragma once

#include "os2def.h"

#include <cstring>
#include <vector>

namespace zeqart {

struct Ink { char ch; ULONG rgb; bool transparent; bool inverted; };

inline const Ink *findInk(const Ink *inks, size_t count, char ch)
{
    for (size_t i = 0; i < count; i++)
        if (inks[i].ch == ch)
            return &inks[i];
    return nullptr;
}

inline void put16(std::vector<BYTE> &v, ULONG x) { v.push_back(BYTE(x)); v.push_back(BYTE(x >> 8)); }
inline void put32(std::vector<BYTE> &v, ULONG x) { put16(v, x & 0xffff); put16(v, x >> 16); }

// The size of a picture: its rows' length and count.
inline void pictureSize(const char *const *rows, LONG *pcx, LONG *pcy)
{
    LONG cy = 0;
    while (rows[cy])
        cy++;
    *pcy = cy;
    *pcx = cy ? (LONG)std::strlen(rows[0]) : 0;
}

// A 24-bit Windows bitmap file.
inline std::vector<BYTE> bitmapFile(const char *const *rows, const Ink *inks, size_t cinks)
{
    LONG cx, cy;
    pictureSize(rows, &cx, &cy);
    ULONG stride = (ULONG)((cx * 3 + 3) & ~3);
    ULONG cbBits = stride * (ULONG)cy;
    std::vector<BYTE> v;
    v.push_back('B');
    v.push_back('M');
    put32(v, 14 + 40 + cbBits);
    put32(v, 0);
    put32(v, 14 + 40);
    put32(v, 40);
    put32(v, (ULONG)cx);
    put32(v, (ULONG)cy);
    put16(v, 1);
    put16(v, 24);
    put32(v, 0);
    put32(v, cbBits);
    put32(v, 2835);
    put32(v, 2835);
    put32(v, 0);
    put32(v, 0);
    for (LONG y = cy - 1; y >= 0; y--) {
        ULONG written = 0;
        for (LONG x = 0; x < cx; x++) {
            const Ink *ink = findInk(inks, cinks, rows[y][x]);
            ULONG rgb = ink ? ink->rgb : 0;
            v.push_back(BYTE(rgb));
            v.push_back(BYTE(rgb >> 8));
            v.push_back(BYTE(rgb >> 16));
            written += 3;
        }
        for (; written < stride; written++)
            v.push_back(0);
    }
    return v;
}

// A Windows icon file with one 32-bit image and its AND mask.
inline std::vector<BYTE> iconFile(const char *const *rows, const Ink *inks, size_t cinks)
{
    LONG cx, cy;
    pictureSize(rows, &cx, &cy);
    ULONG cbColor = (ULONG)(cx * cy * 4);
    ULONG maskStride = (ULONG)(((cx + 31) / 32) * 4);
    ULONG cbMask = maskStride * (ULONG)cy;
    ULONG cbImage = 40 + cbColor + cbMask;
    std::vector<BYTE> v;
    put16(v, 0);
    put16(v, 1);              // icon
    put16(v, 1);              // one image
    v.push_back(BYTE(cx));
    v.push_back(BYTE(cy));
    v.push_back(0);
    v.push_back(0);
    put16(v, 1);
    put16(v, 32);
    put32(v, cbImage);
    put32(v, 6 + 16);
    put32(v, 40);
    put32(v, (ULONG)cx);
    put32(v, (ULONG)(cy * 2));
    put16(v, 1);
    put16(v, 32);
    put32(v, 0);
    put32(v, cbColor + cbMask);
    put32(v, 0);
    put32(v, 0);
    put32(v, 0);
    put32(v, 0);
    for (LONG y = cy - 1; y >= 0; y--)
        for (LONG x = 0; x < cx; x++) {
            const Ink *ink = findInk(inks, cinks, rows[y][x]);
            bool clear = !ink || ink->transparent;
            ULONG rgb = clear ? 0 : ink->rgb;
            v.push_back(BYTE(rgb));
            v.push_back(BYTE(rgb >> 8));
            v.push_back(BYTE(rgb >> 16));
            v.push_back(clear ? 0 : 0xff);
        }
    for (LONG y = cy - 1; y >= 0; y--) {
        std::vector<BYTE> row(maskStride, 0);
        for (LONG x = 0; x < cx; x++) {
            const Ink *ink = findInk(inks, cinks, rows[y][x]);
            if (!ink || ink->transparent)
                row[(size_t)(x / 8)] |= BYTE(0x80 >> (x % 8));
        }
        v.insert(v.end(), row.begin(), row.end());
    }
    return v;
}

// An OS/2 1.x pointer file: AND and XOR masks (the XOR mask in the lower
// half of the doubled bitmap) with the hot spot in PM coordinates.
inline std::vector<BYTE> pointerFile(const char *const *rows, const Ink *inks, size_t cinks,
                                     LONG xHot, LONG yHot)
{
    LONG cx, cy;
    pictureSize(rows, &cx, &cy);
    ULONG stride = (ULONG)(((cx + 31) / 32) * 4);
    ULONG cbBits = stride * (ULONG)cy * 2;
    ULONG offBits = 14 + 12 + 6;
    std::vector<BYTE> v;
    v.push_back('P');
    v.push_back('T');
    put32(v, offBits + cbBits);
    put16(v, (ULONG)xHot);
    put16(v, (ULONG)yHot);
    put32(v, offBits);
    put32(v, 12);
    put16(v, (ULONG)cx);
    put16(v, (ULONG)(cy * 2));
    put16(v, 1);
    put16(v, 1);
    v.push_back(0); v.push_back(0); v.push_back(0);          // black
    v.push_back(0xff); v.push_back(0xff); v.push_back(0xff); // white
    // Rows bottom-up: first the XOR mask, then the AND mask.
    for (int half = 0; half < 2; half++)
        for (LONG y = cy - 1; y >= 0; y--) {
            std::vector<BYTE> row(stride, 0);
            for (LONG x = 0; x < cx; x++) {
                const Ink *ink = findInk(inks, cinks, rows[y][x]);
                bool fAnd = !ink || ink->transparent || ink->inverted;
                bool fXor = ink && !ink->transparent && (ink->inverted || ink->rgb != 0);
                if (half == 0 ? fXor : fAnd)
                    row[(size_t)(x / 8)] |= BYTE(0x80 >> (x % 8));
            }
            v.insert(v.end(), row.begin(), row.end());
        }
    return v;
}

} // namespace zeqart
