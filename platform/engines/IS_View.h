// Map-view engine: three views (engine view numbers 1, 2, 3), each drawing on a thread of
// its own into the graphics surface attached to it: the map data's areas, roads by class
// with their names, points of interest by the display masks, the displayed courses, the map
// marks, result icons and the vehicle, north-up 2D (mode 1), heading-up 2D (mode 2) or a
// perspective 3D view (mode 3), in day or night colours.
//
// A redraw request only queues work and returns; the view's thread draws, animates scroll,
// drag, route scroll and zoom, follows the matched vehicle position by itself, and collects
// its status bits until IS_View_GetStatus reads them. It then calls the notification callback
// registered for the view, holding no lock of its own.
//
// Scale values are the ground length of the 100-pixel scale bar in centimetres (2500 = 25 m).
// Map positions are longitude then latitude in 1/2560 arc-second. Directions are 16 bits,
// 65536 = 360 degrees; map rotations are compass bearings (0 north, clockwise), screen
// directions of GetDirectionInfo have 16384 pointing straight up. A map direction (GetDirection,
// DirectionBetween, the one redraw reason 6 turns to, a scroll's direction) is counted as the
// platform counts directions (VKL_Fenrik_VectorDirection: from east, counter-clockwise): north
// up reads 16384, east up 0, so a map direction is 16384 less the rotation, and the compass's
// turn, the direction less 16384, is the rotation's negative.
// Results: 0 on success, -1 on bad input or a view that cannot do it, unless stated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/engines/IS_ViewRecords.h"

struct GFX_Surface;

enum {
    IS_VIEW_COUNT = 3,              // engine views 1..3
    IS_VIEW_SCALE_BAR_PIXELS = 100,
    IS_VIEW_MAX_MARKS = VIEW_MARK_ITEM_COUNT,
    IS_VIEW_MAX_ICONS = 100,
    IS_VIEW_MAX_PICKS = 100,
};

// Status bits collected per view (IS_View_GetStatus).
enum : uint32_t {
    IS_VIEW_ST_MOVING = 0x20,          // a scroll, drag, route scroll or zoom is running (level)
    IS_VIEW_ST_ROUTE_POINT = 0x400,    // a route scroll stopped at a route point
    IS_VIEW_ST_ROTATED = 0x200,        // the map direction changed while following
    IS_VIEW_ST_SCALE_STEP = 0x800,     // a frame at a new scale was drawn while zooming
    IS_VIEW_ST_ROAD_KIND = 0x2000,     // following: the vehicle is on a road of another kind
    IS_VIEW_ST_GUIDE_DATA = 0x8000,    // junction picture data became ready
    IS_VIEW_ST_ZOOM_END = 0x20000,     // the zoom animation was stopped
    // Following, on a road: a crossing (a node where three or more links meet) came within
    // reach ahead (the reach grows with the road kind), or the vehicle appeared that close to
    // it already; back on the road once the vehicle is clear of that crossing again.
    IS_VIEW_ST_CROSSING_AHEAD = 0x40000,
    IS_VIEW_ST_BACK_ON_ROAD = 0x80000,
    IS_VIEW_ST_AT_CROSSING = 0x100000,
};

// Handed once before IS_View_Initialize (52 bytes). The POI code list travels as a handle
// (IS_View_RegisterCodeList) so that the record keeps its 32-bit field.
struct ViewParamBlock {
    uint32_t word0;          // 0
    uint32_t word4;          // 4
    uint32_t poiCodeCount;
    uint32_t poiCodeList;    // handle of the list
    uint16_t tag;            // 346
    uint16_t zero;
    int32_t range500[4];     // left, bottom, right, top
    int32_t range1000[4];
};
static_assert(sizeof(ViewParamBlock) == 52, "view parameter block");
static_assert(offsetof(ViewParamBlock, tag) == 16 && offsetof(ViewParamBlock, range1000) == 36,
              "view parameter block");

// Read by IS_View_GetStatus (40 bytes).
struct ViewStatus {
    uint16_t kind;           // reason of the last frame drawn
    uint16_t spare2;
    uint32_t bits;
    uint8_t spare8[14];
    uint16_t direction;      // 22: map direction
    uint16_t itemId;         // 24
    uint16_t spare26;
    uint32_t drawnCounter;   // 28: frames drawn
    uint32_t guideCounter;   // 32: frames drawn, as the overlays record it
    uint16_t roadKind;       // 36: road class of the road the followed vehicle is on (0 highway..4 local)
    uint16_t spare38;
};
static_assert(sizeof(ViewStatus) == 40 && offsetof(ViewStatus, direction) == 22 &&
              offsetof(ViewStatus, drawnCounter) == 28 && offsetof(ViewStatus, roadKind) == 36,
              "view status block");

