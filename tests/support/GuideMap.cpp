/*
 * Turns a text drawing into a map database, has the route engine calculate a course on it and lets
 * the guidance engine follow positions set by the test. The order is Draw, the Add methods, Start,
 * Guide, DriveTo: Add methods look up ids in the parsed drawing and queue SQL that Start runs.
 * Engine callbacks have no fixture object, so they leave notices and finished calculations in
 * shared statics, each set under its own mutex. Guide keeps the course's shape with running
 * distances, from which DriveTo works out coordinates.
 */
#include "tests/support/GuideMap.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>

#include "platform/edbs/EDBS.h"
#include "platform/engines/MapData.h"
#include "platform/engines/MapData/MapDataBuild.h"
#include "platform/engines/RC.h"

namespace {

std::mutex g_calcMutex;
std::condition_variable g_calcDone;
std::vector<CourseID> g_calculated;

int32_t OnCalcFinished(CourseID course, uint32_t point) {
    std::lock_guard<std::mutex> lock(g_calcMutex);
    // Guide puts the last stop in slot 5, so only the notice for that point marks the whole course
    // as finished; notices for earlier points are ignored.
    if (point == 5) g_calculated.push_back(course);
    g_calcDone.notify_all();
    return 0;
}

int32_t OnLane(CourseID, const UG_LaneNotice* n) {
    auto& s = GuideMap::Notices();
    std::lock_guard<std::mutex> lock(s.m);
    s.lanes.push_back(*n);
    // One list across lanes, signs and zones lets a test check their relative order. Guide points
    // are kept out of it.
    s.order.push_back("lane " + std::to_string(n->state));
    return 0;
}
int32_t OnGuidePoint(CourseID, const UG_GuidePointNotice* n) {
    auto& s = GuideMap::Notices();
    std::lock_guard<std::mutex> lock(s.m);
    s.guidePoints.push_back(*n);
    return 0;
}
int32_t OnSign(CourseID, const UG_SignNotice* n) {
    auto& s = GuideMap::Notices();
    std::lock_guard<std::mutex> lock(s.m);
    s.signs.push_back(*n);
    s.order.push_back("sign " + std::to_string(n->state));
    return 0;
}
int32_t OnZone(const UG_ZoneNotice* n) {
    auto& s = GuideMap::Notices();
    std::lock_guard<std::mutex> lock(s.m);
    s.zones.push_back(*n);
    s.order.push_back("zone " + std::to_string(n->kind));
    return 0;
}

}  // namespace

// One record for the whole process, since the callbacks are plain functions; SetUp empties it for
// each test.
GuideMap::Seen& GuideMap::Notices() {
    static Seen seen;
    return seen;
}

void GuideMap::SetUp() {
    EdbsTestCard::SetUp();
    std::lock_guard<std::mutex> lock(Notices().m);
    Notices().lanes.clear();
    Notices().signs.clear();
    Notices().zones.clear();
    Notices().guidePoints.clear();
    Notices().order.clear();
}

void GuideMap::TearDown() {
    UG_Test_SetHeading(-2);
    if (started_) {
        // Guidance ends before the engines are finalised, and the map data closes after both. The
        // base class comes last.
        UG_StopGuidance(course_);
        UG_Finalize();
        RC_Finalize();
        MapData_Close();
    }
    EdbsTestCard::TearDown();
}

void GuideMap::Draw(const std::vector<std::string>& art) {
    std::string error;
    ASSERT_TRUE(map_.Parse(art, &error)) << error;
    // Assigns rather than appends, so a second Draw drops every record queued before it.
    sql_ = {"CREATE TABLE lane(node INTEGER NOT NULL, from_link INTEGER NOT NULL, lanes BLOB NOT NULL,"
            " PRIMARY KEY(node, from_link)) WITHOUT ROWID;",
            "CREATE TABLE sign(id INTEGER PRIMARY KEY, link_id INTEGER NOT NULL, reverse INTEGER NOT NULL,"
            " offset INTEGER NOT NULL, code INTEGER NOT NULL, x INTEGER NOT NULL, y INTEGER NOT NULL);",
            "CREATE TABLE zone(id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, picture INTEGER NOT NULL,"
            " speed_limit INTEGER NOT NULL, x INTEGER NOT NULL, y INTEGER NOT NULL);",
            "CREATE TABLE zone_link(zone_id INTEGER NOT NULL, link_id INTEGER NOT NULL,"
            " PRIMARY KEY(zone_id, link_id)) WITHOUT ROWID;"};
}

