// The road data service on a course the route engine calculated and the guidance engine guides.
//
//   A+++++F+++++B            course A -> E: guide points at B (right), G (left) and E
//               +            (destination); lanes where BD meets D
//               +
//               D
//               +
//               +
//               G+++++E
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/engines/MapData.h"
#include "platform/engines/RoadDataService.h"
#include "platform/engines/UG.h"
#include "tests/support/GuideMap.h"

namespace {

// Each letter is a node and each run of plus signs between two letters is a link. Naming F and D
// therefore splits the straight stretches, and the course from A to E has five links: AF, FB, BD,
// DG and GE.
const std::vector<std::string> kArt = {
    "A+++++F+++++B",
    "            +",
    "            +",
    "            D",
    "            +",
    "            +",
    "            G+++++E",
};

// Puts the course under guidance before each test and keeps the ids of its three guide points. The
// ids come from the guide list, and the tests hand them back to the service to say which point
// they ask about.
class RoadData : public GuideMap {
protected:
    void SetUp() override {
        GuideMap::SetUp();
        Draw(kArt);
        // Two straight lanes for traffic reaching D from B; they come back as the two exit lanes
        // of road BD.
        AddLanes('D', "BD", {MAPDATA_LANE_STRAIGHT, MAPDATA_LANE_STRAIGHT});
        Start();
        Guide("AE");
        DriveTo(10);
        UG_GuideListRecord list[8];
        uint32_t got = 0;
        ASSERT_EQ(UG_GetGuideItemList(course_, 8, 0, &got, list), 0);
        ASSERT_EQ(got, 3u);
        b_ = list[0].id, g_ = list[1].id, e_ = list[2].id;
        ASSERT_EQ(list[0].type, UG_TYPE_RIGHT);
        ASSERT_EQ(list[1].type, UG_TYPE_LEFT);
    }
    void TearDown() override {
        // The service is reached through free functions and keeps its prepared roads between
        // calls, so they are dropped here rather than carried into the next test.
        RoadDataService_Reset(0);
        GuideMap::TearDown();
    }
    // Asks for the roads on one side of a guide point: direction 1 is ahead, -1 behind. `value`
    // limits the metres, and 0 sets no limit.
    std::vector<RoadDataRoad> Roads(uint32_t point, int32_t direction, uint32_t max, uint32_t value = 0) {
        // One record more than asked for, so there is a buffer to point at even when `max` is 0.
        std::vector<RoadDataRoad> roads(max + 1);
        // 99 is above every `max` used here, so a call that leaves the count unset fails the check
        // below. The resize is capped at `max` for the same reason.
        uint32_t n = 99;
        EXPECT_EQ(RoadDataService_GetRoadsAhead(point, value, direction, max, &n,
                                                reinterpret_cast<RoadDataRecord*>(roads.data())),
                  0);
        EXPECT_LE(n, max);
        roads.resize(std::min(n, max));
        return roads;
    }
    // Spells each road as its two end nodes in driving direction, followed by a space. Road ids
    // count from 1 while the link list counts from 0, and a road driven against its link has its
    // ends swapped.
    std::string Names(const std::vector<RoadDataRoad>& roads) {
        std::string out;
        for (const RoadDataRoad& r : roads) {
            const AsciiMap::Link& l = map_.linkList.at(r.roadId - 1);
            out += std::string(r.reverse ? std::string{l.to, l.from} : std::string{l.from, l.to}) + " ";
        }
        return out;
    }
    uint32_t b_ = 0, g_ = 0, e_ = 0;
};

TEST_F(RoadData, RoadsBehindAndAheadOfGuidePointsInOrderWithTheirEnds) {
    // Behind a point the nearest road comes first. The distance runs from the point to the road's
    // nearer end, so FB stands at 0 and AF at the length of FB.
    const std::vector<RoadDataRoad> behind = Roads(b_, -1, 15);
    EXPECT_EQ(Names(behind), "FB AF ");
    ASSERT_EQ(behind.size(), 2u);
    EXPECT_EQ(behind[0].index, 0u);
    EXPECT_EQ(behind[0].distance, 0u);
    EXPECT_NEAR(behind[1].distance, Metres("FB"), 2);
    EXPECT_EQ(behind[0].flags, RDS_ROAD_ENDS_AT_JUNCTION);   // the course turns at B
    EXPECT_EQ(behind[0].headingIn, 90);
    EXPECT_EQ(behind[0].roadClass, MAPDATA_CLASS_ARTERIAL);
    EXPECT_EQ(behind[0].exitNode, NodeId('B'));
    EXPECT_EQ(behind[0].entryNode, NodeId('F'));

    // Ahead: driving order up to the next turn, which ends the list.
    const std::vector<RoadDataRoad> ahead = Roads(b_, 1, 5);
    // GE is missing although there is room for five roads, because the course turns at G.
    EXPECT_EQ(Names(ahead), "BD DG ");
    ASSERT_EQ(ahead.size(), 2u);
    // The course runs straight on through D, so BD carries no flag.
    EXPECT_EQ(ahead[0].flags, 0);
    EXPECT_EQ(ahead[0].headingIn, 180);
    EXPECT_EQ(ahead[0].exitLanes, 2u);
    EXPECT_EQ(ahead[1].flags, RDS_ROAD_ENDS_AT_JUNCTION);
    EXPECT_NEAR(ahead[1].distance, Metres("BD"), 2);
    EXPECT_EQ(ahead[1].index, 1u);

    // After G the road ends at the destination.
    const std::vector<RoadDataRoad> last = Roads(g_, 1, 5);
    EXPECT_EQ(Names(last), "GE ");
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].flags, RDS_ROAD_ENDS_AT_POINT);
    // Looking back, a turn does not end the list: it passes B and runs on to the start of the
    // course.
    EXPECT_EQ(Names(Roads(g_, -1, 15)), "DG BD FB AF ");
    EXPECT_TRUE(Roads(e_, 1, 5).empty());

    // At most `max` roads, and no more metres than asked for.
    EXPECT_EQ(Names(Roads(g_, -1, 2)), "DG BD ");
    // The limit is held against where a road begins, not where it ends. BD begins the length of DG
    // away from G, so 100 metres leave it out, while the length of DG plus 10 lets it in whole,
    // though most of it lies further off.
    EXPECT_EQ(Names(Roads(g_, -1, 15, 100)), "DG ");
    EXPECT_EQ(Names(Roads(g_, -1, 15, static_cast<uint32_t>(Metres("DG")) + 10)), "DG BD ");
}

