// The service layer as the device runs it: booted through the director by the boot
// screen's steps, on the real engines and a small generated map in a private program
// folder and storage card. Model events are collected in order; every wait has a deadline.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Source/Library/SF_Records.h"
#include "platform/edbs/EDBS_Records.h"
#include "tests/support/StoryMap.h"

namespace e2e {

class DriverStory : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Phases 0 to 3 and the start step, then the start announcement (257).
    void Boot();
    // What the shell does after the message loop: stop, then tear down.
    void Exit();
    bool Booted() const { return m_booted; }

    // The driver sets the trip up: start point and destination, committed.
    void PlanTrip(Spot from, Spot to);
    // The trip from `from` to `to` edited and committed with the start and destination
    // histories asked for or not; the commit's result.
    static int CommitTrip(Spot from, Spot to, uint32_t startHistory, uint32_t destHistory);
    // The road of a route request up to guidance on the alternative of `courseType`;
    // returns the guided course.
    CourseID PlanAndGuide(uint32_t courseType);

    // Model events fired so far, and waits for one from position `from` on; the index of
    // the event, or -1 after the deadline.
    std::vector<uint32_t> Events();
    size_t EventCount();
    int WaitEvent(uint32_t id, size_t from = 0, std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Polls `done` until it holds or the deadline passes.
    static bool WaitUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds timeout = std::chrono::seconds(15));

    static CourseID Current();
    static CourseID Temporary();
    static CourseID Guided();
    static uint32_t GuideStatus();
    static bool Stored(CourseID course);
    static CoursePointList Points(CourseID course);
    static int32_t CalcStatus(CourseID course);   // 0 none, 1 running, 2 finished, -1 unknown
    static uint32_t CalcType(CourseID course);
    // Remaining metres of the guided route as the guidance engine reports them (-1: none).
    static int64_t Remaining();
    static bool Position(Spot* at);
    static double Metres(Spot a, Spot b);
    // How far a spot is from the links of a course's stored route (metres; huge when none).
    static double MetresFromRoute(CourseID course, Spot at);
    // A spot on a road of the map, at least `metres` away from the course's route.
    static bool SpotAwayFromRoute(CourseID course, double metres, Spot* spot);

    static int Threads();   // threads of this process
    std::string ErrorReport() const;
    const std::string& Card() const { return m_card; }

private:
    std::string m_root, m_home, m_card, m_station;
    bool m_booted = false;
};

}  // namespace e2e
