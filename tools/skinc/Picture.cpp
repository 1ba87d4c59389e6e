/*
 * Turns BMP or PNG files and shape descriptions into Pictures, and Pictures back into bytes. The
 * skin compiler's LoadPicture calls ReadPictureFile or DrawShape, may compose layers on the
 * result, and then hands it to PackPixels for UI.pss or to WriteBmp24 for an exported file. Alpha
 * 0 is the mark of transparency between these steps; each output format encodes it in its own way.
 * The readers and DrawShape report failure through the error text and return an empty Picture.
 * Nothing is kept between calls.
 */
#include "tools/skinc/Picture.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace skinc {
namespace {

// The top byte is widened before the shift: as a promoted int, a value of 128 or more shifted by
// 24 would reach the sign bit. Reading byte by byte also works at unaligned offsets.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

Picture ReadBmp(const std::vector<uint8_t>& f, std::string* error) {
    Picture pic;
    // 54 bytes are the 14-byte file header plus the 40-byte info header, so the fixed offsets read
    // below stay inside the buffer.
    if (f.size() < 54 || f[0] != 'B' || f[1] != 'M') {
        *error = "not a BMP file";
        return pic;
    }
    const uint32_t offset = Le32(&f[10]);
    const int32_t width = static_cast<int32_t>(Le32(&f[18]));
    const int32_t height = static_cast<int32_t>(Le32(&f[22]));
    const uint16_t bpp = Le16(&f[28]);
    if (Le32(&f[30]) != 0 || (bpp != 24 && bpp != 32)) {
        *error = "only uncompressed 24- and 32-bit BMP files are read";
        return pic;
    }
    // Must come before the negation below, since the lowest int32 has no positive counterpart. The
    // limits also keep stride times height small.
    if (width <= 0 || width > 4096 || height == 0 || height > 4096 || height < -4096) {
        *error = "bad BMP size";
        return pic;
    }
    const int h = height < 0 ? -height : height;
    // Rows are padded to whole 4-byte units: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3
    // units, so 12 bytes.
    const size_t stride = (static_cast<size_t>(bpp) * width + 31) / 32 * 4;
    // The offset is tested first because the unsigned subtraction would wrap around if it lay past
    // the end.
    if (offset > f.size() || f.size() - offset < stride * h) {
        *error = "truncated BMP pixel data";
        return pic;
    }
    pic.width = width;
    pic.height = h;
    pic.pixels.resize(static_cast<size_t>(width) * h);
    for (int y = 0; y < h; ++y) {
        // A positive height means the bottom row is stored first, so with 3 rows y = 0 reads
        // stored row 2. A negative height means top row first.
        const uint8_t* row = &f[offset + stride * (height < 0 ? y : h - 1 - y)];
        for (int x = 0; x < width; ++x) {
            const uint8_t* px = row + x * (bpp / 8);
            Rgba c{px[2], px[1], px[0], 255};
            // Only exact magenta becomes transparent. The fourth byte of a 32-bit pixel is not
            // read, so all other pixels are opaque.
            if (c.r == 255 && c.g == 0 && c.b == 255) c.a = 0;
            pic.pixels[static_cast<size_t>(y) * width + x] = c;
        }
    }
    return pic;
}

Picture ReadPng(const std::string& path, std::string* error) {
    Picture pic;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *error = std::string("bad PNG file: ") + image.message;
        return pic;
    }
    if (image.width == 0 || image.width > 4096 || image.height == 0 || image.height > 4096) {
        // Giving up between begin and finish leaves libpng's read state allocated, so it is
        // released here. The failing libpng calls release it themselves.
        png_image_free(&image);
        *error = "bad PNG size";
        return pic;
    }
    // Set after the begin call, which fills in the file's own format; this asks libpng to convert
    // whatever it finds to four bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
        *error = std::string("bad PNG data: ") + image.message;
        return pic;
    }
    pic.width = static_cast<int>(image.width);
    pic.height = static_cast<int>(image.height);
    pic.pixels.resize(static_cast<size_t>(pic.width) * pic.height);
    for (size_t i = 0; i < pic.pixels.size(); ++i) {
        const uint8_t* p = &buffer[i * 4];
        pic.pixels[i] = Rgba{p[0], p[1], p[2], p[3]};
    }
    return pic;
}

