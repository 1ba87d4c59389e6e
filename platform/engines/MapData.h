// The map data set shared by the engines (route, guidance, map matching, map view, search).
//
// MapData_Open maps the road graph and its spatial grid read-only from the graph file made
// with the map beside the database ("navi_map.graph"; a missing, cut or foreign one is
// refused), and loads names, areas, categories, brands and cameras into memory once;
// afterwards every query is a read and may run on any number of threads at the same time.
// Points of interest and the name index stay in the file and are read through one read-only
// SQLite connection per calling thread. Opens are counted: each engine opens at its start and
// closes at its stop, and the data goes away with the last close (after the engines stopped).
//
// Positions are map positions: longitude then latitude, in 1/2560 arc-second. Texts delivered
// to callers are GBK. Calls return 0 (or a count) on success and -1 when the data is absent
// or an argument is bad, unless noted.
#pragma once

#include <cstddef>
#include <cstdint>

enum { MAPDATA_UNITS_PER_DEGREE = 9216000 };

struct MapDataPoint {
    int32_t x;
    int32_t y;
};

struct MapDataRect {
    int32_t minX, minY, maxX, maxY;   // inclusive
};

// Road classes: 0 highway, 1 city expressway, 2 arterial, 3 secondary road, 4 local street.
enum {
    MAPDATA_CLASS_HIGHWAY = 0,
    MAPDATA_CLASS_CITY_EXPRESSWAY = 1,
    MAPDATA_CLASS_ARTERIAL = 2,
    MAPDATA_CLASS_SECONDARY = 3,
    MAPDATA_CLASS_LOCAL = 4,
};

// Link flags.
enum {
    MAPDATA_LINK_ONEWAY = 0x01,         // passable from the from node to the to node only
    MAPDATA_LINK_TOLL = 0x02,
    MAPDATA_LINK_FERRY = 0x04,
    MAPDATA_LINK_CLOSED_HOURS = 0x08,   // closed between closedFrom and closedTo
};

struct MapDataLink {
    uint32_t fromNode;
    uint32_t toNode;
    uint32_t length;       // metres
    uint32_t nameId;       // 0: no name
    uint32_t areaCode;     // district the link lies in
    uint32_t shapeFirst;   // first of its points in MapDataGraph::shapePoints
    uint16_t shapeCount;   // from node, bends, to node: at least 2
    uint8_t roadClass;
    uint8_t speed;         // km/h
    uint8_t flags;
    uint8_t reserved;
    uint16_t closedFrom;   // minutes after midnight
    uint16_t closedTo;
    MapDataRect bounds;
};

// One way of travelling a link out of (or into) a node.
struct MapDataEdge {
    uint32_t link;
    uint32_t node;      // the node at the other end of the link
    uint32_t reverse;   // 1: the link is travelled from its to node to its from node
};

// What a read of a damaged record gives (an empty one) after reporting the damage, once per
// opened map: see MapDataGraph.
const MapDataPoint& MapData_BadNode(uint32_t node);
const MapDataLink& MapData_BadLink(uint32_t link);
const MapDataEdge& MapData_BadEdge(uint32_t edge);
void MapData_BadRange(uint32_t node);

// Arrays indexed by node and link id; valid until the last MapData_Close.
// The ids inside the records come from the map's graph file, which is not read whole at
// start to check them: read the records through the accessors, which bound every id. A record
// out of range, or naming a node, shape point or edge out of range, reads as an empty one
// (a link without points between nodes 0, an edge of link 0 to node 0, no edges at a node)
// and the damage is reported.
struct MapDataGraph {
    uint32_t nodeCount;
    uint32_t linkCount;
    const MapDataPoint* nodes;
    const MapDataLink* links;
    const MapDataPoint* shapePoints;
    const uint32_t* outFirst;         // nodeCount + 1 entries; edges leaving node n are
    const MapDataEdge* outEdges;      // outEdges[outFirst[n]] .. outEdges[outFirst[n + 1] - 1]
    const uint32_t* inFirst;          // edges arriving at node n, `node` being where they come from
    const MapDataEdge* inEdges;
    uint32_t outEdgeCount;
    uint32_t inEdgeCount;
    uint32_t shapePointCount;

