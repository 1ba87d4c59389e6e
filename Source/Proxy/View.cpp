// View interface (see View.h).
#include "Source/Proxy/View.h"

#include <cstring>

#include "Source/ISProxy/ViewProxy/GuideViewProxy.h"
#include "Source/Library/SF_Assert.h"
#include "Source/Proxy/SF_PifScope.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"

namespace {

// Gives the interface its view operations. A table of one-line rows is expanded into functions
// that hand their arguments to the view workers, with or without trace markers. The handwritten
// functions below do more: they fetch a course rectangle, widen it by the screen margins and fit
// the view to it, or they look up a link of a route, convert its index to count from the other end
// of the course, and highlight it or read its values. No state is kept here; data passes through
// locals and the caller's buffers.
const char kSource[] = "SF_Proxy_View";
const uint32_t kTraceBase = 0x2104000;

// Takes the line from the caller, because __LINE__ written inside this function would report the
// same place for every failure.
void AssertLine(int line) { SF_AssertFail(kSource, line); }

// In and out trace markers around one operation; the numbers only tell them apart.
class Trace : public SF_PifTrace {
public:
    // The generated functions pass __COUNTER__, since a macro expansion has one line number for
    // all its rows; the handwritten ones pass __LINE__, so their numbers move when lines are added
    // above them.
    explicit Trace(uint32_t number) : SF_PifTrace(kTraceBase, number) {}
};

}  // namespace

