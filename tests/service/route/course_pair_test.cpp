// The interface reads the travel plan's current and temporary course as one pair.
#include "tests/service/route/RouteTestEnv.h"

TEST_F(RouteTest, TheCoursePairIsTheCurrentThenTheTemporaryCourse) {
    CourseID pair[2] = {7, 7};
    ASSERT_EQ(PIF_GetCourseIDPair(pair), 0);
    EXPECT_EQ(pair[0], EDBA_INVALID_COURSEID);
    EXPECT_EQ(pair[1], EDBA_INVALID_COURSEID);
    RCP_PutCourseID(3);
    RCP_PutCourseIDTemp(5);
    ASSERT_EQ(PIF_GetCourseIDPair(pair), 0);
    EXPECT_EQ(pair[0], 3);
    EXPECT_EQ(pair[1], 5);
    EXPECT_EQ(PIF_GetCourseIDPair(nullptr), -1);
}
