/*
 * Runs the service layer inside the test process and lets a test follow it through the events it
 * fires. SetUp makes the folders, copies the map, sets the environment and installs ModelStub,
 * which appends each event id to one log shared by the process. Boot and the planning methods note
 * the log's length before they trigger work and then wait from that position, so an event that
 * arrives early is still found. The remaining methods read courses, guidance and position from the
 * engines, or measure distances against a stored route.
 */
#include "tests/support/DriverStoryEnv.h"

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Source/Library/SF_Save.h"
#include "Source/Proxy/SF_Common.h"
#include "Source/Proxy/SF_SysDirector.h"
#include "Source/Proxy/TravelPlan.h"
#include "Source/Proxy/TravelPlan_Result.h"
#include "Source/Proxy/UserGuide.h"
#include "Source/ServerMain.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"
#include "Source/TGProxy/TPProxy/TPData.h"
#include "Source/TGProxy/UGProxy/GCProxy.h"
#include "Source/TGProxy/UGProxy/RGProxy.h"
#include "platform/edbs/EDBS.h"
#include "platform/engines/MM.h"
#include "platform/engines/MapData.h"
#include "platform/engines/RC.h"
#include "platform/engines/UG.h"
#include "platform/vkl/VKL.h"
#include "tests/service/route/RoutePointAt.h"

using namespace std::chrono_literals;

namespace e2e {

namespace {

// Ids are only appended while a test runs, so an index stays valid as a position until the next
// SetUp clears the list. The mutex guards ids, and changed wakes the waiters.
struct EventLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint32_t> ids;
};

EventLog& Log() {
    static EventLog log;
    return log;
}

// Installed as the model event callback. The lock is released before the notification, so a woken
// waiter can take it at once.
int ModelStub(uint32_t id) {
    {
        std::lock_guard<std::mutex> lock(Log().mutex);
        Log().ids.push_back(id);
    }
    Log().changed.notify_all();
    return 0;
}

RoutePoint Point(uint32_t slot, Spot at, const char* name) { return RoutePointAt(slot, at.x, at.y, name); }

}  // namespace

void DriverStory::SetUp() {
    char pattern[] = "/tmp/navi-e2e-XXXXXX";
    // After a failed assertion here the test body is skipped but TearDown still runs, so it has to
    // cope with an empty m_root.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    m_home = m_root + "/home";
    m_card = m_root + "/card";
    m_station = m_root + "/station";
    for (const std::string& dir : {m_home + "/MapData", m_home + "/Data", m_card, m_station})
        std::filesystem::create_directories(dir);
    const std::string& map = GeneratedMap();
    ASSERT_FALSE(map.empty()) << "the small map could not be generated";
    // The map data is one folder: the database and the compact files made with it.
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(map).parent_path()))
        std::filesystem::copy_file(file.path(), m_home + "/MapData/" + file.path().filename().string());
    setenv("NAVI_HOME", m_home.c_str(), 1);
    setenv("NAVI_CARD", m_card.c_str(), 1);
    setenv("NAVI_STATION", m_station.c_str(), 1);
    // Reloaded after the variables are set, so that settings read for an earlier test do not carry
    // over.
    VKL_Config_Reload();
    {
        std::lock_guard<std::mutex> lock(Log().mutex);
        // Cleared before the callback is installed, so this test's positions start at 0.
        Log().ids.clear();
    }
    VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, ModelStub);
}

void DriverStory::TearDown() {
    // Covers tests that end, or fail, without calling Exit themselves.
    if (m_booted) Exit();
    MM_Test_SetClockScale(1);
    VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, nullptr);
    VKL_Config_Reload();
    unsetenv("NAVI_HOME");
    unsetenv("NAVI_CARD");
    unsetenv("NAVI_STATION");
    std::error_code ec;
    if (!m_root.empty()) std::filesystem::remove_all(m_root, ec);
}

void DriverStory::Boot() {
    // Taken before anything starts, because the announcement may be logged before the wait below
    // begins.
    const size_t from = EventCount();
    EDBS_Start();
    for (int32_t phase = 0; phase < 4; ++phase) EXPECT_EQ(SF_SysDirector_Initialize(phase), 0) << "phase " << phase;
    // Set before the start step: if an assertion below ends Boot early, TearDown still stops and
    // finalizes the director.
    m_booted = true;
    ASSERT_EQ(SF_SysDirector_Start(), 0);
    ASSERT_GE(WaitEvent(ME_SF_START_DONE, from), 0) << "no start announcement";
    ASSERT_EQ(SF_SysDirector_IsStarted(), 1);
}

void DriverStory::Exit() {
    // Cleared first, so TearDown does not shut the director down a second time.
    m_booted = false;
    SF_SysDirector_ClearStarted();
    EXPECT_EQ(SF_SysDirector_Stop(), 0);
    EXPECT_EQ(SF_SysDirector_Finalize(), 0);
}

