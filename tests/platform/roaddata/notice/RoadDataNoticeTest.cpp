// The road data service's notice reaches the interface as model event 323 through the handler
// that guidance control registers, and no more once guidance control has finalized.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "Source/TGProxy/UGProxy/GCProxy.h"
#include "platform/edbs/EDBS.h"
#include "platform/engines/RoadDataService.h"
#include "platform/vkl/VKL.h"

namespace {

std::mutex g_mutex;
std::condition_variable g_cv;
std::vector<std::pair<uint32_t, std::thread::id>> g_events;

int ModelStub(uint32_t id) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_events.push_back({id, std::this_thread::get_id()});
    g_cv.notify_all();
    return 0;
}

class RoadDataNotice : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/navi-rds-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        setenv("NAVI_HOME", root_.c_str(), 1);
        setenv("NAVI_CARD", root_.c_str(), 1);
        ASSERT_EQ(EDBS_Prepare(1), 0);
        ASSERT_EQ(EDBS_StartService(), 0);
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            g_events.clear();
        }
        VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, ModelStub);
        // A course with one stored link, off any map.
        ASSERT_EQ(EDBS_CreateCourse(&course_), 0);
        CoursePoint p;
        memset(&p, 0, sizeof p);
        p.kind = 0x2;
        ASSERT_EQ(EDBS_PutCoursePoint(course_, 5, &p), 0);
        ResultLinkRecord link;
        memset(&link, 0, sizeof link);
        link.endX = 1000;
        int32_t value = 7;
        EDBS_SectionResultData data;
        memset(&data, 0, sizeof data);
        data.linksA = &link;
        data.countA = 1;
        data.linkValues = &value;
        ASSERT_EQ(EDBS_Engine_PutSectionResult(course_, 4, &data, nullptr), EDBS_OK);
    }
    void TearDown() override {
        VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, nullptr);
        EDBS_Finalize();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::string root_;
    CourseID course_ = -1;
};

TEST_F(RoadDataNotice, ReachesEvent323ThroughTheRegisteredHandler) {
    ASSERT_EQ(GCP_Initialize(0), 0);
    ASSERT_EQ(RoadDataService_CourseQuery(course_, -1, 0, 0), 0);
    {
        std::unique_lock<std::mutex> lock(g_mutex);
        ASSERT_TRUE(g_cv.wait_for(lock, std::chrono::seconds(5), [] { return !g_events.empty(); }));
        EXPECT_EQ(g_events[0].first, 323u);
        EXPECT_NE(g_events[0].second, std::this_thread::get_id());
    }
    ASSERT_EQ(GCP_Finalize(), 0);
    ASSERT_EQ(RoadDataService_CourseQuery(course_, -1, 0, 0), 0);
    // A listener of the test's own for a later query: the service gives its notices in turn,
    // so once it is called the notice of the query above has been given.
    static bool marked;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        marked = false;
    }
    ASSERT_EQ(RoadDataService_RegisterRoadData([](uint32_t) {
                  std::lock_guard<std::mutex> lock(g_mutex);
                  marked = true;
                  g_cv.notify_all();
                  return int32_t{0};
              }),
              0);
    ASSERT_EQ(RoadDataService_CourseQuery(course_, -1, 0, 0), 0);
    {
        std::unique_lock<std::mutex> lock(g_mutex);
        ASSERT_TRUE(g_cv.wait_for(lock, std::chrono::seconds(5), [] { return marked; }));
        EXPECT_EQ(g_events.size(), 1u);
    }
    ASSERT_EQ(RoadDataService_UnregisterRoadData(), 0);
    ASSERT_EQ(RoadDataService_Reset(0), 0);   // a marker notice still to come is not given
}

}  // namespace
