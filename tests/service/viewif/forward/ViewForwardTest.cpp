// Every view-interface operation reaches its worker with its arguments and hands the
// worker's result back, bracketed by the trace markers where it has them; the
// route-point and bounds steps over a scripted route proxy.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "Source/ISProxy/ViewProxy/GuideViewProxy.h"
#include "Source/Proxy/View.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"

namespace {

// One recorded call of a stand-alone worker or route-proxy function. Arguments of every type are
// widened to int64_t so that a single vector can hold and compare them.
struct Call {
    std::string name;
    std::vector<int64_t> args;
};
// Filled in calling order: tests read the front for the first step an operation took and the back
// for its last.
std::vector<Call> g_calls;
// What the workers generated by FAKE return. It also decides the view mode the interface sees,
// since ISP_VIEW_GetViewMode is one of them; the bounds test sets 1 and 2 for that purpose.
int64_t g_result = 7;
int g_traceIn = 0, g_traceOut = 0, g_asserts = 0;

// Turns any argument into the recorded form. A pointer is recorded as its address, so a match
// proves that the same pointer was handed on and says nothing about what it points to. Signed
// values keep their sign: -3 is recorded as -3.
template <class T>
int64_t A(T v) {
    // The branch has to be chosen at compile time, because neither cast compiles for the other
    // kind of type.
    if constexpr (std::is_pointer<T>::value)
        return static_cast<int64_t>(reinterpret_cast<intptr_t>(v));
    else
        return static_cast<int64_t>(v);
}
// The vector is taken by value and moved into the record, so a braced list at the call costs no
// further copy.
void Rec(const char* name, std::vector<int64_t> args) { g_calls.push_back({name, std::move(args)}); }

// A marker address that is compared but never dereferenced. It differs from the surface the test
// passes in, so a returned argument cannot pass for the worker's result.
GFX_Surface* const kSurface = reinterpret_cast<GFX_Surface*>(0x5000);

}  // namespace

// ---- The service pieces the interface calls ----------------------------------------------------
void SF_TraceIn(uint32_t) { ++g_traceIn; }
// Counted apart from the entry marker, so that an operation which opens a trace and returns early
// without closing it shows up as a difference.
void SF_TraceOut(uint32_t) { ++g_traceOut; }
// Counts and returns, so the code under test runs on past a failed assertion and the tests can
// check both the count and the outcome.
void SF_AssertFail(const char*, int) { ++g_asserts; }

