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
typedef std::vector<UIComponent*, UIAllocator<UIComponent*>> ComponentList;

// One control to draw with the rectangles it is clipped to.
struct DrawEntry {
    UIComponent* control;
    UIRectList rects;
};
typedef std::vector<DrawEntry, UIAllocator<DrawEntry>> DrawList;
