// Map matching: GPS fixes with tens of metres of noise, fed along the roads of a tiny map.
//
//   A-------------------B     two-way street
//   E>>>>>>>>>>>>>>>>>>>F     one-way street eastbound, one row (about 97 m) south
//
//   C---------G---------D     two-way street, two rows south of E-F
//             |
//             K               a side street south from G
//
// A column is about 45 m, a row about 97 m.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/engines/MM.h"
#include "platform/engines/MapData.h"
#include "tests/platform/edbs/EdbsTestCard.h"
#include "tests/support/AsciiMap.h"

namespace {

const std::vector<std::string> kDrawing = {
    "A-------------------B",
    "E>>>>>>>>>>>>>>>>>>>F",
    "                     ",
    "C---------G---------D",
    "          |          ",
    "          K          ",
};

class Matching : public EdbsTestCard {
protected:
    void SetUp() override {
        EdbsTestCard::SetUp();
        std::string error;
        ASSERT_TRUE(map_.Parse(kDrawing, &error)) << error;
        ASSERT_TRUE(map_.Write(root_ + "/MapData/navi_map.db", &error)) << error;
        ASSERT_EQ(MM_Initialize(1), 0);
        ASSERT_EQ(MM_Start(), 0);
        ASSERT_EQ(MM_DatabaseCall(), 0);
        // Metres per map unit here, east and north.
        const MapDataPoint a = map_.nodes.at('A'), east = map_.Near('A', 1, 0), south = map_.Near('A', 0, 1);
        eastPerUnit_ = MapData_Distance(a.x, a.y, east.x, east.y) / (east.x - a.x);
        northPerUnit_ = MapData_Distance(a.x, a.y, south.x, south.y) / (a.y - south.y);
    }
    void TearDown() override {
        MM_Test_MoveOffRoute(0);
        MM_Finalize();
        EdbsTestCard::TearDown();
    }
    // `along` metres from node `from` towards node `to`, then `left` metres to the left.
    MapDataPoint OnRoad(char from, char to, double along, double left) const {
        const MapDataPoint a = map_.nodes.at(from), b = map_.nodes.at(to);
        const double ex = (b.x - a.x) * eastPerUnit_, ny = (b.y - a.y) * northPerUnit_;
        const double len = std::hypot(ex, ny);
        const double ux = ex / len, uy = ny / len;   // unit vector of travel, metres
        const double east = ux * along - uy * left, north = uy * along + ux * left;
        return {a.x + static_cast<int32_t>(std::lround(east / eastPerUnit_)),
                a.y + static_cast<int32_t>(std::lround(north / northPerUnit_))};
    }
    void Feed(const MapDataPoint& p, uint16_t heading, uint16_t speed, uint32_t quality = MM_QUALITY_3D) {
        ASSERT_EQ(MM_Test_WaitFix(MM_Test_FeedFix(p.x, p.y, heading, speed, quality), 5000), 0);
    }
    std::string MatchedRoad() const {
        int32_t values[4] = {};
        EXPECT_EQ(MM_GetMatchValue(values, 0, 0, 0), 0);
        for (const auto& l : map_.links)
            if (static_cast<int32_t>(l.second) == values[0] && l.first[0] < l.first[1]) return l.first;
        return "-";
    }