// The one-line doors: T(result, name, parameters, worker call) with trace markers,
// U(...) the same without.
#define VIEW_FORWARDERS(T, U)                                                                                   \
    T(int, CreateView, (uint32_t view, GFX_Surface* surface), ISP_VIEW_CreateView(view, surface))               \
    T(int, DeleteView, (uint32_t view), ISP_VIEW_DeleteView(view))                                              \
    T(int, PauseView, (uint32_t view), ISP_VIEW_PauseView(view))                                                \
    T(int, ResumeView, (uint32_t view), ISP_VIEW_ResumeView(view))                                              \
    T(int, SetScreenMode, (uint32_t mode), ISP_VIEW_SetScreenMode(mode))                                        \
    T(int, SetViewRect, (uint32_t view, const uint16_t* rect4), ISP_VIEW_SetViewRect(view, rect4))              \
    T(int, SetSubViewRect, (uint32_t view, const uint16_t* rect4), ISP_VIEW_SetSubViewRect(view, rect4))        \
    U(int, MoveViewWindow, (uint32_t view, int32_t x, int32_t y), ISP_VIEW_MoveViewWindow(view, x, y))          \
    T(GFX_Surface*, GetSurface, (uint32_t view), ISP_VIEW_GetSurface(view))                                     \
    T(uint32_t, GetViewOfSurface, (GFX_Surface * surface), ISP_VIEW_GetViewOfSurface(surface))                  \
    T(int, InitGuideSubView, (uint32_t view, const uint16_t* rect4), ISP_VIEW_InitGuideSubView(view, rect4))    \
    T(int, IsGuideViewReady, (void), GVP_IsGuideViewReady())                                                    \
    T(int, ShowGuideView, (void), GVP_ShowGuideLayer())                                                         \
    T(int, HideGuideView, (void), GVP_HideGuideLayer())                                                         \
    T(int, Redraw, (uint32_t view), ISP_VIEW_Redraw(view))                                                      \
    U(int, ResetToCarPosition, (uint32_t view, uint32_t word), ISP_VIEW_ResetToCarPosition(view, word))         \
    T(int, SetCenterPoint, (uint32_t view, const IS_ViewPoint* point), ISP_VIEW_SetCenterPoint(view, point))    \
    T(int, MoveToPoint, (uint32_t view, const IS_ViewPoint* point), ISP_VIEW_MoveToPoint(view, point))          \
    T(int, TurnToDirection, (uint32_t view, uint16_t direction), ISP_VIEW_TurnToDirection(view, direction))     \
    T(int, RotateStep, (uint32_t view, uint32_t sense, uint16_t amount), ISP_VIEW_RotateStep(view, sense, amount)) \
    U(int16_t, GetRotation, (uint32_t view), ISP_VIEW_GetRotation(view))                                        \
    U(int, SetRotation, (uint32_t view, int16_t angle), ISP_VIEW_SetRotation(view, angle))                      \
    T(int, GetCenter, (uint32_t view, IS_ViewPoint* point), ISP_VIEW_GetCenter(view, point))                    \
    T(int, GetDirection, (uint32_t view, int16_t* direction), ISP_VIEW_GetDirection(view, direction))           \
    T(int, GetDirectionInfo, (uint32_t view, uint8_t* record44), ISP_VIEW_GetDirectionInfo(view, record44))     \
    T(int, ScreenToMap, (uint32_t view, int32_t x, int32_t y, int32_t* mx, int32_t* my),                        \
      ISP_VIEW_ScreenToMap(view, x, y, mx, my))                                                                 \
    T(int, MapToScreen, (uint32_t view, int32_t x, int32_t y, int32_t* sx, int32_t* sy),                        \
      ISP_VIEW_MapToScreen(view, x, y, sx, sy))                                                                 \
    T(int, HasDataAtScale, (int32_t x, int32_t y, int32_t index), ISP_VIEW_HasDataAtScale(x, y, index))         \
    T(int32_t, GetViewMode, (uint32_t view), ISP_VIEW_GetViewMode(view))                                        \
    T(int, SetViewMode, (uint32_t view, int32_t mode), ISP_VIEW_SetViewMode(view, mode))                        \
    T(uint16_t, GetTiltAngle, (uint32_t view), ISP_VIEW_GetTiltAngle(view))                                     \
    T(int, SetTiltAngle, (uint32_t view, uint16_t tilt), ISP_VIEW_SetTiltAngle(view, tilt))                     \
    T(int32_t, GetScaleIndex, (uint32_t view), ISP_VIEW_GetScaleIndex(view))                                    \
    T(int, SetScaleIndex, (uint32_t view, int32_t index), ISP_VIEW_SetScaleIndex(view, index, 0))               \
    T(int, SetModeAndScale, (uint32_t view, int32_t mode, int32_t index), ISP_VIEW_SetModeAndScale(view, mode, index)) \
    T(int, GetNextScaleIndex, (uint8_t index, int32_t direction, int32_t attribute, uint8_t* out),              \
      ISP_VIEW_GetNextScaleIndex(index, direction, attribute, out))                                             \
    T(int, GetScaleRatio, (int32_t a, int32_t b, double* out), ISP_VIEW_GetScaleRatio(a, b, out))               \
    T(int, ZoomAnimStart, (uint32_t view, uint32_t out), ISP_VIEW_ZoomAnimStart(view, out))                     \
    T(int, ZoomAnimStop, (uint32_t view), ISP_VIEW_ZoomAnimStop(view))                                          \
    T(int, FitRect,                                                                                             \
      (uint32_t view, const IS_ViewPoint* c1, const IS_ViewPoint* c2, const uint16_t* rect4, uint8_t minIndex,  \
       uint8_t maxIndex),                                                                                       \
      ISP_VIEW_FitRect(view, c1, c2, rect4, minIndex, maxIndex))                                                \
    T(int, FitRectCourseScale, (uint32_t view, const IS_ViewPoint* c1, const IS_ViewPoint* c2, const uint16_t* rect4), \
      ISP_VIEW_FitRectCourseScale(view, c1, c2, rect4))                                                         \
    T(int, SetSpecialView, (uint32_t view, const uint8_t* block84), ISP_VIEW_SetSpecialView(view, block84))     \
    T(int, GetSpecialView, (uint32_t view, uint8_t* block84), ISP_VIEW_GetSpecialView(view, block84))           \
    T(int, ScrollStart, (uint32_t view, const IS_ViewPoint* offset, uint16_t speedId, uint32_t noDirection),    \
      ISP_VIEW_ScrollStart(view, offset, speedId, noDirection))                                                 \
    T(int, ScrollStop, (uint32_t view), ISP_VIEW_ScrollStop(view))                                              \
    T(int, IsScrolling, (void), ISP_VIEW_IsScrolling())                                                         \
    T(void, DragStart, (uint32_t view, int32_t x, int32_t y), ISP_VIEW_DragStart(view, x, y))                   \
    T(void, DragMove, (uint32_t view, int32_t x, int32_t y), ISP_VIEW_DragMove(view, x, y))                     \
    T(void, DragPause, (uint32_t view, int32_t x, int32_t y), ISP_VIEW_DragPause(view, x, y))                   \
    T(void, DragEnd, (uint32_t view), ISP_VIEW_DragEnd(view))                                                   \
    T(int, StartRouteScroll, (uint32_t view, int8_t speedId, uint8_t mode, uint32_t value),                     \
      ISP_VIEW_StartRouteScroll(view, speedId, mode, 8, value))                                                 \
    T(int, StopRouteScroll, (uint32_t view), ISP_VIEW_StopRouteScroll(view))                                    \
    T(int, HideHighlight, (uint32_t view), ISP_VIEW_HideHighlight(view))                                        \
    T(int, GetHighlightID, (uint32_t view, uint16_t* id), ISP_VIEW_GetHighlightID(view, id))                    \
    T(int, PickObjects, (uint32_t view, const IS_ViewPoint* point, uint32_t flags),                             \
      ISP_VIEW_PickObjects(view, point, flags))                                                                 \
    T(int, GetPickedObjects, (uint32_t view, int32_t* count, PickedObject* out),                                \
      ISP_VIEW_GetPickedObjects(view, count, out))                                                              \
    T(int, EndPick, (uint32_t view), ISP_VIEW_EndPick(view))                                                    \
    T(int, SetDispFlags, (uint32_t view, uint32_t mask, uint32_t on), ISP_VIEW_SetDispFlags(view, mask, on))    \
    T(int, CheckDispFlags, (uint32_t view, uint32_t mask), ISP_VIEW_CheckDispFlags(view, mask))                 \
    T(int, SetDispFlag512, (uint32_t view, uint32_t on), ISP_VIEW_SetDispFlag512(view, on))                     \
    T(int, CheckDispFlag512, (uint32_t view), ISP_VIEW_CheckDispFlag512(view))                                  \
    T(int, StoreDispFlag1024, (uint32_t view, uint32_t on), ISP_VIEW_StoreDispFlag1024(view, on))               \
    T(int, CheckDispFlag1024, (uint32_t view), ISP_VIEW_CheckDispFlag1024(view))                                \
    T(int, ApplySettings, (uint32_t view, const uint8_t* block), ISP_VIEW_ApplySettings(view, block))           \
    T(int, RestoreDefaults, (uint32_t view), ISP_VIEW_RestoreDefaults(view))                                    \
    T(int, GetPOIMarkMask, (uint32_t view, uint32_t* mask), ISP_VIEW_GetPOIMarkMask(view, mask))                \
    T(int, SetPOIMarkMask, (uint32_t view, uint32_t mask), ISP_VIEW_SetPOIMarkMask(view, mask))                 \
    T(int, SetMarkItem, (uint32_t mask, const int32_t* data, uint32_t extra), ISP_VIEW_SetMarkItem(mask, data, extra)) \
    T(int, ClearMarkItem, (uint32_t mask, uint32_t extra), ISP_VIEW_ClearMarkItem(mask, extra))                 \
    T(int, SetMarkItem2, (const int32_t* data, uint32_t extra1, uint32_t extra2),                               \
      ISP_VIEW_SetMarkItem2(data, extra1, extra2))                                                              \
    T(int, ClearMarkItem2, (void), ISP_VIEW_ClearMarkItem2())                                                   \
    T(int, SetMarkItem64, (const int32_t* data), ISP_VIEW_SetMarkItem64(data))                                 \
    T(int, ClearMarkItem64, (void), ISP_VIEW_ClearMarkItem64())                                                 \
    T(int, SetMarkItem10000, (const void* list), ISP_VIEW_SetMarkItem10000(list))                               \
    T(int, ClearMarkItem10000, (void), ISP_VIEW_ClearMarkItem10000())                                           \
    T(int, SetMarkItem20000, (const void* list), ISP_VIEW_SetMarkItem20000(list))                               \
    T(int, ClearMarkItem20000, (void), ISP_VIEW_ClearMarkItem20000())                                           \
    T(int, SetMarkPoints, (int32_t count, const ViewMarkPoint* points, const uint32_t* flags),                  \
      ISP_VIEW_SetMarkPoints(count, points, flags))                                                             \
    T(int, ClearMarkPoints, (void), ISP_VIEW_ClearMarkPoints())                                                 \
    T(int, ResetGuideInfo, (void), ISP_VIEW_ResetGuideInfo())                                                   \
    T(int, SetResultIcons, (uint32_t view, const IS_ViewIconList* list), ISP_VIEW_SetResultIcons(view, list))   \
    T(int, ClearResultIcons, (uint32_t view), ISP_VIEW_ClearResultIcons(view))                                  \
    T(int, ShowAreaRect, (const int32_t* rect4), ISP_VIEW_ShowAreaRect(rect4))                                  \
    T(int, HideAreaRect, (void), ISP_VIEW_HideAreaRect())                                                       \
    U(int, ShowItems, (const void* data, const uint32_t* list), ISP_VIEW_ShowItems(data, list))                 \
    U(int, HideItems, (void), ISP_VIEW_HideItems())                                                             \
    U(int, SetLayerSwitch, (uint32_t on), ISP_VIEW_SetLayerSwitch(on))                                          \
    T(int, SetEngineSwitch, (uint32_t view, uint32_t value), ISP_VIEW_SetEngineSwitch(view, value))             \
    T(int, SetEngineOption, (uint32_t view, uint32_t on), ISP_VIEW_SetEngineOption(view, on))                   \
    T(int, Probe, (uint32_t a, uint32_t b, uint32_t c, uint32_t d), ISP_VIEW_Probe(a, b, c, d))                 \
    T(int, GetRoadNameAtPoint,                                                                                  \
      (uint32_t view, const IS_ViewPoint* point, uint16_t roadKind, uint8_t* name54, uint8_t* info24,           \
       int8_t useScale),                                                                                        \
      ISP_VIEW_GetRoadNameAtPoint(view, point, roadKind, name54, info24, useScale))                             \
    T(int, QueryAround,                                                                                         \
      (uint32_t view, const IS_ViewPoint* point, uint32_t radius, uint32_t kind, uint32_t a, uint32_t b,        \
       uint32_t flag),                                                                                          \
      ISP_VIEW_QueryAround(view, point, radius, kind, a, b, flag))                                              \
    U(int, SetDayNightMode, (uint32_t view, uint32_t mode), ISP_VIEW_SetDayNightMode(view, mode))               \
    U(int, GetDayNightMode, (uint32_t view, uint32_t* mode), ISP_VIEW_GetDayNightMode(view, mode))              \
    U(int, SetColorScheme, (uint32_t view, uint32_t scheme), ISP_VIEW_SetColorScheme(view, scheme))             \
    U(int, GetColorScheme, (uint32_t view, uint32_t* scheme), ISP_VIEW_GetColorScheme(view, scheme))            \
    T(int, SetColorOverride, (uint32_t view, uint32_t flag, uint32_t scheme),                                   \
      ISP_VIEW_SetColorOverride(view, flag, scheme))                                                            \
    T(int, SetDayNightTimes, (uint32_t view, const uint8_t* day3, const uint8_t* night3),                       \
      ISP_VIEW_SetDayNightTimes(view, day3, night3))                                                            \
    T(int, GetDayNightTimes, (uint32_t view, uint8_t* day3, uint8_t* night3),                                   \
      ISP_VIEW_GetDayNightTimes(view, day3, night3))                                                            \
    T(int, ApplyAutoDayNight, (void), ISP_VIEW_ApplyAutoDayNight())                                             \
    T(int, SetSharedOption, (uint32_t word), ISP_VIEW_SetSharedOption(word))                                    \
    T(int, GetSharedOption, (uint32_t* a, uint32_t* b), ISP_VIEW_GetSharedOption(a, b))                         \
    T(int, ForwardA, (uint32_t a, uint32_t b, uint32_t c, uint32_t d), IS_View_AuxA(a, b, c, d))                \
    T(int, ForwardB, (uint32_t a, uint32_t b, uint32_t c, uint32_t d), IS_View_AuxB(a, b, c, d))                \
    T(int, ForwardC, (uint32_t a, uint32_t b, uint32_t c, uint32_t d), IS_View_AuxC(a, b, c, d))

