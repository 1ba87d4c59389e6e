// The rules the navigation base keeps for the whole run: GPS signal notices, the
// long-driving warning, the vehicle starting and stopping, day and night of the clock.
#include <gtest/gtest.h>

#include <vector>

#include "Cell/Base/NaviWatch.h"

namespace {

struct GpsStep {
    uint32_t at;   // ms after the start
    int32_t state;
    NaviWatch::GpsNotice notice;
};

void RunGps(bool spoken, const std::vector<GpsStep>& steps) {
    NaviWatch watch;
    const uint32_t start = 500000;
    for (const GpsStep& s : steps) {
        SCOPED_TRACE(testing::Message() << "at " << s.at << " state " << s.state);
        EXPECT_EQ(watch.OnGpsState(s.state, start + s.at, spoken), s.notice);
    }
}

}  // namespace

TEST(NaviWatch, SpokenNoticesComeAtMostEveryTwoMinutesAndOnlyForALastingChange) {
    // Lost and regained twice within two minutes: one notice.
    RunGps(true, {{0, 51, NaviWatch::NOTICE_SPEAK_REGAINED},
               {10000, 49, NaviWatch::NOTICE_NONE},
               {20000, 51, NaviWatch::NOTICE_NONE},
               {30000, 49, NaviWatch::NOTICE_NONE},
               {40000, 50, NaviWatch::NOTICE_NONE},
               // Two minutes on: a loss is announced, then a regain after two more.
               {120001, 49, NaviWatch::NOTICE_SPEAK_LOST},
               {240001, 51, NaviWatch::NOTICE_NONE},
               {240002, 49, NaviWatch::NOTICE_NONE},
               {480000, 51, NaviWatch::NOTICE_SPEAK_REGAINED}});
    // A fix that came back within 3 s of a no-fix report is no regain; nor a loss
    // within 3 s of a fix report.
    RunGps(true, {{0, 49, NaviWatch::NOTICE_NONE},
               {3000, 51, NaviWatch::NOTICE_NONE},
               {6000, 49, NaviWatch::NOTICE_NONE},
               {9001, 51, NaviWatch::NOTICE_SPEAK_REGAINED}});
    RunGps(true, {{0, 51, NaviWatch::NOTICE_SPEAK_REGAINED},
               {200000, 51, NaviWatch::NOTICE_NONE},
               {202000, 49, NaviWatch::NOTICE_NONE}});
}

TEST(NaviWatch, WithSoundOnlyALossIsNeverAnnouncedAndARegainSoundsAtMostEveryTwentySeconds) {
    RunGps(false, {{0, 51, NaviWatch::NOTICE_SOUND},
                {5000, 49, NaviWatch::NOTICE_NONE},
                {10000, 51, NaviWatch::NOTICE_NONE},
                {15000, 49, NaviWatch::NOTICE_NONE},
                {20001, 51, NaviWatch::NOTICE_SOUND},
                {50000, 49, NaviWatch::NOTICE_NONE},
                {52000, 51, NaviWatch::NOTICE_NONE},   // within 3 s of the loss
                {60000, 49, NaviWatch::NOTICE_NONE},
                {70000, 50, NaviWatch::NOTICE_SOUND}});
}

TEST(NaviWatch, TheLongDrivingWarningComesForEachStepOfTheCounterAndAfterAStopStartsAfresh) {
    NaviWatch watch;
    uint32_t now = 1000000;
    auto check = [&](uint32_t counter, int32_t vehicle, uint32_t after) {
        now += after;
        return watch.OnFatigueCheck(counter, vehicle, now);
    };
    EXPECT_FALSE(check(99999, 4, 3000));
    EXPECT_TRUE(check(100000, 4, 3000));
    EXPECT_FALSE(check(150000, 5, 3000));
    EXPECT_FALSE(check(199999, 3, 3000));
    EXPECT_TRUE(check(200000, 4, 3000));
    // A jump past two steps warns once and counts on from there.
    EXPECT_TRUE(check(400000, 4, 3000));
    EXPECT_TRUE(check(500000, 4, 3000));
    // Standing: the count starts afresh only once 180 s have passed since moving.
    EXPECT_FALSE(check(500000, 2, 179000));
    EXPECT_FALSE(check(500000, 0, 1000));   // 180 s: reset to 500000
    EXPECT_FALSE(check(599999, 4, 3000));
    EXPECT_TRUE(check(600000, 4, 3000));
    // A moving check in between keeps the reference.
    EXPECT_FALSE(check(650000, 2, 179999));
    EXPECT_FALSE(check(650000, 5, 1));
    EXPECT_FALSE(check(650000, 2, 179999));
    EXPECT_TRUE(check(700000, 4, 3000));
}

// A counter that jumps (the simulator at its top speed, a replayed log) warns at the
// first check past a step and counts the next step from there, not from the step line.
TEST(NaviWatch, AJumpOfTheCounterWarnsOnceAndTheNextStepCountsFromThere) {
    NaviWatch watch;
    struct Step {
        uint32_t counter;
        bool warns;
    };
    const Step steps[] = {{99999, false}, {250000, true}, {349999, false}, {350000, true}, {350001, false},
                          {1350000, true}, {1449999, false}};
    uint32_t now = 1000000;
    for (const Step& s : steps) {
        now += 3000;
        EXPECT_EQ(watch.OnFatigueCheck(s.counter, 4, now), s.warns) << s.counter;
    }
}

TEST(NaviWatch, OnlyCrossingBetweenThreeAndFourStartsOrStopsTheDrive) {
    NaviWatch watch;
    const std::vector<std::pair<int32_t, int>> steps = {{2, 0}, {4, 1}, {5, 0}, {4, 0}, {3, -1}, {0, 0}, {5, 1}, {2, -1}};
    for (const auto& s : steps) EXPECT_EQ(watch.OnVehicleState(s.first), s.second) << "state " << s.first;
}

TEST(NaviWatch, TheClockIsDayByModeOrBetweenTheTimesBothEndsIncluded) {
    const uint8_t day[3] = {6, 30, 0}, night[3] = {18, 45, 0};
    struct Case {
        int32_t mode, minute;
        bool day;
    } cases[] = {{1, 0, true},           {2, 12 * 60, false},      {3, 12 * 60, false},   {0, 6 * 60 + 29, false},
                 {0, 6 * 60 + 30, true}, {0, 18 * 60 + 45, true}, {0, 18 * 60 + 46, false}};
    for (const Case& c : cases)
        EXPECT_EQ(NaviWatch::IsDay(c.mode, c.minute, day, night), c.day) << "mode " << c.mode << " minute " << c.minute;
}

TEST(NaviWatch, ScreenshotNumbersCountUpFromZeroForTheRun) {
    NaviWatch watch;
    EXPECT_EQ(watch.NextScreenshot(), 0u);
    EXPECT_EQ(watch.NextScreenshot(), 1u);
}
