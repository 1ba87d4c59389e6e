// The service layer's stores, the proxy thread and the route-plan and guidance
// handlers on a private storage card, with the route and guidance engines played
// by the test: calculations are accepted and finished by hand, guidance starts
// are recorded and can be refused, model events are collected in order.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/edbs/EDBS_Records.h"

namespace guidance_test {

struct CalcStart {
    CourseID current;
    CourseID course;
    uint32_t engineType;
};

// What the engines were asked, and the model events fired, in order.
struct EngineLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<CalcStart> calcStarts;
    std::vector<CourseID> guideStarts;
    std::vector<CourseID> guideStops;
    std::vector<CourseID> calcStops;
    std::vector<std::string> stops;   // "calc N" and "guide N" in the order they came
    std::vector<uint32_t> events;
    int refuseGuideStarts = 0;
};
EngineLog& Log();

// A point of a test course: kind flags (1 via, 2 destination, 4 parking; 0 start)
// and a position.
struct TestPoint {
    uint32_t flags;
    int32_t x;
    int32_t y;
};

class GuidanceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void StartServices();
    void StopServices();

    // Stores a course of the given points (slot 0 the start) and makes it current.
    CourseID MakeCurrentCourse(const std::vector<TestPoint>& points, bool calculated);
    // Plays the route engine: the calculation of `start` ends with `result` (1 or 2);
    // the finished notice comes from another thread.
    void FinishCalculation(const CalcStart& start, uint32_t result);
    // Waits until `count` model events have been fired (5 s at most) and the handler
    // that fired them has ended.
    std::vector<uint32_t> WaitForEvents(size_t count);
    CalcStart WaitForCalcStart(size_t count);
    // Plays the guidance engine's arrival notice on another thread.
    void NotifyArrival(CourseID course, uint32_t index);
    // Waits until the proxy thread has worked through everything posted so far.
    void Drain();
    static bool CourseStored(CourseID course);
    static int32_t PointStatusTarget(CourseID course);   // the point with status 1, or -1
    static CourseID Current();
    static CourseID Temporary();
    const std::string& Dir() const { return m_dir; }

private:
    std::string m_dir;
    bool m_owned = true;
    bool m_running = false;
};

}  // namespace guidance_test
