#include "tests/support/GuidanceTestEnv.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Source/Library/SF_Save.h"
#include "Source/Proxy/SF_Common.h"
#include "Source/Proxy/SF_ProxyThread.h"
#include "Source/Proxy/TravelPlan.h"
#include "Source/Proxy/UserGuide.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"
#include "Source/TGProxy/TPProxy/TPData.h"
#include "Source/TGProxy/UGProxy/GCProxy.h"
#include "platform/edbs/EDBS.h"
#include "platform/engines/EngineTrace.h"
#include "platform/vkl/VKL.h"

using namespace std::chrono_literals;

namespace guidance_test {

// Shared by plain C functions that have no fixture to reach. It outlives a single test, which is
// why SetUp has to empty it.
EngineLog& Log() {
    static EngineLog log;
    return log;
}

}  // namespace guidance_test

using guidance_test::Log;

// The engines' start and stop calls, played by the test.
extern "C" int32_t __wrap__Z17RC_StartCalculateiij(CourseID current, CourseID course, uint32_t type) {
    std::lock_guard<std::mutex> lock(Log().mutex);
    Log().calcStarts.push_back({current, course, type});
    // Wakes WaitForCalcStart. The request is only recorded here; nothing finishes it until the
    // test calls FinishCalculation.
    Log().changed.notify_all();
    return 0;
}
extern "C" int32_t __wrap__Z16RC_StopCalculatei(CourseID course) {
    std::lock_guard<std::mutex> lock(Log().mutex);
    Log().calcStops.push_back(course);
    // The separate lists lose the order between the two engines, so both stop calls also write to
    // this common one.
    Log().stops.push_back("calc " + std::to_string(course));
    return 0;
}
extern "C" int32_t __wrap__Z16UG_StartGuidanceiiji(CourseID course, int32_t, uint32_t, int32_t) {
    std::lock_guard<std::mutex> lock(Log().mutex);
    // Each refusal uses up one count and leaves no entry in guideStarts: with 2 set, two calls
    // return -1 and the third is recorded.
    if (Log().refuseGuideStarts > 0) {
        --Log().refuseGuideStarts;
        return -1;
    }
    Log().guideStarts.push_back(course);
    return 0;
}
extern "C" int32_t __wrap__Z15UG_StopGuidancei(CourseID course) {
    std::lock_guard<std::mutex> lock(Log().mutex);
    Log().guideStops.push_back(course);
    Log().stops.push_back("guide " + std::to_string(course));
    return 0;
}

namespace guidance_test {
namespace {

const uint32_t kMarkerRequest = 7;   // a request id nobody else uses
// Grows over all tests and is not reset; Drain compares it with a value read beforehand.
int g_markers = 0;                   // under Log().mutex

int Marker(void) {
    std::lock_guard<std::mutex> lock(Log().mutex);
    ++g_markers;
    Log().changed.notify_all();
    return 0;
}

int ModelStub(uint32_t id) {
    std::lock_guard<std::mutex> lock(Log().mutex);
    Log().events.push_back(id);
    Log().changed.notify_all();
    return 0;
}

// Stores the smallest result: one link and a straight two-point shape, with a distance of 1000
// whatever the coordinates. A failed ASSERT leaves only this helper, so the caller goes on.
void PutResult(CourseID course, int32_t slot, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    ShapeRecord shapes[2];
    std::memset(shapes, 0, sizeof shapes);
    shapes[0].x = x0;
    shapes[0].y = y0;
    shapes[1].x = x1;
    shapes[1].y = y1;
    ResultLinkRecord link;
    std::memset(&link, 0, sizeof link);
    link.startX = x0;
    link.startY = y0;
    link.endX = x1;
    link.endY = y1;
    int32_t value = 1;
    EDBS_SectionResultData data;
    std::memset(&data, 0, sizeof data);
    data.linksA = &link;
    data.countA = 1;
    data.linkValues = &value;
    data.shapes = shapes;
    data.shapeCount = 2;
    data.summary.distance = 1000;
    ASSERT_EQ(EDBS_Engine_PutSectionResult(course, slot, &data, nullptr), EDBS_OK);
}

}  // namespace

void GuidanceTest::SetUp() {
    const char* card = getenv("NAVI_CARD");
    // The folder is taken as given only when both variables are set, and TearDown then leaves it
    // in place. With NAVI_CARD alone, a new folder is made and the variable overwritten.
    m_owned = !(getenv("NAVI_GUIDANCE_CHILD") && card);
    if (m_owned) {
        // mkdtemp writes the final name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/navi_guidance_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        setenv("NAVI_CARD", m_dir.c_str(), 1);
        setenv("NAVI_HOME", m_dir.c_str(), 1);
    } else {
        m_dir = card;
    }
    {
        std::lock_guard<std::mutex> lock(Log().mutex);
        Log().calcStarts.clear();
        Log().guideStarts.clear();
        Log().guideStops.clear();
        Log().calcStops.clear();
        Log().stops.clear();
        Log().events.clear();
        Log().refuseGuideStarts = 0;
    }
    VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, ModelStub);
    StartServices();
}

