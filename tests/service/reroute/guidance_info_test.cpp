// Guidance information: the engine's notices become store records, map marks and
// model events in order; the guide-item walk of kind 4 folds the items without a
// manoeuvre and ends on an engine whose chain never ends.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Source/ISProxy/ViewProxy/GuideViewProxy.h"
#include "Source/ISProxy/ViewProxy/ViewProxy.h"
#include "Source/TGProxy/UGProxy/RGProxy.h"
#include "Source/TGProxy/UGProxy/UGData.h"
#include "platform/engines/UG.h"
#include "platform/vkl/VKL.h"
#include "tests/support/GuidanceTestEnv.h"

namespace {

// Everything the handlers did, in order: "event 282", "set 400", "clear 400".
std::mutex g_mutex;
std::vector<std::string> g_sequence;

// Takes the lock because a notice handler runs on the thread that OnEngine makes, while Taken and
// SetUp touch the list from the test's own thread.
void Record(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sequence.push_back(line);
}

// Marks are written in hex without a prefix, so mark 0x400 gives "set 400", while event ids are
// written in decimal. The expected lines of the tests depend on this difference. A 32-bit value
// needs at most eight digits and the terminator, so 16 bytes are enough.
std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", v);
    return text;
}

// SetUp installs this as the model callback, so a fired event lands in the same list as the map
// marks and their relative order can be compared.
int ModelStub(uint32_t id) {
    Record("event " + std::to_string(id));
    return 0;
}

// A guide-item chain played by the test: items by key, the step of each key.
struct Chain {
    std::map<uint32_t, UG_GuideItemRecord> items;
    // A key that leads to itself, or that has no entry here, is the end of the chain:
    // UG_NextGuideItem then answers the key it was given.
    std::map<uint32_t, uint32_t> next;
    // The key the walk starts from. Tests number their first item 1 to match it.
    uint32_t head = 1;
    bool noData = false;
    // Counts the calls for a next item, which lets the cycle test prove that the walk is bounded.
    uint32_t steps = 0;
};
// Read by the wrapped engine functions below without a lock. Tests therefore fill it before they
// call the query that walks it.
Chain g_chain;
std::vector<UG_GuideListRecord> g_list;

}  // namespace

// Stands in for the real map view at link time. The coordinates are ignored, since the tests
// compare which mark changed and when, not where it is drawn.
int ISP_VIEW_SetMarkItem(uint32_t mark, const int32_t*, uint32_t) {
    Record("set " + Hex(mark));
    return 0;
}
int ISP_VIEW_ClearMarkItem(uint32_t mark, uint32_t) {
    Record("clear " + Hex(mark));
    return 0;
}

// The rest of the map view stays still in these tests.
int ISP_VIEW_SetCourse(uint32_t, const int32_t*) { return 0; }
int ISP_VIEW_ResetGuideInfo(void) { return 0; }
int ISP_VIEW_SetDispFlags(uint32_t, uint32_t, uint32_t) { return 0; }
int ISP_VIEW_CheckDispFlags(uint32_t, uint32_t) { return 0; }
// Answers failure, unlike its neighbours, so no road name comes from the map view and the two
// output buffers stay as the caller left them.
int ISP_VIEW_GetRoadNameAtPoint(uint32_t, const IS_ViewPoint*, uint16_t, uint8_t*, uint8_t*, int8_t) { return -1; }
int32_t GVP_OnProgressNotice(CourseID, int32_t, const uint32_t*, const uint32_t*, int16_t) { return 0; }
int32_t GVP_OnDisplayNotice(const UG_GuideDisplayItem*) { return 0; }
int32_t UG_NotifyMVGuideInfo(const UG_MVGuideInfo*) { return 0; }