void GuideMap::AddLanes(char node, const std::string& link, std::vector<uint8_t> lanes) {
    std::string hex;
    // Two hex digits and the terminator. Each lane becomes one byte of the blob: lanes 1 and 10
    // give x'010A'. The table's key allows one row per node and link, so a repeated pair fails
    // when Start inserts it.
    char b[3];
    for (uint8_t l : lanes) snprintf(b, sizeof b, "%02X", l), hex += b;
    sql_.push_back("INSERT INTO lane VALUES(" + std::to_string(NodeId(node)) + "," + std::to_string(LinkId(link)) +
                   ",x'" + hex + "');");
}

void GuideMap::AddSign(const std::string& link, uint32_t offset, uint32_t code) {
    const AsciiMap::Link& l = map_.linkList[LinkId(link)];
    // The first letter of the name sets the direction of travel: if the link was drawn from the
    // other end, the sign is stored as reverse. The offset still counts from the first letter's
    // node.
    const bool reverse = l.from != link[0];
    const MapDataPoint a = map_.nodes.at(link[0]), b = map_.nodes.at(link[1]);
    // Share of the way from a to b: 50 m on a 200 m link gives 0.25. An offset longer than the
    // link would place the sign beyond b.
    const double t = offset / MapData_Distance(a.x, a.y, b.x, b.y);
    char buf[200];
    snprintf(buf, sizeof buf, "INSERT INTO sign(link_id, reverse, offset, code, x, y) VALUES(%u,%d,%u,%u,%d,%d);",
             LinkId(link), reverse ? 1 : 0, offset, code, static_cast<int32_t>(a.x + (b.x - a.x) * t),
             static_cast<int32_t>(a.y + (b.y - a.y) * t));
    sql_.push_back(buf);
}

void GuideMap::AddZone(uint32_t kind, uint32_t picture, uint32_t speed, const std::vector<std::string>& links) {
    // The zone is placed at the first node of its first link, so links must not be empty.
    const MapDataPoint p = map_.nodes.at(links[0][0]);
    char buf[200];
    snprintf(buf, sizeof buf, "INSERT INTO zone(kind, picture, speed_limit, x, y) VALUES(%u,%u,%u,%d,%d);", kind,
             picture, speed, p.x, p.y);
    sql_.push_back(buf);
    // SQLite assigns the zone's id only when Start runs the insert. max(id) finds it because the
    // statements run in queue order, directly after the zone's own row.
    for (const std::string& l : links)
        sql_.push_back("INSERT INTO zone_link VALUES((SELECT max(id) FROM zone)," + std::to_string(LinkId(l)) + ");");
}

