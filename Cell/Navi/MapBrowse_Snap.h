// The two diagnostics batches that run inside map browsing: the batch map export
// ("SnapFile.txt" -> one screen image per zoom step of every listed point in
// "SnapFile/") and the route-snapshot batch ("RcSnapShotFile.txt": one line of two map
// codes per route, whose picture the route-calculation screen saves). Both run on the UI
// thread from the map browse screen's show step and block it while they work.
#pragma once

#include <cstddef>
#include <cstdint>

class Cell_ViewBase;
class UIListItem;

// One parsed line of the export list; a field that was not there stays 0.
struct SnapPoint {
    int32_t id;
    int32_t x;
    int32_t y;
};

// One valid line of the route-snapshot list: its number and both map codes as written
// (eleven characters with the dashes, NUL-terminated).
struct RouteSnapLine {
    int32_t index;
    char start[12];
    char dest[12];
};

enum {
    SNAP_LINE_SIZE = 128,       // the export list's read buffer
    ROUTE_SNAP_LINE_SIZE = 30,  // a route-snapshot line is read 29 characters at most
    ROUTE_SNAP_EVENT = 0x20005, // posted to the screen when the route calculation started
    SNAP_LAST_LEVEL = 34,       // the coarsest scale level that is exported
};

// The waits between the steps (the map settles before it is captured); tests put in
// their own so that they do not wait.
typedef void (*SnapSleepFn)(uint32_t milliseconds);
void MapBrowse_SetSnapSleep(SnapSleepFn sleep);   // null: the real sleep

// Reads `length` bytes of `line` at most (a NUL ends it sooner).
SnapPoint MapBrowse_ParseSnapLine(const char* line, size_t length);
// Positions 4-14 and 16-26 hold map codes "AAA-AAA-AAA" (A to Z, 0 to 9).
bool MapBrowse_IsMapCodeAt(const char* line, size_t length, size_t at);
// 0 on success; 1 the number, 2 the start code, 3 the destination code is malformed.
int MapBrowse_ParseRouteSnapLine(const char* line, size_t length, RouteSnapLine* out);

// The batch map export; runs to the end of the list or the first failure.
int MapBrowse_ExportSnapFiles(Cell_ViewBase& screen);
// Takes the next line of the route-snapshot list kept by the common library.
int MapBrowse_RunRouteSnapLine(Cell_ViewBase& screen);
// Decodes a map code as written (with dashes) into `item` through the location-code
// library; shows text 33 when it does not decode. 0 when it decoded.
int MapBrowse_DecodeMapCode(Cell_ViewBase& screen, const char* code, UIListItem* item);
// The route-calculation screen's picture of the current route-snapshot line, "N.A至B.bmp"
// or, when the route could not be calculated, "N.A至B算路失败.bmp" (UTF-8 names) in the
// program folder. 0 when written; -1 when there was no capture; -2 when the file could
// not be created (the batch is then ended).
int MapBrowse_SaveRouteSnapImage(bool calculated);