extern "C" int32_t __wrap__Z19UG_GetGuideListHeadiiPj(CourseID, int32_t, uint32_t* value) {
    if (g_chain.noData) return UG_NO_DATA;
    *value = g_chain.head;
    return 0;
}
// Hands out one item per call even when n asks for more, so a walk has to go through
// UG_NextGuideItem to reach the others. A key that was not added gives UG_NO_DATA and leaves count
// and items untouched.
extern "C" int32_t __wrap__Z16UG_GetGuideItemsiijijPjP18UG_GuideItemRecord(CourseID, int32_t, uint32_t start,
                                                                          int32_t, uint32_t n, uint32_t* count,
                                                                          UG_GuideItemRecord* items) {
    auto it = g_chain.items.find(start);
    if (it == g_chain.items.end() || n == 0) return UG_NO_DATA;
    items[0] = it->second;
    *count = 1;
    return 0;
}
// Counts the step before the lookup, so a step that finds the end of the chain counts too.
extern "C" int32_t __wrap__Z16UG_NextGuideItemijiPj(int32_t, uint32_t key, int32_t, uint32_t* next) {
    ++g_chain.steps;
    auto it = g_chain.next.find(key);
    *next = it == g_chain.next.end() ? key : it->second;
    return 0;
}
// Copies at most n entries and reports how many in got. An empty list is a failure (-1) with got
// at 0, which is the case that RGP_GetGuideItemList turns into its result 1.
extern "C" int32_t __wrap__Z19UG_GetGuideItemListijiPjP18UG_GuideListRecord(CourseID, uint32_t n, int32_t,
                                                                           uint32_t* got,
                                                                           UG_GuideListRecord* entries) {
    *got = 0;
    for (const UG_GuideListRecord& entry : g_list) {
        if (*got >= n) break;
        entries[(*got)++] = entry;
    }
    return g_list.empty() ? -1 : 0;
}

namespace {

class GuidanceInfoTest : public guidance_test::GuidanceTest {
protected:
    // The base fixture goes first, and the log is emptied after it so that nothing recorded during
    // its setup shows up in a test's expected lines. Course 7 is then stored as the guided course
    // with status 1, which is what lets notices for kGuided pass the checks that course 99 fails.
    void SetUp() override {
        GuidanceTest::SetUp();
        VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, ModelStub);
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            g_sequence.clear();
        }
        // A fresh Chain also puts head back to 1, noData to false and steps to 0, so no test
        // inherits the walk of another.
        g_chain = Chain();
        g_list.clear();
        UGD_PutCourseID(kGuided);
        UGD_PutGuideStatus(1);
    }

    // Runs a notice on an engine thread of its own, as the engine does.
    template <typename Notice>
    int32_t OnEngine(Notice notice) {
        // The join comes before ret is read, so the result is complete and the notice may capture
        // the test's locals by reference. Work done inside the notice itself is visible to the
        // test on return.
        int32_t ret = 0;
        std::thread engine([&] { ret = notice(); });
        engine.join();
        return ret;
    }

    // Swapping empties the log in the same locked step, so the next call returns just what was
    // recorded since this one.
    std::vector<std::string> Taken() {
        std::lock_guard<std::mutex> lock(g_mutex);
        std::vector<std::string> taken;
        taken.swap(g_sequence);
        return taken;
    }

    // Adds one item and its link. Passing next equal to key makes it the last item; a validity of
    // 0 makes the walk stop in front of it. The record is zeroed first so that fields not set here
    // have a known value.
    static void AddItem(uint32_t key, uint32_t flags, uint32_t distance, uint32_t validity, uint32_t next) {
        UG_GuideItemRecord item;
        std::memset(&item, 0, sizeof item);
        item.key = key;
        item.flags = flags;
        item.distance = distance;
        item.validity = validity;
        g_chain.items[key] = item;
        g_chain.next[key] = next;
    }

    const CourseID kGuided = 7;
};

using Lines = std::vector<std::string>;

// Follows one waypoint through show, progress and hide. The stored distance is the smaller of the
// notice's own distance and what is left on the route: min(250, 1000 - 900) = 100. The record is
// read back from the store after each progress notice, so the value is seen to follow the vehicle.
TEST_F(GuidanceInfoTest, GuidePointShowUpdateHideStoresRecordAndMarks) {
    UG_GuidePointNotice notice;
    std::memset(&notice, 0, sizeof notice);
    notice.id = 3;
    notice.type = UG_TYPE_WAYPOINT;
    notice.state = UG_STATE_SHOW;
    notice.distance = 250;
    notice.routePosition = 1000;
    std::strcpy(notice.name, "Ring Road");
    EXPECT_EQ(OnEngine([&] { return RGP_OnGuidePoint(kGuided, &notice); }), 0);
    // The vehicle is 900 m along: 100 m left, less than the notice's 250.
    OnEngine([&] { return RGP_OnRouteProgress(kGuided, 900); });
    UGD_GuidePointRecord record;
    ASSERT_EQ(RGP_GetGuidePoint(1, &record), 0);
    EXPECT_EQ(record.category, 1u);
    EXPECT_EQ(record.state, 1u);
    EXPECT_EQ(record.distance, 100u);
    EXPECT_STREQ(record.name, "Ring Road");
    // Past the point the remaining distance is 0, not a wrapped value.
    OnEngine([&] { return RGP_OnRouteProgress(kGuided, 1200); });
    ASSERT_EQ(RGP_GetGuidePoint(1, &record), 0);
    EXPECT_EQ(record.distance, 0u);

    // The first hide has keepMark set and leaves the mark on the map; the second clears it. That
    // is why two hides give a single "clear 400".
    notice.state = UG_STATE_HIDE;
    notice.keepMark = 1;
    OnEngine([&] { return RGP_OnGuidePoint(kGuided, &notice); });
    notice.keepMark = 0;
    OnEngine([&] { return RGP_OnGuidePoint(kGuided, &notice); });
    EXPECT_EQ(Taken(), (Lines{"set 400", "clear 400"}));
}

