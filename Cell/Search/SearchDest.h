// A place of a result list or a detail page made the destination: the point record with
// the kind flag, the start taken from the vehicle while guidance runs, the calculation
// started and its screen pushed; start and destination too close give the notice, a course
// that cannot be made or calculated the failure message.
#pragma once

#include <cstdint>

class CellNavi;

// flags: 2 from the lists and detail pages, 6 from the car parks; 0x40 is added for the
// kinds that want it. 0 when the calculation screen was pushed.
int SearchDest_RouteTo(CellNavi* screen, const char* name, const char* address, uint16_t kind, int32_t x, int32_t y,
                       int32_t flags);
// The same for a place whose road position (roadX, roadY) differs from its display position.
int SearchDest_RouteTo(CellNavi* screen, const char* name, const char* address, uint16_t kind, int32_t x, int32_t y,
                       int32_t roadX, int32_t roadY, int32_t flags);