void GuidanceTest::TearDown() {
    StopServices();
    VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, nullptr);
    if (!m_owned) return;
    std::string command = "rm -rf '" + m_dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// Starts the database first, then the stores that follow it, then the proxy thread. Handlers are
// registered between SF_PT_Create and SF_PT_Start, so they are in place before the thread runs.
// The first failing step ends the method.
void GuidanceTest::StartServices() {
    ASSERT_EQ(EDBS_Prepare(1), 0);
    ASSERT_EQ(EDBS_StartService(), 0);
    ASSERT_EQ(SF_Common_Initialize(), 0);
    ASSERT_EQ(TPD_Initialize(), 0);
    ASSERT_EQ(SF_SAVE_Initialize(), 0);
    ASSERT_EQ(UGD_Initialize(), 0);
    ASSERT_EQ(SF_PT_Create(), 0);
    ASSERT_EQ(TP_Proxy_Start(), 0);
    ASSERT_EQ(SF_UG_RegisterHandlers(), 0);
    ASSERT_EQ(SF_PT_RegisterHandler(kMarkerRequest, Marker, 0), 0);
    ASSERT_EQ(SF_PT_Start(), 0);
    m_running = true;
}

void GuidanceTest::StopServices() {
    // A second call does nothing, so a test may stop the services itself before TearDown does. The
    // steps below undo StartServices in exact reverse, beginning with the thread that runs the
    // handlers.
    if (!m_running) return;
    m_running = false;
    SF_PT_Stop();
    SF_PT_UnregisterHandler(kMarkerRequest, Marker);
    SF_UG_UnregisterHandlers();
    TP_Proxy_Stop();
    SF_PT_Destroy();
    UGD_Finalize();
    SF_SAVE_Finalize();
    TPD_Finalize();
    SF_Common_Finalize();
    EDBS_Stop();
    EDBS_Finalize();
}

// Uses EXPECT because gtest's ASSERT needs a function returning void. A failed step is therefore
// reported and the remaining ones still run.
CourseID GuidanceTest::MakeCurrentCourse(const std::vector<TestPoint>& points, bool calculated) {
    CourseID course = EDBA_INVALID_COURSEID;
    EXPECT_EQ(EDBS_CreateCourse(&course), EDBS_OK);
    for (size_t i = 0; i < points.size(); ++i) {
        CoursePoint point;
        std::memset(&point, 0, sizeof point);
        point.kind = 1;
        point.flags = points[i].flags;
        point.x = point.roadX = points[i].x;
        point.y = point.roadY = points[i].y;
        std::snprintf(point.name, sizeof point.name, "P%zu", i);
        EXPECT_EQ(EDBS_PutCoursePoint(course, static_cast<int32_t>(i), &point), EDBS_OK);
    }
    EXPECT_EQ(EDBS_SetCalcType(course, 1), EDBS_OK);
    if (calculated) {
        for (size_t i = 1; i < points.size(); ++i) {
            // Section i - 1 leads to point i. Its shape ends 5 units off the point on both axes,
            // so (100, 200) gives an end of (105, 205) and the two positions can be told apart.
            PutResult(course, static_cast<int32_t>(i - 1), points[i - 1].x, points[i - 1].y, points[i].x + 5,
                      points[i].y + 5);
            EXPECT_EQ(EDBS_Engine_SetPointCalcInfo(course, static_cast<int32_t>(i), 2, 1, 0), EDBS_OK);
        }
    }
    EXPECT_EQ(TPD_PutCourseID(course), 0);
    return course;
}