// Runs each notice and compares its result and the lines it recorded. The cases share the records
// below and the stored guidance state, so their order matters: "state 1 unchanged" records nothing
// because the case before it already stored 1.
TEST_F(GuidanceInfoTest, NoticesFireTheirEventsAndMarksInOrder) {
    struct Case {
        const char* name;
        std::function<int32_t()> notice;
        int32_t result;
        Lines lines;
    };
    // Two lanes are filled in because the record is read back at the end, where the lane count
    // must be 2 and the first code nonzero.
    static UG_LaneNotice lane;
    std::memset(&lane, 0, sizeof lane);
    lane.state = UG_STATE_SHOW;
    lane.laneCount = 2;
    lane.lanes[0].code = 0x1;
    lane.lanes[1].code = 0x2;
    static UG_SignNotice sign;
    std::memset(&sign, 0, sizeof sign);
    static UG_ZoneNotice zone;
    std::memset(&zone, 0, sizeof zone);
    static UG_KindNotice kind;
    std::memset(&kind, 0, sizeof kind);
    static UG_MarkNotice mark;
    std::memset(&mark, 0, sizeof mark);
    // A course that is not guided. Lane, sign and mark notices act on it all the same, whereas a
    // guide update for it returns 0 and fires nothing.
    const CourseID other = 99;
    const Case cases[] = {
        {"lane", [&] { return RGP_OnLane(other, &lane); }, 0, {"event 282"}},
        {"sign show", [&] { sign.state = 1; return RGP_OnSign(other, &sign); }, 0, {"event 322", "set 100000"}},
        {"sign hide", [&] { sign.state = 2; return RGP_OnSign(other, &sign); }, 0, {"event 322", "clear 100000"}},
        {"mark 80 show", [&] { mark.state = 1; return RGP_OnMark80(other, &mark); }, 0, {"set 80"}},
        {"mark 200 hide", [&] { mark.state = 3; return RGP_OnMark200(other, &mark); }, 0, {"clear 200"}},
        {"mark 2000 show", [&] { mark.state = 1; return RGP_OnMark2000(other, &mark); }, 0, {"set 2000"}},
        {"guide update, other course", [&] { return RGP_OnGuideUpdate(other); }, 0, {}},
        {"guide update", [&] { return RGP_OnGuideUpdate(kGuided); }, 0, {"event 277"}},
        {"state 1 changes", [&] { return RGP_OnGuideState1(kGuided, 1); }, 0, {"event 281"}},
        {"state 1 unchanged", [&] { return RGP_OnGuideState1(kGuided, 1); }, 0, {}},
        {"state 1 back to 0", [&] { return RGP_OnGuideState1(kGuided, 0); }, 0, {"event 281"}},
        {"state 2 changes", [&] { return RGP_OnGuideState2(kGuided, 5); }, 0, {"event 290"}},
        {"list progress kind 4", [&] { return RGP_OnListProgress(other, 10, 4); }, 0, {"event 327"}},
        {"list progress kind 5", [&] { return RGP_OnListProgress(kGuided, 10, 5); }, -1, {}},
        {"road data", [&] { return RGP_OnRoadData(0); }, 0, {"event 323"}},
        {"road data flag", [&] { return RGP_OnRoadData(1); }, -1, {}},
        {"notice 305", [&] { return RGP_OnNotice304(1); }, 0, {"event 305"}},
        {"notice 304 kind 2", [&] { return RGP_OnNotice304(2); }, -1, {}},
        {"notice 268", [&] { return RGP_OnNotice268(); }, 0, {"event 268"}},
        {"notice 287", [&] { return RGP_OnNotice287(); }, 0, {"event 287"}},
        {"zone begin", [&] { zone.kind = 1; return RGP_OnZone(&zone); }, 0, {"event 311", "set 40000"}},
        {"zone end", [&] { zone.kind = 3; return RGP_OnZone(&zone); }, 0, {"event 312", "clear 40000"}},
        {"zone kind 4", [&] { zone.kind = 4; return RGP_OnZone(&zone); }, 0, {}},
        {"zone without record", [&] { return RGP_OnZone(nullptr); }, -1, {}},
        {"notice 330", [&] { kind.kind = 3; return RGP_OnNotice328(&kind); }, 0, {"event 330"}},
        {"notice 310", [&] { kind.kind = 1; return RGP_OnNotice309(&kind); }, 0, {"event 310"}},
        {"notice 309 kind 2", [&] { kind.kind = 2; return RGP_OnNotice309(&kind); }, -1, {}},
        {"notice 309 without record", [&] { return RGP_OnNotice309(nullptr); }, -1, {}},
    };
    // The log is taken after each case, so a line too many or too few is reported under the case
    // that caused it.
    for (const Case& c : cases) {
        EXPECT_EQ(OnEngine(c.notice), c.result) << c.name;
        EXPECT_EQ(Taken(), c.lines) << c.name;
    }
    // The list progress of kind 5 was stored for the guided course before the failure.
    uint32_t progress = 0;
    EXPECT_EQ(RGP_GetListProgress(&progress), 0);
    EXPECT_EQ(progress, 10u);
    // Written by the first case, for course 99, and still there after the others: the lane record
    // is not tied to the guided course.
    LaneRecord record;
    EXPECT_EQ(RGP_GetLaneRecord(&record), 0);
    EXPECT_EQ(record.head[16], 2);
    EXPECT_NE(record.laneCodes[0], 0);
    EXPECT_EQ(RGP_GetLaneRecord(nullptr), -1);
}

