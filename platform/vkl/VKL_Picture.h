// Pictures of the point detail page: a 12-byte header ("NPIC", bytes per pixel 2, 3
// or 4, version 1, width and height as 16-bit little-endian, two zero bytes), then the
// rows top down; 2-byte pixels are 1555 like every 16-bit picture that GFX_Blit16
// draws. The pixels go into `out` only when the picture is whole and fits its
// `capacity`; -1 otherwise, with nothing written.
#pragma once

#include <cstdint>

enum { VKL_PICTURE_HEADER_SIZE = 12 };
int VKL_Fenrik_DecodePicture(const void* data, uint32_t length, void* out, uint32_t capacity,
                             uint8_t* bytesPerPixel, uint16_t* width, uint16_t* height);