// The trace object is destroyed after the call has been evaluated, so the out marker follows the
// worker's return. The cast also lets the void rows, such as DragStart, use the same return
// statement.
#define VIEW_TRACED(result, name, params, call) \
    result PIF_VIEW_##name params {             \
        Trace trace(__COUNTER__);               \
        return static_cast<result>(call);       \
    }
// For rows marked U: the same forwarding and cast, with no trace object.
#define VIEW_UNTRACED(result, name, params, call) \
    result PIF_VIEW_##name params { return static_cast<result>(call); }

// Expands the table into the function definitions. Some rows fix an argument that the caller
// cannot set: SetScaleIndex passes 0 as its last one, and StartRouteScroll passes 8 ahead of
// value.
VIEW_FORWARDERS(VIEW_TRACED, VIEW_UNTRACED)

#undef VIEW_TRACED
#undef VIEW_UNTRACED

int PIF_VIEW_ReservedA(void) { return 0; }
int PIF_VIEW_ReservedB(void) { return 0; }
int PIF_VIEW_ReservedC(void) { return 0; }
int PIF_VIEW_ReservedD(void) { return 0; }

// Shows a single icon by wrapping it in a list of one for the worker that also serves
// PIF_VIEW_SetResultIcons. The item must hold at least five words: words 1, 2 and 4 are read,
// words 0 and 3 are ignored.
int PIF_VIEW_SetResultIcon(uint32_t view, const int32_t* item) {
    Trace trace(__LINE__);
    if (!item) {
        AssertLine(__LINE__);
        return -1;
    }
    IS_ViewIconList list;
    // Clears the whole list, so that unused entries and fields not set below are zero and not
    // stack contents.
    std::memset(&list, 0, sizeof list);
    list.count = 1;
    list.icons[0].x = item[1];
    list.icons[0].y = item[2];
    // Keeps only the low 16 bits of the word: 65537 would become icon 1.
    list.icons[0].icon = static_cast<uint16_t>(item[4]);
    // The list lives on this stack frame, so its address is good only during the call.
    return ISP_VIEW_SetResultIcons(view, &list);
}

