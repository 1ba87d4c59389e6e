/*
 * Takes a bitmap record to the blit that fits its depth. Pixels not yet in memory are loaded
 * first, the stored reference is then resolved for the exact byte count of the picture, and a blit
 * runs only if that gives an address. A non-zero mode is begun and ended around it even when
 * nothing is drawn.
 */
#include "Form/Resources/Bitmap.h"

#include "Form/ResourceManager.h"

void Bitmap::Draw(GFX_Context* context, RssBitmap* record, int x, int y, int width, int height,
                  uint32_t mode, uint8_t alpha, int16_t extra) {
    if (!record) {
        ResourceManager::CheckFailed("..\\Form\\Resources\\Bitmap.cpp", 51);
        return;
    }
    ResourceManager& rm = ResourceManager::GetInstance();
    if (record->pixels == 0 && rm.LoadBitmap(record->id) == 0) return;
    // The pixels are handed to the blit only when they hold the whole picture
    // that the blit will read.
    const uint32_t bpp = record->bitsPerPixel;
    const bool sizeFits = width >= 0 && height >= 0 && width <= record->width &&
                          height <= record->height;
    const void* pixels = sizeFits ? rm.ResolvePixels(record->pixels, RssPackedSize(bpp, width, height))
                                  : nullptr;
    if (mode != 0) GFX_BeginMode(context, mode);
    // The blits get no row pitch, so the width must be the record's own; a smaller height just
    // reads fewer rows.
    if (pixels && width == record->width) {
        if (bpp == 16) {
            GFX_SetColor(context, 0, 0, 0, alpha);
            GFX_Blit16(context, pixels, x, y, width, height);
        } else if (bpp == 24) {
            GFX_SetColor(context, 0, 0, 0, alpha);
            GFX_Blit24(context, pixels, x, y, width, height);
        } else if (bpp == 32) {
            GFX_Blit32(context, pixels, x, y, width, height, extra);
        }
    }
    if (mode != 0) GFX_EndMode(context, mode);
}