// Defines a worker that records its own name and arguments and returns g_result. The parameter
// list arrives in parentheses so that its commas stay within one macro argument. With nothing
// after it, the recorded list is empty, as for ISP_VIEW_IsScrolling. The cast narrows g_result to
// the worker's return type, so values set there must fit the smallest type a test relies on.
#define FAKE(ret, name, params, ...)        \
    ret name params {                       \
        Rec(#name, {__VA_ARGS__});          \
        return static_cast<ret>(g_result);  \
    }

// The parameters keep the workers' narrow types, such as uint16_t angles and int8_t speeds. A
// value that is cut or changes sign on its way through the interface is therefore recorded in its
// changed form and fails the comparison.
FAKE(int, ISP_VIEW_CreateView, (uint32_t v, GFX_Surface* s), A(v), A(s))
FAKE(int, ISP_VIEW_DeleteView, (uint32_t v), A(v))
FAKE(int, ISP_VIEW_PauseView, (uint32_t v), A(v))
FAKE(int, ISP_VIEW_ResumeView, (uint32_t v), A(v))
FAKE(int, ISP_VIEW_SetScreenMode, (uint32_t m), A(m))
FAKE(int, ISP_VIEW_SetViewRect, (uint32_t v, const uint16_t* r), A(v), A(r))
FAKE(int, ISP_VIEW_SetSubViewRect, (uint32_t v, const uint16_t* r), A(v), A(r))
FAKE(int, ISP_VIEW_MoveViewWindow, (uint32_t v, int32_t x, int32_t y), A(v), A(x), A(y))
GFX_Surface* ISP_VIEW_GetSurface(uint32_t v) {
    // Written out by hand because the macro's static_cast cannot turn an integer into a pointer.
    Rec("ISP_VIEW_GetSurface", {A(v)});
    return kSurface;
}
// Takes a surface and gives a view number, the reverse of the function above; the integer result
// lets the macro serve again.
FAKE(uint32_t, ISP_VIEW_GetViewOfSurface, (GFX_Surface * s), A(s))
FAKE(int, ISP_VIEW_InitGuideSubView, (uint32_t v, const uint16_t* r), A(v), A(r))
FAKE(int, GVP_IsGuideViewReady, (void))
FAKE(int, GVP_ShowGuideLayer, (void))
FAKE(int, GVP_HideGuideLayer, (void))
FAKE(int, ISP_VIEW_Redraw, (uint32_t v), A(v))
FAKE(int, ISP_VIEW_ResetToCarPosition, (uint32_t v, uint32_t w), A(v), A(w))
FAKE(int, ISP_VIEW_SetCenterPoint, (uint32_t v, const IS_ViewPoint* p), A(v), A(p))
FAKE(int, ISP_VIEW_MoveToPoint, (uint32_t v, const IS_ViewPoint* p), A(v), A(p))
FAKE(int, ISP_VIEW_TurnToDirection, (uint32_t v, uint16_t d), A(v), A(d))
FAKE(int, ISP_VIEW_RotateStep, (uint32_t v, uint32_t s, uint16_t a), A(v), A(s), A(a))
FAKE(int16_t, ISP_VIEW_GetRotation, (uint32_t v), A(v))
FAKE(int, ISP_VIEW_SetRotation, (uint32_t v, int16_t a), A(v), A(a))
FAKE(int, ISP_VIEW_GetCenter, (uint32_t v, IS_ViewPoint* p), A(v), A(p))
FAKE(int, ISP_VIEW_GetDirection, (uint32_t v, int16_t* d), A(v), A(d))
FAKE(int, ISP_VIEW_GetDirectionInfo, (uint32_t v, uint8_t* r), A(v), A(r))
FAKE(int, ISP_VIEW_ScreenToMap, (uint32_t v, int32_t x, int32_t y, int32_t* a, int32_t* b), A(v), A(x), A(y), A(a),
     A(b))
FAKE(int, ISP_VIEW_MapToScreen, (uint32_t v, int32_t x, int32_t y, int32_t* a, int32_t* b), A(v), A(x), A(y), A(a),
     A(b))
FAKE(int, ISP_VIEW_HasDataAtScale, (int32_t x, int32_t y, int32_t i), A(x), A(y), A(i))
FAKE(int32_t, ISP_VIEW_GetViewMode, (uint32_t v), A(v))
FAKE(int, ISP_VIEW_SetViewMode, (uint32_t v, int32_t m), A(v), A(m))
FAKE(uint16_t, ISP_VIEW_GetTiltAngle, (uint32_t v), A(v))
FAKE(int, ISP_VIEW_SetTiltAngle, (uint32_t v, uint16_t t), A(v), A(t))
FAKE(int32_t, ISP_VIEW_GetScaleIndex, (uint32_t v), A(v))
FAKE(int, ISP_VIEW_SetScaleIndex, (uint32_t v, int32_t i, int32_t a), A(v), A(i), A(a))
FAKE(int, ISP_VIEW_SetModeAndScale, (uint32_t v, int32_t m, int32_t i), A(v), A(m), A(i))
FAKE(int, ISP_VIEW_GetNextScaleIndex, (uint8_t c, int32_t d, int32_t a, uint8_t* o), A(c), A(d), A(a), A(o))
FAKE(int, ISP_VIEW_GetScaleRatio, (int32_t a, int32_t b, double* o), A(a), A(b), A(o))
FAKE(int, ISP_VIEW_ZoomAnimStart, (uint32_t v, uint32_t o), A(v), A(o))
FAKE(int, ISP_VIEW_ZoomAnimStop, (uint32_t v), A(v))
FAKE(int, ISP_VIEW_FitRect,
     (uint32_t v, const IS_ViewPoint* a, const IS_ViewPoint* b, const uint16_t* r, uint8_t mn, uint8_t mx), A(v), A(a),
     A(b), A(r), A(mn), A(mx))
int ISP_VIEW_FitRectCourseScale(uint32_t v, const IS_ViewPoint* a, const IS_ViewPoint* b, const uint16_t* r) {
    // The corners are locals of the fitting operations: record their values.
    Rec("ISP_VIEW_FitRectCourseScale", {A(v), a->x, a->y, b->x, b->y, A(r)});
    // The corners are read without a null check, so a test that reaches this worker has to supply
    // both. The outer rectangle is still recorded by address.
    return static_cast<int>(g_result);
}
FAKE(int, ISP_VIEW_SetSpecialView, (uint32_t v, const uint8_t* b), A(v), A(b))
FAKE(int, ISP_VIEW_GetSpecialView, (uint32_t v, uint8_t* b), A(v), A(b))
FAKE(int, ISP_VIEW_ScrollStart, (uint32_t v, const IS_ViewPoint* o, uint16_t s, uint32_t n), A(v), A(o), A(s), A(n))
FAKE(int, ISP_VIEW_ScrollStop, (uint32_t v), A(v))
FAKE(int, ISP_VIEW_IsScrolling, (void))
FAKE(int, ISP_VIEW_DragStart, (uint32_t v, int32_t x, int32_t y), A(v), A(x), A(y))
FAKE(int, ISP_VIEW_DragMove, (uint32_t v, int32_t x, int32_t y), A(v), A(x), A(y))
FAKE(int, ISP_VIEW_DragPause, (uint32_t v, int32_t x, int32_t y), A(v), A(x), A(y))
FAKE(int, ISP_VIEW_DragEnd, (uint32_t v), A(v))
FAKE(int, ISP_VIEW_StartRouteScroll, (uint32_t v, int8_t s, uint8_t m, uint32_t k, uint32_t x), A(v), A(s), A(m),
     A(k), A(x))
FAKE(int, ISP_VIEW_StopRouteScroll, (uint32_t v), A(v))
int ISP_VIEW_HighlightRouteItem(uint32_t v, int32_t a, int32_t b, int16_t i, const IS_ViewPoint* p, uint8_t id) {
    // The position is recorded by its coordinates and the link index stands at place 3 of the
    // arguments, which the route-point test relies on. The result is a fixed 0 instead of
    // g_result, so a 7 coming out of an operation that highlights must stem from a later worker.
    Rec("ISP_VIEW_HighlightRouteItem", {A(v), a, b, i, p->x, p->y, id});
    return 0;
}
FAKE(int, ISP_VIEW_HideHighlight, (uint32_t v), A(v))
FAKE(int, ISP_VIEW_GetHighlightID, (uint32_t v, uint16_t* i), A(v), A(i))
FAKE(int, ISP_VIEW_PickObjects, (uint32_t v, const IS_ViewPoint* p, uint32_t f), A(v), A(p), A(f))
FAKE(int, ISP_VIEW_GetPickedObjects, (uint32_t v, int32_t* c, PickedObject* o), A(v), A(c), A(o))
FAKE(int, ISP_VIEW_EndPick, (uint32_t v), A(v))
FAKE(int, ISP_VIEW_SetDispFlags, (uint32_t v, uint32_t m, uint32_t o), A(v), A(m), A(o))
FAKE(int, ISP_VIEW_CheckDispFlags, (uint32_t v, uint32_t m), A(v), A(m))
FAKE(int, ISP_VIEW_SetDispFlag512, (uint32_t v, uint32_t o), A(v), A(o))
FAKE(int, ISP_VIEW_CheckDispFlag512, (uint32_t v), A(v))
FAKE(int, ISP_VIEW_StoreDispFlag1024, (uint32_t v, uint32_t o), A(v), A(o))
FAKE(int, ISP_VIEW_CheckDispFlag1024, (uint32_t v), A(v))
FAKE(int, ISP_VIEW_ApplySettings, (uint32_t v, const uint8_t* b), A(v), A(b))
FAKE(int, ISP_VIEW_RestoreDefaults, (uint32_t v), A(v))
FAKE(int, ISP_VIEW_GetPOIMarkMask, (uint32_t v, uint32_t* m), A(v), A(m))
FAKE(int, ISP_VIEW_SetPOIMarkMask, (uint32_t v, uint32_t m), A(v), A(m))
FAKE(int, ISP_VIEW_SetMarkItem, (uint32_t m, const int32_t* d, uint32_t e), A(m), A(d), A(e))
FAKE(int, ISP_VIEW_ClearMarkItem, (uint32_t m, uint32_t e), A(m), A(e))
FAKE(int, ISP_VIEW_SetMarkItem2, (const int32_t* d, uint32_t a, uint32_t b), A(d), A(a), A(b))
FAKE(int, ISP_VIEW_ClearMarkItem2, (void))
FAKE(int, ISP_VIEW_SetMarkItem64, (const int32_t* d), A(d))
FAKE(int, ISP_VIEW_ClearMarkItem64, (void))
FAKE(int, ISP_VIEW_SetMarkItem10000, (const void* l), A(l))
FAKE(int, ISP_VIEW_ClearMarkItem10000, (void))
FAKE(int, ISP_VIEW_SetMarkItem20000, (const void* l), A(l))
FAKE(int, ISP_VIEW_ClearMarkItem20000, (void))
FAKE(int, ISP_VIEW_SetMarkPoints, (int32_t c, const ViewMarkPoint* p, const uint32_t* f), A(c), A(p), A(f))
FAKE(int, ISP_VIEW_ClearMarkPoints, (void))
FAKE(int, ISP_VIEW_ResetGuideInfo, (void))
int ISP_VIEW_SetResultIcons(uint32_t v, const IS_ViewIconList* l) {
    // The single-icon operation builds its list itself, so the test cannot know the address. A
    // list of exactly one icon is recorded by content and under a name of its own; null or any
    // other count is recorded by address.
    if (l && l->count == 1)
        Rec("ISP_VIEW_SetResultIcons/1", {A(v), l->icons[0].x, l->icons[0].y, l->icons[0].icon});
    else
        Rec("ISP_VIEW_SetResultIcons", {A(v), A(l)});
    // Both forms return g_result, so either row of the table expects the usual 7.
    return static_cast<int>(g_result);
}
FAKE(int, ISP_VIEW_ClearResultIcons, (uint32_t v), A(v))
FAKE(int, ISP_VIEW_ShowAreaRect, (const int32_t* r), A(r))
FAKE(int, ISP_VIEW_HideAreaRect, (void))
FAKE(int, ISP_VIEW_ShowItems, (const void* d, const uint32_t* l), A(d), A(l))
FAKE(int, ISP_VIEW_HideItems, (void))
FAKE(int, ISP_VIEW_SetLayerSwitch, (uint32_t o), A(o))
FAKE(int, ISP_VIEW_SetEngineSwitch, (uint32_t v, uint32_t x), A(v), A(x))
FAKE(int, ISP_VIEW_SetEngineOption, (uint32_t v, uint32_t o), A(v), A(o))
FAKE(int, ISP_VIEW_Probe, (uint32_t a, uint32_t b, uint32_t c, uint32_t d), A(a), A(b), A(c), A(d))
FAKE(int, ISP_VIEW_GetRoadNameAtPoint,
     (uint32_t v, const IS_ViewPoint* p, uint16_t k, uint8_t* n, uint8_t* i, int8_t s), A(v), A(p), A(k), A(n), A(i),
     A(s))
FAKE(int, ISP_VIEW_QueryAround,
     (uint32_t v, const IS_ViewPoint* p, uint32_t r, uint32_t k, uint32_t a, uint32_t b, uint32_t f), A(v), A(p), A(r),
     A(k), A(a), A(b), A(f))
FAKE(int, ISP_VIEW_SetDayNightMode, (uint32_t v, uint32_t m), A(v), A(m))
FAKE(int, ISP_VIEW_GetDayNightMode, (uint32_t v, uint32_t* m), A(v), A(m))
FAKE(int, ISP_VIEW_SetColorScheme, (uint32_t v, uint32_t s), A(v), A(s))
FAKE(int, ISP_VIEW_GetColorScheme, (uint32_t v, uint32_t* s), A(v), A(s))
FAKE(int, ISP_VIEW_SetColorOverride, (uint32_t v, uint32_t f, uint32_t s), A(v), A(f), A(s))
FAKE(int, ISP_VIEW_SetDayNightTimes, (uint32_t v, const uint8_t* d, const uint8_t* n), A(v), A(d), A(n))
FAKE(int, ISP_VIEW_GetDayNightTimes, (uint32_t v, uint8_t* d, uint8_t* n), A(v), A(d), A(n))
FAKE(int, ISP_VIEW_ApplyAutoDayNight, (void))
FAKE(int, ISP_VIEW_SetSharedOption, (uint32_t w), A(w))
FAKE(int, ISP_VIEW_GetSharedOption, (uint32_t* a, uint32_t* b), A(a), A(b))
FAKE(int, IS_View_AuxA, (uint32_t a, uint32_t b, uint32_t c, uint32_t d), A(a), A(b), A(c), A(d))
FAKE(int, IS_View_AuxB, (uint32_t a, uint32_t b, uint32_t c, uint32_t d), A(a), A(b), A(c), A(d))
FAKE(int, IS_View_AuxC, (uint32_t a, uint32_t b, uint32_t c, uint32_t d), A(a), A(b), A(c), A(d))
int ISP_VIEW_GetRouteItemA(uint32_t v, int32_t* out2, uint16_t* index) {
    Rec("ISP_VIEW_GetRouteItemA", {A(v)});
    // The pair equals the one the route proxy below gives for section 4, and the index is counted
    // from the front of the ten links.
    out2[0] = 41, out2[1] = 42, *index = 2;
    return 0;
}
int ISP_VIEW_GetRouteItemB(uint32_t v, int32_t* out2, uint16_t* index) {
    Rec("ISP_VIEW_GetRouteItemB", {A(v)});
    // A different pair from the variant above, so a test can tell from the pair alone which of the
    // two was asked.
    out2[0] = 51, out2[1] = 52, *index = 2;
    return 0;
}

// ---- The route proxy: a course of ten links ------------------------------------------------------
namespace {
// Shared result of the four end-record lookups; a test sets -1 to play a route without such
// records.
int g_linksResult = 0;
// The bounds every rectangle query hands out. All four numbers differ, so a swapped corner or axis
// would show in the fitting worker's arguments.
EDBS_Rect g_rect = {1000, 2000, 3000, 4000};
// Shared result of the rectangle queries. Anything but 0 plays a failure, although the rectangle
// is filled in all the same.
int g_rectResult = 0;
}  // namespace
int RCP_GetCourseSummary(int32_t section, EDBS_ResultPair* pair) {
    // The pair is computed from the section, so later calls reveal which section was asked: 4
    // gives 41 and 42, 3 gives 31 and 32. The call itself is not recorded, which keeps it out of
    // the sequences the tests compare.
    pair->a = section * 10 + 1, pair->b = section * 10 + 2;
    return 0;
}
int RCP_GetCourseLinks(const EDBS_ResultPair* pair, uint32_t* count, int32_t flag) {
    // The count is always ten, so an index i reversed within the course is 10 - 1 - i: 3 becomes 6
    // and 2 becomes 7. The flag is recorded because the tests check that it is 1 for the vehicle's
    // section and 0 for another.
    Rec("RCP_GetCourseLinks", {pair->a, pair->b, flag});
    *count = 10;
    return 0;
}
namespace {
// Common body of the four lookups below. The two ends have different coordinates, so the
// highlighted position tells which one was chosen, while both carry link index 3.
int Ends(const char* name, int32_t section, int64_t link, RouteLinkEnd* first, RouteLinkEnd* second) {
    // Recorded before anything else, so even a failing lookup leaves its trace in the list.
    Rec(name, {section, link});
    *first = {100, 200, 3, 0};
    *second = {300, 400, 3, 0};
    // The end records are filled in on failure too, so an operation that ignored this result would
    // go on to highlight something and be noticed.
    return g_linksResult;
}
}  // namespace
// A and D look up a given link and pass it on for the record.
int RCP_GetRouteLinksA(int32_t s, uint32_t l, RouteLinkEnd* a, RouteLinkEnd* b) { return Ends("A", s, l, a, b); }
int RCP_GetRouteLinksD(int32_t s, uint32_t l, RouteLinkEnd* a, RouteLinkEnd* b) { return Ends("D", s, l, a, b); }
// B and C know only a section, and -1 in the link's place marks that.
int RCP_GetRouteLinksB(int32_t s, RouteLinkEnd* a, RouteLinkEnd* b) { return Ends("B", s, -1, a, b); }
int RCP_GetRouteLinksC(int32_t s, RouteLinkEnd* a, RouteLinkEnd* b) { return Ends("C", s, -1, a, b); }
int RCP_GetRoutePointDetail(int32_t* section, int32_t* link) {
    *section = 4, *link = 0;
    // Puts the vehicle on section 4, link 0. Like the summary, this query is not recorded, so it
    // does not shift the positions the tests index.
    return 0;
}
// Records the pair it is asked about. Only the first word is written, and it names section 4, the
// same as the vehicle's.
int RCP_GetCourseValue98(int32_t a, int32_t b, int32_t* value) {
    Rec("RCP_GetCourseValue98", {a, b});
    value[0] = 4;
    return 0;
}
// The two output pointers are recorded as addresses and never written, so a test checks that they
// are passed through and in which order.
int RCP_GetRouteValueList(const EDBS_ResultPair* pair, uint32_t index, int32_t* first, int32_t* second, int32_t flag) {
    Rec("RCP_GetRouteValueList", {pair->a, pair->b, index, A(first), A(second), flag});
    // Differs from the usual 7, so a test can see that the operation's result comes from here.
    return 9;
}
namespace {
// Common body of the four rectangle queries. Each records its own name, so a test can tell which
// query an operation picked even though all of them return the same bounds.
int Rect(const char* name, int64_t a, int64_t b, EDBS_Rect* rect) {
    Rec(name, {a, b});
    *rect = g_rect;
    // Returned after the rectangle has been filled, so only this status can tell the operation to
    // stop.
    return g_rectResult;
}
}  // namespace
// The whole route needs neither section nor link; zeros fill both places in the record.
int RCP_GetRouteDetail(EDBS_Rect* rect) { return Rect("RCP_GetRouteDetail", 0, 0, rect); }
// Asks by section alone, with 0 recorded for the link.
int RCP_GetRouteShapeForView(int32_t s, EDBS_Rect* rect) { return Rect("RCP_GetRouteShapeForView", s, 0, rect); }
int RCP_GetRouteOverview(int32_t s, uint32_t l, EDBS_Rect* rect) { return Rect("RCP_GetRouteOverview", s, l, rect); }
// Differs from the query above in nothing but the recorded name.
int RCP_GetRouteOverviewB(int32_t s, uint32_t l, EDBS_Rect* rect) { return Rect("RCP_GetRouteOverviewB", s, l, rect); }

namespace {

// The fakes keep their state in globals shared by all tests of the program, so each test starts
// from a reset. Without it, the view mode or failure code set by one test would leak into the
// next.
class ViewForwardTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_result = 7;
        // Assertion lines are counted over a whole test, so a test that expects a number must
        // allow for every operation it has run before.
        g_traceIn = g_traceOut = g_asserts = 0;
        // The rectangle itself is not reset, as no test changes it; one that did would have to
        // restore it.
        g_linksResult = 0;
        g_rectResult = 0;
    }
};