    AsciiMap map_;
    double eastPerUnit_ = 1, northPerUnit_ = 1;
};

struct Leg {
    char from, to;
    double along, left;   // metres: the true position along the road, and the noise to the left
};

struct Case {
    const char* name;
    uint16_t heading, speed;   // degrees, km/h
    std::vector<Leg> fixes;
    std::set<std::string> roads;   // the road every fix must be matched to, its nodes in order
    uint32_t state;
};

// Noise of tens of metres; the parallel road is about 97 m away.
const Case kCases[] = {
    {"eastbound with noise on both sides", 90, 50,
     {{'A', 'B', 40, 30}, {'A', 'B', 90, -35}, {'A', 'B', 140, 20}, {'A', 'B', 190, -30}, {'A', 'B', 240, 35}},
     {"AB"}, MM_MATCH_ON_ROAD_HEADING},
    {"noise towards a parallel road of the same direction", 90, 50,
     {{'A', 'B', 40, -10}, {'A', 'B', 90, -40}, {'A', 'B', 140, -55}, {'A', 'B', 190, -55}, {'A', 'B', 240, -20}},
     {"AB"}, MM_MATCH_ON_ROAD_HEADING},
    {"westbound beside a one-way road of the other direction", 270, 50,
     {{'B', 'A', 100, 60}, {'B', 'A', 150, 55}, {'B', 'A', 200, 60}},
     {"AB"}, MM_MATCH_ON_ROAD_HEADING},
    {"past a side street that is nearer than the road", 90, 40,
     {{'G', 'D', 12, -20}, {'G', 'D', 30, -25}},
     {"DG", "CG"}, MM_MATCH_ON_ROAD_HEADING},
    {"westbound with noise towards the parallel roads", 270, 60,
     {{'D', 'C', 50, 45}, {'D', 'C', 100, -40}, {'D', 'C', 150, 45}, {'D', 'C', 250, 40}},
     {"DG"}, MM_MATCH_ON_ROAD_HEADING},
    {"too slow for a heading: the nearest road", 0, 3,
     {{'A', 'B', 100, -30}, {'A', 'B', 110, -25}},
     {"AB"}, MM_MATCH_ON_ROAD},
};

TEST_F(Matching, NoisyFixesStayOnTheirRoad) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(MM_EngineReset(), 0);
        for (const Leg& leg : c.fixes) {
            Feed(OnRoad(leg.from, leg.to, leg.along, leg.left), c.heading, c.speed);
            EXPECT_EQ(c.roads.count(MatchedRoad()), 1u) << "fix " << leg.along << " m, " << leg.left << " m";
            uint32_t state = 99;
            ASSERT_EQ(MM_GetMatchState(&state), 0);
            EXPECT_EQ(state, c.state);
            // The matched position is on the road, where the vehicle really is.
            const MapDataPoint truth = OnRoad(leg.from, leg.to, leg.along, 0);
            int32_t x = 0, y = 0;
            ASSERT_EQ(MM_GetCurrentPosition(&x, &y), 0);
            EXPECT_LT(MapData_Distance(x, y, truth.x, truth.y), 2.0);
        }
    }
}