    const MapDataPoint& Node(uint32_t n) const { return n < nodeCount ? nodes[n] : MapData_BadNode(n); }
    // A link whose nodes lie in the graph and whose 2 or more shape points lie in shapePoints.
    const MapDataLink& Link(uint32_t id) const {
        if (id < linkCount) {
            const MapDataLink& l = links[id];
            if (l.fromNode < nodeCount && l.toNode < nodeCount && l.shapeCount >= 2 && l.shapeFirst <= shapePointCount &&
                l.shapeCount <= shapePointCount - l.shapeFirst)
                return l;
        }
        return MapData_BadLink(id);
    }
    const MapDataEdge& OutEdge(uint32_t e) const { return Edge(outEdges, outEdgeCount, e); }
    const MapDataEdge& InEdge(uint32_t e) const { return Edge(inEdges, inEdgeCount, e); }
    // The edges leaving (arriving at) node n: [*first, *last).
    void OutRange(uint32_t n, uint32_t* first, uint32_t* last) const { Range(outFirst, outEdgeCount, n, first, last); }
    void InRange(uint32_t n, uint32_t* first, uint32_t* last) const { Range(inFirst, inEdgeCount, n, first, last); }

private:
    const MapDataEdge& Edge(const MapDataEdge* edges, uint32_t count, uint32_t e) const {
        if (e < count) {
            const MapDataEdge& r = edges[e];
            if (r.link < linkCount && r.node < nodeCount && r.reverse <= 1) return r;
        }
        return MapData_BadEdge(e);
    }
    void Range(const uint32_t* heads, uint32_t count, uint32_t n, uint32_t* first, uint32_t* last) const {
        *first = *last = 0;
        if (n >= nodeCount) return;
        const uint32_t a = heads[n], b = heads[n + 1];
        if (a <= b && b <= count) *first = a, *last = b;
        else MapData_BadRange(n);
    }
};

struct MapDataVersion {
    char text[32];     // e.g. "DEMO-2026.12"
    uint32_t number;   // e.g. 202612
};

struct MapDataSnap {
    uint32_t link;
    uint32_t segment;       // index of the shape segment the point lies on
    MapDataPoint point;     // nearest point of the link
    double distance;        // metres from the query point
    double offset;          // metres along the link from its from node
};

enum { MAPDATA_NAME_ROAD = 1, MAPDATA_NAME_POI = 2, MAPDATA_NAME_AREA = 3 };

struct MapDataName {
    uint32_t kind;
    const char* text;       // GBK
    const char* initials;   // pinyin initials, upper-case ASCII
};

struct MapDataArea {
    uint32_t code;     // national division code, e.g. 110101
    uint32_t parent;   // 0 for a province
    uint32_t level;    // 1 province, 2 city, 3 district
    uint32_t nameId;
    const char* name;  // GBK
    MapDataRect bounds;
};

struct MapDataCategory {
    uint16_t code;     // level 1 in 0xF000, level 2 in 0x0FE0, level 3 in 0x001F
    const char* name;  // GBK
};

struct MapDataBrand {
    uint16_t code;
    uint16_t category;   // the category of its outlets
    const char* name;    // GBK
};

// Filters of a point-of-interest query; a query matches what passes every filter it names.
enum {
    MAPDATA_POI_RECT = 0x01,       // inside `rect`
    MAPDATA_POI_RADIUS = 0x02,     // within `radius` metres of `centre`; results nearest first
    MAPDATA_POI_CATEGORY = 0x04,   // (category & categoryMask) == (poi category & categoryMask)
    MAPDATA_POI_BRAND = 0x08,
    MAPDATA_POI_AREA = 0x10,       // inside the province, city or district `areaCode`
    MAPDATA_POI_NAME = 0x20,       // named `nameId`
    MAPDATA_POI_ID = 0x40,
};

struct MapDataPoiQuery {
    uint32_t filters;
    MapDataRect rect;
    MapDataPoint centre;
    uint32_t radius;
    uint16_t category;
    uint16_t categoryMask;   // 0xF000 level 1, 0xFFE0 level 2, 0xFFFF exact
    uint16_t brand;
    uint32_t areaCode;
    uint32_t nameId;
    uint32_t id;
};

struct MapDataPoi {
    uint32_t id;
    uint16_t category;
    uint16_t brand;      // 0: none
    uint32_t nameId;
    uint32_t areaCode;
    MapDataPoint position;
    uint32_t distance;   // metres from the query centre (radius queries), else 0
    char name[128];      // GBK, NUL-terminated
    char address[128];
    char telephone[32];
};

// Camera kinds: 1 speed camera, 2 red-light camera.
struct MapDataCamera {
    uint32_t id;
    MapDataPoint position;
    uint16_t heading;     // direction of travel it watches, degrees clockwise from north
    uint8_t kind;
    uint8_t speedLimit;   // km/h
    uint32_t link;
    uint32_t distance;    // metres from the query point
};

