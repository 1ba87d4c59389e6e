/*
 * Gathers draw entries and areas to clear under a mutex, then paints them in one go. DrawAll swaps
 * both lists into locals, so whatever arrives while it paints waits for the next call. It fills
 * the cleared areas first and then draws the entries in the order they were appended, leaving out
 * rectangles that a later entry replaces whole.
 */
#include "Form/Components/PendingDrawList.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Cell/UIMutexLock.h"
#include "Form/Components/UIComponent.h"

void PendingDrawList::Append(DrawList& entries) {
    UIMutexLock lock(mutex_);
    for (DrawEntry& e : entries) entries_.push_back(std::move(e));
    entries.clear();
}

void PendingDrawList::AddClear(const UIRect& rect) {
    if (rect.Empty()) return;
    UIMutexLock lock(mutex_);
    // An area inside one already waiting adds nothing; a larger one arriving after a smaller one
    // is kept beside it.
    for (const UIRect& r : clears_)
        if (r.Contains(rect)) return;
    clears_.push_back(rect);
}

void PendingDrawList::Restart(const UIRect& whole) {
    UIMutexLock lock(mutex_);
    entries_.clear();
    clears_.assign(1, whole);
}

void PendingDrawList::Drop() {
    // Swapping hands over the storage too, which clear() would keep. Declared before the lock,
    // these locals are destroyed after it is released.
    DrawList entries;
    UIRectList clears;
    UIMutexLock lock(mutex_);
    entries_.swap(entries);
    clears_.swap(clears);
}

bool PendingDrawList::Empty() {
    UIMutexLock lock(mutex_);
    return entries_.empty() && clears_.empty();
}

void PendingDrawList::DrawAll(GFX_Context* context) {
    DrawList local;
    UIRectList clears;
    {
        UIMutexLock lock(mutex_);
        local.swap(entries_);
        clears.swap(clears_);
    }
    if (local.empty() && clears.empty()) return;
    // What a later entry writes over whole (a plain background) is neither cleared nor drawn
    // under it: those pixels would be replaced before the update shows them.
    struct Cover {
        size_t entry;
        UIRect area;
    };
    std::vector<Cover> covers;
    for (size_t k = 0; k < local.size(); ++k) {
        if (!local[k].control->ReplacesItsRect()) continue;
        const UIRect own = local[k].control->GetAbsoluteRect();
        for (const UIRect& r : local[k].rects) {
            // A control replaces pixels only within its own rectangle, so the part of the entry
            // outside it covers nothing.
            const UIRect area = r.Intersect(own);
            if (!area.Empty()) covers.push_back(Cover{k, area});
        }
    }
    // SIZE_MAX stands for the clears, which precede every entry, so any cover counts. For entry 1
    // a cover from entry 2 counts, but not one from entry 0 or 1. One cover must hold the whole
    // rectangle; two that share it do not count.
    const auto hidden = [&](const UIRect& r, size_t after) {
        return std::any_of(covers.begin(), covers.end(),
                           [&](const Cover& c) { return (after == SIZE_MAX || c.entry > after) && c.area.Contains(r); });
    };
    RECT saved{};
    GFX_GetClipRect(context, &saved);
    for (const UIRect& r : clears) {
        if (hidden(r, SIZE_MAX)) continue;
        // Colour 0 of the skin's palette is the transparent key; the clip cuts
        // a fill of the whole surface down to the area.
        if (GFX_SetClipRect(context, r.left, r.top, r.right - 1, r.bottom - 1) != 0) continue;
        static const int16_t kAll[8] = {-1, -1, 0x3FFF, -1, 0x3FFF, 0x3FFF, -1, 0x3FFF};
        GFX_FillPattern(context, kAll, 4, 0, 0, 0, 0, 0, 0);
    }
    for (size_t j = 0; j < local.size(); ++j) {
        const DrawEntry& e = local[j];
        for (const UIRect& r : e.rects) {
            if (hidden(r, j)) continue;
            // The clip takes inclusive corners, so right 100 becomes 99. If it cannot be set,
            // drawing would spill into the previous clip, so the rectangle is skipped.
            if (GFX_SetClipRect(context, r.left, r.top, r.right - 1, r.bottom - 1) != 0) continue;
            e.control->Draw(context);
        }
    }
    GFX_SetClipRect(context, saved.left, saved.top, saved.right - 1, saved.bottom - 1);
}