// Kind 1 begins a zone and kind 2 updates it. An update with no begin before it must give 0
// remaining rather than a value from an unset end. After a begin at 100 with end 400, the update
// at 250 leaves 400 - 250 = 150.
TEST_F(GuidanceInfoTest, ZoneUpdateBeforeAnyBeginUsesTheResetReference) {
    UG_ZoneNotice zone;
    std::memset(&zone, 0, sizeof zone);
    zone.kind = 2;
    zone.position = 0;
    OnEngine([&] { return RGP_OnZone(&zone); });
    UGD_ZoneRecord record;
    ASSERT_EQ(RGP_GetZoneRecord(&record), 0);
    EXPECT_EQ(record.kind, 2u);
    EXPECT_EQ(record.remaining, 0u);
    zone.kind = 1;
    zone.position = 100;
    zone.end = 400;
    OnEngine([&] { return RGP_OnZone(&zone); });
    zone.kind = 2;
    zone.position = 250;
    OnEngine([&] { return RGP_OnZone(&zone); });
    ASSERT_EQ(RGP_GetZoneRecord(&record), 0);
    EXPECT_EQ(record.remaining, 150u);
}

// Items flagged 0x200 or 0x100 give no output of their own; their distance is carried to the next
// item that does. Here 100 + 50 + 25 = 175 for item 3 and 10 + 5 = 15 for item 5. The carried sum
// starts again after an output, otherwise the second value would be 190.
TEST_F(GuidanceInfoTest, FoldedItemsAddTheirDistanceToTheNextItem) {
    AddItem(1, 0x200, 100, 1, 2);
    AddItem(2, 0x200, 50, 1, 3);
    AddItem(3, 0x1, 25, 1, 4);
    AddItem(4, 0x100, 10, 1, 5);
    AddItem(5, 0x8, 5, 1, 5);
    // Room for four, so the count of 2 comes from the end of the chain and not from a full array.
    GuideItemInfo out[4];
    uint32_t count = 0;
    EXPECT_EQ(RGP_GetGuideItemInfo(4, 0, 0, 4, &count, out), 0);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(out[0].words532[0], 175u);
    EXPECT_EQ(out[1].words532[0], 15u);
}

// Both calls walk the same three items from the head. With one wanted, the walk ends after item 1;
// with four wanted, it ends at item 3, whose validity is 0, and returns the two before it with
// result 0.
TEST_F(GuidanceInfoTest, WalkStopsAtAnInvalidItemAndAtTheWantedCount) {
    AddItem(1, 0x1, 10, 1, 2);
    AddItem(2, 0x1, 20, 1, 3);
    AddItem(3, 0x1, 30, 0, 3);
    GuideItemInfo out[4];
    uint32_t count = 0;
    EXPECT_EQ(RGP_GetGuideItemInfo(4, 0, 0, 1, &count, out), 0);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(RGP_GetGuideItemInfo(4, 0, 0, 4, &count, out), 0);
    EXPECT_EQ(count, 2u);
}

