// A service layer for route planning in a private folder: engine database, proxy
// thread with a handler on request 1, travel-plan store, destination edit and the
// route engine on a map drawn in the test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "Source/Proxy/SF_Common.h"
#include "Source/Proxy/SF_ProxyThread.h"
#include "Source/Proxy/TravelPlan.h"
#include "Source/TGProxy/TPProxy/TPData.h"
#include "platform/edbs/EDBS.h"
#include "platform/engines/RC.h"
#include "platform/vkl/VKL.h"
#include "tests/support/AsciiMap.h"
#include "tests/service/route/RoutePointAt.h"

// Services come up in dependency order in SetUp and go down in reverse in TearDown. The handler
// for request 1 only counts; tests sleep on that count through WaitRequests or WaitFinished, then
// read results back from the database with Points or Path. A test that calculates a route calls
// StartMap first, then Plan or Adopt.
class RouteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable array, and
        // root_ is copied from it only afterwards.
        char pattern[] = "/tmp/navi-route-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        std::filesystem::create_directories(root_ + "/card");
        // Both variables are set before the first service starts, so nothing can read an older
        // folder during start-up.
        setenv("NAVI_HOME", root_.c_str(), 1);
        setenv("NAVI_CARD", (root_ + "/card").c_str(), 1);
        VKL_Error_Report_Open();
        ASSERT_EQ(EDBS_Prepare(1), 0);
        ASSERT_EQ(EDBS_StartService(), 0);
        ASSERT_EQ(SF_Common_Initialize(), 0);
        ASSERT_EQ(TPD_Initialize(), 0);
        SF_CEProxy_Initialize();
        ASSERT_EQ(SF_PT_Create(), 0);
        ASSERT_EQ(SF_PT_RegisterHandler(1, OnResult, 0), 0);
        ASSERT_EQ(SF_PT_Start(), 0);
        // The counter is a static shared by all tests of the process, so each test has to begin
        // again at zero.
        Requests() = 0;
    }
    void TearDown() override {
        // Tests that only edit never start the engine, so there is nothing to stop for them. A
        // hold left by the test is lifted before the engine stops.
        if (engine_) {
            RC_Test_HoldCalculations(0);
            RCP_Stop();
            RCP_Finalize();
        }
        SF_PT_Stop();
        SF_PT_Destroy();
        SF_CEProxy_Finalize();
        TPD_Finalize();
        SF_Common_Finalize();
        EDBS_Stop();
        EDBS_Finalize();
        VKL_Error_Report_Close();
        // With an error code, remove_all reports a failed removal there instead of throwing out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // Draws the map and starts the route engine with the proxy's callbacks.
    void StartMap(const std::vector<std::string>& art) {
        std::string error;
        ASSERT_TRUE(map_.Parse(art, &error)) << error;
        ASSERT_TRUE(map_.Write(root_ + "/MapData/navi_map.db", &error)) << error;
        ASSERT_EQ(RCP_Initialize(1), 0);
        ASSERT_EQ(RCP_Start(), 0);
        ASSERT_EQ(RC_IsRoutingAvailable(), 1);
        // Set last: a failed ASSERT above returns early and leaves it false, so TearDown then
        // skips the engine calls.
        engine_ = true;
    }

    static RoutePoint Point(uint32_t slot, MapDataPoint at, const char* name) {
        return RoutePointAt(slot, at.x, at.y, name);
    }
    // Commits an edit: stops[0] the start, the last one into slot 5, the others 1, 2 ...
    void Plan(const std::string& stops) {
        ASSERT_EQ(PIF_DE_StartEdit(), 0);
        // A new edit begins with the points of the current course; without clearing, its old
        // waypoints would stay in the new plan.
        ASSERT_EQ(PIF_DE_ClearAllPoints(), 0);
        for (size_t k = 0; k < stops.size(); ++k) {
            const uint32_t slot = k + 1 == stops.size() ? 5 : static_cast<uint32_t>(k);
            const char name[2] = {stops[k], 0};
            // at() throws for a letter that is not a node of the map, so StartMap must have run.
            RoutePoint p = Point(slot, map_.nodes.at(stops[k]), name);
            ASSERT_EQ(PIF_DE_AddDestPoint(&p), 0);
        }
        ASSERT_EQ(PIF_DE_DecideEdit_Locked(0, 0), 0);
    }

    // Waits until request 1 has run `count` times.
    static bool WaitRequests(int count) {
        std::unique_lock<std::mutex> lock(Mutex());
        // The count runs from SetUp, so a test waiting for a further request passes an earlier
        // RequestCount() plus one. False means 20 seconds went by.
        return Cv().wait_for(lock, std::chrono::seconds(20), [&] { return Requests() >= count; });
    }
    // Waits until a course's calculation has finished; each finished section posts
    // request 1, the last one after the course's state says so.
    static bool WaitFinished(CourseID course) {
        std::unique_lock<std::mutex> lock(Mutex());
        return Cv().wait_for(lock, std::chrono::seconds(20), [&] {
            int32_t status = 0;
            // A status that cannot be read counts as not finished, and the wait goes on until the
            // deadline.
            return Requests() > 0 && RCP_GetCalcStatus(course, &status) == 0 && status == 2;
        });
    }
    static int RequestCount() {
        std::lock_guard<std::mutex> lock(Mutex());
        return Requests();
    }

    static CourseID Current() {
        CourseID c = -1;
        TPD_GetCourseID(&c);
        return c;
    }
    static CourseID Temporary() {
        CourseID c = -1;
        TPD_GetCourseIDTemp(&c);
        return c;
    }
    // Calculates the stops and adopts the result as the current course.
    CourseID Adopt(const std::string& stops) {
        Plan(stops);
        EXPECT_EQ(PIF_RegularCalculate(), 0);
        const CourseID course = Temporary();
        EXPECT_TRUE(WaitFinished(course));
        // Plan made its own committed course current. That one is deleted before the calculated
        // course takes its place, and the temporary ID is cleared so that one course does not hold
        // both roles.
        CourseID old = Current();
        RCP_DeleteCourseID(&old);
        TPD_PutCourseID(course);
        TPD_PutCourseIDTemp(-1);
        return course;
    }
    static CoursePointList Points(CourseID course) {
        CoursePointList list;
        // EXPECT does not leave the function, so after a failed read the caller gets an all-zero
        // list instead of stack contents.
        std::memset(&list, 0, sizeof list);
        EXPECT_EQ(EDBS_GetCoursePoints(course, &list), 0);
        return list;
    }
    // The nodes a stored section passes, read through the database's read side.
    std::string Path(CourseID course, int32_t section) {
        EDBS_ResultPair pair = {0, 0};
        if (EDBS_GetSectionResult(course, section, &pair) != 0 || !EDBS_Result_Open(&pair)) return "";
        EDBS_ResultHeader h = 0;
        EXPECT_EQ(EDBS_Result_GetHeader(&pair, 0, &h), 0);
        std::string path;
        for (uint32_t k = 0; k < EDBS_Result_GetCountA(h); ++k) {
            ResultLinkRecord r;
            EXPECT_EQ(EDBS_Result_GetRecord(h, k, &r), 0);
            // Only the first link adds its start node, since each later link is taken to start
            // where the previous one ended: A-D and D-E give "ADE". A section without a readable
            // result gives an empty string.
            if (k == 0) path += map_.NodeAt(r.startX, r.startY);
            path += map_.NodeAt(r.endX, r.endY);
        }
        EDBS_Result_Close(&pair, h);
        return path;
    }
    std::string ErrorReport() const {
        char path[512] = {0};
        if (VKL_Error_Report_Get_Path(path, sizeof path) != 0) return "";
        std::ifstream in(path);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    std::string root_;
    AsciiMap map_;
    bool engine_ = false;

private:
    // The handler is a plain function without a fixture object, so the state it shares with the
    // waiting test is static, built on first use.
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::condition_variable& Cv() {
        static std::condition_variable cv;
        return cv;
    }
    static int& Requests() {
        static int n = 0;
        return n;
    }
    static int OnResult() {
        {
            // The inner block releases the mutex before the notify, so a woken waiter can take it
            // at once.
            std::lock_guard<std::mutex> lock(Mutex());
            ++Requests();
        }
        Cv().notify_all();
        return 0;
    }
};
