/*
 * Draws an image of variable length from two fixed end pieces and a repeated middle piece.
 * Selecting an index looks up the record, drawing picks the axis from its orientation, and one
 * routine then lays out the pieces for both axes. Pieces that must be cut are drawn whole under a
 * narrowed clip rectangle, and the caller's clip is put back afterwards. The pieces keep their own
 * size across the axis.
 */
#include "Form/Resources/ThreePartResource.h"

#include <algorithm>
#include <utility>

#include "Form/ResourceManager.h"
#include "Form/Resources/Bitmap.h"

namespace {

// Half-open, so a length is simply right - left and neighbouring spans share a border value
// without overlapping.
struct Clip {
    int left, top, right, bottom;   // right and bottom exclusive
};

// Sets the intersection of `previous` and `wanted`; false when it is empty.
bool SetClip(GFX_Context* context, const Clip& previous, const Clip& wanted) {
    Clip c{std::max(previous.left, wanted.left), std::max(previous.top, wanted.top),
           std::min(previous.right, wanted.right), std::min(previous.bottom, wanted.bottom)};
    // Returns before touching the context, so the clip set earlier stays active and the caller
    // must skip its drawing.
    if (c.left >= c.right || c.top >= c.bottom) return false;
    // The library call takes inclusive edges: a span from 100 to 105 is set as 100 to 104.
    GFX_SetClipRect(context, c.left, c.top, c.right - 1, c.bottom - 1);
    return true;
}

void Restore(GFX_Context* context, const Clip& previous) {
    GFX_SetClipRect(context, previous.left, previous.top, previous.right - 1, previous.bottom - 1);
}

void DrawAt(GFX_Context* context, RssBitmap* part, int x, int y, uint32_t mode, uint8_t alpha) {
    // A piece whose bitmap record was not found is skipped, and the others are still drawn.
    if (part) Bitmap::Draw(context, part, x, y, part->width, part->height, mode, alpha, 0);
}

}  // namespace

bool ThreePartResource::Select(int32_t index) {
    // A negative index clears the selection; Draw must not be called until a later Select
    // succeeds.
    if (index < 0) {
        record_ = nullptr;
        return false;
    }
    record_ = ResourceManager::GetInstance().ThreePartRecordAt(index);
    return record_ != nullptr;
}

void ThreePartResource::Draw(GFX_Context* context, const ResourceRect& rect, uint32_t mode,
                             uint8_t alpha, int16_t /*extra*/) {
    if (!record_) {
        VKL_Fenrik_AssertHook(0);
        return;
    }
    // An empty span or any other orientation value draws nothing.
    if (record_->orientation == 0 && rect.width > 0) Stretch(context, rect, false, mode, alpha);
    else if (record_->orientation == 1 && rect.height > 0) Stretch(context, rect, true, mode, alpha);
}

// Both directions in one: "along" is x (horizontal) or y (vertical).
void ThreePartResource::Stretch(GFX_Context* context, const ResourceRect& rect, bool vertical,
                                uint32_t mode, uint8_t alpha) {
    ResourceManager& rm = ResourceManager::GetInstance();
    RssBitmap* start = rm.BitmapRecordAt(static_cast<int32_t>(vertical ? record_->top : record_->left));
    RssBitmap* middle = rm.BitmapRecordAt(static_cast<int32_t>(record_->middle));
    RssBitmap* end = rm.BitmapRecordAt(static_cast<int32_t>(vertical ? record_->bottom : record_->right));
    // A missing bitmap counts as length 0, so the layout closes up around it.
    auto length = [vertical](const RssBitmap* b) {
        return b ? static_cast<int>(vertical ? b->height : b->width) : 0;
    };
    auto across = [vertical](const RssBitmap* b) {
        return b ? static_cast<int>(vertical ? b->width : b->height) : 0;
    };
    const int s = length(start), m = length(middle), e = length(end);
    const int total = vertical ? rect.height : rect.width;
    const int origin = vertical ? rect.y : rect.x;
    RECT current{};
    GFX_GetClipRect(context, &current);
    const Clip previous{current.left, current.top, current.right, current.bottom};
    // A span along the axis, `thickness` across it, as a clip rectangle.
    auto span = [&](int from, int to, int thickness) {
        return vertical ? Clip{rect.x, from, rect.x + thickness, to}
                        : Clip{from, rect.y, to, rect.y + thickness};
    };
    auto at = [&](int along) {
        return vertical ? std::pair<int, int>(rect.x, along) : std::pair<int, int>(along, rect.y);
    };

    // The ends do not both fit, so each gets one half of the span. With origin 100, total 10 and
    // ends of 8, the start shows in 100 to 105 and the end in 105 to 110.
    if (s + e > total) {
        const int half = origin + total / 2;
        if (SetClip(context, previous, span(origin, half, across(start)))) {
            auto p = at(origin);
            DrawAt(context, start, p.first, p.second, mode, alpha);
        }
        if (SetClip(context, previous, span(half, origin + total, across(end)))) {
            // Placed by its far edge, at 102 in that example, so the clip cuts off its inner side
            // and the outer border stays visible.
            auto p = at(origin + total - e);
            DrawAt(context, end, p.first, p.second, mode, alpha);
        }
        Restore(context, previous);
        return;
    }
    // Not negative here, since the overlapping case has returned. For total 100, ends of 10 and a
    // middle of 30, it is 80: two whole tiles and a rest of 20.
    const int middleSpan = total - s - e;
    // A middle part without length cannot tile the span: it is left out.
    if (m > 0) {
        int pos = origin + s;
        for (int i = 0; i < middleSpan / m; ++i, pos += m) {
            auto p = at(pos);
            DrawAt(context, middle, p.first, p.second, mode, alpha);
        }
        if (middleSpan % m != 0) {
            // The last tile is drawn at full size but clipped to the rest, so it cannot run into
            // the end piece.
            if (SetClip(context, previous, span(pos, pos + middleSpan % m, across(middle)))) {
                auto p = at(pos);
                DrawAt(context, middle, p.first, p.second, mode, alpha);
            }
            Restore(context, previous);
        }
    }
    auto ps = at(origin);
    DrawAt(context, start, ps.first, ps.second, mode, alpha);
    // Equals origin + total - e, so the end piece closes the span even when no middle was drawn.
    auto pe = at(origin + s + middleSpan);
    DrawAt(context, end, pe.first, pe.second, mode, alpha);
}
