// The driving simulator on courses written straight into the engine database.
//
//   section 0: S ---------- 1000 m east ---------- T
//                                                  | 500 m north
//   section 1:                                     U ---- 500 m east ---- V
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/edbs/EDBS.h"
#include "platform/engines/MM.h"
#include "platform/engines/MapData.h"
#include "tests/platform/edbs/EdbsTestCard.h"

namespace {

// Coordinates hold 9216000 units to a degree, so 116 degrees is 1069056000 and still fits an
// int32_t. At 111195 m to a degree, one metre north is about 82.88 units.
constexpr int32_t kLon0 = 116 * 9216000, kLat0 = 40 * 9216000;
constexpr double kLatUnitsPerMetre = 9216000.0 / 111195.0;

// Turns metres from S into map units. A degree of longitude is shorter at 40 degrees north, so a
// metre east takes 82.88 / 0.766, about 108.2 units. Rounding to whole units moves a point by less
// than a centimetre.
MapDataPoint At(double east, double north) {
    const double lonUnits = kLatUnitsPerMetre / std::cos(40.0 * M_PI / 180.0);
    return {kLon0 + static_cast<int32_t>(std::lround(east * lonUnits)),
            kLat0 + static_cast<int32_t>(std::lround(north * kLatUnitsPerMetre))};
}

// What the engine's notices delivered, and on which thread.
struct Seen {
    std::mutex m;
    std::condition_variable cv;
    int courseEnds = 0;
    int matchNotices = 0;
    // These three lists grow together, one entry a notice, so the same index in each belongs to
    // the same call. The mutex covers them and both counters.
    std::vector<uint32_t> values;
    std::vector<int> notices;
    std::vector<std::thread::id> threads;
};
// The handlers are plain functions without a context argument, so they share this one object. It
// outlives each test, and SetUp has to empty it.
Seen& S() {
    static Seen s;
    return s;
}
// Runs on whichever thread calls the handler, hence the lock and the thread id taken here. Notices
// 4 and 1 are counted as well, and the wake-up lets a test wait on a count.
void Note(int notice, uint32_t value) {
    std::lock_guard<std::mutex> lock(S().m);
    S().notices.push_back(notice);
    S().values.push_back(value);
    S().threads.push_back(std::this_thread::get_id());
    if (notice == 4) ++S().courseEnds;
    if (notice == 1) ++S().matchNotices;
    S().cv.notify_all();
}
// Makes two handlers for each entry of MM_NOTICES: one records the value it is given, the other
// takes none and records 0. SetUp registers at most one of each pair.
#define SEEN_NOTICE(number, name, type) \
    [[maybe_unused]] int32_t On##name##Value(uint32_t v) { Note(number, v); return 0; } \
    [[maybe_unused]] int32_t On##name() { Note(number, 0); return 0; }
MM_NOTICES(SEEN_NOTICE)
#undef SEEN_NOTICE

class Simulator : public EdbsTestCard {
protected:
    void SetUp() override {
        EdbsTestCard::SetUp();
        {
            // Emptied before the engine starts, so that nothing left from the last test is
            // counted. The block ends the lock early because the handlers need the same mutex.
            std::lock_guard<std::mutex> lock(S().m);
            S().courseEnds = S().matchNotices = 0;
            S().values.clear();
            S().notices.clear();
            S().threads.clear();
        }
        ASSERT_EQ(MM_Initialize(1), 0);
        ASSERT_EQ(MM_Start(), 0);
        MM_RegisterMatchNotice(OnMatchNoticeValue);
        MM_RegisterNotice283(OnNotice283);
        MM_RegisterNotice288(OnNotice288);
        MM_RegisterCourseEnd(OnCourseEnd);
        MM_RegisterNotice293(OnNotice293);
        MM_RegisterNotice294(OnNotice294);
        MM_RegisterNotice296(OnNotice296);
        MM_RegisterNotice297(OnNotice297);
        MM_RegisterNotice313(OnNotice313Value);
        MM_RegisterNotice320(OnNotice320);
        MM_RegisterNotice321(OnNotice321);
        MM_Test_SetClockScale(0);   // the tests step the clock
        // A tick is thus 0.1 s of driving, and step counts can be read as metres unless a test
        // sets another speed.
        ASSERT_EQ(MM_DS_SetSpeed(0, 36), 0);   // 10 m/s: 1 m a tick
    }
    // Undoes SetUp from the inside out: the handlers go before the engine, and the engine before
    // the database of the base class.
    void TearDown() override {
        MM_Test_SetClockScale(1);
#define UNREGISTER(number, name, type) MM_Unregister##name();
        MM_NOTICES(UNREGISTER)
#undef UNREGISTER
        MM_Finalize();
        EdbsTestCard::TearDown();
    }
    // A course whose sections run through the given points (metres east, north).
    CourseID Course(const std::vector<std::vector<std::pair<double, double>>>& sections) {
        // Slot 0 takes the start and slot k + 1 the end of section k. Neither the list nor a
        // section may be empty, as front() and back() are called unchecked, and the caller has to
        // begin a section where the one before ended.
        CourseID course = -1;
        EXPECT_EQ(EDBS_CreateCourse(&course), 0);
        const MapDataPoint s = At(sections.front().front().first, sections.front().front().second);
        CoursePoint start = Point(0x1, s.x, s.y, "S");
        EXPECT_EQ(EDBS_PutCoursePoint(course, 0, &start), 0);
        for (size_t k = 0; k < sections.size(); ++k) {
            std::vector<ShapeRecord> shapes;
            for (const auto& p : sections[k]) {
                ShapeRecord r{};
                const MapDataPoint xy = At(p.first, p.second);
                r.x = xy.x, r.y = xy.y;
                shapes.push_back(r);
            }
            CoursePoint end = Point(k + 1 == sections.size() ? 0x2 : 0x1, shapes.back().x, shapes.back().y, "P");
            EXPECT_EQ(EDBS_PutCoursePoint(course, static_cast<int32_t>(k + 1), &end), 0);
            EDBS_SectionResultData data{};
            data.shapes = shapes.data();
            data.shapeCount = static_cast<uint16_t>(shapes.size());
            data.pointInfo.pointIndex = static_cast<uint32_t>(k + 1);
            EXPECT_EQ(EDBS_Engine_PutSectionResult(course, static_cast<int32_t>(k), &data, nullptr), 0);
        }
        return course;
    }
    // 1000 + 500 + 500 = 2000 m, or 2000 ticks at the speed from SetUp. Section 1 begins at 1500
    // m.
    CourseID LCourse() { return Course({{{0, 0}, {1000, 0}, {1000, 500}}, {{1000, 500}, {1500, 500}}}); }
    static double From(double east, double north) {
        int32_t x = 0, y = 0;
        EXPECT_EQ(MM_GetCurrentPosition(&x, &y), 0);
        const MapDataPoint p = At(east, north);
        return MapData_Distance(x, y, p.x, p.y);
    }
};

TEST_F(Simulator, DriveMovesAlongTheCourseShapes) {
    ASSERT_EQ(MM_DS_Start(LCourse()), 0);
    EXPECT_LT(From(0, 0), 1.0);
    // Ticks add up from row to row: 100, 950, 1250 and 1650 m driven. The last is 150 m past the
    // start of section 1, so 1150 m east and 500 m north. Headings are degrees clockwise from
    // north.
    const struct {
        uint32_t ticks;
        double east, north;
        uint16_t heading;
    } table[] = {{100, 100, 0, 90}, {850, 950, 0, 90}, {300, 1000, 250, 0}, {400, 1150, 500, 90}};
    for (const auto& row : table) {
        ASSERT_EQ(MM_Test_Step(row.ticks, 5000), 0);
        EXPECT_LT(From(row.east, row.north), 1.5) << row.east << "," << row.north;
        MM_ShortRecord r{};
        ASSERT_EQ(MM_GetShortRecord(&r, 0, 0), 0);
        EXPECT_NEAR(r.heading, row.heading, 1);
        uint32_t quality = 0, state = 0;
        ASSERT_EQ(MM_GetQuality(&quality), 0);
        ASSERT_EQ(MM_GetMatchState(&state), 0);
        EXPECT_EQ(quality, uint32_t(MM_QUALITY_SIMULATED));
        EXPECT_EQ(state, uint32_t(MM_MATCH_ON_ROAD_HEADING));
    }
    // Every tick told the guidance side that a new position is there.
    std::lock_guard<std::mutex> lock(S().m);
    // 100 + 850 + 300 + 400 steps. The count is exact, so starting the drive must not send a match
    // notice of its own.
    EXPECT_EQ(S().matchNotices, 1650);
}

TEST_F(Simulator, PauseFreezesThePositionAndContinueGoesOn) {
    ASSERT_EQ(MM_DS_Start(LCourse()), 0);
    ASSERT_EQ(MM_Test_Step(200, 5000), 0);
    ASSERT_EQ(MM_DS_Pause(), 0);
    MM_DSInfo info{};
    ASSERT_EQ(MM_DS_GetInfo(&info), 0);
    EXPECT_EQ(info.loaded, 1);
    EXPECT_EQ(info.state, 1u);
    // These 300 ticks pass while paused and must not be caught up later: 50 more after Continue
    // end at 250 m, not 550 m.
    ASSERT_EQ(MM_Test_Step(300, 5000), 0);
    EXPECT_LT(From(200, 0), 1.0);
    EXPECT_DOUBLE_EQ(MM_Test_GetDriven(), 200.0);
    ASSERT_EQ(MM_DS_Continue(), 0);
    ASSERT_EQ(MM_Test_Step(50, 5000), 0);
    EXPECT_LT(From(250, 0), 1.0);
}

TEST_F(Simulator, CourseEndIsReportedOnceAtTheEnd) {
    ASSERT_EQ(MM_DS_Start(LCourse()), 0);
    // One metre short of the 2000 m course, so the next single step has to bring the notice.
    ASSERT_EQ(MM_Test_Step(1999, 5000), 0);
    {
        std::lock_guard<std::mutex> lock(S().m);
        EXPECT_EQ(S().courseEnds, 0);
    }
    ASSERT_EQ(MM_Test_Step(1, 5000), 0);
    ASSERT_EQ(MM_Test_Step(100, 5000), 0);   // at the end it stays
    std::lock_guard<std::mutex> lock(S().m);
    EXPECT_EQ(S().courseEnds, 1);
    // The course end comes after any other notice of its tick, and the 100 steps that follow send
    // nothing more.
    EXPECT_EQ(S().notices.back(), 4);
    EXPECT_LT(From(1500, 500), 1.0);
    EXPECT_EQ(MM_DS_GetState(), MM_DS_ENDED);
}

TEST_F(Simulator, TenKilometresWithTheClockSpedUp) {
    const CourseID course = Course({{{0, 0}, {3000, 0}, {3000, 2000}}, {{3000, 2000}, {8000, 2000}}});
    ASSERT_EQ(MM_DS_SetSpeed(0, 180), 0);   // speed level 6
    MM_Test_SetClockScale(1000);
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(MM_DS_Start(course), 0);
    // wait_for gives the mutex up while it sleeps, so the handler can get in. The condition is
    // tested first, so a drive that ended before this line is not missed.
    std::unique_lock<std::mutex> lock(S().m);
    ASSERT_TRUE(S().cv.wait_for(lock, std::chrono::seconds(60), [] { return S().courseEnds == 1; }));
    lock.unlock();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_LT(seconds, 30.0);
    // At 50 m/s a tick of 0.1 s covers 5 m, and 10000 m need 2000 of them.
    EXPECT_GE(MM_Test_GetTicks(), 2000u);   // 200 simulated seconds at 50 m/s
    EXPECT_LT(From(8000, 2000), 1.0);
}

TEST_F(Simulator, MovedOffTheRouteAndBack) {
    ASSERT_EQ(MM_DS_Start(LCourse()), 0);
    ASSERT_EQ(MM_Test_Step(100, 5000), 0);
    ASSERT_EQ(MM_Test_MoveOffRoute(80), 0);   // right of eastbound: south
    // The offset moves the position sideways only; the tick still advances the drive from 100 to
    // 101 m.
    ASSERT_EQ(MM_Test_Step(1, 5000), 0);
    EXPECT_LT(From(101, -80), 1.0);
    uint32_t state = 9;
    ASSERT_EQ(MM_GetMatchState(&state), 0);
    EXPECT_EQ(state, uint32_t(MM_MATCH_OFF_ROAD));
    ASSERT_EQ(MM_Test_MoveOffRoute(0), 0);
    ASSERT_EQ(MM_Test_Step(1, 5000), 0);
    EXPECT_LT(From(102, 0), 1.0);
    // Leaving the road network and coming back each carry value 1.
    std::lock_guard<std::mutex> lock(S().m);
    // The size check guards the index of the last but one entry. The first entry is from a tick on
    // the road and carries 0.
    ASSERT_GE(S().values.size(), 2u);
    EXPECT_EQ(S().values[S().values.size() - 2], 1u);
    EXPECT_EQ(S().values.back(), 1u);
    EXPECT_EQ(S().values.front(), 0u);
}

TEST_F(Simulator, StopEndsTheDriveAndACourseWithoutShapesIsRefused) {
    CourseID empty = -1;
    ASSERT_EQ(EDBS_CreateCourse(&empty), 0);
    EXPECT_EQ(MM_DS_Start(empty), -1);
    EXPECT_EQ(MM_DS_Start(12345), -1);
    ASSERT_EQ(MM_DS_Start(LCourse()), 0);
    ASSERT_EQ(MM_DS_Stop(), 0);
    EXPECT_EQ(MM_DS_GetState(), MM_DS_IDLE);
    // After Stop there is nothing to pause, yet a second Stop succeeds, so Stop can be called in
    // the idle state.
    EXPECT_EQ(MM_DS_Pause(), -1);
    EXPECT_EQ(MM_DS_Stop(), 0);
    MM_Test_FailDSStop(1);
    EXPECT_EQ(MM_DS_Stop(), -1);
    // The fixture does not reset this switch itself.
    MM_Test_FailDSStop(0);
}

TEST_F(Simulator, EveryNoticeComesOnTheEngineThread) {
    // Notices are fired by their number in MM_NOTICES, so the entry of notice n lands at index n -
    // 1 of the lists.
    for (int notice = 1; notice <= 11; ++notice) ASSERT_EQ(MM_Test_FireNotice(notice, 7, 5000), 0) << notice;
    std::lock_guard<std::mutex> lock(S().m);
    EXPECT_EQ(S().notices, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(S().values[0], 7u);   // match notice value
    EXPECT_EQ(S().values[8], 7u);   // 313/314 flag
    for (const std::thread::id& t : S().threads) EXPECT_NE(t, std::this_thread::get_id());
}

TEST_F(Simulator, SpeedChannelsRefuseWhatTheTestSays) {
    // 0x0E has bit 0 clear and bit 1 set: channel 0 still takes a speed, channel 1 refuses it. The
    // refused call must leave the value of channel 0 alone.
    MM_Test_RefuseSpeedChannels(0x0E);
    EXPECT_EQ(MM_DS_SetSpeed(0, 90), 0);
    EXPECT_EQ(MM_DS_SetSpeed(1, 90), -1);
    MM_Test_RefuseSpeedChannels(0);
    int16_t value = 0;
    ASSERT_EQ(MM_DS_GetSpeed(0, &value), 0);
    EXPECT_EQ(value, 90);
}

}  // namespace

TEST_F(Simulator, TravelCounterCountsTheSimulatedDriveInCentimetres) {
    uint32_t counter = 1;
    ASSERT_EQ(MM_GetTravelCounter(&counter), 0);
    EXPECT_EQ(counter, 0u);
    ASSERT_EQ(MM_DS_Start(LCourse()), 0);
    ASSERT_EQ(MM_Test_Step(150, 5000), 0);
    ASSERT_EQ(MM_GetTravelCounter(&counter), 0);
    // 150 ticks of 1 m, in centimetres.
    EXPECT_EQ(counter, 15000u);
    // Paused: nothing driven; a GPS fix while the simulator drives does not count either.
    ASSERT_EQ(MM_DS_Pause(), 0);
    ASSERT_EQ(MM_Test_Step(100, 5000), 0);
    // Two fixes are fed because one alone gives no distance; they lie 9000 units apart, about 83
    // m.
    const MapDataPoint far = At(5000, 5000);
    ASSERT_EQ(MM_Test_WaitFix(MM_Test_FeedFix(far.x, far.y, 0, 50, MM_QUALITY_3D), 5000), 0);
    ASSERT_EQ(MM_Test_WaitFix(MM_Test_FeedFix(far.x + 9000, far.y, 0, 50, MM_QUALITY_3D), 5000), 0);
    ASSERT_EQ(MM_GetTravelCounter(&counter), 0);
    EXPECT_EQ(counter, 15000u);
    ASSERT_EQ(MM_DS_Continue(), 0);
    ASSERT_EQ(MM_Test_Step(2000, 5000), 0);   // on to the course end at 2000 m, and standing there
    ASSERT_EQ(MM_GetTravelCounter(&counter), 0);
    EXPECT_EQ(counter, static_cast<uint32_t>(std::llround(MM_Test_GetDriven() * 100)));   // the course's length
    EXPECT_NEAR(counter, 200000u, 10);
    // It counts since the engine's start.
    MM_Stop();
    // A stopped engine refuses the call instead of giving the last count, and the next start
    // begins at 0.
    EXPECT_EQ(MM_GetTravelCounter(&counter), -1);
    ASSERT_EQ(MM_Start(), 0);
    ASSERT_EQ(MM_GetTravelCounter(&counter), 0);
    EXPECT_EQ(counter, 0u);
}
