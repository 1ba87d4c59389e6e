// Pictures of a skin source: read from BMP or PNG files of the skin folder, or
// drawn from a shape description, and packed into the interface's pixel formats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skinc {

struct Rgba {
    uint8_t r, g, b, a;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;   // top row first; a == 0 is transparent
};

// Reads an uncompressed 24- or 32-bit BMP (magenta is transparent) or a PNG
// (alpha 0 is transparent). Empty `error` on success.
Picture ReadPictureFile(const std::string& path, std::string* error);

struct Shape {
    std::string kind;   // rect, frame, circle, arrow-up/down/left/right
    int width = 0, height = 0;
    Rgba fill{0, 0, 0, 0}, fill2{0, 0, 0, 0}, border{0, 0, 0, 0};
    bool gradient = false;
    int borderWidth = 0;
    int radius = 0;
};
Picture DrawShape(const Shape& shape, std::string* error);

// Packed pixels (16: 1-5-5-5 with bit 15 on opaque pixels; 24: R, G, B; 32:
// B, G, R, A). Transparent pixels become 0, opaque black is lifted off the key.
std::vector<uint8_t> PackPixels(const Picture& picture, int bitsPerPixel);

// A 24-bit BMP file of the picture, transparent pixels as magenta.
std::vector<uint8_t> WriteBmp24(const Picture& picture);

}  // namespace skinc