// Without a fix, and with fixes too slow for a heading, the vehicle points along the road it
// stands on: the way nearer the heading it had (a one-way road only its own way), so that the
// arrow lies on the road and a route leaving ahead is ahead.
TEST_F(Matching, WithoutAHeadingTheVehicleHeadsAlongItsRoad) {
    struct Case {
        const char* name;
        MapDataPoint at;
        uint16_t given, want;   // degrees clockwise from north
    } cases[] = {
        {"an east-west road, given nearly north", OnRoad('A', 'B', 100, 5), 10, 90},
        {"an east-west road, given nearly north the other side", OnRoad('A', 'B', 100, 5), 350, 270},
        {"a north-south road, given nearly east", OnRoad('G', 'K', 60, 3), 100, 180},
        {"a one-way road given against its way", OnRoad('E', 'F', 150, 0), 260, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(MM_SetCarPosition(c.at.x, c.at.y, c.given), 0);
        MM_RoadInfo road{};
        ASSERT_EQ(MM_GetCurrentRoad(&road), 0);
        EXPECT_EQ(road.heading, c.want);
    }
    // Standing westwards on A-B, fixes without speed keep that way whatever their heading says.
    ASSERT_EQ(MM_SetCarPosition(OnRoad('A', 'B', 200, 0).x, OnRoad('A', 'B', 200, 0).y, 270), 0);
    for (uint16_t noise : {0, 90, 120}) {
        Feed(OnRoad('A', 'B', 200, 4), noise, 0);
        MM_RoadInfo road{};
        ASSERT_EQ(MM_GetCurrentRoad(&road), 0);
        EXPECT_EQ(road.heading, 270) << noise;
    }
}

TEST_F(Matching, TurningIntoTheSideStreetFollowsIt) {
    Feed(OnRoad('C', 'G', 300, 10), 90, 40);
    Feed(OnRoad('C', 'G', 420, -15), 90, 40);
    EXPECT_EQ(MatchedRoad(), "CG");
    Feed(OnRoad('G', 'K', 40, 15), 180, 30);
    EXPECT_EQ(MatchedRoad(), "GK");
    Feed(OnRoad('G', 'K', 90, -20), 180, 30);
    EXPECT_EQ(MatchedRoad(), "GK");
}

TEST_F(Matching, FarFromEveryRoadIsOffTheRoadNetwork) {
    Feed(OnRoad('A', 'B', 100, 0), 90, 50);
    const MapDataPoint field = OnRoad('C', 'D', 150, -300);
    Feed(field, 90, 50);
    uint32_t state = 99, flag = 9;
    ASSERT_EQ(MM_GetMatchState(&state), 0);
    EXPECT_EQ(state, uint32_t(MM_MATCH_OFF_ROAD));
    ASSERT_EQ(MM_GetMatchFlag(&flag), 0);
    EXPECT_EQ(flag, 0u);
    int32_t x = 0, y = 0;
    ASSERT_EQ(MM_GetCurrentPosition(&x, &y), 0);
    EXPECT_EQ(x, field.x);
    EXPECT_EQ(y, field.y);
}

// The diagnosis reads on the roads: the road a fix was matched to, the heading checked
// against it, and the counts of fixes on and off the road network.
TEST_F(Matching, DiagnosisReadsTellTheMatchedRoadAndCountTheFixes) {
    Feed(OnRoad('A', 'B', 100, 20), 90, 50);
    int32_t v[4] = {};
    ASSERT_EQ(MM_Diag_MatchedRoad(v, 0, 0, 0), 0);
    int32_t values[4] = {};
    ASSERT_EQ(MM_GetMatchValue(values, 0, 0, 0), 0);
    EXPECT_EQ(v[0], values[0]);
    EXPECT_EQ(MatchedRoad(), "AB");
    EXPECT_EQ(v[1], MapData_GetGraph()->Link(static_cast<uint32_t>(v[0])).roadClass);
    EXPECT_NEAR(v[2], 100, 2);   // metres along the road from A
    EXPECT_NEAR(v[3], 20, 2);    // metres from the fix
    ASSERT_EQ(MM_Diag_Heading(v, 0, 0, 0), 0);
    EXPECT_EQ(v[1], 90);
    EXPECT_LE(v[2], 2);   // the road runs east as the fix
    EXPECT_EQ(v[3], 1);
    Feed(OnRoad('C', 'D', 150, -300), 90, 50);   // a field far from every road
    Feed(OnRoad('C', 'D', 150, -300), 90, 50, MM_QUALITY_NONE);
    ASSERT_EQ(MM_Diag_MatchedRoad(v, 0, 0, 0), 0);
    EXPECT_EQ(v[0], -1);
    EXPECT_EQ(v[1], -1);
    ASSERT_EQ(MM_Diag_FixCounts(v, 0, 0, 0), 0);
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{3, 2, 1, 1}));
    ASSERT_EQ(MM_Diag_Engine(v, 0, 0, 0), 0);
    EXPECT_EQ(v[0], 1);   // the map data opened
    EXPECT_EQ(MM_Diag_FixCounts(nullptr, 0, 0, 0), -1);
}

TEST_F(Matching, QualityAndPositioningStateFollowTheFix) {
    char state = 0;
    MM_PositionRecord record{};
    uint8_t bytes[3] = {};
    ASSERT_EQ(MM_GetPositioningState(&state, &record, bytes), 0);
    EXPECT_EQ(state, '1');
    int32_t x = 0, y = 0;

    const MapDataPoint p = OnRoad('A', 'B', 100, 20);
    Feed(p, 90, 50, MM_QUALITY_2D);
    uint32_t quality = 9;
    ASSERT_EQ(MM_GetQuality(&quality), 0);
    EXPECT_EQ(quality, uint32_t(MM_QUALITY_2D));
    ASSERT_EQ(MM_GetPositioningState(&state, &record, bytes), 0);
    EXPECT_EQ(state, '2');
    EXPECT_EQ(record.x, p.x);
    EXPECT_EQ(record.heading, 90);
    EXPECT_EQ(record.speed, 500);   // tenths of km/h

    Feed(p, 90, 50, MM_QUALITY_NONE);   // fix lost: the position stays, off the road network
    ASSERT_EQ(MM_GetPositioningState(&state, &record, bytes), 0);
    EXPECT_EQ(state, '1');
    uint32_t match = 9;
    ASSERT_EQ(MM_GetMatchState(&match), 0);
    EXPECT_EQ(match, uint32_t(MM_MATCH_OFF_ROAD));
    EXPECT_EQ(MM_GetCurrentPosition(&x, &y), 0);
}