TEST_F(RoadData, BadArgumentsAreRefused) {
    RoadDataRoad roads[4];
    RoadDataRecord* out = reinterpret_cast<RoadDataRecord*>(roads);
    uint32_t n = 7;
    // Each row spoils one argument of a call that would otherwise succeed: no count, no records,
    // no room, direction 0, direction 2, and an id that is no guide point.
    const struct {
        uint32_t point;
        int32_t direction;
        uint32_t max;
        uint32_t* count;
        RoadDataRecord* records;
    } cases[] = {
        {b_, 1, 4, nullptr, out}, {b_, 1, 4, &n, nullptr}, {b_, 1, 0, &n, out},
        {b_, 0, 4, &n, out},      {b_, 2, 4, &n, out},     {999, 1, 4, &n, out},
    };
    for (const auto& c : cases) {
        // Set again for each row, so the zero expected below must have been written by that very
        // call.
        n = 7;
        EXPECT_EQ(RoadDataService_GetRoadsAhead(c.point, 0, c.direction, c.max, c.count, c.records), -1)
            << c.point << " " << c.direction << " " << c.max;
        if (c.count) {
            EXPECT_EQ(n, 0u);
        }
    }
    // Nothing guided: no guide point either.
    ASSERT_EQ(UG_StopGuidance(course_), 0);
    // The same point and direction are good while guidance runs; only the stop makes this call
    // fail.
    EXPECT_EQ(RoadDataService_GetRoadsAhead(b_, 0, 1, 4, &n, out), -1);

    int32_t pairs[8], count = 5;
    EXPECT_EQ(RoadDataService_CourseQuery(4711, -1, 0, 0), -1);
    for (const auto& sel : {std::vector<int32_t>{6, 0, 0}, {-2, 0, 0}, {-1, -1, 0}, {-1, 0, -1}, {-1, 50, 0}})
        EXPECT_EQ(RoadDataService_CourseQuery(course_, sel[0], sel[1], sel[2]), -1) << sel[0] << sel[1] << sel[2];
    EXPECT_EQ(RoadDataService_QueryArea(-1, 0, 4, 0, nullptr, &count), -1);
    EXPECT_EQ(RoadDataService_QueryArea(-1, 0, 4, 0, pairs, nullptr), -1);
    EXPECT_EQ(RoadDataService_QueryArea(-1, 0, 0, 0, pairs, &count), -1);
    EXPECT_EQ(RoadDataService_Reset(1), -1);
}

// Guards both the notices and the marks, which the service's thread writes and the test's thread
// reads.
std::mutex g_noticeMutex;
std::condition_variable g_noticeCv;
// The flag of each notice with the thread it arrived on, so that the test can tell that thread
// from its own.
std::vector<std::pair<uint32_t, std::thread::id>> g_notices;

int32_t OnRoadData(uint32_t flag) {
    std::lock_guard<std::mutex> lock(g_noticeMutex);
    g_notices.push_back({flag, std::this_thread::get_id()});
    g_noticeCv.notify_all();
    return 0;
}

// A listener of its own for a later query: the service gives its notices in turn, so once
// this one is called every notice asked for before it has been given.
int g_marks = 0;
int32_t OnMark(uint32_t) {
    std::lock_guard<std::mutex> lock(g_noticeMutex);
    ++g_marks;
    g_noticeCv.notify_all();
    return 0;
}

