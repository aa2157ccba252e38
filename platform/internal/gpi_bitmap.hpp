// gpi_bitmap.hpp - image files and bitmap handles for other platform areas.
//
// Decodes the bitmap, icon and pointer files PM programs carry: OS/2 1.x
// and 2.x bitmaps ("BM"), bitmap arrays ("BA"), OS/2 icons and pointers
// ("IC", "PT", "CI", "CP"), Windows BMP and ICO/CUR files, and PNG and
// JPEG pictures. Every header field is checked against the data size; a
// damaged file gives false and a reason, never a crash. Images come out as cairo ARGB32 surfaces (alpha
// 255 for bitmaps, 0 where an icon's mask lets the screen through).
#pragma once

#include "os2def.h"

#include <cairo.h>
#include <cstddef>
#include <string>

namespace os2 {

enum class ImageKind { Bitmap, Icon, Pointer };

struct DecodedImage {
    cairo_surface_t *image = nullptr;  // owned by the caller
    ImageKind kind = ImageKind::Bitmap;
    POINTL hotspot{0, 0};              // pointers and icons, PM orientation
    LONG bitCount = 0;                 // colour depth of the chosen image
    bool hasMask = false;              // icon/pointer with an AND/XOR mask
    std::string error;                 // why decoding failed
};

// Decodes a file held in memory. In arrays and icon directories the image
// nearest to cxWant x cyWant is chosen (0: the largest; with several of one
// size the deepest colour). False with out->error set on damaged data.
bool decodeImage(const void *data, size_t size, DecodedImage *out,
                 LONG cxWant = 0, LONG cyWant = 0);
// Reads a host file (a Linux path) and decodes it.
bool decodeImageFile(const char *path, DecodedImage *out,
                     LONG cxWant = 0, LONG cyWant = 0);

// ---- Bitmap handles (HBITMAP) over cairo images ------------------------------
// A new handle for an image; the handle keeps its own reference.
HBITMAP gpiBitmapFromSurface(cairo_surface_t *image);
// The image behind a handle (borrowed, valid until GpiDeleteBitmap), or
// nullptr for a stale handle.
cairo_surface_t *gpiBitmapSurface(HBITMAP hbm);
// A pointer's picture from its PM parts: hbmPointer is the monochrome
// AND/XOR mask (twice the height: XOR in the lower half, AND in the upper),
// hbmColor the colour image or NULLHANDLE. New ARGB32 image, or nullptr.
cairo_surface_t *gpiComposePointer(HBITMAP hbmPointer, HBITMAP hbmColor);

} // namespace os2