int DriverStory::CommitTrip(Spot from, Spot to, uint32_t startHistory, uint32_t destHistory) {
    RoutePoint start = Point(0, from, "Home");
    RoutePoint dest = Point(5, to, "Office");
    // The chain stops at the first step that fails, so later edits are not tried on a broken one.
    // The start goes into slot 0 and the destination into slot 5.
    if (PIF_DE_StartEdit() != 0 || PIF_DE_ClearAllPoints() != 0 || PIF_DE_AddDestPoint(&start) != 0 ||
        PIF_DE_AddDestPoint(&dest) != 0) {
        ADD_FAILURE() << "the trip could not be edited";
        return -1;
    }
    // The commit's result is handed back unjudged, so a test can also expect a refusal.
    return PIF_DE_DecideEdit_Locked(startHistory, destHistory);
}

void DriverStory::PlanTrip(Spot from, Spot to) { ASSERT_EQ(CommitTrip(from, to, 0, 0), 0); }

// Uses EXPECT because fatal assertions need a void function; the missing result is therefore
// handled by an explicit return.
CourseID DriverStory::PlanAndGuide(uint32_t courseType) {
    PlanTrip(kHome, kOffice);
    // Taken after the trip is committed and before the calculation starts, so a result from an
    // earlier calculation is not mistaken for this one.
    const size_t from = EventCount();
    EXPECT_EQ(PIF_MultiRouteCalculate(), 0);
    const int done = WaitEvent(ME_SF_CALC_RESULT, from);
    EXPECT_GE(done, 0) << "no calculation result";
    if (done < 0) return EDBA_INVALID_COURSEID;
    EXPECT_EQ(PIF_SelectMultiRoute(courseType), 0);
    EXPECT_EQ(PIF_SelectCourseID_Inner(courseType, 1), 0);
    EXPECT_EQ(PIF_StartGuide_Locked(0), 0);
    return Current();
}

std::vector<uint32_t> DriverStory::Events() {
    // The list is copied under the lock, so the caller can walk it while new events arrive.
    std::lock_guard<std::mutex> lock(Log().mutex);
    return Log().ids;
}

size_t DriverStory::EventCount() {
    std::lock_guard<std::mutex> lock(Log().mutex);
    return Log().ids.size();
}

int DriverStory::WaitEvent(uint32_t id, size_t from, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(Log().mutex);
    int found = -1;
    // The condition is tested before sleeping, so an event already logged returns at once. Each
    // wake-up scans again from `from` and takes the first match.
    Log().changed.wait_for(lock, timeout, [&] {
        for (size_t k = from; k < Log().ids.size(); ++k)
            if (Log().ids[k] == id) {
                found = static_cast<int>(k);
                return true;
            }
        return false;
    });
    // Released before the common lock is taken: a handler holding that lock may be waiting for the
    // log in ModelStub, and the two threads would block each other.
    lock.unlock();
    if (found >= 0) {
        // The handler that fired it holds "C_SF_COMMON" to its end: once the lock is free
        // again, what it does after the event is done too.
        SF_Common_Lock();
        SF_Common_Unlock();
    }
    return found;
}

bool DriverStory::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // `done` runs on the calling thread with no lock held here, and is tested at least once even
    // with a timeout of zero.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

CourseID DriverStory::Current() {
    // Starts out invalid, so a course that is not filled in reads as none; the two methods below
    // do the same.
    CourseID c = EDBA_INVALID_COURSEID;
    TPD_GetCourseID(&c);
    return c;
}

CourseID DriverStory::Temporary() {
    CourseID c = EDBA_INVALID_COURSEID;
    TPD_GetCourseIDTemp(&c);
    return c;
}

CourseID DriverStory::Guided() {
    CourseID c = EDBA_INVALID_COURSEID;
    GCP_GetCourseID(&c);
    return c;
}

uint32_t DriverStory::GuideStatus() { return GCP_GetGuideStatus(); }

bool DriverStory::Stored(CourseID course) {
    CoursePointList list;
    // An invalid id is ruled out before the store is asked.
    return course != EDBA_INVALID_COURSEID && EDBS_GetCoursePoints(course, &list) == EDBS_OK;
}

CoursePointList DriverStory::Points(CourseID course) {
    CoursePointList list;
    // Zeroed so that a failed lookup does not hand back uninitialized memory.
    std::memset(&list, 0, sizeof list);
    EXPECT_EQ(EDBS_GetCoursePoints(course, &list), EDBS_OK) << "course " << course;
    return list;
}

int32_t DriverStory::CalcStatus(CourseID course) {
    int32_t status = -1;
    return RCP_GetCalcStatus(course, &status) == 0 ? status : -1;
}

uint32_t DriverStory::CalcType(CourseID course) {
    uint32_t type = 0xFFFFFFFFu;
    RCP_GetCalcType(course, &type);
    return type;
}