// One line of the forwarding table: how to call the operation, and what must have been recorded
// and returned afterwards.
struct Row {
    const char* op;
    // Returning int64_t lets operations with different integer results share one column; a pointer
    // result goes through A first.
    std::function<int64_t()> call;
    // Compared with the last recorded call, because the course-fitting operations query the route
    // proxy before they reach their worker.
    const char* worker;
    std::vector<int64_t> args;
    // False means that the operation is expected to write no trace marker at all, neither on entry
    // nor on return.
    bool traced;
    int64_t result;   // what the operation gives for the worker's 7
};

// Runs the table below row by row. Most of its value lies in the argument column: a swapped,
// dropped or added argument makes the comparison of the whole vector fail.
TEST_F(ViewForwardTest, EveryOperationReachesItsWorker) {
    // Static, so that the lambdas in the table can use these objects without capturing them. They
    // also serve as distinct addresses to look for in the record.
    static const uint16_t rect[4] = {1, 2, 3, 4};
    // These coordinates turn up as 5, 6, 5, 6 in the row of the course-scale fit, where the
    // corners are recorded by value.
    static IS_ViewPoint point = {5, 6};
    static uint8_t bytes[84];
    static int32_t words[4];
    static uint32_t uwords[4];
    static int16_t s16;
    static uint16_t u16;
    static uint8_t u8;
    static double ratio;
    static PickedObject picked[1];
    // Static storage starts zeroed, so the count is 0 and the fake worker records the list by its
    // address.
    static IS_ViewIconList icons;
    static ViewMarkPoint marks[1];
    // Another address that is never dereferenced. It is an ordinary local, which is why the rows
    // using it capture by reference.
    GFX_Surface* const surface = reinterpret_cast<GFX_Surface*>(0x6000);
    // Expected addresses, worked out once. W1 and U1 are the second elements of their arrays, so
    // an operation that exchanged its two output pointers would be caught.
    const int64_t R = A(rect), P = A(&point), B = A(bytes), W = A(words), W1 = A(words + 1), U = A(uwords),
                  U1 = A(uwords + 1);
    // Where the expected arguments differ from those passed in, the interface itself supplies the
    // value: StartRouteScroll is called with four arguments and its worker gets an 8 in the fourth
    // place, before the 99. The drag rows use the comma operator to yield 0, so their result
    // column says nothing about the worker's 7. The course fits expect the bounds from g_rect
    // unchanged, because inner and outer rectangle are the same and leave no margins.
    const std::vector<Row> rows = {
        {"CreateView", [&] { return PIF_VIEW_CreateView(1, surface); }, "ISP_VIEW_CreateView", {1, A(surface)}, true, 7},
        {"DeleteView", [] { return PIF_VIEW_DeleteView(2); }, "ISP_VIEW_DeleteView", {2}, true, 7},
        {"PauseView", [] { return PIF_VIEW_PauseView(1); }, "ISP_VIEW_PauseView", {1}, true, 7},
        {"ResumeView", [] { return PIF_VIEW_ResumeView(1); }, "ISP_VIEW_ResumeView", {1}, true, 7},
        {"SetScreenMode", [] { return PIF_VIEW_SetScreenMode(2); }, "ISP_VIEW_SetScreenMode", {2}, true, 7},
        {"SetViewRect", [] { return PIF_VIEW_SetViewRect(1, rect); }, "ISP_VIEW_SetViewRect", {1, R}, true, 7},
        {"SetSubViewRect", [] { return PIF_VIEW_SetSubViewRect(1, rect); }, "ISP_VIEW_SetSubViewRect", {1, R}, true, 7},
        {"MoveViewWindow", [] { return PIF_VIEW_MoveViewWindow(1, -3, 4); }, "ISP_VIEW_MoveViewWindow", {1, -3, 4}, false,
         7},
        {"GetSurface", [] { return A(PIF_VIEW_GetSurface(2)); }, "ISP_VIEW_GetSurface", {2}, true, A(kSurface)},
        {"GetViewOfSurface", [&] { return PIF_VIEW_GetViewOfSurface(surface); }, "ISP_VIEW_GetViewOfSurface",
         {A(surface)}, true, 7},
        {"InitGuideSubView", [] { return PIF_VIEW_InitGuideSubView(2, rect); }, "ISP_VIEW_InitGuideSubView", {2, R},
         true, 7},
        {"IsGuideViewReady", [] { return PIF_VIEW_IsGuideViewReady(); }, "GVP_IsGuideViewReady", {}, true, 7},
        {"ShowGuideView", [] { return PIF_VIEW_ShowGuideView(); }, "GVP_ShowGuideLayer", {}, true, 7},
        {"HideGuideView", [] { return PIF_VIEW_HideGuideView(); }, "GVP_HideGuideLayer", {}, true, 7},
        {"Redraw", [] { return PIF_VIEW_Redraw(1); }, "ISP_VIEW_Redraw", {1}, true, 7},
        {"ResetToCarPosition", [] { return PIF_VIEW_ResetToCarPosition(1, 0); }, "ISP_VIEW_ResetToCarPosition", {1, 0},
         false, 7},
        {"SetCenterPoint", [] { return PIF_VIEW_SetCenterPoint(1, &point); }, "ISP_VIEW_SetCenterPoint", {1, P}, true, 7},
        {"MoveToPoint", [] { return PIF_VIEW_MoveToPoint(1, &point); }, "ISP_VIEW_MoveToPoint", {1, P}, true, 7},
        {"TurnToDirection", [] { return PIF_VIEW_TurnToDirection(1, 16384); }, "ISP_VIEW_TurnToDirection", {1, 16384},
         true, 7},
        {"RotateStep", [] { return PIF_VIEW_RotateStep(1, 1, 90); }, "ISP_VIEW_RotateStep", {1, 1, 90}, true, 7},
        {"GetRotation", [] { return PIF_VIEW_GetRotation(1); }, "ISP_VIEW_GetRotation", {1}, false, 7},
        {"SetRotation", [] { return PIF_VIEW_SetRotation(1, -5); }, "ISP_VIEW_SetRotation", {1, -5}, false, 7},
        {"GetCenter", [] { return PIF_VIEW_GetCenter(1, &point); }, "ISP_VIEW_GetCenter", {1, P}, true, 7},
        {"GetDirection", [] { return PIF_VIEW_GetDirection(1, &s16); }, "ISP_VIEW_GetDirection", {1, A(&s16)}, true, 7},
        {"GetDirectionInfo", [] { return PIF_VIEW_GetDirectionInfo(1, bytes); }, "ISP_VIEW_GetDirectionInfo", {1, B},
         true, 7},
        {"ScreenToMap", [] { return PIF_VIEW_ScreenToMap(1, 10, 20, words, words + 1); }, "ISP_VIEW_ScreenToMap",
         {1, 10, 20, W, W1}, true, 7},
        {"MapToScreen", [] { return PIF_VIEW_MapToScreen(1, 10, 20, words, words + 1); }, "ISP_VIEW_MapToScreen",
         {1, 10, 20, W, W1}, true, 7},
        {"HasDataAtScale", [] { return PIF_VIEW_HasDataAtScale(11, 12, 13); }, "ISP_VIEW_HasDataAtScale", {11, 12, 13},
         true, 7},
        {"GetViewMode", [] { return PIF_VIEW_GetViewMode(1); }, "ISP_VIEW_GetViewMode", {1}, true, 7},
        {"SetViewMode", [] { return PIF_VIEW_SetViewMode(1, 3); }, "ISP_VIEW_SetViewMode", {1, 3}, true, 7},
        {"GetTiltAngle", [] { return PIF_VIEW_GetTiltAngle(1); }, "ISP_VIEW_GetTiltAngle", {1}, true, 7},
        {"SetTiltAngle", [] { return PIF_VIEW_SetTiltAngle(1, 76); }, "ISP_VIEW_SetTiltAngle", {1, 76}, true, 7},
        {"GetScaleIndex", [] { return PIF_VIEW_GetScaleIndex(1); }, "ISP_VIEW_GetScaleIndex", {1}, true, 7},
        // Never animated from the interface.
        {"SetScaleIndex", [] { return PIF_VIEW_SetScaleIndex(1, 9); }, "ISP_VIEW_SetScaleIndex", {1, 9, 0}, true, 7},
        {"SetModeAndScale", [] { return PIF_VIEW_SetModeAndScale(1, 2, 9); }, "ISP_VIEW_SetModeAndScale", {1, 2, 9},
         true, 7},
        {"GetNextScaleIndex", [] { return PIF_VIEW_GetNextScaleIndex(4, 1, 0, &u8); }, "ISP_VIEW_GetNextScaleIndex",
         {4, 1, 0, A(&u8)}, true, 7},
        {"GetScaleRatio", [] { return PIF_VIEW_GetScaleRatio(3, 5, &ratio); }, "ISP_VIEW_GetScaleRatio",
         {3, 5, A(&ratio)}, true, 7},
        {"ZoomAnimStart", [] { return PIF_VIEW_ZoomAnimStart(1, 1); }, "ISP_VIEW_ZoomAnimStart", {1, 1}, true, 7},
        {"ZoomAnimStop", [] { return PIF_VIEW_ZoomAnimStop(1); }, "ISP_VIEW_ZoomAnimStop", {1}, true, 7},
        {"FitRect", [] { return PIF_VIEW_FitRect(1, &point, &point, rect, 2, 30); }, "ISP_VIEW_FitRect",
         {1, P, P, R, 2, 30}, true, 7},
        {"FitRectCourseScale", [] { return PIF_VIEW_FitRectCourseScale(1, &point, &point, rect); },
         "ISP_VIEW_FitRectCourseScale", {1, 5, 6, 5, 6, R}, true, 7},
        {"SetSpecialView", [] { return PIF_VIEW_SetSpecialView(1, bytes); }, "ISP_VIEW_SetSpecialView", {1, B}, true, 7},
        {"GetSpecialView", [] { return PIF_VIEW_GetSpecialView(1, bytes); }, "ISP_VIEW_GetSpecialView", {1, B}, true, 7},
        {"ScrollStart", [] { return PIF_VIEW_ScrollStart(1, &point, 3, 1); }, "ISP_VIEW_ScrollStart", {1, P, 3, 1}, true,
         7},
        {"ScrollStop", [] { return PIF_VIEW_ScrollStop(1); }, "ISP_VIEW_ScrollStop", {1}, true, 7},
        {"IsScrolling", [] { return PIF_VIEW_IsScrolling(); }, "ISP_VIEW_IsScrolling", {}, true, 7},
        {"DragStart", [] { return PIF_VIEW_DragStart(1, 7, 8), 0; }, "ISP_VIEW_DragStart", {1, 7, 8}, true, 0},
        {"DragMove", [] { return PIF_VIEW_DragMove(1, 7, 8), 0; }, "ISP_VIEW_DragMove", {1, 7, 8}, true, 0},
        {"DragPause", [] { return PIF_VIEW_DragPause(1, 7, 8), 0; }, "ISP_VIEW_DragPause", {1, 7, 8}, true, 0},
        {"DragEnd", [] { return PIF_VIEW_DragEnd(1), 0; }, "ISP_VIEW_DragEnd", {1}, true, 0},
        {"StartRouteScroll", [] { return PIF_VIEW_StartRouteScroll(1, -2, 1, 99); }, "ISP_VIEW_StartRouteScroll",
         {1, -2, 1, 8, 99}, true, 7},
        {"StopRouteScroll", [] { return PIF_VIEW_StopRouteScroll(1); }, "ISP_VIEW_StopRouteScroll", {1}, true, 7},
        {"HideHighlight", [] { return PIF_VIEW_HideHighlight(1); }, "ISP_VIEW_HideHighlight", {1}, true, 7},
        {"GetHighlightID", [] { return PIF_VIEW_GetHighlightID(1, &u16); }, "ISP_VIEW_GetHighlightID", {1, A(&u16)},
         true, 7},
        {"PickObjects", [] { return PIF_VIEW_PickObjects(1, &point, 0x80000); }, "ISP_VIEW_PickObjects",
         {1, P, 0x80000}, true, 7},
        {"GetPickedObjects", [] { return PIF_VIEW_GetPickedObjects(1, words, picked); }, "ISP_VIEW_GetPickedObjects",
         {1, W, A(picked)}, true, 7},
        {"EndPick", [] { return PIF_VIEW_EndPick(1); }, "ISP_VIEW_EndPick", {1}, true, 7},
        {"SetDispFlags", [] { return PIF_VIEW_SetDispFlags(1, 0x20, 1); }, "ISP_VIEW_SetDispFlags", {1, 0x20, 1}, true,
         7},
        {"CheckDispFlags", [] { return PIF_VIEW_CheckDispFlags(1, 0x20); }, "ISP_VIEW_CheckDispFlags", {1, 0x20}, true,
         7},
        {"SetDispFlag512", [] { return PIF_VIEW_SetDispFlag512(1, 1); }, "ISP_VIEW_SetDispFlag512", {1, 1}, true, 7},
        {"CheckDispFlag512", [] { return PIF_VIEW_CheckDispFlag512(1); }, "ISP_VIEW_CheckDispFlag512", {1}, true, 7},
        {"StoreDispFlag1024", [] { return PIF_VIEW_StoreDispFlag1024(1, 1); }, "ISP_VIEW_StoreDispFlag1024", {1, 1},
         true, 7},
        {"CheckDispFlag1024", [] { return PIF_VIEW_CheckDispFlag1024(1); }, "ISP_VIEW_CheckDispFlag1024", {1}, true, 7},
        {"ApplySettings", [] { return PIF_VIEW_ApplySettings(1, bytes); }, "ISP_VIEW_ApplySettings", {1, B}, true, 7},
        {"RestoreDefaults", [] { return PIF_VIEW_RestoreDefaults(1); }, "ISP_VIEW_RestoreDefaults", {1}, true, 7},
        {"GetPOIMarkMask", [] { return PIF_VIEW_GetPOIMarkMask(1, uwords); }, "ISP_VIEW_GetPOIMarkMask", {1, U}, true, 7},
        {"SetPOIMarkMask", [] { return PIF_VIEW_SetPOIMarkMask(1, 0xC41); }, "ISP_VIEW_SetPOIMarkMask", {1, 0xC41}, true,
         7},
        {"SetMarkItem", [] { return PIF_VIEW_SetMarkItem(128, words, 3); }, "ISP_VIEW_SetMarkItem", {128, W, 3}, true, 7},
        {"ClearMarkItem", [] { return PIF_VIEW_ClearMarkItem(128, 3); }, "ISP_VIEW_ClearMarkItem", {128, 3}, true, 7},
        {"SetMarkItem2", [] { return PIF_VIEW_SetMarkItem2(words, 1, 2); }, "ISP_VIEW_SetMarkItem2", {W, 1, 2}, true, 7},
        {"ClearMarkItem2", [] { return PIF_VIEW_ClearMarkItem2(); }, "ISP_VIEW_ClearMarkItem2", {}, true, 7},
        {"SetMarkItem64", [] { return PIF_VIEW_SetMarkItem64(words); }, "ISP_VIEW_SetMarkItem64", {W}, true, 7},
        {"ClearMarkItem64", [] { return PIF_VIEW_ClearMarkItem64(); }, "ISP_VIEW_ClearMarkItem64", {}, true, 7},
        {"SetMarkItem10000", [] { return PIF_VIEW_SetMarkItem10000(bytes); }, "ISP_VIEW_SetMarkItem10000", {B}, true, 7},
        {"ClearMarkItem10000", [] { return PIF_VIEW_ClearMarkItem10000(); }, "ISP_VIEW_ClearMarkItem10000", {}, true, 7},
        {"SetMarkItem20000", [] { return PIF_VIEW_SetMarkItem20000(bytes); }, "ISP_VIEW_SetMarkItem20000", {B}, true, 7},
        {"ClearMarkItem20000", [] { return PIF_VIEW_ClearMarkItem20000(); }, "ISP_VIEW_ClearMarkItem20000", {}, true, 7},
        {"SetMarkPoints", [] { return PIF_VIEW_SetMarkPoints(1, marks, uwords); }, "ISP_VIEW_SetMarkPoints",
         {1, A(marks), U}, true, 7},
        {"ClearMarkPoints", [] { return PIF_VIEW_ClearMarkPoints(); }, "ISP_VIEW_ClearMarkPoints", {}, true, 7},
        {"ResetGuideInfo", [] { return PIF_VIEW_ResetGuideInfo(); }, "ISP_VIEW_ResetGuideInfo", {}, true, 7},
        {"SetResultIcons", [] { return PIF_VIEW_SetResultIcons(1, &icons); }, "ISP_VIEW_SetResultIcons",
         {1, A(&icons)}, true, 7},
        {"ClearResultIcons", [] { return PIF_VIEW_ClearResultIcons(1); }, "ISP_VIEW_ClearResultIcons", {1}, true, 7},
        // One result icon: words 1, 2 the position, word 4 the icon.
        {"SetResultIcon", [] { const int32_t item[5] = {9, 111, 222, 9, 33}; return PIF_VIEW_SetResultIcon(1, item); },
         "ISP_VIEW_SetResultIcons/1", {1, 111, 222, 33}, true, 7},
        {"ShowAreaRect", [] { return PIF_VIEW_ShowAreaRect(words); }, "ISP_VIEW_ShowAreaRect", {W}, true, 7},
        {"HideAreaRect", [] { return PIF_VIEW_HideAreaRect(); }, "ISP_VIEW_HideAreaRect", {}, true, 7},
        {"ShowItems", [] { return PIF_VIEW_ShowItems(bytes, uwords); }, "ISP_VIEW_ShowItems", {B, U}, false, 7},
        {"HideItems", [] { return PIF_VIEW_HideItems(); }, "ISP_VIEW_HideItems", {}, false, 7},
        {"SetLayerSwitch", [] { return PIF_VIEW_SetLayerSwitch(1); }, "ISP_VIEW_SetLayerSwitch", {1}, false, 7},
        {"SetEngineSwitch", [] { return PIF_VIEW_SetEngineSwitch(1, 5); }, "ISP_VIEW_SetEngineSwitch", {1, 5}, true, 7},
        {"SetEngineOption", [] { return PIF_VIEW_SetEngineOption(1, 1); }, "ISP_VIEW_SetEngineOption", {1, 1}, true, 7},
        {"Probe", [] { return PIF_VIEW_Probe(1, 2, 3, 4); }, "ISP_VIEW_Probe", {1, 2, 3, 4}, true, 7},
        {"GetRoadNameAtPoint", [] { return PIF_VIEW_GetRoadNameAtPoint(1, &point, 2, bytes, bytes + 54, 1); },
         "ISP_VIEW_GetRoadNameAtPoint", {1, P, 2, B, B + 54, 1}, true, 7},
        {"QueryAround", [] { return PIF_VIEW_QueryAround(1, &point, 500, 6, 7, 8, 1); }, "ISP_VIEW_QueryAround",
         {1, P, 500, 6, 7, 8, 1}, true, 7},
        {"SetDayNightMode", [] { return PIF_VIEW_SetDayNightMode(1, 2); }, "ISP_VIEW_SetDayNightMode", {1, 2}, false, 7},
        {"GetDayNightMode", [] { return PIF_VIEW_GetDayNightMode(1, uwords); }, "ISP_VIEW_GetDayNightMode", {1, U},
         false, 7},
        {"SetColorScheme", [] { return PIF_VIEW_SetColorScheme(1, 3); }, "ISP_VIEW_SetColorScheme", {1, 3}, false, 7},
        {"GetColorScheme", [] { return PIF_VIEW_GetColorScheme(1, uwords); }, "ISP_VIEW_GetColorScheme", {1, U}, false,
         7},
        {"SetColorOverride", [] { return PIF_VIEW_SetColorOverride(1, 1, 2); }, "ISP_VIEW_SetColorOverride", {1, 1, 2},
         true, 7},
        {"SetDayNightTimes", [] { return PIF_VIEW_SetDayNightTimes(1, bytes, bytes + 3); }, "ISP_VIEW_SetDayNightTimes",
         {1, B, B + 3}, true, 7},
        {"GetDayNightTimes", [] { return PIF_VIEW_GetDayNightTimes(1, bytes, bytes + 3); }, "ISP_VIEW_GetDayNightTimes",
         {1, B, B + 3}, true, 7},
        {"ApplyAutoDayNight", [] { return PIF_VIEW_ApplyAutoDayNight(); }, "ISP_VIEW_ApplyAutoDayNight", {}, true, 7},
        {"SetSharedOption", [] { return PIF_VIEW_SetSharedOption(0x55); }, "ISP_VIEW_SetSharedOption", {0x55}, true, 7},
        {"GetSharedOption", [] { return PIF_VIEW_GetSharedOption(uwords, uwords + 1); }, "ISP_VIEW_GetSharedOption",
         {U, U1}, true, 7},
        {"ForwardA", [] { return PIF_VIEW_ForwardA(1, 2, 3, 4); }, "IS_View_AuxA", {1, 2, 3, 4}, true, 7},
        {"ForwardB", [] { return PIF_VIEW_ForwardB(1, 2, 3, 4); }, "IS_View_AuxB", {1, 2, 3, 4}, true, 7},
        {"ForwardC", [] { return PIF_VIEW_ForwardC(1, 2, 3, 4); }, "IS_View_AuxC", {1, 2, 3, 4}, true, 7},
        // Bounds as given, inner = outer: fitted unchanged into the outer rectangle.
        {"FitRectChecked",
         [] { int32_t b[4] = {10, 20, 30, 40}; return PIF_VIEW_FitRectChecked(1, rect, rect, b); },
         "ISP_VIEW_FitRectCourseScale", {1, 10, 20, 30, 40, R}, true, 7},
        {"FitCourse", [] { return PIF_VIEW_FitCourse(1, rect, rect); }, "ISP_VIEW_FitRectCourseScale",
         {1, 1000, 2000, 3000, 4000, R}, true, 7},
        {"FitCourseShape", [] { return PIF_VIEW_FitCourseShape(1, 4, rect, rect); }, "ISP_VIEW_FitRectCourseScale",
         {1, 1000, 2000, 3000, 4000, R}, true, 7},
        {"FitCourseSection", [] { return PIF_VIEW_FitCourseSection(1, 4, 2, rect, rect, 1); },
         "ISP_VIEW_FitRectCourseScale", {1, 1000, 2000, 3000, 4000, R}, true, 7},
    };
    for (const Row& row : rows) {
        // Emptied for each row, so the last call found below belongs to this row and the order of
        // the rows does not matter.
        g_calls.clear();
        g_traceIn = g_traceOut = 0;
        const int64_t got = row.call();
        // Fatal, because taking the last element of an empty vector is undefined; an operation
        // that called nothing ends the test with its name.
        ASSERT_FALSE(g_calls.empty()) << row.op;
        const Call& last = g_calls.back();
        EXPECT_EQ(last.name, row.worker) << row.op;
        // Compares number, order and values of the arguments at once.
        EXPECT_EQ(last.args, row.args) << row.op;
        EXPECT_EQ(got, row.result) << row.op;
        // Exactly one entry marker, so a traced operation that went through another traced one
        // would fail here.
        EXPECT_EQ(g_traceIn, row.traced ? 1 : 0) << row.op;
        // Every entry must have its exit, which for untraced rows means that both stay at 0.
        EXPECT_EQ(g_traceOut, g_traceIn) << row.op;
    }
    // The braced list compiles only because all four have the same function type. They take
    // nothing, return 0 and must not reach a worker; a new one with another signature would need a
    // check of its own.
    for (auto reserved : {PIF_VIEW_ReservedA, PIF_VIEW_ReservedB, PIF_VIEW_ReservedC, PIF_VIEW_ReservedD}) {
        g_calls.clear();
        EXPECT_EQ(reserved(), 0);
        EXPECT_TRUE(g_calls.empty());
    }
}