// Lifecycle. A null or empty path opens the default one. A missing or damaged file leaves the
// data absent and writes one line to the platform error report.
int MapData_Open(const char* path);
void MapData_Close();
// Tests: the bytes of the page cache of the calling thread's connection to the map data (-1 none).
int64_t MapData_Test_ThreadCacheBytes();
int MapData_IsOpen();   // 1 when loaded
int MapData_GetDefaultPath(char* buffer, size_t size);   // <program folder>/MapData/navi_map.db
int MapData_GetLastError(char* buffer, size_t size);     // reason of the last failed open, or of the
                                                         // first damaged record read since; or ""

int MapData_GetVersion(MapDataVersion* out);
const MapDataGraph* MapData_GetGraph();   // null when absent
// The smallest rectangle that holds every node of the graph; -1 when absent or without nodes.
int MapData_GetNodeBounds(MapDataRect* out);

// Points of a link from its from node to its to node.
int MapData_GetLinkShape(uint32_t link, const MapDataPoint** points, uint32_t* count);
// Metres from the from node of a link to the point of it nearest (x, y), and the link's length
// in metres; -1 (both 0) for an unknown link or one without a shape.
int MapData_OffsetOnLink(uint32_t link, int32_t x, int32_t y, double* offset, double* length);
// Nearest link to a point, however far the point is from the roads.
int MapData_SnapToRoad(int32_t x, int32_t y, MapDataSnap* out);
// Nearest point of one link to a point; -1 for an unknown link or one without a shape.
int MapData_SnapToLink(uint32_t link, int32_t x, int32_t y, MapDataSnap* out);
// Links whose bounds meet the rectangle, ascending; returns how many there are (which may be
// more than `max`, of which the first `max` are written).
int MapData_GetLinksInRect(const MapDataRect* rect, uint32_t* links, int max);
// By link: its road class and flags, packed apart from the link records for the callers that
// go through every link (linkCount entries; null when the data is absent).
struct MapDataLinkClass {
    uint8_t roadClass;
    uint8_t flags;   // MAPDATA_LINK_*
};
const MapDataLinkClass* MapData_GetLinkClasses();

// The links' spatial grid as the map view draws from it, mapped from the graph file: cells of
// 2^MAPDATA_GRID_SHIFT units holding the links whose bounds meet them (ascending ids), the
// links that meet more than MAPDATA_GRID_MAX_CELLS cells in a list of their own, and by link
// its bounds, what a frame reads of it and its name id, packed apart from the link records.
enum { MAPDATA_GRID_SHIFT = 16, MAPDATA_GRID_MAX_CELLS = 64 };

struct MapDataGridCell {
    uint64_t key;     // column << 32 | row, both as unsigned 32-bit numbers; cells ascending
    uint32_t first;   // into cellLinks
    uint32_t count;
};

struct MapDataLinkLook {
    uint32_t shapeFirst;
    uint16_t shapeCount;
    uint8_t roadClass;
    uint8_t named;   // 1 when it has a name
};

struct MapDataLinkGrid {
    uint32_t cellCount;
    const MapDataGridCell* cells;
    const uint32_t* cellLinks;
    uint32_t wideCount;
    const uint32_t* wideLinks;
    const MapDataRect* bounds;       // by link
    const MapDataLinkLook* looks;    // by link
    const uint32_t* names;           // by link: its name id, 0 none
};

// Null when the data is absent or the grid's records are damaged (checked at the first call,
// reported once). Every id and shape range in it is valid.
const MapDataLinkGrid* MapData_GetLinkGrid();

// 1 when turning from one link into the other at the node is allowed (also when the data is
// absent), 0 when restricted.
int MapData_IsTurnAllowed(uint32_t fromLink, uint32_t viaNode, uint32_t toLink);

int MapData_GetName(uint32_t nameId, MapDataName* out);
int MapData_GetLinkName(uint32_t link, char* buffer, size_t size);   // "" for an unnamed link

// The deepest area that contains the point.
int MapData_GetAreaAt(int32_t x, int32_t y, MapDataArea* out);
int MapData_GetAreaByCode(uint32_t code, MapDataArea* out);
int MapData_GetAreas(const MapDataArea** list, uint32_t* count);   // ascending codes
int MapData_GetCategories(const MapDataCategory** list, uint32_t* count);
int MapData_GetBrands(const MapDataBrand** list, uint32_t* count);

// Points of interest; returns the number written (at most `max`), ascending ids unless nearest first.
int MapData_QueryPois(const MapDataPoiQuery* query, MapDataPoi* out, int max);

// The places of `count` ids in one pass, each as MapData_QueryPois gives it: out[k] is the
// place of ids[k] and found[k] 1, or found[k] 0 when there is no place of that id (out[k] then
// zeroed). Returns the number found, -1 when the data is absent or an argument is bad.
int MapData_GetPois(const uint32_t* ids, int count, MapDataPoi* out, uint8_t* found);

