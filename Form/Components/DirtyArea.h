// Rectangles of the redraw machinery and the lists built from them. A UIRect is
// {left, top, right, bottom} in surface coordinates, right and bottom exclusive;
// it is empty unless left < right and top < bottom.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Cell/UIAllocator.h"

class UIComponent;

struct UIRect {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;

    bool Empty() const { return !(left < right && top < bottom); }
    bool Contains(const UIRect& o) const {
        return left <= o.left && top <= o.top && right >= o.right && bottom >= o.bottom;
    }
    bool operator==(const UIRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    UIRect Intersect(const UIRect& o) const {
        return UIRect{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                      std::min(bottom, o.bottom)};
    }
    bool Overlaps(const UIRect& o) const { return !Intersect(o).Empty(); }
};

typedef std::vector<UIRect, UIAllocator<UIRect>> UIRectList;

// Appends the parts of `r` that lie outside `k`: `r` itself when they do not overlap, at
// most four rectangles that do not overlap one another when they do.
inline void SubtractRect(const UIRect& r, const UIRect& k, UIRectList& out) {
    const UIRect both = r.Intersect(k);
    if (both.Empty()) {
        out.push_back(r);
        return;
    }
    if (r.top < both.top) out.push_back(UIRect{r.left, r.top, r.right, both.top});
    if (both.bottom < r.bottom) out.push_back(UIRect{r.left, both.bottom, r.right, r.bottom});
    if (r.left < both.left) out.push_back(UIRect{r.left, both.top, both.left, both.bottom});
    if (both.right < r.right) out.push_back(UIRect{both.right, both.top, r.right, both.bottom});
}
typedef std::vector<UIComponent*, UIAllocator<UIComponent*>> ComponentList;

// One control to draw with the rectangles it is clipped to.
struct DrawEntry {
    UIComponent* control;
    UIRectList rects;
};
typedef std::vector<DrawEntry, UIAllocator<DrawEntry>> DrawList;