struct IS_ViewPoint {
    int32_t x;
    int32_t y;
};

// Result icons: u16 count, then count entries.
struct IS_ViewIcon {
    int32_t x;
    int32_t y;
    uint16_t icon;
    uint16_t spare;
};
struct IS_ViewIconList {
    uint16_t count;
    uint16_t spare;
    IS_ViewIcon icons[IS_VIEW_MAX_ICONS];
};
static_assert(sizeof(IS_ViewIcon) == 12 && offsetof(IS_ViewIconList, icons) == 4, "icon list");

// A picked object (344 bytes).
struct IS_ViewPickItem {
    uint32_t kind;   // 1 point of interest, 2 road, 0x80000 map mark, 0x200000 result icon
    uint32_t id;
    uint8_t data8[8];
    uint8_t data64[64];
    uint8_t data256[256];
    uint8_t tail[8];
};
static_assert(sizeof(IS_ViewPickItem) == 344 && offsetof(IS_ViewPickItem, data256) == 80, "pick item");

// Road name query: {u16 road class + 1 (0 any), x, y, rectangle}; name {u16 bytes, GBK}.
struct IS_ViewRoadQuery {
    uint16_t roadKind;
    uint16_t spare;
    int32_t x, y;
    int32_t left, bottom, right, top;
};
struct IS_ViewRoadName {
    uint16_t length;
    char text[52];
};
static_assert(sizeof(IS_ViewRoadQuery) == 28 && sizeof(IS_ViewRoadName) == 54, "road name blocks");

typedef void (*IS_View_NotifyCallback)(uint32_t message);

// ---- Lifecycle ------------------------------------------------------------------------------------
uint32_t IS_View_RegisterCodeList(const uint32_t* codes);   // handle for ViewParamBlock
int IS_View_SetParams(const ViewParamBlock* block);
int IS_View_Initialize(uint32_t mode, const int32_t* scrollRange4);   // opens the map data
int IS_View_Start(void);
int IS_View_Stop(void);           // every view detached, threads ended
int IS_View_Uninitialize(void);
int IS_View_RegisterNotify(uint32_t ev, uint32_t message, IS_View_NotifyCallback callback);
int IS_View_UnregisterNotify(uint32_t ev, uint32_t message, IS_View_NotifyCallback callback);

