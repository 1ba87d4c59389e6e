/*
 * Turns a span and an item size into the item's start coordinate by the selected record's mode and
 * margins, or a fixed fallback value when no record or an unknown mode is set.
 */
#include "Form/Resources/TextAlignResource.h"

int32_t TextAlignResource::AlignX(int32_t x, int32_t width, int32_t itemWidth) const {
    if (!record_) {
        VKL_Fenrik_AssertHook(0);
        return 0;
    }
    const RssAlign& a = *record_;
    switch (a.horizontal) {
    case 0: return x + a.leftMargin;
    // With x 0, width 100, margins 10 left and 20 right, item 30: 35 - 15 + 10 = 30.
    case 1: return (width - a.rightMargin - a.leftMargin) / 2 - itemWidth / 2 + a.leftMargin + x;
    case 2: return x - a.rightMargin - itemWidth + width;
    default: return 0;
    }
}

int32_t TextAlignResource::AlignY(int32_t y, int32_t height, int32_t itemHeight) const {
    if (!record_) {
        VKL_Fenrik_AssertHook(0);
        return -1;
    }
    const RssAlign& a = *record_;
    switch (a.vertical) {
    case 0: return y + a.topMargin;
    case 1: return (height - a.bottomMargin - a.topMargin) / 2 - itemHeight / 2 + a.topMargin + y;
    case 2: return y - a.bottomMargin - itemHeight + height;
    default: return -1;
    }
}
