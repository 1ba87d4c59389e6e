// OSM export of the demo road graph for the open routing engine of the route benchmark:
// every link one way through its shape points, with its class, speed, one-way and ferry
// tags, and every banned turn as a restriction relation. Names, areas, tolls, the closed
// hours of links and everything but roads are left out.
//
// navi_osm_export --map <navi_map.db> --out <file.osm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/engines/MapData.h"

namespace {

// Our classes as OSM highway values: highway, city expressway, arterial, secondary, local.
const char* const kHighway[] = {"motorway", "trunk", "primary", "secondary", "residential"};

double Degrees(int32_t units) { return static_cast<double>(units) / MAPDATA_UNITS_PER_DEGREE; }

}  // namespace

int main(int argc, char** argv) {
    std::string map, out;
    for (int k = 1; k + 1 < argc; k += 2) {
        if (!strcmp(argv[k], "--map")) map = argv[k + 1];
        else if (!strcmp(argv[k], "--out")) out = argv[k + 1];
    }
    if (map.empty() || out.empty()) {
        fprintf(stderr, "usage: navi_osm_export --map <navi_map.db> --out <file.osm>\n");
        return 2;
    }
    if (MapData_Open(map.c_str()) != 0) {
        char reason[256];
        MapData_GetLastError(reason, sizeof reason);
        fprintf(stderr, "navi_osm_export: %s: %s\n", map.c_str(), reason);
        return 1;
    }
    const MapDataGraph& g = *MapData_GetGraph();
    const std::string part = out + ".part";
    FILE* f = fopen(part.c_str(), "w");
    if (!f) {
        fprintf(stderr, "navi_osm_export: cannot write %s\n", part.c_str());
        return 1;
    }
    fprintf(f, "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6' generator='navi'>\n");
    // Nodes 1..n are the graph's nodes; the shape points between them follow.
    for (uint32_t v = 0; v < g.nodeCount; ++v)
        fprintf(f, "<node id='%u' lat='%.7f' lon='%.7f' version='1'/>\n", v + 1, Degrees(g.nodes[v].y),
                Degrees(g.nodes[v].x));
    uint64_t next = g.nodeCount + 1;
    for (uint32_t l = 0; l < g.linkCount; ++l) {
        const MapDataLink& link = g.links[l];
        for (uint32_t k = 1; k + 1 < link.shapeCount; ++k) {
            const MapDataPoint& p = g.shapePoints[link.shapeFirst + k];
            fprintf(f, "<node id='%llu' lat='%.7f' lon='%.7f' version='1'/>\n", static_cast<unsigned long long>(next + k - 1),
                    Degrees(p.y), Degrees(p.x));
        }
        next += link.shapeCount - 2;
    }
    next = g.nodeCount + 1;
    for (uint32_t l = 0; l < g.linkCount; ++l) {
        const MapDataLink& link = g.links[l];
        fprintf(f, "<way id='%u' version='1'><nd ref='%u'/>", l + 1, link.fromNode + 1);
        for (uint32_t k = 1; k + 1 < link.shapeCount; ++k)
            fprintf(f, "<nd ref='%llu'/>", static_cast<unsigned long long>(next + k - 1));
        next += link.shapeCount - 2;
        fprintf(f, "<nd ref='%u'/>", link.toNode + 1);
        if (link.flags & MAPDATA_LINK_FERRY) fprintf(f, "<tag k='route' v='ferry'/><tag k='motorcar' v='yes'/>");
        else fprintf(f, "<tag k='highway' v='%s'/>", kHighway[link.roadClass < 5 ? link.roadClass : 4]);
        // Said either way: a motorway is one-way unless tagged otherwise.
        fprintf(f, "<tag k='oneway' v='%s'/>", (link.flags & MAPDATA_LINK_ONEWAY) ? "yes" : "no");
        fprintf(f, "<tag k='maxspeed' v='%u'/></way>\n", link.speed);
    }
    uint32_t relation = 1;
    for (uint32_t v = 0; v < g.nodeCount; ++v)
        for (uint32_t i = g.inFirst[v]; i < g.inFirst[v + 1]; ++i)
            for (uint32_t j = g.outFirst[v]; j < g.outFirst[v + 1]; ++j)
                if (!MapData_IsTurnAllowed(g.inEdges[i].link, v, g.outEdges[j].link))
                    fprintf(f,
                            "<relation id='%u' version='1'><member type='way' ref='%u' role='from'/>"
                            "<member type='node' ref='%u' role='via'/><member type='way' ref='%u' role='to'/>"
                            "<tag k='type' v='restriction'/><tag k='restriction' v='no_straight_on'/></relation>\n",
                            relation++, g.inEdges[i].link + 1, v + 1, g.outEdges[j].link + 1);
    fprintf(f, "</osm>\n");
    const bool ok = fclose(f) == 0 && rename(part.c_str(), out.c_str()) == 0;
    const uint32_t nodes = g.nodeCount, ways = g.linkCount;
    MapData_Close();
    if (!ok) {
        fprintf(stderr, "navi_osm_export: cannot write %s\n", out.c_str());
        return 1;
    }
    printf("navi_osm_export: %u nodes, %u ways, %u turn restrictions -> %s\n", nodes, ways, relation - 1, out.c_str());
    return 0;
}