TEST_F(GuidanceInfoTest, WalkEndsOnAnEngineWhoseChainCycles) {
    // 1 -> 2 -> 1 -> ...: every item folded, the engine never answers next == key.
    AddItem(1, 0x200, 10, 1, 2);
    AddItem(2, 0x200, 10, 1, 1);
    GuideItemInfo out[2];
    uint32_t count = 0;
    // With every item folded the output count stays at 0 and cannot end the walk, so the step
    // limit has to. Running into it is an error (-1), not a short result.
    EXPECT_EQ(RGP_GetGuideItemInfo(4, 0, 0, 2, &count, out), -1);
    EXPECT_EQ(count, 0u);
    EXPECT_LE(g_chain.steps, static_cast<uint32_t>(RGP_GUIDE_WALK_LIMIT));
}

TEST_F(GuidanceInfoTest, WalkWithoutDataAndRefusedArguments) {
    g_chain.noData = true;
    GuideItemInfo out[1];
    // Starts at 9 so that the 0 expected below shows that the query resets the count even when the
    // engine has no data.
    uint32_t count = 9;
    EXPECT_EQ(RGP_GetGuideItemInfo(4, 0, 0, 1, &count, out), UG_NO_DATA);
    EXPECT_EQ(count, 0u);
    // The walk accepts kind 4 but not its neighbours 3 and 5, nor a wanted count of 0, nor a null
    // count pointer.
    EXPECT_EQ(RGP_GetGuideItemInfo(3, 0, 0, 1, &count, out), -1);
    EXPECT_EQ(RGP_GetGuideItemInfo(5, 0, 0, 1, &count, out), -1);
    EXPECT_EQ(RGP_GetGuideItemInfo(4, 0, 0, 0, &count, out), -1);
    EXPECT_EQ(RGP_GetGuideItemInfo(4, 0, 0, 1, nullptr, out), -1);
}

// Of three entries, one is plain, one carries flag 0x40 and one has no next road. The first
// argument 1 leaves out the latter two; 0 returns all three.
TEST_F(GuidanceInfoTest, ShownListKeepsOnlyShownEntries) {
    UG_GuideListRecord entry;
    std::memset(&entry, 0, sizeof entry);
    entry.valid = 1;
    entry.routePosition = 500;
    std::memset(entry.nextRoad, 'x', sizeof entry.nextRoad);   // a full-length text
    g_list.push_back(entry);
    UG_GuideListRecord hidden = entry;
    hidden.flagsA = 0x40;
    g_list.push_back(hidden);
    UG_GuideListRecord empty = entry;
    std::memset(empty.nextRoad, 0, sizeof empty.nextRoad);
    g_list.push_back(empty);
    // Stores 200 as the progress along the route, so the entry at 500 has 500 - 200 = 300
    // remaining. The event this notice fires is of no interest here and is dropped by Taken.
    OnEngine([&] { return RGP_OnListProgress(kGuided, 200, 0); });
    Taken();

    GuideListEntry out[4];
    uint32_t count = 0;
    EXPECT_EQ(RGP_GetGuideItemList(1, 4, &count, out), 0);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(out[0].remaining, 300u);
    // The source text fills its field without a terminator, so the copy must cut it to 127
    // characters and end it itself.
    EXPECT_EQ(std::strlen(out[0].texts[2]), 127u);
    EXPECT_EQ(RGP_GetGuideItemList(0, 4, &count, out), 0);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(RGP_GetGuideItemList(0, 0, &count, out), -1);
    g_list.clear();
    // An empty list is told apart from a refused call: 1 with a count of 0, against -1 for the
    // zero capacity above.
    EXPECT_EQ(RGP_GetGuideItemList(0, 4, &count, out), 1);
    EXPECT_EQ(count, 0u);
}

TEST_F(GuidanceInfoTest, QueriesRefuseBadArguments) {
    uint32_t a = 1, b = 1;
    EXPECT_EQ(RGP_GetLinkGuidance(kGuided, 6, 0, &a, &b), -1);
    // The output was 1 before the call, so a refused index still clears it and the caller does not
    // read an old value.
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(RGP_GetLinkGuidance(kGuided, 0, 0, nullptr, &b), -1);
    EXPECT_EQ(RGP_CheckGuideItem(3, 1), 0);
    EXPECT_EQ(RGP_GetRoadListPage(0, 0, 0, &a, 0, nullptr), -1);
    EXPECT_EQ(RGP_GetGuideValues(nullptr), -1);
    EXPECT_EQ(RGP_GetPassInfo(nullptr, &b), -1);
}

}  // namespace