// ---- Course fitting ----------------------------------------------------------------------

int SF_VIEW_ExtendBounds(uint32_t view, const uint16_t* outer4, const uint16_t* inner4, int32_t* bounds4) {
    // The two rectangles are x, y, width, height in screen units; the bounds are min x, min y, max
    // x, max y in map units and are changed in place. The aim is that the original bounds fill the
    // inner rectangle once the widened ones are fitted to the outer one.
    if (!outer4 || !inner4 || !bounds4) {
        AssertLine(__LINE__);
        return -1;
    }
    // Margins between the two rectangles, signed so that an inner one sticking out shows as
    // negative. Outer {0, 0, 800, 480} with inner {200, 60, 500, 400} gives left 200, top 60,
    // right 800 - 500 - 200 = 100 and bottom 480 - 400 - 60 = 20.
    const int32_t left = int32_t(inner4[0]) - outer4[0];
    const int32_t top = int32_t(inner4[1]) - outer4[1];
    const int32_t right = int32_t(outer4[2]) - inner4[2] - left;
    const int32_t bottom = int32_t(outer4[3]) - inner4[3] - top;
    const int32_t width = inner4[2], height = inner4[3];
    // These three checks only report; none of them returns, so the calculation below must cope
    // with an empty inner rectangle by itself.
    if (width < 1 || height < 1) AssertLine(__LINE__);
    if (left < 0 || top < 0 || right < 0 || bottom < 0) AssertLine(__LINE__);
    if (ISP_VIEW_GetViewMode(view) != 1) AssertLine(__LINE__);
    // An empty inner rectangle cannot give a unit: the bounds stay as they are.
    const int64_t unitX = width < 1 ? 0 : (int64_t(bounds4[2]) - bounds4[0]) / width;
    // Map units per screen unit, taken before any bound is changed. The difference is formed in 64
    // bits because two 32-bit bounds can lie further apart than 32 bits hold. The division drops
    // the remainder: a span of 8000 over height 400 gives 20, but a span of 399 gives 0 and leaves
    // that axis as it is.
    const int64_t unitY = height < 1 ? 0 : (int64_t(bounds4[3]) - bounds4[1]) / height;
    // With bounds {1000, 2000, 6000, 10000} and the margins 200 and 100 over width 500, unitX is
    // 10, so x grows to -1000 and 7000. That is 8000 map units, or 10 for each of the 800 outer
    // units.
    bounds4[0] = static_cast<int32_t>(bounds4[0] - unitX * left);
    bounds4[2] = static_cast<int32_t>(bounds4[2] + unitX * right);
    // Screen y and map y run in opposite directions, so the bottom margin lowers min y and the top
    // margin raises max y. With unitY 20, bottom 20 and top 60, 2000 becomes 1600 and 10000
    // becomes 11200.
    bounds4[1] = static_cast<int32_t>(bounds4[1] - unitY * bottom);
    bounds4[3] = static_cast<int32_t>(bounds4[3] + unitY * top);
    return 0;
}