TEST_F(Matching, MovedOffTheRouteTheVehicleLeavesTheRoad) {
    Feed(OnRoad('A', 'B', 200, 0), 90, 50);
    ASSERT_EQ(MM_Test_MoveOffRoute(60), 0);   // 60 m to the right: south
    Feed(OnRoad('A', 'B', 250, 0), 90, 50);
    int32_t x = 0, y = 0;
    ASSERT_EQ(MM_GetCurrentPosition(&x, &y), 0);
    const MapDataPoint beside = OnRoad('A', 'B', 250, -60);
    EXPECT_LT(MapData_Distance(x, y, beside.x, beside.y), 2.0);
    uint32_t state = 9;
    ASSERT_EQ(MM_GetMatchState(&state), 0);
    EXPECT_EQ(state, uint32_t(MM_MATCH_OFF_ROAD));
}

// ---- The position from the start ---------------------------------------------------------------

class StartPosition : public Matching {
protected:
    void Restart() {
        ASSERT_EQ(MM_Stop(), 0);
        ASSERT_EQ(MM_Start(), 0);
    }
    // The engine's position now: known, without a fix, standing on a road.
    MapDataPoint Standing() {
        int32_t x = 0, y = 0;
        EXPECT_EQ(MM_GetCurrentPosition(&x, &y), 0);
        uint32_t quality = 9, state = 9;
        EXPECT_EQ(MM_GetQuality(&quality), 0);
        EXPECT_EQ(quality, uint32_t(MM_QUALITY_NONE));
        EXPECT_EQ(MM_GetMatchState(&state), 0);
        EXPECT_EQ(state, uint32_t(MM_MATCH_ON_ROAD));
        char positioning = 0;
        MM_PositionRecord record{};
        uint8_t bytes[3] = {};
        EXPECT_EQ(MM_GetPositioningState(&positioning, &record, bytes), 0);
        EXPECT_EQ(positioning, '1');
        MapDataSnap snap{};
        EXPECT_EQ(MapData_SnapToRoad(x, y, &snap), 0);
        EXPECT_LT(snap.distance, 1.0);
        return {x, y};
    }
    double Off(const MapDataPoint& a, const MapDataPoint& b) const { return MapData_Distance(a.x, a.y, b.x, b.y); }
    void WriteConfig(const MapDataPoint& p) {
        WriteAll(root_ + "/navi.ini", "[PLATFORM]\nINIT_LONGITUDE=" + std::to_string(p.x) +
                                          "\nINIT_LATITUDE=" + std::to_string(p.y) + "\nINIT_ANGLE=90\n");
        VKL_Config_Reload();
    }
    void TearDown() override {
        std::remove((root_ + "/navi.ini").c_str());
        VKL_Config_Reload();
        Matching::TearDown();
    }
};

// Never driven and nothing configured: the vehicle stands on the road nearest the middle of
// the map, and the road's record says which one.
TEST_F(StartPosition, WithNothingToGoByTheMiddleOfTheMap) {
    const MapDataPoint p = Standing();
    // The middle lies between E-F and C-D: one of them, near the middle column.
    const std::string road = MatchedRoad();
    EXPECT_TRUE(road == "EF" || road == "CG" || road == "GD") << road;
    EXPECT_LT(std::abs(p.x - map_.Near('A', 10, 0).x), (map_.Near('A', 1, 0).x - map_.nodes.at('A').x));
    MM_RoadInfo info{};
    ASSERT_EQ(MM_GetCurrentRoad(&info), 0);
    EXPECT_NE(info.link, 0xFFFFFFFFu);
    EXPECT_EQ(info.matchState, MM_MATCH_ON_ROAD);
    EXPECT_EQ(info.speed, 0);
}

// The platform's initial position, moved onto the nearest road.
TEST_F(StartPosition, TheConfiguredInitialPositionOnTheNearestRoad) {
    // Never driven: no position kept yet.
    ASSERT_EQ(MM_Stop(), 0);
    std::remove(CardFile(MM_POSITION_FILE).c_str());
    WriteConfig(OnRoad('G', 'K', 60, 25));
    ASSERT_EQ(MM_Start(), 0);
    EXPECT_LT(Off(Standing(), OnRoad('G', 'K', 60, 0)), 2.0);
    EXPECT_EQ(MatchedRoad(), "GK");
}

