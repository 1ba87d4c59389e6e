// The facade's copy of the six destination-edit slots: how points move on a commit,
// when a course is too short, the destination-information list and the road-list page.
#include <gtest/gtest.h>

#include <vector>

#include "Lib/UILib_Common.h"
#include "platform/edbs/EDBS.h"
#include "tests/uilib/route/RouteFacadeEnv.h"

namespace routefacade {
namespace {

using e2e::kHome;
using e2e::kOffice;

// Builds a slot by hand, without the service. The tag travels in x, so a moved point can be
// recognised after its slot number and flags have been rewritten.
RoutePoint Cached(int32_t slot, uint32_t used, uint32_t passed, uint32_t flags, int32_t tag) {
    RoutePoint p;
    std::memset(&p, 0, sizeof p);
    p.kind = p.valid = used;
    p.passed = passed;
    p.slotIndex = static_cast<uint32_t>(slot);
    p.flags = flags;
    p.x = tag;   // which point it is
    return p;
}

// Slot contents by tag (0: empty).
struct CompactCase {
    // Printed by SCOPED_TRACE, so that a failure names its case.
    const char* what;
    std::vector<int32_t> before;      // tag per slot 1..5, 0 empty, negative: passed
    std::vector<int32_t> after;       // tag per slot 1..5
};

TEST_F(RouteFacade, CommitCompactionMovesThePointsDownAndTheLastIntoTheDestinationSlot) {
    const CompactCase cases[] = {
        {"slots 1 and 3", {11, 0, 13, 0, 0}, {11, 0, 0, 0, 13}},
        {"five points stay", {11, 12, 13, 14, 15}, {11, 12, 13, 14, 15}},
        {"destination alone", {0, 0, 0, 0, 15}, {0, 0, 0, 0, 15}},
        {"a passed point drops out", {-11, 12, 0, 14, 0}, {12, 0, 0, 0, 14}},
        {"four waypoints, no destination", {11, 12, 13, 14, 0}, {11, 12, 13, 0, 14}},
        {"nothing", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    for (const CompactCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The facade is a single object, so slots left by the previous case would mix into this
        // one.
        for (int32_t i = 0; i < 6; ++i) Route().ClearRoutePoint(i);
        for (int32_t i = 1; i <= 5; ++i) {
            const int32_t tag = c.before[i - 1];
            if (tag == 0) continue;
            // The conditional binds more loosely than |, so slot 5 gets flags 2 and the others 1 |
            // 0x40. A negative tag sets `passed` and is stored positive.
            RoutePoint p = Cached(i, 1, tag < 0, i == 5 ? 2 : 1 | 0x40, tag < 0 ? -tag : tag);
            Route().SetCachedPoint(i, &p);
        }
        // Drops passed points, closes the gaps from slot 1 on and puts the last remaining point
        // into slot 5. With 11, 12, 13, 14 and no destination, 14 becomes the destination and slot
        // 4 ends up empty.
        Route().CompactRoutePoints();
        for (int32_t i = 1; i <= 5; ++i) {
            SCOPED_TRACE(i);
            RoutePoint p;
            Route().GetCachedPoint(i, &p);
            EXPECT_EQ(p.x, c.after[i - 1]);
            if (c.after[i - 1] == 0) {
                EXPECT_EQ(p.kind, 0u);
                continue;
            }
            // The number inside the point has to follow the move: 13 came with slotIndex 3 and
            // must now say 5.
            EXPECT_EQ(p.slotIndex, uint32_t(i));
            if (i == 5) {
                EXPECT_EQ(p.flags & 2u, 2u) << "the destination role";
            }
        }
    }
    // The moved destination keeps its place-kind bit and gains the destination role: 1 | 2.
    RoutePoint p;
    for (int32_t i = 0; i < 6; ++i) Route().ClearRoutePoint(i);
    RoutePoint w = Cached(3, 1, 0, 1 | 0x40, 13);
    Route().SetCachedPoint(3, &w);
    Route().CompactRoutePoints();
    Route().GetCachedPoint(5, &p);
    EXPECT_EQ(p.flags, 3u | 0x40);
}

TEST_F(RouteFacade, CommitHandsTheCompactedSlotsToTheServiceAndKeepsOrClearsTheDestInfo) {
    // Loads the cache for an edit; the points filled in below reach the service at the commit.
    Route().LoadRoutePoints(1, nullptr);
    const UIPointRec start = Point(kHome, "Home");
    const UIPointRec a = Point(East(kHome, 800), "A", 1);
    const UIPointRec b = Point(kOffice, "B", 1);
    Route().FillRoutePoint(0, &start, 0);
    Route().FillRoutePoint(1, &a, 0);
    // Slot 3 is chosen so that the commit has to move the point: B is the last one and must arrive
    // in slot 5.
    Route().FillRoutePoint(3, &b, 0);
    DestInfoEntry info;
    std::memset(&info, 0, sizeof info);
    info.kind = 1;
    std::strncpy(info.name, "Office", sizeof info.name - 1);
    ASSERT_EQ(Route().PushDestInfo(&info), 0);
    // The last argument decides about the destination information: 1 keeps it, 0 empties the
    // facade's list and the service's.
    ASSERT_EQ(Route().CommitRoutePoints(0, 0, 1), 0);

    EXPECT_STREQ(Slot(0).name, "Home");
    EXPECT_STREQ(Slot(1).name, "A");
    EXPECT_EQ(Slot(3).kind, 0u);
    const RoutePoint dest = Slot(5);
    EXPECT_STREQ(dest.name, "B");
    // Flag 1 from Point() is kept and 2, the destination role, is added by the move.
    EXPECT_EQ(dest.flags, 3u);
    EXPECT_EQ(Route().GetDestInfoCount(), 1u) << "kept: synchronised into the service";
    EXPECT_EQ(Route().GetLocalDestInfoCount(), 1);

    // Without keeping, both lists are emptied; commit mode 2 refills the start.
    Status().CommitMode = 2;
    Route().LoadRoutePoints(1, nullptr);
    // The start is emptied on purpose, so that the values read back below can come from the refill
    // alone.
    Route().ClearRoutePoint(0);
    ASSERT_EQ(Route().CommitRoutePoints(0, 0, 0), 0);
    // Put back at once, since the status object is shared and mode 2 would affect later commits.
    Status().CommitMode = 0;
    EXPECT_EQ(Route().GetDestInfoCount(), 0u);
    EXPECT_EQ(Route().GetLocalDestInfoCount(), 0);
    const RoutePoint refilled = Slot(0);
    EXPECT_EQ(refilled.kind, 1u);
    Spot at{};
    ASSERT_TRUE(Position(&at));
    // The refilled start is the vehicle's current position, not the Home of the first commit.
    EXPECT_EQ(refilled.x, at.x);
    EXPECT_EQ(refilled.y, at.y);
}

// Too short a course is refused before anything is committed: the course before stays,
// and the destination goes into no history.
TEST_F(RouteFacade, ACourseOfAHundredMetresOrLessIsTooShort) {
    const UIPointRec home = Point(kHome, "Home");
    Route().SetStartPoint(&home);
    Status().RouteReady = 1;
    uint32_t histories = 0;
    ASSERT_EQ(EDBS_UserData_GetCount(EDBS_LIST_DEST_HIST, &histories), EDBS_OK);
    // East() measures with the platform's own distance function, so the limit is met to the metre:
    // 100 is refused here and 101 accepted below.
    const UIPointRec near = Point(East(kHome, 100), "Near");
    // SetDestination and InsertWaypoint return 1 when the point is taken and 0 when it is refused.
    EXPECT_EQ(Route().SetDestination(&near, 0), 0);
    // The refusal is reported through CommitMode 1, while RouteReady keeps its value because the
    // earlier course still stands.
    EXPECT_EQ(Status().CommitMode, 1);
    EXPECT_EQ(Status().RouteReady, 1);
    EXPECT_EQ(Slot(5).kind, 0u) << "a refused destination was committed";
    uint32_t after = 0;
    ASSERT_EQ(EDBS_UserData_GetCount(EDBS_LIST_DEST_HIST, &after), EDBS_OK);
    EXPECT_EQ(after, histories) << "a refused destination went into the history";
    // With no destination set, the waypoint would itself be the end of the course, so the same
    // limit refuses it.
    EXPECT_EQ(Route().InsertWaypoint(&near, 0), 0);
    EXPECT_EQ(Slot(1).kind, 0u);

    // Cleared so that the check after the accepted destination shows that it raises no refusal.
    Status().CommitMode = 0;
    const UIPointRec far = Point(East(kHome, 101), "Far");
    EXPECT_EQ(Route().SetDestination(&far, 0), 1);
    EXPECT_EQ(Status().CommitMode, 0);
}

TEST_F(RouteFacade, AWaypointNearTheStartDoesNotMakeALongCourseTooShort) {
    const UIPointRec home = Point(kHome, "Home");
    Route().SetStartPoint(&home);
    const UIPointRec office = Point(kOffice, "Office");
    ASSERT_EQ(Route().SetDestination(&office, 0), 1);
    // The first leg is only 50 metres, but the course goes on to the office, so the limit must not
    // be applied to this leg alone.
    const UIPointRec corner = Point(East(kHome, 50), "Corner", 1);
    EXPECT_EQ(Route().InsertWaypoint(&corner, 0), 1);
    EXPECT_STREQ(Slot(1).name, "Corner");
    EXPECT_STREQ(Slot(5).name, "Office");
    EXPECT_EQ(Status().CommitMode, 0);
}

TEST_F(RouteFacade, ANewDestinationKeepingTheStartDropsWaypointsLeftInTheCache) {
    const UIPointRec home = Point(kHome, "Home");
    Route().SetStartPoint(&home);
    // An earlier edit left a waypoint in the cache and was cancelled.
    Route().LoadRoutePoints(1, nullptr);
    const UIPointRec stale = Point(East(kHome, 900), "Stale", 1);
    Route().FillRoutePoint(3, &stale, 0);
    // Cancelling gives up the edit but does not empty the cache, so slot 3 still holds the point.
    Route().CancelEdit();

    const UIPointRec office = Point(kOffice, "Office");
    EXPECT_EQ(Route().SetDestinationKeepStart(&office, 0), 1);
    EXPECT_STREQ(Slot(0).name, "Home");
    // Without the clearing, compaction would have moved the stale point into slot 1 and committed
    // it as a waypoint.
    for (int32_t i = 1; i < 5; ++i) EXPECT_EQ(Slot(i).kind, 0u) << "slot " << i;
    EXPECT_STREQ(Slot(5).name, "Office");
}

TEST_F(RouteFacade, AFullDestInfoListDropsTheOldest) {
    DestInfoEntry e;
    std::memset(&e, 0, sizeof e);
    for (uint32_t k = 1; k <= 6; ++k) {
        // The same entry is changed and pushed again, so the list has to hold copies.
        e.valueA = k;
        ASSERT_EQ(Route().PushDestInfo(&e), 0);
    }
    ASSERT_EQ(Route().GetLocalDestInfoCount(), 5);
    // Five entries fit. The sixth push removes value 1 and leaves 2 to 6, oldest first, so index i
    // holds i + 2.
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(Route().GetLocalDestInfo(i).valueA, uint32_t(i + 2));
    EXPECT_EQ(Route().PushDestInfo(nullptr), -1);
    Route().ClearDestInfo();
    EXPECT_EQ(Route().GetLocalDestInfoCount(), 0);
}

TEST_F(RouteFacade, StopGuideWhileNotGuidingStillClearsRouteReady) {
    // Set by hand with no guidance running, to show that StopGuide clears the flag even when it
    // has nothing to stop.
    Status().RouteReady = 1;
    ASSERT_FALSE(Route().IsGuiding());
    EXPECT_EQ(Route().StopGuide(), 0);
    EXPECT_EQ(Status().RouteReady, 0);
}

// Zeroed first, and the copy leaves out the last byte, so the name is terminated however long it
// is.
RoadListRow Row(uint32_t kind, const char* name) {
    RoadListRow r;
    std::memset(&r, 0, sizeof r);
    r.kind = kind;
    std::strncpy(r.name, name, sizeof r.name - 1);
    return r;
}

struct PageCase {
    const char* what;
    // The result handed in for the page read: 0 is success and -1 a failure.
    int read;
    uint32_t first, pageSize, count, total;
    std::vector<uint32_t> kinds;     // row kinds handed in
    // 0 means that the case does not set the remembered total first.
    int32_t lastTotal;               // RoadListTotal before the read
    uint32_t countOut, totalOut;
    std::vector<uint32_t> kindsOut;  // row kinds after
    int32_t lastTotalOut;
    bool destRow;                    // the last row out is the destination's
};

// The destination is added as one row after the roads, so the total given out is one more than the
// roads: 7 become 8. A full page leaves no room for it and its closing mark, kind 4, is turned to
// 0. A short page takes the row and ends in kind 4.
TEST_F(RouteFacade, RoadListPagesEndInTheDestinationRow) {
    const UIPointRec home = Point(kHome, "Home");
    Route().SetStartPoint(&home);
    const UIPointRec office = Point(kOffice, "Office");
    ASSERT_EQ(Route().SetDestination(&office, 0), 1);

    const PageCase cases[] = {
        {"full page", 0, 0, 3, 3, 7, {1, 1, 4}, 0, 3, 8, {1, 1, 0}, 7, false},
        {"short page, many roads", 0, 3, 3, 2, 5, {1, 1}, 0, 3, 6, {1, 0, 4}, 5, true},
        {"short page, one road", 0, 0, 3, 1, 1, {1}, 0, 2, 2, {3, 4}, 1, true},
        {"just after the last road", -1, 6, 3, 0, 0, {}, 6, 1, 7, {4}, 6, true},
        {"failure at the first row", -1, 0, 3, 0, 0, {}, 5, 0, 0, {0}, 0, false},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The facade remembers the total of its last page read.
        if (c.lastTotal) {
            // Reading a full page of one row stores its total: with 6 handed in, a later failed
            // read at first = 6 counts as the page that holds just the destination.
            uint32_t n = 0, t = 0;
            RoadListRow seed[8];
            Route().ComposeRoadListPage(0, 0, 1, 1, static_cast<uint32_t>(c.lastTotal), seed, &n, &t);
        }
        RoadListRow rows[8];
        // Filled with a kind that no result expects, so a row left unwritten shows up.
        for (auto& r : rows) r = Row(9, "junk");
        for (size_t k = 0; k < c.kinds.size(); ++k) rows[k] = Row(c.kinds[k], "Road");
        // Set to 99 so that the zeros expected after a failure at the first row must really be
        // written.
        uint32_t countOut = 99, totalOut = 99;
        ASSERT_EQ(Route().ComposeRoadListPage(c.read, c.first, c.pageSize, c.count, c.total, rows, &countOut,
                                              &totalOut),
                  0);
        EXPECT_EQ(countOut, c.countOut);
        EXPECT_EQ(totalOut, c.totalOut);
        EXPECT_EQ(Route().GetRoadListTotal(), c.lastTotalOut);
        for (size_t k = 0; k < c.kindsOut.size(); ++k) EXPECT_EQ(rows[k].kind, c.kindsOut[k]) << "row " << k;
        if (c.destRow) {
            const RoadListRow& last = rows[countOut - 1];
            EXPECT_STREQ(last.name, "Office");
            EXPECT_EQ(last.value4, 0xFFFFu);
            EXPECT_EQ(last.pairs[0][0], kOffice.x);
            EXPECT_EQ(last.pairs[0][1], kOffice.y);
        }
    }
    // A failure anywhere else is one.
    uint32_t n = 0, t = 0;
    RoadListRow rows[2];
    // Row 2 is neither the first nor the remembered total, which the last case left at 0, so the
    // failure is passed on.
    EXPECT_EQ(Route().ComposeRoadListPage(-1, 2, 2, 0, 0, rows, &n, &t), -1);
}

}  // namespace
}  // namespace routefacade

namespace routefacade {
namespace {

TEST_F(RouteFacade, ATrackStartedWithoutAFixIsNamedFromTheLocalClock) {
    ASSERT_EQ(UILib_Common::Instance().GetGpsState(), 49) << "no fix in this test";
    // Year, month and day come first, and 8 and 5 are the hour and minute. The 6 between them does
    // not appear in the name 202603070805.
    const VKL_Fenrik_Time at = {2026, 3, 7, 6, 8, 5, 0};
    VKL_Test_SetLocalTime(&at);
    const int added = Route().AddTrack();
    // The real clock returns before the first assertion, since a failing ASSERT leaves the test
    // and would keep the fixed time for later ones.
    VKL_Test_UseRealClock();
    ASSERT_EQ(added, 0);
    EXPECT_TRUE(Route().TrackQuery311()) << "recording";
    TrackRecord track{};
    ASSERT_EQ(Route().GetTrack(0, &track), 0);
    EXPECT_STREQ(track.name, "202603070805");
    EXPECT_EQ(Route().GetSortedTracks(nullptr, 5, 0), -1);
}

// The history list reads the number of stored tracks from kind 2; another kind is refused and
// read as none.
TEST_F(RouteFacade, KindTwoCountsTheStoredTracks) {
    // Each pass checks the count first and then stores one more track: recording has to be stopped
    // before the next one begins.
    for (int32_t stored = 0; stored <= 3; ++stored) {
        EXPECT_EQ(Route().UserDataOp414(2), stored);
        ASSERT_EQ(Route().AddTrack(), 0);
        ASSERT_EQ(Route().StopTrackRecord(), 0);
    }
    // Several tracks are stored by now, so the 0 comes from the refused kind and not from an empty
    // list.
    EXPECT_EQ(Route().UserDataOp414(3), 0);
}

}  // namespace
}  // namespace routefacade
