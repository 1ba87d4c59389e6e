// What the controls share in drawing: the text style and alignment a draw copies out of the
// skin (the resource manager hands out one selection of each at a time, which the next lookup
// replaces), the lines of a laid-out text drawn where the alignment places them, and a picture
// of the skin drawn into a rectangle.
#pragma once

#include <algorithm>
#include <cstdint>

#include "Cell/UIString.h"
#include "Form/Components/TextLayout.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/TextAlignResource.h"
#include "Form/Resources/TextStyleResource.h"

struct TextLook {
    TextStyleResource style;
    TextAlignResource align;

    // Copies both lookups' records; false, with nothing copied, when either found nothing.
    bool Select(const TextStyleResource* foundStyle, const TextAlignResource* foundAlign) {
        if (!foundStyle || !foundAlign) return false;
        style.Select(foundStyle->GetRecord());
        align.Select(foundAlign->GetRecord());
        return true;
    }
    const RssAlign& Margins() const { return *align.GetRecord(); }
    // The width left inside the alignment's left and right margins, never below 0.
    int32_t Room(int32_t width) const {
        return std::max<int32_t>(0, width - Margins().leftMargin - Margins().rightMargin);
    }
    // Every line of `text` in the style, where the alignment places it in the rectangle.
    void DrawLines(GFX_Context* context, const UIPlainText& text, int32_t x, int32_t y, int32_t width,
                   int32_t height) const {
        TextBlock::Place(style, align, text, x, y, width, height, [&](const TextBlock::Line& line) {
            style.DrawText(context, TextItem{line.text, static_cast<int32_t>(line.length), line.x, line.y});
        });
    }
};

// The skin's picture `image` stretched over `rect`; nothing for -1 or a picture the skin lacks.
inline void DrawSkinImage(GFX_Context* context, int32_t image, const ResourceRect& rect, uint32_t mode, uint8_t alpha) {
    if (image == -1) return;
    if (ImageResource* picture = ResourceManager::GetInstance().GetImage(image)) picture->Draw(context, rect, mode, alpha, 0);
}