int64_t DriverStory::Remaining() {
    uint32_t total = 0, remaining = 0, points = 0;
    // The 64-bit return type leaves room for -1 beside the full range of the unsigned distance.
    if (RGP_GetCourseData(0, &total, &remaining, &points) != 0) return -1;
    return remaining;
}

bool DriverStory::Position(Spot* at) { return MM_GetCurrentPosition(&at->x, &at->y) == 0; }

double DriverStory::Metres(Spot a, Spot b) { return MapData_Distance(a.x, a.y, b.x, b.y); }

// Finds the smallest distance from the spot to any link of the route, treating each link as a
// straight segment from its start to its end.
double DriverStory::MetresFromRoute(CourseID course, Spot at) {
    // Flat metres around the spot are exact enough over a few kilometres.
    const double perUnitY = 111195.0 / MAPDATA_UNITS_PER_DEGREE;
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it is half as
    // long as one of latitude.
    const double perUnitX = perUnitY * std::cos(at.y / double(MAPDATA_UNITS_PER_DEGREE) * 3.14159265358979 / 180.0);
    double best = 1e12;
    for (int32_t section = 0; section < 6; ++section) {
        EDBS_ResultPair pair = {0, 0};
        // Sections without a result are skipped; if none has one, the starting value 1e12 is
        // returned.
        if (EDBS_GetSectionResult(course, section, &pair) != 0 || !EDBS_Result_Open(&pair)) continue;
        EDBS_ResultHeader header = 0;
        if (EDBS_Result_GetHeader(&pair, 0, &header) == 0) {
            for (uint32_t k = 0; k < EDBS_Result_GetCountA(header); ++k) {
                ResultLinkRecord r;
                if (EDBS_Result_GetRecord(header, k, &r) != 0) continue;
                // Both ends are shifted so that the spot is the origin, which makes the distance
                // sought the length of a vector.
                const double ax = (r.startX - at.x) * perUnitX, ay = (r.startY - at.y) * perUnitY;
                const double bx = (r.endX - at.x) * perUnitX, by = (r.endY - at.y) * perUnitY;
                const double lx = bx - ax, ly = by - ay, len2 = lx * lx + ly * ly;
                // Projects the origin onto the link. From (-30, 40) to (70, 40), t = 3000 / 10000
                // = 0.3, the nearest point is (0, 40) and the distance 40. A link of zero length
                // uses its start point.
                double t = len2 > 0 ? -(ax * lx + ay * ly) / len2 : 0;
                // Beyond either end of the link, the nearest point is that end itself.
                t = std::max(0.0, std::min(1.0, t));
                best = std::min(best, std::hypot(ax + t * lx, ay + t * ly));
            }
        }
        // Reached for every opened result, whether or not its header could be read.
        EDBS_Result_Close(&pair, header);
    }
    return best;
}

bool DriverStory::SpotAwayFromRoute(CourseID course, double metres, Spot* spot) {
    // The middle of a two-way city street near the trip: a small map's ring highway meets
    // none of the streets, and some one-way streets there lead into a corner without a way out.
    const MapDataGraph* graph = MapData_GetGraph();
    if (!graph) return false;
    for (uint32_t link = 0; link < graph->linkCount; ++link) {
        const MapDataLink& l = graph->links[link];
        if (l.roadClass == MAPDATA_CLASS_HIGHWAY || (l.flags & MAPDATA_LINK_ONEWAY)) continue;
        const MapDataPoint& a = graph->nodes[l.fromNode];
        const MapDataPoint& b = graph->nodes[l.toNode];
        // Added in 64 bits, because two coordinates of 1100000000 sum to 2200000000, more than a
        // 32-bit int holds.
        const Spot middle = {static_cast<int32_t>((int64_t(a.x) + b.x) / 2), static_cast<int32_t>((int64_t(a.y) + b.y) / 2)};
        MapDataSnap snap;
        // The middle must snap back to its own link; otherwise another road is nearer, or a curved
        // street lies away from its straight middle.
        if (Metres(middle, kHome) > 2500 || MapData_SnapToRoad(middle.x, middle.y, &snap) != 0 || snap.link != link)
            continue;
        const Spot candidate = {snap.point.x, snap.point.y};
        // Takes the first match in link order, so the same map and route give the same spot. A
        // course without a stored route measures 1e12, so its first candidate passes.
        if (MetresFromRoute(course, candidate) >= metres) {
            *spot = candidate;
            return true;
        }
    }
    return false;
}

int DriverStory::Threads() {
    int n = 0;
    // Linux lists one entry per thread here; the dot entries are left out, and a folder that
    // cannot be opened gives 0.
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') ++n;
        closedir(dir);
    }
    return n;
}

std::string DriverStory::ErrorReport() const {
    // A report that does not exist reads as an empty string, so a test can compare with that to
    // expect no errors.
    std::ifstream in(m_card + "/ErrorReport.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace e2e
