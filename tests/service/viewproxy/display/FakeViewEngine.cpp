/*
 * Stands in for the map-view engine by defining its IS_View_ functions with bodies that draw
 * nothing. Many of them write one text line to a shared log, which a test reads back through Calls
 * or CallsOf. Some also copy their input into the object behind LastInput, or return a result the
 * test has set through Answers. This state is global to the process, and Clear empties only the
 * log, so answers and last inputs carry over until a test resets them.
 */
#include "tests/service/viewproxy/display/FakeViewEngine.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/engines/IS_View.h"

namespace fake_view {
namespace {
// Guards the log only. Answers and LastInput hand out plain references, so set answers before the
// calls that use them and read inputs after those calls are done.
std::mutex g_lock;
std::vector<std::string> g_calls;
Results g_results;
Last g_last;

// The attribute makes the compiler check the arguments against the format string.
void Note(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Note(const char* fmt, ...) {
    // Longer text is cut to 159 characters plus the terminator. Formatting happens before the lock
    // is taken, so only the append is serialised.
    char line[160];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    std::lock_guard<std::mutex> g(g_lock);
    g_calls.push_back(line);
}
}  // namespace

Results& Answers() { return g_results; }
Last& LastInput() { return g_last; }

void Clear() {
    std::lock_guard<std::mutex> g(g_lock);
    g_calls.clear();
}

// Returns a copy, so a test can walk it while further calls are being logged.
std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> g(g_lock);
    return g_calls;
}

// Matches from the start of the line: "Position" does not find "SubPosition 2 ...", but "Redraw 1"
// also finds "Redraw 10 ...". End the prefix with a space to pin the view number.
std::vector<std::string> CallsOf(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : Calls())
        if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
}

}  // namespace fake_view

using fake_view::Note;
using fake_view::g_last;
using fake_view::g_results;