// The last position of a drive is there again after a power cycle, without a fix, even when
// the unit was cut off without a stop; a damaged file is ignored whole.
TEST_F(StartPosition, TheLastDriveIsRememberedAcrossARestart) {
    WriteConfig(OnRoad('G', 'K', 60, 0));
    Feed(OnRoad('A', 'B', 300, 8), 90, 40);
    // Kept at the first fix already: a power cut now loses nothing.
    const std::string kept = ReadAll(CardFile(MM_POSITION_FILE));
    ASSERT_EQ(kept.size(), 24u);
    Feed(OnRoad('A', 'B', 340, -6), 90, 40);
    Restart();
    EXPECT_LT(Off(Standing(), OnRoad('A', 'B', 340, 0)), 2.0);
    EXPECT_EQ(MatchedRoad(), "AB");

    // A cut in the middle of the first write left the earlier file; a torn or altered one
    // counts for nothing and the configured position is taken.
    for (const std::string& bad : {kept.substr(0, 20), std::string(kept).replace(9, 1, "\x7f"), kept + "x"}) {
        ASSERT_EQ(MM_Stop(), 0);
        WriteAll(CardFile(MM_POSITION_FILE), bad);
        ASSERT_EQ(MM_Start(), 0);
        EXPECT_LT(Off(Standing(), OnRoad('G', 'K', 60, 0)), 2.0);
    }
}

// A simulated drive moves the vehicle only while it lasts: then it is where it really was, and
// that is what a restart remembers.
TEST_F(StartPosition, ASimulatedDriveLeavesTheRealPosition) {
    const MapDataPoint before = Standing();
    CourseID course = -1;
    ASSERT_EQ(EDBS_CreateCourse(&course), 0);
    ShapeRecord shapes[2] = {};
    const MapDataPoint a = map_.nodes.at('A'), b = map_.nodes.at('B');
    shapes[0].x = a.x, shapes[0].y = a.y, shapes[1].x = b.x, shapes[1].y = b.y;
    EDBS_SectionResultData data{};
    data.shapes = shapes;
    data.shapeCount = 2;
    data.pointInfo.pointIndex = 1;
    ASSERT_EQ(EDBS_Engine_PutSectionResult(course, 0, &data, nullptr), 0);
    ASSERT_EQ(MM_DS_Start(course), 0);
    MM_Test_SetClockScale(0);
    ASSERT_EQ(MM_Test_Step(50, 5000), 0);
    int32_t x = 0, y = 0;
    ASSERT_EQ(MM_GetCurrentPosition(&x, &y), 0);
    EXPECT_GT(Off({x, y}, before), 50.0);
    Restart();   // stopped while simulating
    MM_Test_SetClockScale(1);
    EXPECT_LT(Off(Standing(), before), 1.0);
    ASSERT_EQ(MM_DS_Start(course), 0);
    ASSERT_EQ(MM_DS_Stop(), 0);
    EXPECT_LT(Off(Standing(), before), 1.0);
}

TEST(MatchingBadInput, RefusedClearly) {
    EXPECT_EQ(MM_Initialize(7), -1);
    EXPECT_EQ(MM_GetCurrentPosition(nullptr, nullptr), -1);
    EXPECT_EQ(MM_GetMatchState(nullptr), -1);
    uint32_t state = 0;
    EXPECT_EQ(MM_GetMatchState(&state), -1);   // not started
    EXPECT_EQ(MM_Test_FeedFix(1, 2, 3, 4, 2), 0u);
    EXPECT_EQ(MM_DS_SetSpeed(4, 30), -1);
    EXPECT_EQ(MM_DS_SetSpeed(0, 0), -1);
    EXPECT_EQ(MM_DS_SetSpeed(0, 601), -1);
    EXPECT_EQ(MM_DS_Pause(), -1);
    EXPECT_EQ(MM_DS_Continue(), -1);
    EXPECT_EQ(MM_Test_FireNotice(12, 0, 100), -1);
}

}  // namespace
