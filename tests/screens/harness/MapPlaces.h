// Places of the map data the screens are tried on.
#pragma once

#include "platform/engines/MapData.h"

// The first point of interest of the map; false when the map has none.
inline bool FirstPoiOfTheMap(MapDataPoi* out) {
    *out = MapDataPoi{};
    return MapData_ForEachPoi(
               [](const MapDataPoi* poi, void* context) {
                   *static_cast<MapDataPoi*>(context) = *poi;
                   return 1;
               },
               out) > 0;
}
