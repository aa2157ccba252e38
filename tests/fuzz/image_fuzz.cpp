// The picture decoder on arbitrary bytes (bitmaps, icons, pointers, PNG,
// JPEG: whatever a user names as a wallpaper or a program carries): it
// must never crash, leak or read outside the input; a picture comes out
// as an ARGB32 image, a refusal with a reason and no image.
#include "gpi_bitmap.hpp"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The wanted size (arrays and icon directories pick by it) from the
    // last byte, so the corpus explores both choices.
    LONG want = size ? LONG(data[size - 1] & 0x3f) : 0;
    os2::DecodedImage img;
    bool ok = os2::decodeImage(data, size, &img, want, want);
    if (ok) {
        if (!img.image || cairo_image_surface_get_format(img.image) != CAIRO_FORMAT_ARGB32)
            std::abort();
        cairo_surface_destroy(img.image);
    } else if (img.image || img.error.empty()) {
        std::abort();
    }
    return 0;
}
