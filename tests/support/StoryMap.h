// The small generated map the journeys run on, and the demo trip's two ends on it.
#pragma once

#include <cstdint>
#include <string>

namespace e2e {

// A position on the map (longitude, latitude in 1/2560 arc-second).
struct Spot {
    int32_t x;
    int32_t y;
};

// The demo trip across the centre of the first city: the start and the destination sit
// on road crossings of the generated map.
extern const Spot kHome;
extern const Spot kOffice;

// The small generated map, made once per process (empty when it could not be made).
const std::string& GeneratedMap();

}  // namespace e2e
