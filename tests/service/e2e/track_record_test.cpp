// A track recorded while the vehicle drives: its positions and its length follow the way.
#include <gtest/gtest.h>

#include <cstring>

#include "Source/Proxy/TravelPlan.h"
#include "Source/Proxy/UserAsisit.h"
#include "Source/Proxy/UserData.h"
#include "platform/engines/MM.h"
#include "tests/support/DriverStoryEnv.h"

using namespace e2e;

using TrackRecording = DriverStory;

TEST_F(TrackRecording, TheRecordingTrackMeasuresTheWayDriven) {
    Boot();
    const CourseID course = PlanAndGuide(0);
    ASSERT_NE(course, EDBA_INVALID_COURSEID);
    TrackKey key;
    std::memset(&key, 0, sizeof key);
    key.value0 = 1;
    key.value4 = 0xFF0030BD;
    std::strcpy(key.name, "202612170800");
    ASSERT_EQ(PIF_Track_Add(&key), 0);

    MM_Test_SetClockScale(0);   // the test moves the clock
    ASSERT_EQ(PIF_StartDrivingSimulator(), 0);
    ASSERT_EQ(PIF_SetDSSpeed(6), 0);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(MM_Test_Step(20, 5000), 0);   // ten seconds of driving
    const double driven = MM_Test_GetDriven();
    ASSERT_GT(driven, 100.0);
    // Positions are taken every 25 m, the last step's as its notices come.
    TrackRecord t;
    ASSERT_TRUE(WaitUntil([&] {
        return PIF_Track_Get(0, &t) == 0 && t.value24 > 0 && t.value24 + 130 >= driven;
    })) << "length " << t.value24 << " after " << driven << " m";
    EXPECT_EQ(t.flag, 1);
    EXPECT_LE(t.value24, driven + 1.0);
    ASSERT_EQ(PIF_StopDrivingSimulator(), 0);
    ASSERT_EQ(PIF_Track_StopRecording(), 0);
    // A finished track keeps its length; the vehicle's further way is not added to it.
    ASSERT_EQ(PIF_Track_Get(0, &t), 0);
    EXPECT_EQ(t.flag, 2);
    EXPECT_GT(t.value24, 0u);
}
