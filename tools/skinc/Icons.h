// Icons of the skin: glyphs of the Material Icons font, named as its
// stylesheet names them, rendered with FreeType at the size they are shown.
#pragma once

#include <string>

#include "tools/skinc/Picture.h"

namespace skinc {

struct IconRequest {
    std::string name;       // "turn_left"
    int size = 48;          // em size in pixels
    int width = 0;          // canvas; 0 = size
    int height = 0;
    int dx = 0, dy = 0;     // shift of the em box from the canvas centre
    Rgba color{255, 255, 255, 255};
    bool mirror = false;    // left-right
};

// The icon on a transparent canvas, coverage as alpha. Empty `error` on success.
Picture RenderIcon(const IconRequest& request, std::string* error);

// A short text (UTF-8) in the CJK text font, centred on a transparent canvas
// of width x height, for figures drawn into pictures (speed-limit signs).
Picture RenderLabel(const std::string& text, int size, int width, int height, Rgba color, std::string* error);

// Where the font and the stylesheet with the code points are read from;
// NAVI_ICON_FONT and NAVI_ICON_CODEPOINTS override the Debian paths.
std::string IconFontPath();
std::string IconCodepointsPath();

// Draws `top` over `base` with its top left at (x, y), blending by alpha.
void Compose(Picture* base, const Picture& top, int x, int y);

}  // namespace skinc