// Only the string is lowered, so the tail must be given in lower case.
bool EndsWithNoCase(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
    return true;
}

}  // namespace

Picture ReadPictureFile(const std::string& path, std::string* error) {
    error->clear();
    // The name alone decides: any other ending is read as BMP and fails there on the missing BM
    // mark.
    if (EndsWithNoCase(path, ".png")) return ReadPng(path, error);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot open " + path;
        return Picture();
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadBmp(bytes, error);
}

// Tests the centre of each pixel against the outline and paints it border, fill or nothing, so
// edges are hard, without blended pixels.
Picture DrawShape(const Shape& s, std::string* error) {
    error->clear();
    Picture pic;
    if (s.width <= 0 || s.height <= 0 || s.width > 4096 || s.height > 4096) {
        *error = "shape needs a width and a height of 1 to 4096";
        return pic;
    }
    pic.width = s.width;
    pic.height = s.height;
    pic.pixels.assign(static_cast<size_t>(s.width) * s.height, Rgba{0, 0, 0, 0});
    const double w = s.width, h = s.height;
    for (int y = 0; y < s.height; ++y) {
        // Runs from 0 on the top row to 1 on the bottom one: in a height of 5, row 2 gets 0.5, and
        // red 100 to 200 gives 150. A height of 1 would divide by zero.
        const double t = s.height > 1 ? y / (h - 1) : 0;
        Rgba fill = s.fill;
        if (s.gradient) {
            fill.r = static_cast<uint8_t>(s.fill.r + (s.fill2.r - s.fill.r) * t);
            fill.g = static_cast<uint8_t>(s.fill.g + (s.fill2.g - s.fill.g) * t);
            fill.b = static_cast<uint8_t>(s.fill.b + (s.fill2.b - s.fill.b) * t);
        }
        for (int x = 0; x < s.width; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            bool inside = true, edge = false;
            if (s.kind == "rect" || s.kind == "frame") {
                const int r = s.radius;
                double dx = 0, dy = 0;
                if (cx < r) dx = r - cx;
                else if (cx > w - r) dx = cx - (w - r);
                if (cy < r) dy = r - cy;
                else if (cy > h - r) dy = cy - (h - r);
                // Distance from the centre of the nearest corner arc; dx or dy is 0 along the
                // straight sides. With radius 8 the first pixel has 7.5 for both, d is about 10.6,
                // and it is cut off.
                const double d = std::sqrt(dx * dx + dy * dy);
                inside = r == 0 || d <= r;
                const bool nearEdge = x < s.borderWidth || y < s.borderWidth ||
                                      x >= s.width - s.borderWidth || y >= s.height - s.borderWidth ||
                                      (r > 0 && d > r - s.borderWidth);
                edge = s.borderWidth > 0 && nearEdge;
                if (s.kind == "frame" && !edge) inside = false;
            } else if (s.kind == "circle") {
                const double rx = w / 2, ry = h / 2;
                // Scaled so that the outline lies at 1.0 for any width and height. In a 40 by 40
                // circle a border of 2 starts at 1 - 2 / 20 = 0.9.
                const double d = std::hypot((cx - rx) / rx, (cy - ry) / ry);
                inside = d <= 1.0;
                edge = s.borderWidth > 0 && d > 1.0 - s.borderWidth / std::min(rx, ry);
            } else if (s.kind.rfind("arrow-", 0) == 0) {
                // An arrow pointing up in unit space, turned for the other directions.
                double u = cx / w, v = cy / h;
                // Each turn maps the side the arrow points to onto v = 0, where the tip is: for
                // arrow-left the swap makes v the distance from the left side.
                if (s.kind == "arrow-down") v = 1 - v;
                else if (s.kind == "arrow-left") { double k = u; u = v; v = k; }
                else if (s.kind == "arrow-right") { double k = u; u = v; v = 1 - k; }
                else if (s.kind != "arrow-up") {
                    *error = "unknown shape " + s.kind;
                    return Picture();
                }
                // The head widens from the tip to the full width at half height, and the stem is
                // 0.34 wide. The edge flag stays false, so arrows get no border.
                const bool head = v < 0.5 && std::fabs(u - 0.5) <= v;
                const bool stem = v >= 0.5 && std::fabs(u - 0.5) <= 0.17;
                inside = head || stem;
            } else {
                *error = "unknown shape " + s.kind;
                // A fresh Picture is returned because pic already has its size and pixels, and a
                // failure must give an empty one.
                return Picture();
            }
            if (!inside) continue;
            pic.pixels[static_cast<size_t>(y) * s.width + x] = edge ? s.border : fill;
        }
    }
    return pic;
}

