// Guidance records of the map data set: the lanes of junction approaches, road signs and
// zones, read where they lie in the mapped graph file, sorted as they are looked up.
#include "platform/engines/MapData.h"

#include "platform/engines/MapData/MapDataTables.h"

#include <algorithm>

using namespace mapdata;

int MapData_GetLanes(uint32_t node, uint32_t fromLink, MapDataLanes* out) {
    if (!out) return -1;
    const GuideTables* g = CurrentGuide();
    if (!g) return -1;
    const MapDataLanes probe{node, fromLink, 0, {}};
    const uint64_t key = LaneKey(probe);
    const size_t k = g->lanes.LowerBound(key, LaneKey);
    if (k >= g->lanes.count || LaneKey(g->lanes.records[k]) != key) return -1;
    *out = g->lanes.records[k];
    out->count = std::min<uint32_t>(out->count, MAPDATA_MAX_LANES);   // as a damaged record may not
    return 0;
}

int MapData_GetSigns(uint32_t link, MapDataSign* out, int max) {
    if (max < 0 || (max > 0 && !out)) return -1;
    const GuideTables* g = CurrentGuide();
    if (!g) return -1;
    int n = 0;
    for (size_t k = g->signs.LowerBound(link, SignKey); k < g->signs.count && g->signs.records[k].link == link; ++k, ++n)
        if (n < max) out[n] = g->signs.records[k];
    return n;
}

int MapData_GetZonesOfLink(uint32_t link, uint32_t* zoneIds, int max) {
    if (max < 0 || (max > 0 && !zoneIds)) return -1;
    const GuideTables* g = CurrentGuide();
    if (!g) return -1;
    const Sorted<ZoneLink>& zl = g->zoneLinks;
    int n = 0;
    for (size_t k = zl.LowerBound(link, ZoneLinkKey); k < zl.count && zl.records[k].link == link; ++k, ++n)
        if (n < max) zoneIds[n] = zl.records[k].zone;
    return n;
}

int MapData_GetZone(uint32_t id, MapDataZone* out) {
    if (!out) return -1;
    const GuideTables* g = CurrentGuide();
    if (!g) return -1;
    const size_t k = g->zones.LowerBound(id, ZoneKey);
    if (k >= g->zones.count || g->zones.records[k].id != id) return -1;
    *out = g->zones.records[k];
    return 0;
}