uint32_t IS_View_RegisterCodeList(const uint32_t*) { return 1; }
int IS_View_SetParams(const ViewParamBlock*) { return 0; }
int IS_View_Initialize(uint32_t, const int32_t*) { return 0; }
int IS_View_Start(void) { return 0; }
int IS_View_Stop(void) { return 0; }
int IS_View_Uninitialize(void) { return 0; }
// The callback is dropped, so no notification ever arrives from here; a test has to call the
// handler itself.
int IS_View_RegisterNotify(uint32_t, uint32_t, IS_View_NotifyCallback) { return 0; }
int IS_View_UnregisterNotify(uint32_t, uint32_t, IS_View_NotifyCallback) { return 0; }
int IS_View_AttachSurface(uint32_t, GFX_Surface*) { return 0; }
int IS_View_DetachView(uint32_t) { return 0; }
int IS_View_Pause(uint32_t ev) {
    Note("Pause %u", ev);
    return 0;
}
int IS_View_Resume(uint32_t ev) {
    Note("Resume %u", ev);
    return 0;
}
int IS_View_GetStatus(uint32_t, ViewStatus* status) {
    if (status) *status = ViewStatus{};
    return 0;
}
int IS_View_Redraw(uint32_t ev, uint8_t reason, const void*, uint32_t flag) {
    Note("Redraw %u %u %u", ev, reason, flag);
    return 0;
}
int IS_View_SetViewState(uint32_t ev, const ViewStateBlock*) {
    Note("ViewState %u", ev);
    return 0;
}
// View, rectangle, then the grown flag: "Position 1 0,0,320,240 0".
int IS_View_SetPosition(uint32_t ev, const ViewPosition* p, uint32_t grown) {
    Note("Position %u %u,%u,%u,%u %u", ev, p->screenX, p->screenY, p->screenW, p->screenH, grown);
    return 0;
}
int IS_View_SetSubViewPosition(uint32_t ev, const ViewPosition* p, uint32_t grown) {
    Note("SubPosition %u %u,%u,%u,%u %u", ev, p->screenX, p->screenY, p->screenW, p->screenH, grown);
    return 0;
}
int IS_View_SetDisplayProperty(uint32_t ev, uint32_t kind, const uint8_t*) {
    Note("Property %u %u", ev, kind);
    return 0;
}
int IS_View_ZoomAnimStart(uint32_t, uint32_t) { return 0; }
int IS_View_ZoomAnimStop(uint32_t) { return 0; }
int IS_View_SetPalette(uint32_t ev, const uint8_t* b) {
    std::memcpy(g_last.palette, b, 3);
    Note("Palette %u %u,%u,%u", ev, b[0], b[1], b[2]);
    return 0;
}
int IS_View_SetMarks(uint32_t ev, const MapMarkItem* items, int32_t count) {
    g_last.markCount = count;
    // Only the first 40 items are kept, while markCount holds the full count: 45 items give
    // markCount 45 and entries 0 to 39. Entries past a shorter later list keep their old values,
    // so read no further than markCount.
    for (int32_t i = 0; i < count && i < 40; ++i) {
        g_last.markKinds[i] = items[i].kind;
        g_last.markSymbols[i] = items[i].symbol;
        g_last.markSeconds[i] = items[i].second;
    }
    Note("Marks %u %d", ev, count);
    return g_results.marks;
}
int IS_View_SetSharedOption(uint32_t word) {
    Note("SharedOption %u", word);
    return 0;
}
int IS_View_GetSharedOption(uint32_t* a, uint32_t* b) {
    if (a) *a = 11;
    if (b) *b = 22;
    return 0;
}
int IS_View_SetResultIcons(uint32_t ev, const IS_ViewIconList* list) {
    Note("Icons %u %u", ev, list->count);
    return g_results.icons;
}
int IS_View_ClearResultIcons(uint32_t ev) {
    Note("ClearIcons %u", ev);
    return g_results.icons;
}
int IS_View_ShowAreaRect(int32_t on, const int32_t* rect4) {
    // A null rectangle leaves the previous one in place.
    if (rect4) std::memcpy(g_last.areaRect, rect4, sizeof g_last.areaRect);
    Note("AreaRect %d", on);
    return 0;
}
int IS_View_ShowItems(int32_t on, const void*, const void*) {
    Note("Items %d", on);
    return 0;
}
int IS_View_Highlight(uint32_t, const uint8_t*, const uint8_t*) { return 0; }
int IS_View_HideHighlight(uint32_t) { return 0; }
int IS_View_SetGuideDisplay(uint32_t mask) {
    // The # flag adds 0x to nonzero masks only: 8 is logged as "0x8", zero as "0".
    Note("GuideDisplay %#x", mask);
    return 0;
}
int IS_View_SetSwitch(uint32_t ev, uint32_t value) {
    Note("Switch %u %u", ev, value);
    return 0;
}
int IS_View_SetOption(uint32_t ev, uint32_t value) {
    Note("Option %u %u", ev, value);
    return 0;
}
int IS_View_Probe(uint32_t, uint32_t, uint32_t, uint32_t) { return g_results.probe; }
int IS_View_GetCenter(uint32_t, IS_ViewPoint* p) {
    if (p) *p = IS_ViewPoint{1000000, 400000000};
    return 0;
}
int IS_View_GetDirection(uint32_t, uint16_t* d) {
    if (d) *d = 0;
    return 0;
}
// Screen and map coordinates are the same here, and MapToScreen mirrors this, so a test can
// predict results without a scale.
int IS_View_ScreenToMap(uint32_t, int32_t x, int32_t y, IS_ViewPoint* p) {
    if (p) *p = IS_ViewPoint{x, y};
    return 0;
}
int IS_View_MapToScreen(uint32_t, const IS_ViewPoint* p, IS_ViewPoint* s) {
    if (s) *s = *p;
    return 0;
}
int IS_View_HasData(int32_t, int32_t, uint32_t, uint32_t) { return 1; }
uint32_t IS_View_FitScale(const int32_t*, const int32_t*, int32_t) { return 1000; }
int IS_View_AdjustFit(uint32_t, const IS_ViewPoint*, int32_t* out2) {
    out2[0] = out2[1] = 0;
    return 0;
}
int IS_View_DirectionBetween(uint16_t* d, const IS_ViewPoint*, const IS_ViewPoint*) {
    *d = 0;
    return 0;
}
int32_t IS_View_Cos(uint16_t) { return 8192; }
int32_t IS_View_Sin(uint16_t) { return 0; }
int IS_View_GetDirectionInfo(uint32_t, uint8_t* block48) {
    std::memset(block48, 0, 48);
    return 0;
}
// Reports success without touching the outputs, so the caller's initial values stand.
int IS_View_GetRouteItemA(uint32_t, int32_t*, uint16_t*) { return 0; }
int IS_View_GetRouteItemB(uint32_t, int32_t*, uint16_t*) { return 0; }
int IS_View_PickStart(uint32_t, const int32_t*, uint32_t) { return 0; }
int IS_View_PickGet(uint32_t, int32_t, int32_t* count, IS_ViewPickItem*) {
    *count = 0;
    return 0;
}
int IS_View_PickEnd(uint32_t) { return 0; }
int IS_View_GetRoadName(uint32_t ev, const IS_ViewRoadQuery* q, IS_ViewRoadName* name, uint8_t* info24) {
    const int32_t words[7] = {q->roadKind, q->x, q->y, q->left, q->bottom, q->right, q->top};
    std::memcpy(g_last.roadQuery, words, sizeof words);
    // Reads the caller's first info word before the answer overwrites it, so the buffer must be
    // filled in beforehand.
    std::memcpy(&g_last.roadInfoWord0, info24, 4);
    Note("RoadName %u", ev);
    // A scripted failure is still logged, but leaves the name and info as the caller passed them.
    if (g_results.roadName != 0) return g_results.roadName;
    name->length = 5;
    // Copies five characters without a terminator; the length field marks the end.
    std::memcpy(name->text, "Ring1", 5);
    const uint32_t w[6] = {101, 102, 103, 2 /* road class */, 0x00060005, 0x000000F9};
    std::memcpy(info24, w, sizeof w);
    return 0;
}
int IS_View_QueryArea(uint32_t ev, const uint8_t* block36, uint32_t a, uint32_t b) {
    // The caller's block must hold at least 36 bytes; it is recorded even when the scripted answer
    // is a failure.
    std::memcpy(g_last.queryArea, block36, 36);
    g_last.queryA = a;
    g_last.queryB = b;
    Note("QueryArea %u", ev);
    return g_results.queryArea;
}
int IS_View_GuideDataCommand(uint32_t, const void*) { return 0; }
int IS_View_GetGuideDataState(void*, int32_t*, uint32_t, uint32_t) { return 0; }
int IS_View_SetGuideRoads(uint32_t, const void*, uint32_t, uint32_t) { return 0; }
int IS_View_ClearGuideRoads(uint32_t) { return 0; }