namespace {

// Common last step of the fitting functions. The bounds array is overwritten with the widened
// values, so a caller that needs the original ones must pass a copy.
int WidenAndFit(uint32_t view, const uint16_t* outer4, const uint16_t* inner4, int32_t* bounds4) {
    SF_VIEW_ExtendBounds(view, outer4, inner4, bounds4);
    const IS_ViewPoint c1 = {bounds4[0], bounds4[1]};
    const IS_ViewPoint c2 = {bounds4[2], bounds4[3]};
    // Fits to the outer rectangle, since the margins are already part of the bounds; using the
    // inner one here would count them twice.
    return ISP_VIEW_FitRectCourseScale(view, &c1, &c2, outer4);
}

// Takes the rectangle by reference on purpose of order: callers fill it in a neighbouring argument
// of the same call, and C++ does not fix which argument is evaluated first. A copy could be made
// before the route call had written to it.
int FitRectOf(uint32_t view, int routeResult, const EDBS_Rect& rect, const uint16_t* outer4, const uint16_t* inner4) {
    // A failed route lookup ends here with its own code, before the view is touched.
    if (routeResult != 0) return routeResult;
    // A local copy takes the widening, as the rectangle itself is const.
    int32_t bounds[4] = {rect.minX, rect.minY, rect.maxX, rect.maxY};
    return WidenAndFit(view, outer4, inner4, bounds);
}

}  // namespace