// Adds no padding between rows. Any depth other than 16 or 24 is written as 32, so the caller
// checks it first, as DefineBitmap does.
std::vector<uint8_t> PackPixels(const Picture& pic, int bpp) {
    std::vector<uint8_t> out;
    out.reserve(pic.pixels.size() * (bpp / 8));
    for (const Rgba& c : pic.pixels) {
        const bool clear = c.a == 0;
        uint8_t r = c.r, g = c.g, b = c.b;
        if (bpp == 16) {
            uint32_t v = 0;
            if (!clear) {
                uint32_t r5 = r >> 3, g5 = g >> 3, b5 = b >> 3;
                // Bit 15 keeps opaque black (0x8000) apart from transparent 0. Colour 255, 128, 0
                // gives 31, 16, 0 and so 0xFE00, stored low byte first. Partial alpha is lost.
                v = 0x8000 | r5 << 10 | g5 << 5 | b5;
            }
            out.push_back(static_cast<uint8_t>(v));
            out.push_back(static_cast<uint8_t>(v >> 8));
        } else {
            if (clear) r = g = b = 0;
            else if (r < 8 && g < 8 && b < 8) r = g = b = 8;
            if (bpp == 24) {
                out.insert(out.end(), {r, g, b});
            } else {
                out.insert(out.end(), {b, g, r, clear ? uint8_t(0) : c.a});
            }
        }
    }
    return out;
}

std::vector<uint8_t> WriteBmp24(const Picture& pic) {
    const uint32_t stride = (24u * pic.width + 31) / 32 * 4;
    const uint32_t dataSize = stride * pic.height;
    // Zero filling also sets the header fields not written below, such as compression 0 for
    // uncompressed, and the row padding.
    std::vector<uint8_t> f(54 + dataSize, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, static_cast<uint32_t>(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(pic.width));
    put32(22, static_cast<uint32_t>(pic.height));
    f[26] = 1;
    f[28] = 24;
    put32(34, dataSize);
    for (int y = 0; y < pic.height; ++y) {
        // The height is written as positive, which promises bottom-up rows, so the picture's top
        // row goes last.
        uint8_t* row = &f[54 + stride * (pic.height - 1 - y)];
        for (int x = 0; x < pic.width; ++x) {
            const Rgba& c = pic.pixels[static_cast<size_t>(y) * pic.width + x];
            uint8_t* px = row + x * 3;
            if (c.a == 0) {
                // The key colour that ReadBmp turns back into alpha 0. An opaque pixel of exactly
                // this colour would therefore also come back transparent.
                px[0] = 255, px[1] = 0, px[2] = 255;
            } else {
                px[0] = c.b, px[1] = c.g, px[2] = c.r;
            }
        }
    }
    return f;
}

}  // namespace skinc
