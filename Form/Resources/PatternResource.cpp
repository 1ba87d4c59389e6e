/*
 * Fills a rectangle from the palette entry named by the selected pattern record. The entry's
 * colour decides the route: one that is not plain goes through the pattern fill whatever the mode,
 * while a plain one uses that fill in mode 0 and a polygon with alpha otherwise.
 */
#include "Form/Resources/PatternResource.h"

#include "Form/ResourceManager.h"

bool PatternResource::Select(int32_t index) {
    // Negative indices clear the selection here, before the table lookup can report a failed
    // check.
    if (index < 0) {
        record_ = nullptr;
        return false;
    }
    record_ = ResourceManager::GetInstance().PatternRecordAt(index);
    return record_ != nullptr;
}

bool PatternResource::Replaces(uint32_t mode) const {
    if (!record_ || mode != 0) return false;
    uint32_t color = 0;
    GFX_GetPaletteColor(ResourceManager::GetInstance().GetPalette()->GetDescriptor(), record_->colorIndex, &color);
    return color != GFX_NOT_PLAIN_COLOR;
}

void PatternResource::Draw(GFX_Context* context, const ResourceRect& rect, uint32_t mode,
                           uint8_t alpha, int16_t /*extra*/) {
    if (!record_) {
        VKL_Fenrik_AssertHook(0);
        return;
    }
    // Corners are inclusive: x 10 with width 20 ends at 29.
    const int16_t right = static_cast<int16_t>(rect.x + rect.width - 1);
    const int16_t bottom = static_cast<int16_t>(rect.y + rect.height - 1);
    const int16_t corners[8] = {rect.x, rect.y, right, rect.y, right, bottom, rect.x, bottom};
    uint32_t color = 0;
    GFX_PaletteDescriptor* palette = ResourceManager::GetInstance().GetPalette()->GetDescriptor();
    GFX_GetPaletteColor(palette, record_->colorIndex, &color);
    const int index = record_->colorIndex;
    const int flag = record_->flag ? 1 : 0;
    if (color == GFX_NOT_PLAIN_COLOR) {
        GFX_BeginMode(context, 0x8000);
        GFX_FillPattern(context, corners, 4, index, index, flag, record_->param, 0, 0);
        GFX_EndMode(context, 0x8000);
    } else if (mode == 0) {
        GFX_FillPattern(context, corners, 4, index, index, flag, record_->param, 0, 0);
    } else {
        GFX_BeginMode(context, 0xa000);
        // The palette colour is split as 0x00RRGGBB; only this route uses the caller's alpha.
        GFX_SetColor(context, (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF, alpha);
        GFX_FillPolygon(context, 4, corners);
        GFX_EndMode(context, 0xa000);
    }
}