// Fits the view to the rectangle from RCP_GetRouteDetail, which takes no course argument; the two
// functions after it let the caller say which part is meant.
int PIF_VIEW_FitCourse(uint32_t view, const uint16_t* outer4, const uint16_t* inner4) {
    Trace trace(__LINE__);
    EDBS_Rect rect = {0, 0, 0, 0};
    return FitRectOf(view, RCP_GetRouteDetail(&rect), rect, outer4, inner4);
}

int PIF_VIEW_FitCourseShape(uint32_t view, int32_t course, const uint16_t* outer4, const uint16_t* inner4) {
    Trace trace(__LINE__);
    EDBS_Rect rect = {0, 0, 0, 0};
    // A nonzero lookup result comes back to the caller unchanged through FitRectOf.
    return FitRectOf(view, RCP_GetRouteShapeForView(course, &rect), rect, outer4, inner4);
}

// Any nonzero variant selects the B form of the overview lookup, 0 the plain one; both get the
// same a and b, and the fitting afterwards is identical.
int PIF_VIEW_FitCourseSection(uint32_t view, int32_t a, uint32_t b, const uint16_t* outer4, const uint16_t* inner4,
                              uint32_t variant) {
    Trace trace(__LINE__);
    EDBS_Rect rect = {0, 0, 0, 0};
    const int ret = variant ? RCP_GetRouteOverviewB(a, b, &rect) : RCP_GetRouteOverview(a, b, &rect);
    return FitRectOf(view, ret, rect, outer4, inner4);
}