TEST_F(RoadData, CourseQueryPreparesTheAreaAndNotifiesOnItsOwnThread) {
    {
        // These globals outlive a test, so notices from an earlier run in the same process must go
        // first.
        std::lock_guard<std::mutex> lock(g_noticeMutex);
        g_notices.clear();
    }
    // The listener has to be in place before the query, since a query made without one notifies
    // nobody.
    ASSERT_EQ(RoadDataService_RegisterRoadData(OnRoadData), 0);
    ASSERT_EQ(RoadDataService_CourseQuery(course_, -1, 0, 0), 0);
    {
        std::unique_lock<std::mutex> lock(g_noticeMutex);
        // The condition is tested under the lock before waiting, so a notice that arrived early is
        // not missed. After five seconds without one the test fails instead of hanging.
        ASSERT_TRUE(g_noticeCv.wait_for(lock, std::chrono::seconds(5), [] { return !g_notices.empty(); }));
        EXPECT_EQ(g_notices[0].first, 0u);
        EXPECT_NE(g_notices[0].second, std::this_thread::get_id());
    }
    int32_t pairs[8] = {}, count = 0;
    ASSERT_EQ(RoadDataService_QueryArea(-1, 0, 4, 0, pairs, &count), 0);
    ASSERT_EQ(count, 4);
    const MapDataPoint a = map_.nodes.at('A'), e = map_.nodes.at('E'), g = map_.nodes.at('G');
    // The first two pairs are the south-west and north-east corners of the box round the course:
    // A's x with G's y, then E's x with A's y. The start A and the end E follow as points.
    EXPECT_EQ(std::vector<int32_t>(pairs, pairs + 8),
              (std::vector<int32_t>{a.x, g.y, e.x, a.y, a.x, a.y, e.x, e.y}));
    // Two links from the third on: D to G to E; the caller's room for two pairs.
    ASSERT_EQ(RoadDataService_QueryArea(-1, 3, 2, 2, pairs, &count), 0);
    EXPECT_EQ(count, 2);
    const MapDataPoint d = map_.nodes.at('D');
    EXPECT_EQ(std::vector<int32_t>(pairs, pairs + 4), (std::vector<int32_t>{d.x, g.y, e.x, d.y}));

    // Reset forgets the prepared roads; without a listener nothing is told.
    ASSERT_EQ(RoadDataService_Reset(0), 0);
    EXPECT_EQ(RoadDataService_QueryArea(-1, 0, 4, 0, pairs, &count), -1);
    ASSERT_EQ(RoadDataService_UnregisterRoadData(), 0);
    ASSERT_EQ(RoadDataService_CourseQuery(course_, 4, 0, 1), 0);
    {
        std::lock_guard<std::mutex> lock(g_noticeMutex);
        g_marks = 0;
    }
    ASSERT_EQ(RoadDataService_RegisterRoadData(OnMark), 0);
    ASSERT_EQ(RoadDataService_CourseQuery(course_, 4, 0, 1), 0);
    {
        std::unique_lock<std::mutex> lock(g_noticeMutex);
        ASSERT_TRUE(g_noticeCv.wait_for(lock, std::chrono::seconds(5), [] { return g_marks > 0; }));
        // Still the single notice of the first query, so the one made with no listener never
        // reached the old listener.
        EXPECT_EQ(g_notices.size(), 1u);
    }
    ASSERT_EQ(RoadDataService_UnregisterRoadData(), 0);
    ASSERT_EQ(RoadDataService_Reset(0), 0);   // a marker notice still to come is not given
}

// Returns the whole file as it stands at the call, or an empty string if it can't be opened.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(RoadData, DataLogWritesTheRoadsHandedOutWhileOn) {
    const std::string path = CardFile(RDS_DATA_LOG_FILE);
    ASSERT_EQ(RoadDataService_StartDataLog(1, 2, 3, 4), 0);
    Roads(b_, 1, 5);   // not yet on
    ASSERT_EQ(RoadDataService_DataLogOn(0, 0, 0, 0), 0);
    Roads(b_, 1, 5);
    ASSERT_EQ(RoadDataService_DataLogOff(0, 0, 0, 0), 0);
    Roads(g_, 1, 5);   // off again
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(path));
    // Keeps each line up to " class", so the comparison covers the road ids and flags but not what
    // follows them. Lines without that word stay whole.
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find(" class")));
    // The G line holds the guide point, the direction and the number of roads handed out: 2, not
    // the 5 asked for. Only the middle call shows up, as the others fell outside the on and off
    // lines.
    EXPECT_EQ(lines, (std::vector<std::string>{"D start 1 2 3 4", "D on", "G " + std::to_string(b_) + " 1 2",
                                               "  road " + std::to_string(LinkId("BD") + 1) + " flags 0",
                                               "  road " + std::to_string(LinkId("DG") + 1) + " flags 1", "D off"}));
    // A second off is harmless and writes nothing.
    EXPECT_EQ(RoadDataService_DataLogOff(0, 0, 0, 0), 0);
    // The first and the last match are at the same place, so the line is there just once.
    EXPECT_EQ(ReadFile(path).find("D off"), ReadFile(path).rfind("D off"));
}

}  // namespace
