// A point for a destination edit: its slot, its position (the road position too) and its
// name, everything else zero.
#pragma once

#include <cstdint>
#include <cstring>

#include "Source/Library/SF_Records.h"

inline RoutePoint RoutePointAt(uint32_t slot, int32_t x, int32_t y, const char* name) {
    RoutePoint p;
    std::memset(&p, 0, sizeof p);
    p.kind = 1;
    p.slotIndex = slot;
    p.x = p.roadX = x;
    p.y = p.roadY = y;
    std::strncpy(p.name, name, sizeof p.name - 1);
    return p;
}