// Fits bounds supplied by the caller instead of a looked-up course. On return the caller's array
// holds the widened bounds, so passing it in again would widen it a second time.
int PIF_VIEW_FitRectChecked(uint32_t view, const uint16_t* outer4, const uint16_t* inner4, int32_t* bounds4) {
    Trace trace(__LINE__);
    // Tested here because WidenAndFit reads the four bounds whatever SF_VIEW_ExtendBounds answers.
    if (!bounds4) {
        AssertLine(__LINE__);
        return -1;
    }
    return WidenAndFit(view, outer4, inner4, bounds4);
}

// ---- Route points and route values ---------------------------------------------------------

int SF_VIEW_ReverseLinkIndex(const EDBS_ResultPair* course, uint32_t index, int32_t flag, uint32_t* out) {
    uint32_t count = 0;
    // Turns an index into the one counted from the other end: with 10 links, 0 becomes 9 and 3
    // becomes 6. The test count > index keeps the unsigned subtraction from wrapping, so index 10
    // of 10 is refused, as is any index of a course without links. The pointers are tested first,
    // so a null one never reaches the lookup.
    if (course && out && RCP_GetCourseLinks(course, &count, flag) == 0 && count > index) {
        *out = count - index - 1;
        return 0;
    }
    // A failure still stores 0, so callers that do not look at the result go on with a defined
    // index.
    if (out) *out = 0;
    AssertLine(__LINE__);
    return -1;
}

namespace {

// Highlights the chosen end record of a route point and centres the view on it.
int ShowRouteEnd(uint32_t view, int32_t ref, int linksResult, const RouteLinkEnd& first, const RouteLinkEnd& second,
                 uint32_t which) {
    EDBS_ResultPair pair = {0, 0};
    RCP_GetCourseSummary(ref, &pair);
    // The links are needed from here on. Any failure code of their lookup becomes -1, and nothing
    // in the view has changed yet.
    if (linksResult != 0) return -1;
    IS_ViewPoint point = {0, 0};
    // Start value for the case that neither end is chosen. A course of up to 65535 links has no
    // such index, so the reversal below then refuses it and gives 0.
    uint32_t linkIndex = 65535;
    if (which == 0 || which == 1) {
        const RouteLinkEnd& end = which == 0 ? first : second;
        point = {end.x, end.y};
        // The end record's attribute is used as the link's index within the course.
        linkIndex = end.attribute;
    } else {
        AssertLine(__LINE__);
    }
    int32_t d1 = 0, d2 = 0;
    // Only d1 is used, to tell whether ref is the reference reported there; d2 is needed just to
    // make the call.
    RCP_GetRoutePointDetail(&d1, &d2);
    uint32_t reversed = 0;
    // The flag is 1 when ref equals d1, else 0, and goes into the link count. It has to match the
    // course meant, because the reversed index is taken from that count.
    SF_VIEW_ReverseLinkIndex(&pair, linkIndex, d1 == ref ? 1 : 0, &reversed);
    // Gets the course pair, the reversed index and the end's position. The point is a local, so
    // its address is good only during the call.
    ISP_VIEW_HighlightRouteItem(view, pair.a, pair.b, static_cast<int16_t>(reversed), &point, 0);
    ISP_VIEW_Redraw(view);
    // The caller gets the result of the centring alone; those of the highlight and the redraw are
    // dropped.
    return ISP_VIEW_SetCenterPoint(view, &point);
}

// Reads the values of one route link. The item's two words name the course, and the index is
// reversed before the query. The lookup's own result is not acted on, so what counts is what the
// callers left in item and index.
int RouteValuesAt(int itemResult, const int32_t* item, uint16_t index, int32_t* out1, int32_t* out2) {
    (void)itemResult;
    // Both pointers are required, since out1 is read as well as written below.
    if (!out1 || !out2) {
        AssertLine(__LINE__);
        return -1;
    }
    const EDBS_ResultPair pair = {item[0], item[1]};
    // out1 serves as working storage first: it receives the course's value for the comparison with
    // d1 and is then handed to the final query. Callers should not expect this first value to
    // remain.
    RCP_GetCourseValue98(pair.a, pair.b, out1);
    int32_t d1 = 0, d2 = 0;
    RCP_GetRoutePointDetail(&d1, &d2);
    // The same test as in ShowRouteEnd, but there the caller supplies the reference, while here it
    // is derived from the course pair.
    const int32_t flag = out1[0] == d1 ? 1 : 0;
    uint32_t reversed = 0;
    SF_VIEW_ReverseLinkIndex(&pair, index, flag, &reversed);
    // Uses the same flag as the reversal, so the count and the values are asked for on the same
    // terms.
    return RCP_GetRouteValueList(&pair, reversed, out1, out2, flag);
}

}  // namespace

