// The point-detail picture format: read only as far as its header says and the
// caller's buffer holds, since the bytes come from the search data.
#include <cstring>

#include "platform/vkl/VKL_Picture.h"

int VKL_Fenrik_DecodePicture(const void* data, uint32_t length, void* out, uint32_t capacity,
                             uint8_t* bytesPerPixel, uint16_t* width, uint16_t* height) {
    if (!data || !out || !bytesPerPixel || !width || !height || length < VKL_PICTURE_HEADER_SIZE) return -1;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (std::memcmp(p, "NPIC", 4) != 0 || p[5] != 1 || p[10] != 0 || p[11] != 0) return -1;
    const uint8_t bpp = p[4];
    const uint16_t w = static_cast<uint16_t>(p[6] | p[7] << 8), h = static_cast<uint16_t>(p[8] | p[9] << 8);
    if (bpp < 2 || bpp > 4 || w == 0 || h == 0) return -1;
    const uint64_t bytes = static_cast<uint64_t>(w) * h * bpp;
    if (bytes != length - VKL_PICTURE_HEADER_SIZE || bytes > capacity) return -1;
    std::memcpy(out, p + VKL_PICTURE_HEADER_SIZE, static_cast<size_t>(bytes));
    *bytesPerPixel = bpp;
    *width = w;
    *height = h;
    return 0;
}
