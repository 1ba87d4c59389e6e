/*
 * Runs the route engine end to end on small road maps drawn as text. A test writes its map to
 * disk, starts the engine, stores a course in the course database and asks for a calculation. The
 * engine answers through a callback that logs into one shared, locked list, and the test waits
 * there before it reads any result. Results come back from the database and are turned into node
 * letters, so a route can be compared as a word. The map has to be written before the engine
 * starts, and the engine closed before the database.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/edbs/EDBS.h"
#include "platform/engines/MapData.h"
#include "platform/engines/RC.h"
#include "tests/platform/edbs/EdbsTestCard.h"
#include "tests/support/AsciiMap.h"

namespace fs = std::filesystem;

namespace {

// Calc-finished notices, as the service layer would receive them.
struct Notices {
    std::mutex m;
    std::condition_variable cv;
    // Course and point of each notice, in order of arrival. Entries stay until the next SetUp, so
    // an old notice can still satisfy a later wait for the same pair.
    std::vector<std::pair<CourseID, uint32_t>> seen;
};
Notices& N() {
    static Notices n;
    return n;
}
// Called by the engine, with no context argument, hence the shared object. The lock is dropped
// before the wake-up so that the waiting test can take it at once.
int32_t OnFinished(CourseID course, uint32_t point) {
    {
        std::lock_guard<std::mutex> lock(N().m);
        N().seen.push_back({course, point});
    }
    N().cv.notify_all();
    return 0;
}

// A copy of one stored section result. It stays empty when the section has no result to open, so
// tests check links before they use front() or back().
struct Section {
    std::string path;   // nodes passed, e.g. "ABD"
    std::vector<ResultLinkRecord> links;
    std::vector<ShapeRecord> shape;
    EDBS_Rect rect{};
    EDBS_SectionSummary summary{};
};

class RouteEngine : public EdbsTestCard {
protected:
    // Does not start the engine: each test first decides which map, if any, is on disk, then calls
    // Start or StartEngine.
    void SetUp() override {
        EdbsTestCard::SetUp();
        std::lock_guard<std::mutex> lock(N().m);
        N().seen.clear();
    }
    // The hold is lifted first, so that no calculation is still held when the engine closes.
    // RC_Finalize can run here a second time, after a test that has closed the engine itself.
    void TearDown() override {
        RC_Test_HoldCalculations(0);
        RC_Finalize();
        EdbsTestCard::TearDown();
    }
    std::string MapPath() const { return root_ + "/MapData/navi_map.db"; }

    // Writes the map, then starts the engine on it. A failed ASSERT leaves only this function, and
    // the test body goes on.
    void Start(const std::vector<std::string>& art, const std::vector<std::string>& restrictions = {}) {
        std::string error;
        ASSERT_TRUE(map_.Parse(art, &error)) << error;
        map_.restrictions = restrictions;
        ASSERT_TRUE(map_.Write(MapPath(), &error)) << error;
        StartEngine();
        ASSERT_EQ(RC_IsRoutingAvailable(), 1);
    }
    // Kept apart from Start for tests whose map is absent or unreadable. The handler is registered
    // before RC_Start, so no notice can come too early for it.
    void StartEngine() {
        ASSERT_EQ(RC_Initialize(0), 0);
        ASSERT_EQ(RC_RegisterCalcFinished(OnFinished), 0);
        ASSERT_EQ(RC_Start(), 0);
    }

    static CoursePoint Point(MapDataPoint at) {
        CoursePoint p;
        // Zeroing the whole record also sets the calculation state, result and detail to 0, the
        // values of a point not yet calculated.
        memset(&p, 0, sizeof p);
        p.kind = 1;
        p.x = at.x;
        p.y = at.y;
        return p;
    }
    // A course from the first stop through the others; the last goes into slot 5.
    CourseID Course(const std::vector<MapDataPoint>& stops) {
        CourseID id = -1;
        EXPECT_EQ(EDBS_CreateCourse(&id), 0);
        for (size_t k = 0; k < stops.size(); ++k) {
            // Four stops go into slots 0, 1, 2 and 5. A section has the number of its end slot
            // less one, so the legs are 0, 1 and 4. At most six stops fit; a seventh would
            // overwrite slot 5.
            int slot = k + 1 == stops.size() ? 5 : static_cast<int>(k);
            CoursePoint p = Point(stops[k]);
            EXPECT_EQ(EDBS_PutCoursePoint(id, slot, &p), 0);
        }
        return id;
    }
    CourseID Course(const std::string& stops) {
        std::vector<MapDataPoint> at;
        for (char c : stops) at.push_back(map_.nodes.at(c));
        return Course(at);
    }

    // Waits for the notice of a point of a course.
    bool WaitNotice(CourseID course, uint32_t point) {
        // The list is searched before the first sleep, so a notice that came earlier counts too.
        // After 20 s without a match the result is false.
        std::unique_lock<std::mutex> lock(N().m);
        return N().cv.wait_for(lock, std::chrono::seconds(20), [&] {
            for (auto& s : N().seen)
                if (s.first == course && s.second == point) return true;
            return false;
        });
    }
    size_t NoticeCount(CourseID course) {
        std::lock_guard<std::mutex> lock(N().m);
        size_t n = 0;
        // The comparison adds 1 or 0, so notices for every point of the course are counted
        // together.
        for (auto& s : N().seen) n += s.first == course;
        return n;
    }
    // Waits for the notice of the destination in slot 5 unless told otherwise. Use a fresh course
    // for each call: for one calculated before in the same test, the old notice ends the wait at
    // once.
    void Calculate(CourseID course, uint32_t type, uint32_t lastPoint = 5) {
        ASSERT_EQ(RC_StartCalculate(-1, course, type), 0);
        ASSERT_TRUE(WaitNotice(course, lastPoint));
    }
    // Reads the list anew on each call, so it shows the state at that moment and any change the
    // engine made to the point.
    CoursePoint PointOf(CourseID course, int index) {
        CoursePointList list;
        EXPECT_EQ(EDBS_GetCoursePoints(course, &list), 0);
        return list.points[index];
    }

    // Everything a section result holds, read through the database's read side.
    Section Read(CourseID course, int slot) {
        Section s;
        CoursePointList list;
        EXPECT_EQ(EDBS_GetCoursePoints(course, &list), 0);
        const EDBS_ResultPair pair = list.sections[slot];
        // Without a stored result the empty section is returned, and its path compares as "".
        if (!EDBS_Result_Open(&pair)) return s;
        EDBS_ResultHeader h = 0;
        EXPECT_EQ(EDBS_Result_GetHeader(&pair, 0, &h), 0);
        for (uint32_t k = 0; k < EDBS_Result_GetCountA(h); ++k) {
            ResultLinkRecord r;
            EXPECT_EQ(EDBS_Result_GetRecord(h, k, &r), 0);
            s.links.push_back(r);
        }
        for (uint32_t k = 0; k < EDBS_Shape_GetCount(h); ++k) {
            ShapeRecord r;
            EXPECT_EQ(EDBS_Shape_GetRecord(h, k, &r), 0);
            s.shape.push_back(r);
        }
        EXPECT_EQ(EDBS_Result_GetRect(h, &s.rect), 0);
        EDBS_Result_Close(&pair, h);
        EXPECT_EQ(EDBS_GetSectionSummary(course, slot, &s.summary), 0);
        // The first link gives its start and each link its end, so links A to B and B to D read
        // "ABD".
        for (size_t k = 0; k < s.links.size(); ++k) {
            if (k == 0) s.path += map_.NodeAt(s.links[k].startX, s.links[k].startY);
            s.path += map_.NodeAt(s.links[k].endX, s.links[k].endY);
        }
        return s;
    }
    // Makes a new course on each call, so no earlier notice can be mistaken for this one. Section
    // 4 is the whole route for two stops; with more it would be the last leg only.
    std::string Route(const std::string& stops, uint32_t type = RC_CALC_REGULAR) {
        CourseID c = Course(stops);
        Calculate(c, type);
        EXPECT_EQ(PointOf(c, 5).calcResult, 1u);
        return Read(c, 4).path;
    }

    AsciiMap map_;
};

// ---------------------------------------------------------------------------

// A short local street against a longer, faster highway round.
const std::vector<std::string> kTwoWays = {
    "A-----------B",
    "|           |",
    "C===========D",
};

TEST_F(RouteEngine, RouteTypesPickTheRoadsTheyPrefer) {
    Start(kTwoWays);
    // Types 0 and 1 accept the longer way for the faster road; type 3 goes by distance and takes
    // the street.
    struct Case {
        int32_t type;
        const char* route;
    } cases[] = {{0, "ACDB"}, {1, "ACDB"}, {3, "AB"}};
    for (const Case& c : cases) {
        // The setting is stored while the engine runs and applies from the next request, without a
        // restart.
        ASSERT_EQ(EDBS_SetTravelSettingA(c.type), 0);
        EXPECT_EQ(Route("AB"), c.route) << "route type " << c.type;
    }
}

TEST_F(RouteEngine, AvoidConditionsTakeTheOtherRoad) {
    // The cases with condition 0 show that the road is taken when nothing forbids it, so the
    // detour in the next case is due to the condition. The detail is 1 when an avoided road had to
    // be used.
    struct Case {
        std::vector<std::string> art;
        uint16_t condition;
        const char* route;
        uint32_t detail;
    } cases[] = {
        {kTwoWays, 0, "ACDB", 0},
        {kTwoWays, RC_AVOID_HIGHWAYS, "AB", 0},
        {{"A~~~B", "|   |", "|   |", "C---D"}, 0, "AB", 0},
        {{"A~~~B", "|   |", "|   |", "C---D"}, RC_AVOID_FERRIES, "ACDB", 0},
        {{"A%%%%%%B", "|      |", "C------D"}, 0, "AB", 0},
        {{"A%%%%%%B", "|      |", "C------D"}, RC_AVOID_CLOSED_HOURS, "ACDB", 0},
        // Nothing else to take: the avoided road is driven and the result says so.
        {{"A======B"}, RC_AVOID_HIGHWAYS, "AB", 1},
    };
    // Each case needs its own map, and the engine reads the map when it starts. So the fixture is
    // taken down and set up again, and map_ is replaced to drop the nodes of the previous drawing.
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        map_ = AsciiMap();
        Start(c.art);
        ASSERT_EQ(EDBS_SetRouteCondition(c.condition), 0);
        CourseID course = Course("AB");
        Calculate(course, RC_CALC_REGULAR);
        EXPECT_EQ(Read(course, 4).path, c.route) << c.art[0] << " condition " << c.condition;
        EXPECT_EQ(PointOf(course, 5).calcDetail, c.detail) << c.art[0];
    }
}

TEST_F(RouteEngine, OneWayStreetIsNotDrivenAgainst) {
    Start({"A>>>>>>B",
           "|      |",
           "C------D"});
    EXPECT_EQ(Route("AB"), "AB");
    // Against the arrows the direct street is closed, which leaves the way round through D and C.
    EXPECT_EQ(Route("BA"), "BDCA");
}

TEST_F(RouteEngine, TurnRestrictionIsHonoured) {
    Start({"A---B---C",
           "    |   |",
           "    D---E"},
          {"ABD"});
    // Only the movement from A through B into D is banned. From A the route goes round by C and E,
    // while the turn at B coming from C stays open.
    EXPECT_EQ(Route("AD"), "ABCED");
    EXPECT_EQ(Route("CD"), "CBD");
}

TEST_F(RouteEngine, BlockedAreaIsDrivenAround) {
    Start({"A---B---C",
           "|       |",
           "D-------E"});
    // Without a blocked area the direct way is taken, which shows that the later detour comes from
    // the entry.
    EXPECT_EQ(Route("AC"), "ABC");
    BlockedAreaEntry area;
    memset(&area, 0, sizeof area);
    const MapDataPoint b = map_.nodes.at('B');
    // The third to sixth words are the smallest x and y, then the largest, of a square around B;
    // the next two are its centre. These 36 bytes are copied to the front of the record, and the
    // rest stays zero.
    int32_t words[9] = {1, 0, b.x - 2000, b.y - 2000, b.x + 2000, b.y + 2000, b.x, b.y, 30};
    memcpy(area.bytes, words, sizeof words);
    ASSERT_EQ(EDBS_UserData_Add(EDBS_LIST_BLOCKED_AREA, &area, nullptr), 0);
    EXPECT_EQ(Route("AC"), "ADEC");
}

TEST_F(RouteEngine, PointOffTheRoadsSnapsToTheNearest) {
    Start({"A-------B",
           "|       |",
           "C-------D"});
    // Below the middle of C-D, well away from it.
    CourseID course = Course({map_.Near('A', 0, 0), map_.Near('C', 4, 3)});
    Calculate(course, RC_CALC_REGULAR);
    EXPECT_EQ(PointOf(course, 5).calcResult, 1u);
    Section s = Read(course, 4);
    ASSERT_FALSE(s.links.empty());
    // C-D is level, so the nearest road point has the y of C and the x of the requested point. The
    // last link is cut there and does not run on to a node.
    EXPECT_EQ(s.links.back().endY, map_.nodes.at('C').y);   // ends on C-D
    EXPECT_EQ(s.links.back().endX, map_.Near('C', 4, 0).x);
}

const std::vector<std::string> kLine = {"A---B---C---D"};

TEST_F(RouteEngine, OrderedWaypointsArePassedInOrder) {
    Start(kLine);
    // Start A, waypoints C then B, destination D.
    CourseID course = Course({map_.nodes.at('A'), map_.nodes.at('C'), map_.nodes.at('B'), map_.nodes.at('D')});
    Calculate(course, RC_CALC_REGULAR);
    // The order costs a way back: from C to B, then over C again to D.
    EXPECT_EQ(Read(course, 0).path, "ABC");
    EXPECT_EQ(Read(course, 1).path, "CB");
    EXPECT_EQ(Read(course, 4).path, "BCD");
    for (int p : {1, 2, 5}) {
        // State 2 means finished and result 1 means found. Each waypoint gets its own, not just
        // the destination.
        EXPECT_EQ(PointOf(course, p).calcState, 2u);
        EXPECT_EQ(PointOf(course, p).calcResult, 1u);
    }
}

TEST_F(RouteEngine, WaypointsInAnyOrderAreAllVisitedByNoLongerARoute) {
    Start(kLine);
    ASSERT_EQ(EDBS_SetTravelSettingA(3), 0);   // shortest: cost is distance
    // Adds up the three legs of a course with four stops; sections 2 and 3 are not used by it.
    auto total = [&](CourseID c) {
        uint32_t sum = 0;
        for (int s : {0, 1, 4}) sum += Read(c, s).summary.distance;
        return sum;
    };
    std::vector<MapDataPoint> stops = {map_.nodes.at('A'), map_.nodes.at('C'), map_.nodes.at('B'), map_.nodes.at('D')};
    CourseID ordered = Course(stops), any = Course(stops);
    Calculate(ordered, RC_CALC_REGULAR);
    Calculate(any, RC_CALC_NO_ORDER);
    std::set<char> visited;
    for (int s : {0, 1, 4})
        for (char c : Read(any, s).path) visited.insert(c);
    EXPECT_EQ(visited, (std::set<char>{'A', 'B', 'C', 'D'}));
    EXPECT_LE(total(any), total(ordered));
    // In the given order the route covers A-B-C, C-B and B-C-D, five stretches; with B first it
    // covers three.
    EXPECT_LT(total(any), total(ordered));   // here B before C is plainly shorter
    // C was put into slot 1, so the engine has written the better order back into the course.
    EXPECT_EQ(map_.NodeAt(PointOf(any, 1).x, PointOf(any, 1).y), 'B');
}

TEST_F(RouteEngine, UnreachableDestinationIsReportedAndNothingKeepsRunning) {
    Start({"A---B   C---D"});
    CourseID course = Course("AD");
    Calculate(course, RC_CALC_REGULAR);
    // A failed search also ends in state 2, with result 2 instead of 1, and still sends its
    // notice, so a waiting caller is released.
    EXPECT_EQ(PointOf(course, 5).calcState, 2u);
    EXPECT_EQ(PointOf(course, 5).calcResult, 2u);
    EXPECT_EQ(RC_GetCalcProgress(course), 100);
    EXPECT_EQ(NoticeCount(course), 1u);
    // The engine takes the next request as usual.
    EXPECT_EQ(Route("AB"), "AB");
}

TEST_F(RouteEngine, StoppedCalculationGivesNoResult) {
    Start(kLine);
    // While held, the calculation cannot finish, which makes the checks of the running state and
    // the stop independent of timing. The stop has to come before the hold is lifted.
    RC_Test_HoldCalculations(1);
    CourseID stopped = Course("AD");
    ASSERT_EQ(RC_StartCalculate(-1, stopped, RC_CALC_REGULAR), 0);
    // State 1 is already stored when RC_StartCalculate returns.
    EXPECT_EQ(PointOf(stopped, 5).calcState, 1u);
    EXPECT_LT(RC_GetCalcProgress(stopped), 100);
    EXPECT_EQ(RC_StopCalculate(stopped), 0);
    RC_Test_HoldCalculations(0);
    // One worker, first come first served: a later course's notice means the stopped one is over.
    CourseID next = Course("AB");
    Calculate(next, RC_CALC_REGULAR);
    EXPECT_EQ(NoticeCount(stopped), 0u);
    // Stopping puts the point back to the state of one never calculated, and progress reads 100 so
    // that nobody polls on.
    EXPECT_EQ(PointOf(stopped, 5).calcState, 0u);
    EXPECT_EQ(PointOf(stopped, 5).calcResult, 0u);
    EXPECT_EQ(RC_GetCalcProgress(stopped), 100);
}

TEST_F(RouteEngine, MultiRouteGivesFourDifferentPlausibleAlternatives) {
    Start({"A-------B+++++++C",
           "|       |       /",
           "D=======E=======F",
           "|       |       |",
           "G+++++++H-------I"});
    CourseID course = Course("AI");
    Calculate(course, RC_CALC_MULTI_ROUTE);
    EXPECT_EQ(PointOf(course, 5).calcResult, 1u);
    // No road can be shorter than the straight line. The factor 0.99 leaves room for rounding, and
    // three times the line is the limit for a plausible detour.
    const double straight = MapData_Distance(map_.nodes.at('A').x, map_.nodes.at('A').y, map_.nodes.at('I').x,
                                             map_.nodes.at('I').y);
    EDBS_MultiRouteCondition block;
    ASSERT_EQ(RC_GetMultiRouteCondition(course, &block), 0);
    std::set<std::string> paths;
    // In this mode sections 0 to 3 are not legs but four complete routes from A to I. The entry
    // with the same index repeats the distance and time of its section.
    for (int k = 0; k < 4; ++k) {
        Section s = Read(course, k);
        ASSERT_FALSE(s.links.empty()) << k;
        EXPECT_EQ(s.path.front(), 'A');
        EXPECT_EQ(s.path.back(), 'I');
        EXPECT_GE(s.summary.distance, straight * 0.99) << s.path;
        EXPECT_LE(s.summary.distance, straight * 3) << s.path;
        EXPECT_GT(s.summary.time, 0u);
        EXPECT_EQ(block.entries[k].words[0], s.summary.distance);
        EXPECT_EQ(block.entries[k].words[1], s.summary.time);
        paths.insert(s.path);
    }
    // A course made of one alternative, as the service layer splits them, answers its own entry.
    CoursePointList list;
    ASSERT_EQ(EDBS_GetCoursePoints(course, &list), 0);
    CourseID third = -1;
    ASSERT_EQ(EDBS_CreateCourse(&third), 0);
    ASSERT_EQ(EDBS_PutCoursePoint(third, 0, &list.points[0]), 0);
    ASSERT_EQ(EDBS_PutCoursePoint(third, 5, &list.points[5]), 0);
    // The new course keeps the stored result of alternative 2 in its section 0. The condition 2
    // set below tells which entry belongs to it, so the answer is in entries[2], not entries[0].
    ASSERT_EQ(EDBS_PutSectionCalcInfo(third, 0, 2, 1, 0, list.sections[2].a, list.sections[2].b), 0);
    ASSERT_EQ(EDBS_SetCourseCondition(third, 2), 0);
    EDBS_MultiRouteCondition own;
    ASSERT_EQ(RC_GetMultiRouteCondition(third, &own), 0);
    EXPECT_EQ(own.entries[2].words[0], block.entries[2].words[0]);
    EXPECT_EQ(own.entries[2].words[1], block.entries[2].words[1]);

    std::string all;
    for (const std::string& p : paths) all += p + " ";
    // The set drops equal paths, so four entries mean that no two alternatives are the same.
    EXPECT_EQ(paths.size(), 4u) << all;
}

TEST_F(RouteEngine, StoredGeometryReadsBackJoinedAndBounded) {
    Start({"A---B+++C",
           "|   |   |",
           "D===E===F"});
    CourseID course = Course({map_.Near('A', 1, 0), map_.Near('F', -1, 0)});
    Calculate(course, RC_CALC_REGULAR);
    Section s = Read(course, 4);
    ASSERT_GE(s.links.size(), 2u);
    ASSERT_GE(s.shape.size(), 2u);
    uint32_t count = 0;
    // Each link has to begin exactly where the one before ends. Writing k + 1 < size() avoids the
    // unsigned wrap of size() - 1 on an empty list.
    for (size_t k = 0; k + 1 < s.links.size(); ++k) {
        EXPECT_EQ(s.links[k].endX, s.links[k + 1].startX) << k;
        EXPECT_EQ(s.links[k].endY, s.links[k + 1].startY) << k;
    }
    EXPECT_EQ(s.shape.front().x, s.links.front().startX);
    EXPECT_EQ(s.shape.front().y, s.links.front().startY);
    EXPECT_EQ(s.shape.back().x, s.links.back().endX);
    EXPECT_EQ(s.shape.back().y, s.links.back().endY);
    // The limits belong to the rectangle, so a point on its edge counts as inside.
    for (const ShapeRecord& p : s.shape) {
        EXPECT_TRUE(p.x >= s.rect.minX && p.x <= s.rect.maxX && p.y >= s.rect.minY && p.y <= s.rect.maxY);
    }
    for (const ResultLinkRecord& r : s.links) {
        EXPECT_TRUE(r.kind == 1 || r.kind == 3 || r.kind == 4);
        EXPECT_TRUE(r.startX >= r.rect.minX && r.endX <= r.rect.maxX);
        ++count;
    }
    EXPECT_EQ(s.summary.count, count);
    // The start and the end are where the points meet the road.
    EXPECT_EQ(s.links.front().startX, map_.Near('A', 1, 0).x);
    // Both ends lie one column inside the outer nodes, so the first and last links are parts of
    // roads, cut at the points.
    EXPECT_EQ(s.links.back().endX, map_.Near('F', -1, 0).x);
}

TEST_F(RouteEngine, MissingOrDamagedMapDataLeavesAnEngineThatRefusesCleanly) {
    // The first round has no map file at all, the second a file that begins like a database and is
    // not one. StartEngine must succeed in both, with only routing unavailable.
    for (bool damaged : {false, true}) {
        if (damaged) {
            fs::create_directories(root_ + "/MapData");
            std::ofstream(MapPath(), std::ios::binary) << "SQLite format 3 but not really a database at all........"
                                                          "..................................................";
        }
        StartEngine();
        EXPECT_EQ(RC_IsRoutingAvailable(), 0);
        CourseID course = Course({{1051000000, 207800000}, {1051100000, 207900000}});
        EXPECT_EQ(RC_StartCalculate(-1, course, RC_CALC_REGULAR), -1);
        // A refused request leaves nothing running, so progress reads 100 and a caller that polls
        // it does not wait.
        EXPECT_EQ(RC_GetCalcProgress(course), 100);
        RC_Finalize();
    }
    EXPECT_NE(ErrorReport().find("no usable road data"), std::string::npos) << ErrorReport();
}

// Routes can be calculated: told once each start, also to a listener that registers after
// the start, and never by an engine without road data.
TEST_F(RouteEngine, TheReadyNoticeComesOnceAStartWhenTheRoadDataIsThere) {
    // Static because the handler is passed as a plain function: a lambda can use statics without
    // capturing them. The count is set to 0 again in case the test is repeated in one process.
    static std::mutex m;
    static std::condition_variable cv;
    static int told = 0;
    told = 0;
    auto tell = [](CourseID, uint32_t) -> int32_t {
        std::lock_guard<std::mutex> lock(m);
        ++told;
        cv.notify_all();
        return 0;
    };
    auto toldTimes = [&](int n) {
        std::unique_lock<std::mutex> lock(m);
        // Waits until at least n notices came, then asks for exactly n, so one too many by then
        // fails as well.
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return told >= n; }) && told == n;
    };
    Start(kLine);
    ASSERT_EQ(RC_RegisterNoticeD(tell), 0);
    EXPECT_TRUE(toldTimes(1));
    // A calculation in between must not bring another notice; the second may come only from the
    // stop and start below.
    Calculate(Course("AD"), RC_CALC_REGULAR);
    ASSERT_EQ(RC_Stop(), 0);
    ASSERT_EQ(RC_Start(), 0);
    EXPECT_TRUE(toldTimes(2));
    RC_Finalize();
    fs::remove(MapPath());
    StartEngine();
    ASSERT_EQ(RC_RegisterNoticeD(tell), 0);
    ASSERT_EQ(RC_IsRoutingAvailable(), 0);
    CourseID refused = Course({{1051000000, 207800000}, {1051100000, 207900000}});
    EXPECT_EQ(RC_StartCalculate(-1, refused, RC_CALC_REGULAR), -1);
    std::lock_guard<std::mutex> lock(m);
    // Still 2: neither the start without a map, nor the new registration, nor the refused request
    // added one.
    EXPECT_EQ(told, 2);
}

TEST_F(RouteEngine, UnknownCourseOrTypeIsRefused) {
    Start(kLine);
    EXPECT_EQ(RC_StartCalculate(-1, 12345, RC_CALC_REGULAR), -1);
    EXPECT_EQ(RC_StartCalculate(-1, Course("AD"), 99), -1);
    // Stopping a course that does not exist counts as success, unlike starting one.
    EXPECT_EQ(RC_StopCalculate(12345), 0);
}

}  // namespace