TEST_F(ViewForwardTest, BoundsWidenByTheMargins) {
    // Taken as the view mode by way of the fake ISP_VIEW_GetViewMode.
    g_result = 1;   // north-up 2D
    // Rectangles are given as left, top, width and height, so the right margin is 400 - 40 - 200 =
    // 160 and the bottom one 300 - 20 - 100 = 180.
    const uint16_t outer[4] = {0, 0, 400, 300};
    const uint16_t inner[4] = {40, 20, 200, 100};   // margins 40 left, 20 top, 160 right, 180 bottom
    int32_t b[4] = {0, 0, 1000, 500};               // units 5 and 5
    // The bounds are meant to fill the inner rectangle, which sets the scale: 1000 units over 200
    // pixels and 500 over 100 both make 5 units per pixel. Each margin is then converted with it
    // and added on its side.
    EXPECT_EQ(SF_VIEW_ExtendBounds(0, outer, inner, b), 0);
    // The left margin lowers the smaller x: 0 - 5 * 40.
    EXPECT_EQ(b[0], -200);
    EXPECT_EQ(b[2], 1000 + 5 * 160);
    // The bottom margin lowers the smaller y and the top margin raises the larger one, because map
    // y grows upwards while screen y grows downwards. The results are -900 and 600.
    EXPECT_EQ(b[1], -5 * 180);
    EXPECT_EQ(b[3], 500 + 5 * 20);
    EXPECT_EQ(g_asserts, 0);

    int32_t same[4] = {7, 8, 907, 708};
    // With the inner rectangle equal to the outer one all margins are 0, so the bounds come back
    // as they were.
    EXPECT_EQ(SF_VIEW_ExtendBounds(0, outer, outer, same), 0);
    EXPECT_EQ(same[0], 7);
    EXPECT_EQ(same[3], 708);

    // Broken inputs write the assertion line and go on; an empty inner rectangle leaves the bounds.
    const uint16_t empty[4] = {0, 0, 0, 0};
    // Reaches beyond the outer rectangle on both axes: 10 + 500 is more than 400, and 10 + 400
    // more than 300.
    const uint16_t outside[4] = {10, 10, 500, 400};
    int32_t c[4] = {0, 0, 100, 100};
    // An inner rectangle without width or height gives no units per pixel, so there is nothing to
    // widen by, yet the call still reports success.
    EXPECT_EQ(SF_VIEW_ExtendBounds(0, outer, empty, c), 0);
    EXPECT_EQ(c[2], 100);
    EXPECT_EQ(SF_VIEW_ExtendBounds(0, outer, outside, c), 0);
    // The rectangles of the next call are in order, so its assertion line can only come from the
    // mode.
    g_result = 2;   // heading-up
    EXPECT_EQ(SF_VIEW_ExtendBounds(0, outer, outer, c), 0);
    // Three broken calls, three lines; the two well-formed calls before them wrote none.
    EXPECT_EQ(g_asserts, 3);
    // Null pointers are refused with -1, unlike the broken rectangles above, which are reported
    // and then tolerated.
    EXPECT_EQ(SF_VIEW_ExtendBounds(0, nullptr, outer, c), -1);
    EXPECT_EQ(PIF_VIEW_FitRectChecked(0, outer, outer, nullptr), -1);
}

