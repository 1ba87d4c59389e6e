// Every guidance query of the interface reaches its query of the guidance information with
// its arguments and hands the answer back, bracketed by the trace markers; what has no place
// for the answer is refused before the engine is asked.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Source/Proxy/UserGuide.h"

#include "tests/service/ForwardRecorder.h"

// ---- The guidance information, played by recording fakes ---------------------------------------
int RGP_GetAddressTexts(char t[3][SF_TEXT_SIZE]) { return Rec("RGP_GetAddressTexts", {P(t)}); }
// The fakes carry the names and signatures of the real queries, so the interface under test calls
// them instead. Each one records its name and arguments through Rec and returns the answer the
// test has set. P turns a pointer into an integer, so addresses and plain numbers fit in one list
// and can be compared together.
int RGP_GetPointAddressTexts(int32_t x, int32_t y, char t[3][SF_TEXT_SIZE]) {
    return Rec("RGP_GetPointAddressTexts", {x, y, P(t)});
}
int RGP_GetRoadNumbers(RGP_RoadNumberRecord* r) { return Rec("RGP_GetRoadNumbers", {P(r)}); }
int RGP_GetPlaceName(char n[SF_TEXT_SIZE]) { return Rec("RGP_GetPlaceName", {P(n)}); }
int RGP_CheckGuideItem(uint32_t k, uint32_t i) { return Rec("RGP_CheckGuideItem", {k, i}); }
int RGP_GetGuideItemCount(uint32_t k, uint32_t* c) { return Rec("RGP_GetGuideItemCount", {k, P(c)}); }
int RGP_GetGuideItemList(uint32_t k, uint32_t n, uint32_t* c, GuideListEntry* o) {
    return Rec("RGP_GetGuideItemList", {k, n, P(c), P(o)});
}
// The signed argument keeps its sign when recorded: the -1 passed in the table below is expected
// back as -1, not as a large unsigned number.
int RGP_GetGuideItems(uint32_t k, uint32_t key, int32_t m, uint32_t* next) {
    return Rec("RGP_GetGuideItems", {k, key, m, P(next)});
}
int RGP_GetGuideItemInfo(uint32_t k, uint32_t s, int32_t m, uint32_t n, uint32_t* c, GuideItemInfo* o) {
    return Rec("RGP_GetGuideItemInfo", {k, s, m, n, P(c), P(o)});
}
// The last argument has no counterpart in PIF_GetGuidanceEntries; the interface fills it in, and
// the table expects 0 there.
int RGP_GetGuidanceEntries(uint32_t f, uint32_t* c, UG_GuidanceEntry* e, uint32_t o) {
    return Rec("RGP_GetGuidanceEntries", {f, P(c), P(e), o});
}
int RGP_GetRoadListPage(uint32_t f, uint32_t m, uint32_t n, uint32_t* c, uint32_t o, RGP_RoadListRow* r) {
    return Rec("RGP_GetRoadListPage", {f, m, n, P(c), o, P(r)});
}
int RGP_GetCurrentRoad(uint32_t* n) { return Rec("RGP_GetCurrentRoad", {P(n)}); }
int RGP_GetGuidanceValueA(uint32_t* v, uint32_t k) { return Rec("RGP_GetGuidanceValueA", {P(v), k}); }
int RGP_GetGuidancePairs(int32_t n, uint32_t (*p)[2]) { return Rec("RGP_GetGuidancePairs", {n, P(p)}); }
// Here too the last argument comes from the interface and not from the caller, and is expected to
// be 0.
int RGP_GetGuidanceValueB(uint32_t a, uint32_t b, uint32_t* o, uint32_t d) {
    return Rec("RGP_GetGuidanceValueB", {a, b, P(o), d});
}
int RGP_GuidanceCommandC(uint32_t c) { return Rec("RGP_GuidanceCommandC", {c}); }
int RGP_GuidanceQueryD(uint32_t* a, uint32_t b, uint32_t c, uint32_t d) {
    return Rec("RGP_GuidanceQueryD", {P(a), b, c, d});
}
// All eight values are plain numbers. The table passes 1 to 8, so two arguments swapped on the way
// would show.
int RGP_GetCourseGuidance(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, uint32_t g,
                          uint32_t h) {
    return Rec("RGP_GetCourseGuidance", {a, b, c, d, e, f, g, h});
}
int RGP_GetParam(uint32_t* v, uint32_t k1, uint32_t k2) { return Rec("RGP_GetParam", {P(v), k1, k2}); }
// The value is recorded instead of its address, because PIF_SetGuidanceParam takes a plain number
// and the test cannot know where the interface keeps it. A null pointer is recorded as -1, which
// no uint32_t widened to 64 bits can equal.
int RGP_SetParam(const uint32_t* v, uint32_t a, uint32_t b, uint32_t c) {
    return Rec("RGP_SetParam", {v ? int64_t(*v) : -1, a, b, c});
}