void GuideMap::Start() {
    const std::string path = root_ + "/MapData/navi_map.db";
    std::string error;
    ASSERT_TRUE(map_.Write(path, &error)) << error;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    for (const std::string& q : sql_) {
        char* msg = nullptr;
        // A failing statement is reported with its text and the rest still run. sqlite3_free
        // accepts the null left by a success.
        EXPECT_EQ(sqlite3_exec(db, q.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "") << q;
        sqlite3_free(msg);
    }
    sqlite3_close(db);
    ASSERT_EQ(MapData_BuildFiles(path, &error), 0) << error;   // the guidance records go into the graph file
    ASSERT_EQ(MapData_Open(path.c_str()), 0);
    // Set once the map data is open, so TearDown closes it even if a later step here fails.
    started_ = true;
    ASSERT_EQ(RC_Initialize(0), 0);
    ASSERT_EQ(RC_RegisterCalcFinished(OnCalcFinished), 0);
    ASSERT_EQ(RC_Start(), 0);
    ASSERT_EQ(UG_Initialize(1), 0);
    ASSERT_EQ(UG_Start(), 0);
    UG_RegisterLane(OnLane);
    UG_RegisterSign(OnSign);
    UG_RegisterZone(OnZone);
    UG_RegisterGuidePoint(OnGuidePoint);
}

CourseID GuideMap::Guide(const std::string& stops, bool simulated) {
    {
        // Emptied before the calculation is requested; clearing afterwards could erase a finish
        // that came quickly.
        std::lock_guard<std::mutex> lock(g_calcMutex);
        g_calculated.clear();
    }
    EXPECT_EQ(EDBS_CreateCourse(&course_), 0);
    for (size_t k = 0; k < stops.size(); ++k) {
        CoursePoint p;
        memset(&p, 0, sizeof p);
        // The last stop is the destination and goes to slot 5, the others to slots 0 upwards:
        // "ABC" fills 0, 1 and 5. Pass two to six stops, as a seventh would make two share slot 5.
        p.kind = k + 1 == stops.size() ? 0x2 : 0x1;
        p.x = map_.nodes.at(stops[k]).x;
        p.y = map_.nodes.at(stops[k]).y;
        snprintf(p.name, sizeof p.name, "%c", stops[k]);
        EXPECT_EQ(EDBS_PutCoursePoint(course_, k + 1 == stops.size() ? 5 : static_cast<int>(k), &p), 0);
    }
    EXPECT_EQ(RC_StartCalculate(-1, course_, RC_CALC_REGULAR), 0);
    {
        std::unique_lock<std::mutex> lock(g_calcMutex);
        EXPECT_TRUE(g_calcDone.wait_for(lock, std::chrono::seconds(20), [&] {
            for (CourseID c : g_calculated)
                if (c == course_) return true;
            return false;
        }));
    }
    // The course's shape, for placing the vehicle.
    line_.clear();
    pos_.clear();
    CoursePointList list;
    EXPECT_EQ(EDBS_GetCoursePoints(course_, &list), 0);
    // A section joins two points, so there is one fewer than there are points. Slots without a
    // result do not open and are skipped.
    for (int slot = 0; slot < EDBS_COURSE_POINTS - 1; ++slot) {
        const EDBS_ResultPair pair = list.sections[slot];
        if (!EDBS_Result_Open(&pair)) continue;
        EDBS_ResultHeader h = 0;
        EXPECT_EQ(EDBS_Result_GetHeader(&pair, 0, &h), 0);
        for (uint32_t k = 0; k < EDBS_Shape_GetCount(h); ++k) {
            ShapeRecord r;
            EXPECT_EQ(EDBS_Shape_GetRecord(h, k, &r), 0);
            // Measured from the last point stored, even across sections, so positions run on over
            // the whole course. Steps of 30 and 50 m give 0, 30 and 80, and a point repeated at a
            // joint adds 0.
            const double step = line_.empty() ? 0 : MapData_Distance(line_.back().first, line_.back().second, r.x, r.y);
            line_.push_back({r.x, r.y});
            pos_.push_back(pos_.empty() ? 0 : pos_.back() + step);
        }
        EDBS_Result_Close(&pair, h);
    }
    EXPECT_GE(line_.size(), 2u);
    EXPECT_EQ(pos_.size(), line_.size());
    EXPECT_EQ(UG_StartGuidance(course_, 0, 0, simulated ? 1 : 0), 0);
    return course_;
}

void GuideMap::DriveTo(double pos) {
    ASSERT_GE(line_.size(), 2u);
    // Finds the segment containing pos. Starting at 1 keeps k - 1 valid, and a position past the
    // end stays on the last segment.
    size_t k = 1;
    while (k + 1 < pos_.size() && pos_[k] < pos) ++k;
    const double len = pos_[k] - pos_[k - 1];
    // With positions 0, 30 and 80, pos 55 falls halfway along the second segment, t 0.5. Clamping
    // holds the vehicle at the course's ends, and a zero-length segment avoids the division.
    const double t = len > 0 ? std::min(1.0, std::max(0.0, (pos - pos_[k - 1]) / len)) : 0;
    const int32_t x = static_cast<int32_t>(std::lround(line_[k - 1].first + (line_[k].first - line_[k - 1].first) * t));
    const int32_t y = static_cast<int32_t>(std::lround(line_[k - 1].second + (line_[k].second - line_[k - 1].second) * t));
    ASSERT_EQ(UG_Test_WaitFix(UG_Test_SetPosition(x, y), 5000), 0);
}

// Adds straight distances between neighbouring letters without checking that a road joins them;
// fewer than two letters give 0.
double GuideMap::Metres(const std::string& nodes) const {
    double m = 0;
    for (size_t k = 1; k < nodes.size(); ++k) {
        const MapDataPoint a = map_.nodes.at(nodes[k - 1]), b = map_.nodes.at(nodes[k]);
        m += MapData_Distance(a.x, a.y, b.x, b.y);
    }
    return m;
}