TEST_F(ViewForwardTest, RouteProxyFailureIsReturnedWithoutTouchingTheView) {
    // Any value other than 0 will do as a failure; this one is distinctive enough to show that it
    // comes back unaltered.
    g_rectResult = -206;
    // The null rectangles do no harm here because the failure is returned before the bounds are
    // fitted.
    EXPECT_EQ(PIF_VIEW_FitCourse(0, nullptr, nullptr), -206);
    // A positive result counts as a failure as well, so the operation must compare with 0 and not
    // just look for negative values.
    g_rectResult = 1;
    EXPECT_EQ(PIF_VIEW_FitCourseSection(0, 4, 0, nullptr, nullptr, 0), 1);
    // With a last argument of 0 the section fit asks this query and not its B variant, and nothing
    // is recorded after it.
    EXPECT_EQ(g_calls.back().name, "RCP_GetRouteOverview");
    // The list was not cleared in between, so this covers both operations.
    for (const Call& c : g_calls) EXPECT_NE(c.name, "ISP_VIEW_FitRectCourseScale");
}

TEST_F(ViewForwardTest, ShowRoutePointHighlightsTheReversedLinkAndCentres) {
    // Ten links, link index 3 of the second end record: reversed index 6; the point is the
    // second end (300, 400); the vehicle's section 4 is the point's, so the flag is 1.
    EXPECT_EQ(PIF_VIEW_ShowRoutePoint(0, 4, 0, 1), 7);
    // Only the names are copied, to compare the complete sequence in one step: an extra call fails
    // just as a lost one does.
    std::vector<std::string> names;
    for (const Call& c : g_calls) names.push_back(c.name);
    // The end records come first since they supply the link index, then the link count needed to
    // reverse it. The highlight is set before the redraw, and centring comes last.
    EXPECT_EQ(names, (std::vector<std::string>{"B", "RCP_GetCourseLinks", "ISP_VIEW_HighlightRouteItem",
                                               "ISP_VIEW_Redraw", "ISP_VIEW_SetCenterPoint"}));
    // Section 4 gives the pair 41 and 42.
    EXPECT_EQ(g_calls[1].args, (std::vector<int64_t>{41, 42, 1}));
    // In order: view, pair, reversed index 10 - 1 - 3 = 6, position and highlight id.
    EXPECT_EQ(g_calls[2].args, (std::vector<int64_t>{0, 41, 42, 6, 300, 400, 0}));

    g_calls.clear();
    // Names a link as well as a section. The 1 selects lookup D, and the final 0 selects the first
    // end, where the call above took the second.
    EXPECT_EQ(PIF_VIEW_ShowRouteLink(0, 3, 5, 1, 0), 7);
    EXPECT_EQ(g_calls[0].name, "D");
    EXPECT_EQ(g_calls[0].args, (std::vector<int64_t>{3, 5}));
    EXPECT_EQ(g_calls[1].args, (std::vector<int64_t>{31, 32, 0}));   // section 3 is not the vehicle's
    // The index is 6 again, because it is reversed from the 3 in the end record and not from the
    // link 5 passed in. The position is now that of the first end.
    EXPECT_EQ(g_calls[2].args, (std::vector<int64_t>{0, 31, 32, 6, 100, 200, 0}));

    // No end records: -1 and nothing shown. A bad `which`: assertion line, index 65535 refused.
    g_calls.clear();
    g_linksResult = -1;
    EXPECT_EQ(PIF_VIEW_ShowRoutePoint(0, 4, 1, 0), -1);
    // Just the failed lookup itself: the operation stops before it asks for the link count.
    EXPECT_EQ(g_calls.size(), 1u);
    // Must go back to 0, or the next call would stop at the lookup as well.
    g_linksResult = 0;
    g_calls.clear();
    // The result is left unchecked; what matters is the assertion count and the index that reaches
    // the highlight.
    PIF_VIEW_ShowRoutePoint(0, 4, 0, 2);
    // Counted since the start of the test, so this also shows that the calls above wrote no
    // assertion line.
    EXPECT_EQ(g_asserts, 2);   // the choice, then the index beyond the links
    // The refused index is replaced by 0, and the highlight is still made.
    EXPECT_EQ(g_calls[2].args[3], 0);
}

