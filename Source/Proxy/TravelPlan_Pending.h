// The modules the route plan calls into, and an adapter for the map view's road name
// at a point.
#pragma once

#include <cstdint>

#include "Source/ISProxy/ViewProxy/ViewProxy.h"
#include "Source/Library/SF_Records.h"
#include "platform/edbs/EDBS_Records.h"
#include "Source/TGProxy/UGProxy/RGProxy.h"
#include "platform/engines/MM.h"
#include "platform/engines/RoadDataService.h"

// Map view: the road name at a point of the main view as a zero-terminated text of at
// most size - 1 bytes (any road within 20 metres).
inline int ISP_VIEW_GetRoadNameAtPoint(int32_t x, int32_t y, char* name, uint32_t size) {
    if (!name || size == 0) return -1;
    name[0] = '\0';
    const IS_ViewPoint point{x, y};
    IS_ViewRoadName found{};
    const int rc = ISP_VIEW_GetRoadNameAtPoint(0, &point, 0, reinterpret_cast<uint8_t*>(&found), nullptr, 0);
    if (rc != 0) return rc;
    uint32_t n = found.length < sizeof found.text ? found.length : sizeof found.text;
    if (n > size - 1) n = size - 1;
    for (uint32_t i = 0; i < n; ++i) name[i] = found.text[i];
    name[n] = '\0';
    return 0;
}