// Shows one end of a route point's links: which 0 takes the first record, 1 the second. The lookup
// runs before ShowRouteEnd is called, so both records are filled by the time they are read.
int PIF_VIEW_ShowRoutePoint(uint32_t view, int32_t ref, uint32_t alternate, uint32_t which) {
    Trace trace(__LINE__);
    RouteLinkEnd first{}, second{};
    // Any nonzero alternate picks the C lookup, 0 the B one; both fill the same two records.
    const int ret = alternate ? RCP_GetRouteLinksC(ref, &first, &second) : RCP_GetRouteLinksB(ref, &first, &second);
    return ShowRouteEnd(view, ref, ret, first, second, which);
}

// Like PIF_VIEW_ShowRoutePoint, but for a link given by number, which goes to the lookup only. The
// index that is highlighted comes from the end record found, not from link itself.
int PIF_VIEW_ShowRouteLink(uint32_t view, int32_t ref, uint32_t link, uint32_t alternate, uint32_t which) {
    Trace trace(__LINE__);
    RouteLinkEnd first{}, second{};
    const int ret = alternate ? RCP_GetRouteLinksD(ref, link, &first, &second)
                              : RCP_GetRouteLinksA(ref, link, &first, &second);
    return ShowRouteEnd(view, ref, ret, first, second, which);
}

// Asks the view for its route item and then reads that item's values. The view is used for this
// first step only.
int PIF_VIEW_GetRouteValuesA(uint32_t view, int32_t* out1, int32_t* out2) {
    Trace trace(__LINE__);
    // Zeroed so that the values read later are defined even if the view writes nothing; the array
    // has room for exactly the two words of a course pair.
    int32_t item[2] = {0, 0};
    uint16_t index = 0;
    const int ret = ISP_VIEW_GetRouteItemA(view, item, &index);
    return RouteValuesAt(ret, item, index, out1, out2);
}

// Differs from PIF_VIEW_GetRouteValuesA only in the view's lookup, so a change to one of them
// usually belongs in the other too.
int PIF_VIEW_GetRouteValuesB(uint32_t view, int32_t* out1, int32_t* out2) {
    Trace trace(__LINE__);
    int32_t item[2] = {0, 0};
    // Sixteen bits wide for the view's lookup; it is widened to 32 bits when RouteValuesAt passes
    // it to the reversal.
    uint16_t index = 0;
    const int ret = ISP_VIEW_GetRouteItemB(view, item, &index);
    return RouteValuesAt(ret, item, index, out1, out2);
}
