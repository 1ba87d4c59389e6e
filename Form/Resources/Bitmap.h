// The one routine through which every picture of the interface is drawn.
#pragma once

#include <cstdint>

#include "Form/Resources/SkinRecords.h"
#include "platform/gfx/GFX.h"

class Bitmap {
public:
    // Draws `record` at (x, y) in the given size; loads an on-demand bitmap first.
    static void Draw(GFX_Context* context, RssBitmap* record, int x, int y, int width, int height,
                     uint32_t mode, uint8_t alpha, int16_t extra);
};