// Every point of interest a query can find, ascending ids, handed to `visit` one at a time
// (the record lives only during the call), for a caller that keeps them in memory; a nonzero
// return of `visit` stops. Returns the number visited.
int MapData_ForEachPoi(int (*visit)(const MapDataPoi* poi, void* context), void* context);

// Name index: ids of names that contain the GBK keyword as consecutive characters, in the
// name text (field 0) or the pinyin initials (field 1); `kindMask` has bit (1 << kind) set for
// the kinds wanted. Returns the number of ids written, ascending.
enum { MAPDATA_FIELD_TEXT = 0, MAPDATA_FIELD_INITIALS = 1 };
int MapData_SearchNames(const char* keyword, int field, uint32_t kindMask, uint32_t* nameIds, int max);

// Cameras within `radius` metres, nearest first; returns the number written.
int MapData_GetCamerasNear(int32_t x, int32_t y, uint32_t radius, MapDataCamera* out, int max);

// Great-circle distance in metres; needs no data.
double MapData_Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// ---- Guidance records: lanes, road signs and zones (MapDataGuide.cpp) ------------------------
// Made into the graph file with the map and read there, where they lie; a data set without
// them simply has none. Calls return -1 when the data is absent or an argument is bad.

// Lane bits, one byte per lane.
enum {
    MAPDATA_LANE_STRAIGHT = 0x01,
    MAPDATA_LANE_LEFT = 0x02,
    MAPDATA_LANE_RIGHT = 0x04,
    MAPDATA_LANE_UTURN = 0x08,
    MAPDATA_MAX_LANES = 16,
};

// The lanes on which one road leads into a junction.
struct MapDataLanes {
    uint32_t node;       // the junction
    uint32_t fromLink;   // the road the lanes are on
    uint32_t count;      // 1 .. MAPDATA_MAX_LANES
    uint8_t lanes[MAPDATA_MAX_LANES];   // MAPDATA_LANE_* of each lane, leftmost first
};

// Sign codes of the demo data.
enum { MAPDATA_SIGN_CROSSROADS = 14, MAPDATA_SIGN_PEDESTRIANS = 23, MAPDATA_SIGN_CHILDREN = 28 };

struct MapDataSign {
    uint32_t id;
    uint32_t link;
    uint32_t reverse;    // 1: for the traffic from the link's to node to its from node
    uint32_t offset;     // metres from where that traffic enters the link
    uint32_t code;       // MAPDATA_SIGN_*
    MapDataPoint position;
};

// Zone kinds; the picture is the warning picture the guidance shows for it.
enum { MAPDATA_ZONE_SPEED_CHECK = 1, MAPDATA_ZONE_SCHOOL = 2, MAPDATA_ZONE_ACCIDENTS = 3 };

struct MapDataZone {
    uint32_t id;
    uint32_t kind;         // MAPDATA_ZONE_*
    uint32_t picture;
    uint32_t speedLimit;   // km/h, 0 none
    MapDataPoint position; // a point inside the zone
    uint32_t linkCount;    // the links it covers, in both directions of travel
};

// The lanes of a junction approach: 0, or -1 when it has none.
int MapData_GetLanes(uint32_t node, uint32_t fromLink, MapDataLanes* out);
// Signs on a link, ascending ids; returns how many there are (of which the first `max` are written).
int MapData_GetSigns(uint32_t link, MapDataSign* out, int max);
// Zones that cover a link, ascending ids; returns how many there are (first `max` written).
int MapData_GetZonesOfLink(uint32_t link, uint32_t* zoneIds, int max);
int MapData_GetZone(uint32_t id, MapDataZone* out);
// The file of the open data set and a number that changes with every open (-1 when absent).
int MapData_GetOpenFile(char* buffer, size_t size, uint64_t* generation);
// ---- End of the guidance records --------------------------------------------------------------

// ---- Point details: a description (GBK) and a picture of some places ------------------------------
struct MapDataPoiDetail {
    uint32_t id;                  // the place
    uint32_t descriptionLength;   // bytes, without a NUL
    uint32_t pictureLength;       // bytes of the stored picture, 0 for none
};
// The places with details, ascending ids; returns how many there are (first `max` written),
// 0 for a data set without them, -1 without data.
int MapData_GetPoiDetails(MapDataPoiDetail* out, int max);
// Copies the description and the picture of place `id` when their stored lengths are the
// given ones (a buffer may be null when its length is 0); -1, with nothing written, otherwise.
int MapData_ReadPoiDetail(uint32_t id, char* description, uint32_t descriptionLength, void* picture,
                          uint32_t pictureLength);