namespace {

class GuidanceQueryForwardTest : public ForwardTest {};

// One forwarded operation: the call to make, the fake it must reach and the arguments that fake
// must record, in the fake's own parameter order. Pointers appear in args as the integers P gives.
struct Row {
    const char* op;
    std::function<int()> call;
    const char* query;
    std::vector<int64_t> args;
    std::function<int(int)> result;   // what the operation gives for the query's answer
};

// For operations that hand the query's answer back unchanged, so 1 stays 1.
int Same(int r) { return r; }
// For operations that know only success and failure: 0 stays 0, while 1 and -1 both become -1.
int ZeroOrFailure(int r) { return r == 0 ? 0 : -1; }

}  // namespace

// Runs each operation with valid arguments and checks the query reached, the arguments it got, the
// value returned and the trace markers.
TEST_F(GuidanceQueryForwardTest, EveryQueryReachesTheGuidanceInformation) {
    // Static storage lets the lambdas below use these places without capturing them, and keeps
    // their addresses the same between building the table and making the calls.
    static char texts[3][SF_TEXT_SIZE];
    static RGP_RoadNumberRecord numbers;
    // The interface takes the whole record, but the query gets only its name field, so the table
    // expects the address of place.name.
    static GuidanceRecord17 place;
    static uint32_t count, value, pairs[2][2];
    static GuideListEntry list[2];
    static GuideItemInfo info[2];
    static UG_GuidanceEntry entries[2];
    static RGP_RoadListRow rows[2];
    const int64_t T = P(texts), C = P(&count), V = P(&value);
    // Numbers within a row mostly differ, so that a mixed-up order is noticed. The row without
    // texts expects the null pointer to be passed on as 0: PIF_GetPointAddressTexts leaves that
    // case to the query, whereas PIF_GetAddressTexts refuses it in the next test.
    const std::vector<Row> table = {
        {"GetAddressTexts", [] { return PIF_GetAddressTexts(texts); }, "RGP_GetAddressTexts", {T}, Same},
        {"GetPointAddressTexts", [] { return PIF_GetPointAddressTexts(-5, 6, texts); }, "RGP_GetPointAddressTexts",
         {-5, 6, T}, ZeroOrFailure},
        {"GetPointAddressTexts/no texts", [] { return PIF_GetPointAddressTexts(1, 2, nullptr); },
         "RGP_GetPointAddressTexts", {1, 2, 0}, ZeroOrFailure},
        // The guidance information's 1 (the engine has none) is a failure here.
        {"GetRoadNumbers", [] { return PIF_GetRoadNumbers(&numbers); }, "RGP_GetRoadNumbers", {P(&numbers)},
         ZeroOrFailure},
        {"GetGuidanceRecord17", [] { return PIF_GetGuidanceRecord17(&place); }, "RGP_GetPlaceName", {P(place.name)},
         ZeroOrFailure},
        {"CheckGuideItem", [] { return PIF_CheckGuideItem(2, 7); }, "RGP_CheckGuideItem", {2, 7}, Same},
        {"GetGuideItemCount", [] { return PIF_GetGuideItemCount(1, &count); }, "RGP_GetGuideItemCount", {1, C},
         Same},
        {"GetGuideItemList", [] { return PIF_GetGuideItemList(1, 2, &count, list); }, "RGP_GetGuideItemList",
         {1, 2, C, P(list)}, Same},
        {"GetGuideItems", [] { return PIF_GetGuideItems(0, 9, -1, &value); }, "RGP_GetGuideItems", {0, 9, -1, V},
         Same},
        {"GetGuideItemInfo", [] { return PIF_GetGuideItemInfo(4, 3, 1, 2, &count, info); }, "RGP_GetGuideItemInfo",
         {4, 3, 1, 2, C, P(info)}, Same},
        {"GetGuidanceEntries", [] { return PIF_GetGuidanceEntries(5, &count, entries); }, "RGP_GetGuidanceEntries",
         {5, C, P(entries), 0}, Same},
        {"GetRoadListPage", [] { return PIF_GetRoadListPage(10, 1, 2, &count, 3, rows); }, "RGP_GetRoadListPage",
         {10, 1, 2, C, 3, P(rows)}, Same},
        {"GetGuidanceData234", [] { return PIF_GetGuidanceData234(&value); }, "RGP_GetCurrentRoad", {V}, Same},
        {"GetGuidanceValueA", [] { return PIF_GetGuidanceValueA(&value, 8); }, "RGP_GetGuidanceValueA", {V, 8}, Same},
        {"GetGuidancePairs", [] { return PIF_GetGuidancePairs(2, pairs); }, "RGP_GetGuidancePairs", {2, P(pairs)},
         Same},
        {"GetGuidanceValueB", [] { return PIF_GetGuidanceValueB(1, 2, &value); }, "RGP_GetGuidanceValueB",
         {1, 2, V, 0}, Same},
        {"GuidanceCommandC", [] { return PIF_GuidanceCommandC(12); }, "RGP_GuidanceCommandC", {12}, Same},
        {"GuidanceQueryD", [] { return PIF_GuidanceQueryD(&value, 2, 3, 4); }, "RGP_GuidanceQueryD", {V, 2, 3, 4},
         Same},
        {"GetCourseGuidance", [] { return PIF_GetCourseGuidance(1, 2, 3, 4, 5, 6, 7, 8); }, "RGP_GetCourseGuidance",
         {1, 2, 3, 4, 5, 6, 7, 8}, Same},
        {"GetGuidanceParam", [] { return PIF_GetGuidanceParam(&value); }, "RGP_GetParam", {V, 0, 0}, Same},
        {"SetGuidanceParam", [] { return PIF_SetGuidanceParam(33); }, "RGP_SetParam", {33, 0, 0, 0}, Same},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.op);
        // The answer 1 is the one that tells the two result rules apart: Same gives 1 and
        // ZeroOrFailure gives -1, while both agree on 0 and -1.
        for (int answer : {0, 1, -1}) {
            // Reset comes before every call, because the checks below expect exactly one recorded
            // call and one marker of each kind for this call alone.
            Reset(answer);
            EXPECT_EQ(row.call(), row.result(answer));
            // This has to be an ASSERT: with no call recorded, reading g_calls[0] below would go
            // past the end of the list.
            ASSERT_EQ(g_calls.size(), 1u);
            EXPECT_EQ(g_calls[0].name, row.query);
            EXPECT_EQ(g_calls[0].args, row.args);
            EXPECT_EQ(g_traceIn, 1);
            EXPECT_EQ(g_traceOut, 1);
        }
    }
}

