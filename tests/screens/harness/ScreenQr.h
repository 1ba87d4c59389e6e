// What a phone's camera reads off the screen: the grey levels of a control's place and of
// the screen round it (no light margin added), handed to a real QR decoder as raw bytes.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/GFX.h"
#include "tests/QrDecode.h"

// The text of the QR code in a grey picture (one byte a pixel, rows first), read by zbar as
// raw bytes; "" when none reads.
inline std::string ScreenQr_Decode(std::vector<uint8_t>& grey, int w, int h) {
    std::string text;
    QrDecode_Grey(grey, w, h, &text);
    return text;
}

// The grey level (0 to 255) of a screen pixel of the last composed frame; 0 off the screen.
inline int ScreenQr_Luma(int x, int y) {
    uint16_t c = 0;
    if (GFX_ReadScreenPixel(x, y, &c) != 0) return 0;
    const int r = (c >> 11) << 3, g = ((c >> 5) & 0x3F) << 2, b = (c & 0x1F) << 3;
    return (299 * r + 587 * g + 114 * b) / 1000;
}

// The text of the code shown in (left, top, width, height), "" when none reads; `ring` pixels
// of what surrounds the control are read with it.
inline std::string ScreenQr_Read(int left, int top, int width, int height, int ring = 12) {
    const int x0 = left - ring, y0 = top - ring, w = width + 2 * ring, h = height + 2 * ring;
    std::vector<uint8_t> grey(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) grey[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(ScreenQr_Luma(x0 + x, y0 + y));
    return ScreenQr_Decode(grey, w, h);
}

// The light margin round the code shown in the control's place, in modules of a symbol
// `modules` wide (37 for version 5, 57 for version 10): how many module-wide bands round
// the dark modules' bounding box are light all through, up to `most`.
inline int ScreenQr_QuietModules(int left, int top, int width, int height, int modules, int most = 4) {
    auto luma = ScreenQr_Luma;
    int x0 = left + width, y0 = top + height, x1 = left - 1, y1 = top - 1;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            if (luma(x, y) < 100) {
                if (x < x0) x0 = x;
                if (x > x1) x1 = x;
                if (y < y0) y0 = y;
                if (y > y1) y1 = y;
            }
    if (x1 < x0) return 0;
    const double module = static_cast<double>(x1 - x0 + 1) / modules;
    for (int band = 1; band <= most; ++band) {
        const int d = static_cast<int>(band * module);   // a scaled picture may lose a part of a pixel
        for (int y = y0 - d; y <= y1 + d; ++y)
            for (int x = x0 - d; x <= x1 + d; ++x) {
                if (x >= x0 && x <= x1 && y >= y0 && y <= y1) continue;
                if (luma(x, y) < 160) return band - 1;
            }
    }
    return most;
}