TEST_F(ViewForwardTest, RouteValuesAtTheHighlightUseTheReversedIndex) {
    // Only the addresses of these arrays matter, as the fake list query writes nothing into them.
    int32_t out1[4] = {0}, out2[4] = {0};
    EXPECT_EQ(PIF_VIEW_GetRouteValuesA(0, out1, out2), 9);
    // Refers into g_calls, so it is valid only until the next recorded call may move the vector's
    // storage. Checks on it have to stay ahead of the call to the B variant.
    const Call& list = g_calls.back();
    EXPECT_EQ(list.name, "RCP_GetRouteValueList");
    // Index 2 of ten links -> 7; the course value's first word (4) is the vehicle's section.
    EXPECT_EQ(list.args, (std::vector<int64_t>{41, 42, 7, A(out1), A(out2), 1}));
    EXPECT_EQ(PIF_VIEW_GetRouteValuesB(0, out1, out2), 9);
    // Read afresh from the list, since the reference above may no longer hold. The 51 shows that
    // the second highlight source was used.
    EXPECT_EQ(g_calls.back().args[0], 51);
    // An output pointer that is null gives -1 instead of the list's 9.
    EXPECT_EQ(PIF_VIEW_GetRouteValuesA(0, nullptr, out2), -1);
}

}  // namespace