// The counterpart of the test above: each row spoils one argument, a missing place or a number out
// of range, and the operation must answer by itself.
TEST_F(GuidanceQueryForwardTest, MissingPlacesAndBadKindsNeverReachTheEngine) {
    // These are valid places for the arguments that are not being tested, so a refusal can only
    // come from the spoiled one.
    static uint32_t count;
    static GuideListEntry list[1];
    static GuideItemInfo info[1];
    static UG_GuidanceEntry entries[1];
    static RGP_RoadListRow rows[1];
    const struct {
        const char* op;
        std::function<int()> call;
        int result;
    } refused[] = {
        {"GetAddressTexts", [] { return PIF_GetAddressTexts(nullptr); }, -1},
        {"GetRoadNumbers", [] { return PIF_GetRoadNumbers(nullptr); }, -1},
        {"GetGuidanceRecord17", [] { return PIF_GetGuidanceRecord17(nullptr); }, -1},
        // A list kind of 3 or more is a failed check that answers "no item".
        {"CheckGuideItem", [] { return PIF_CheckGuideItem(3, 0); }, 0},
        {"GetGuideItemCount", [] { return PIF_GetGuideItemCount(0, nullptr); }, -1},
        {"GetGuideItemList/n 0", [] { return PIF_GetGuideItemList(0, 0, &count, list); }, -1},
        {"GetGuideItemList/records", [] { return PIF_GetGuideItemList(0, 1, &count, nullptr); }, -1},
        {"GetGuideItemList/count", [] { return PIF_GetGuideItemList(0, 1, nullptr, list); }, -1},
        {"GetGuideItems", [] { return PIF_GetGuideItems(0, 0, 0, nullptr); }, -1},
        {"GetGuideItemInfo/n 0", [] { return PIF_GetGuideItemInfo(0, 0, 0, 0, &count, info); }, -1},
        {"GetGuideItemInfo/out", [] { return PIF_GetGuideItemInfo(0, 0, 0, 1, &count, nullptr); }, -1},
        {"GetGuidanceEntries/count", [] { return PIF_GetGuidanceEntries(0, nullptr, entries); }, -1},
        {"GetGuidanceEntries/entries", [] { return PIF_GetGuidanceEntries(0, &count, nullptr); }, -1},
        {"GetRoadListPage/count 0", [] { return PIF_GetRoadListPage(0, 0, 0, &count, 0, rows); }, -1},
        {"GetRoadListPage/filled", [] { return PIF_GetRoadListPage(0, 0, 1, nullptr, 0, rows); }, -1},
        {"GetGuidanceData234", [] { return PIF_GetGuidanceData234(nullptr); }, -1},
        {"GetGuidanceValueA", [] { return PIF_GetGuidanceValueA(nullptr, 0); }, -1},
        {"GetGuidancePairs", [] { return PIF_GetGuidancePairs(1, nullptr); }, -1},
        {"GetGuidanceValueB", [] { return PIF_GetGuidanceValueB(0, 0, nullptr); }, -1},
        {"GuidanceQueryD", [] { return PIF_GuidanceQueryD(nullptr, 0, 0, 0); }, -1},
        {"GetGuidanceParam", [] { return PIF_GetGuidanceParam(nullptr); }, -1},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.op);
        // The fakes would answer 0, so a call that slipped through would differ from the -1 most
        // rows expect. For CheckGuideItem, whose refusal is also 0, only the empty call list below
        // tells the two apart.
        Reset(0);
        EXPECT_EQ(row.call(), row.result);
        EXPECT_TRUE(g_calls.empty());
        // A refusal raises exactly one failed check, so a bad argument is reported and not
        // silently dropped.
        EXPECT_EQ(g_asserts, 1);
        // The closing trace marker must also come on the early way out, or the trace would show
        // the operation as never left.
        EXPECT_EQ(g_traceOut, 1);
    }
}