// ---- Views ------------------------------------------------------------------------------------
int IS_View_AttachSurface(uint32_t ev, GFX_Surface* surface);   // 0 attached; the thread starts
int IS_View_DetachView(uint32_t ev);                          // waits for the thread to end
int IS_View_Pause(uint32_t ev);
int IS_View_Resume(uint32_t ev);
int IS_View_GetStatus(uint32_t ev, ViewStatus* status);       // takes the collected bits
int IS_View_Redraw(uint32_t ev, uint8_t reason, const void* data, uint32_t flag);
int IS_View_SetViewState(uint32_t ev, const ViewStateBlock* block);
int IS_View_SetPosition(uint32_t ev, const ViewPosition* position, uint32_t grown);
int IS_View_SetSubViewPosition(uint32_t ev, const ViewPosition* position, uint32_t grown);
int IS_View_SetDisplayProperty(uint32_t ev, uint32_t kind, const uint8_t* block);
int IS_View_ZoomAnimStart(uint32_t ev, uint32_t direction);   // 1 in, 2 out
int IS_View_ZoomAnimStop(uint32_t ev);
int IS_View_SetPalette(uint32_t ev, const uint8_t* bytes3);
int IS_View_SetMarks(uint32_t ev, const MapMarkItem* items, int32_t count);
int IS_View_SetSharedOption(uint32_t word);
int IS_View_GetSharedOption(uint32_t* a, uint32_t* b);
int IS_View_SetResultIcons(uint32_t ev, const IS_ViewIconList* list);
int IS_View_ClearResultIcons(uint32_t ev);
int IS_View_ShowAreaRect(int32_t on, const int32_t* rect4);   // main map
int IS_View_ShowItems(int32_t on, const void* data, const void* list);
int IS_View_Highlight(uint32_t ev, const uint8_t* item32, const uint8_t* style8);
int IS_View_HideHighlight(uint32_t ev);
int IS_View_SetGuideDisplay(uint32_t mask);
int IS_View_SetSwitch(uint32_t ev, uint32_t value);
int IS_View_SetOption(uint32_t ev, uint32_t value);
int IS_View_Probe(uint32_t a, uint32_t b, uint32_t c, uint32_t d);   // nonzero while started
// Spare operations without effect: each refuses (-1), whatever the words.
int IS_View_AuxA(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
int IS_View_AuxB(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
int IS_View_AuxC(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

// ---- Queries (on the caller's thread) ---------------------------------------------------------
int IS_View_GetCenter(uint32_t ev, IS_ViewPoint* point);
int IS_View_GetDirection(uint32_t ev, uint16_t* direction);
int IS_View_ScreenToMap(uint32_t ev, int32_t x, int32_t y, IS_ViewPoint* point);
int IS_View_MapToScreen(uint32_t ev, const IS_ViewPoint* point, IS_ViewPoint* screen);
int IS_View_HasData(int32_t x, int32_t y, uint32_t scaleValue, uint32_t zoom);   // 1 or 0
uint32_t IS_View_FitScale(const int32_t* size2, const int32_t* screen2, int32_t centreY);
int IS_View_AdjustFit(uint32_t value, const IS_ViewPoint* centre, int32_t* out2);
int IS_View_DirectionBetween(uint16_t* direction, const IS_ViewPoint* a, const IS_ViewPoint* b);
int32_t IS_View_Cos(uint16_t angle);   // 8192 = 1
int32_t IS_View_Sin(uint16_t angle);
int IS_View_GetDirectionInfo(uint32_t ev, uint8_t* block48);
int IS_View_GetRouteItemA(uint32_t ev, int32_t* out2, uint16_t* local);
int IS_View_GetRouteItemB(uint32_t ev, int32_t* out2, uint16_t* local);
int IS_View_PickStart(uint32_t ev, const int32_t* block8words, uint32_t kinds);
int IS_View_PickGet(uint32_t ev, int32_t max, int32_t* count, IS_ViewPickItem* items);
int IS_View_PickEnd(uint32_t ev);
int IS_View_GetRoadName(uint32_t ev, const IS_ViewRoadQuery* query, IS_ViewRoadName* name,
                        uint8_t* info24);
int IS_View_QueryArea(uint32_t ev, const uint8_t* block36, uint32_t a, uint32_t b);

// ---- Junction pictures (guidance sub-view) ----------------------------------------------------
int IS_View_GuideDataCommand(uint32_t command, const void* request);   // 18 prepare, 21 release
int IS_View_GetGuideDataState(void* block, int32_t* state, uint32_t sequence, uint32_t pointId);
int IS_View_SetGuideRoads(uint32_t ev, const void* list92, uint32_t ahead, uint32_t is3D);
int IS_View_ClearGuideRoads(uint32_t ev);

// ---- Tests ------------------------------------------------------------------------------------
// Adds status bits to a view as if it had produced them (and calls its callback when asked).
int IS_View_Test_InjectStatus(uint32_t ev, uint32_t bits, uint16_t kind, uint16_t direction,
                              uint16_t itemId, uint16_t roadKind, int32_t notify);
// Waits until the view has drawn more than `frames` frames and is idle; -1 on timeout.
int IS_View_Test_WaitFrames(uint32_t ev, uint32_t frames, uint32_t timeoutMs);
uint32_t IS_View_Test_GetFrames(uint32_t ev);
// Waits until the view has drawn everything it was told so far (a motion may go on); -1 on
// timeout.
int IS_View_Test_WaitDrawn(uint32_t ev, uint32_t timeoutMs);
// 1 while the view itself scrolls, drags, runs along the route or zooms; its status bits and
// their notice, which tell the same to the program, are left alone.
int IS_View_Test_Moving(uint32_t ev);
// Links the last frame drew (road segments on screen).
uint32_t IS_View_Test_LastSegments(uint32_t ev);
// Frames drawn in this many bands of rows side by side (1 to 4; 4 by default).
void IS_View_Test_SetFrameBands(int bands);