void GuidanceTest::FinishCalculation(const CalcStart& start, uint32_t result) {
    CoursePointList list;
    ASSERT_EQ(EDBS_GetCoursePoints(start.course, &list), EDBS_OK);
    uint32_t last = 0;
    if (start.engineType == 2) {
        // Fills slots 0 to 3 with results from the first point whose ends differ by slot: slot 2
        // ends at (102, 200). Only point 1 gets the calculation state, and the notice names it.
        for (int32_t k = 0; k < 4; ++k) PutResult(start.course, k, list.points[0].x, list.points[0].y, 100 + k, 200);
        last = 1;
        ASSERT_EQ(EDBS_Engine_SetPointCalcInfo(start.course, 1, 2, result, 0), EDBS_OK);
    } else {
        for (uint32_t i = 1; i < EDBS_COURSE_POINTS; ++i) {
            // Empty and passed points get no section. With points 1 and 3 in use, sections 0 and 2
            // are written and the notice carries 3.
            if (!list.points[i].kind || list.points[i].passed) continue;
            PutResult(start.course, static_cast<int32_t>(i - 1), 0, 0, list.points[i].x, list.points[i].y);
            ASSERT_EQ(EDBS_Engine_SetPointCalcInfo(start.course, static_cast<int32_t>(i), 2, result, 0), EDBS_OK);
            last = i;
        }
    }
    std::thread engine([&] { rcp_NotifyCalcFinished(start.course, last); });
    // Joining means the notice call has returned, not that work it queued for the proxy thread is
    // done; Drain or WaitForEvents covers that.
    engine.join();
}

std::vector<uint32_t> GuidanceTest::WaitForEvents(size_t count) {
    std::vector<uint32_t> events;
    {
        // The count is the total since SetUp. On timeout the events so far are returned, so the
        // caller must check the size. This lock has to be gone before SF_Common_Lock: a handler
        // holding that one takes the log's mutex in ModelStub, and the two threads would block
        // each other.
        std::unique_lock<std::mutex> lock(Log().mutex);
        Log().changed.wait_for(lock, 5s, [&] { return Log().events.size() >= count; });
        events = Log().events;
    }
    // The handler that fired them holds "C_SF_COMMON" to its end: once the lock is
    // free again, what it does after the events is done too.
    SF_Common_Lock();
    SF_Common_Unlock();
    return events;
}

// Counts from 1 over the whole test, so 2 returns the second request and 0 is not allowed. A
// timeout gives invalid ids instead of a failure.
CalcStart GuidanceTest::WaitForCalcStart(size_t count) {
    std::unique_lock<std::mutex> lock(Log().mutex);
    const bool started = Log().changed.wait_for(lock, 5s, [&] { return Log().calcStarts.size() >= count; });
    if (!started) return {EDBA_INVALID_COURSEID, EDBA_INVALID_COURSEID, 0};
    return Log().calcStarts[count - 1];
}

void GuidanceTest::NotifyArrival(CourseID course, uint32_t index) {
    std::thread engine([&] { GCP_OnArrival(course, index); });
    engine.join();
}

void GuidanceTest::Drain() {
    std::unique_lock<std::mutex> lock(Log().mutex);
    // Read before the marker is posted, so a marker handled at once still counts as new. The lock
    // is released for the post because Marker needs it, and wait_for tests the condition before
    // sleeping, so an early wake-up is not lost.
    const int before = g_markers;
    lock.unlock();
    SF_PT_PostRequest(kMarkerRequest);
    lock.lock();
    ASSERT_TRUE(Log().changed.wait_for(lock, 5s, [&] { return g_markers > before; }));
}

bool GuidanceTest::CourseStored(CourseID course) {
    CoursePointList list;
    return course != EDBA_INVALID_COURSEID && EDBS_GetCoursePoints(course, &list) == EDBS_OK;
}

int32_t GuidanceTest::PointStatusTarget(CourseID course) {
    int32_t index = -1;
    return EDBS_GetTargetCoursePoint(course, &index) == EDBS_OK ? index : -1;
}

CourseID GuidanceTest::Current() {
    // The getter's status is dropped; starting from the invalid id means a call that writes
    // nothing reads as no course.
    CourseID course = EDBA_INVALID_COURSEID;
    TPD_GetCourseID(&course);
    return course;
}

CourseID GuidanceTest::Temporary() {
    CourseID course = EDBA_INVALID_COURSEID;
    TPD_GetCourseIDTemp(&course);
    return course;
}

}  // namespace guidance_test
