// Automatic day and night on a long drive: the sunrise and sunset times the views switch at
// are worked out again at minute 0 of every hour, with the day of that hour; both skins.
#include <gtest/gtest.h>

#include <cstring>

#include "Lib/UILib_Common.h"
#include "Lib/UILib_View.h"
#include "platform/vkl/VKL.h"
#include "tests/screens/mainmap/MapFixture.h"

class SunTimes : public MapFixture {
protected:
    void TearDown() override {
        VKL_Test_UseRealClock();
        MapFixture::TearDown();
    }
    static void At(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute) {
        VKL_Fenrik_Time now = {year, month, day, 0, hour, minute, 0};
        VKL_Test_SetLocalTime(&now);
    }
    static std::string ViewTimes() {
        uint8_t day[3] = {}, night[3] = {};
        UILib_View::Instance().GetDayNightTimes(day, night);
        return std::to_string(day[0]) + ":" + std::to_string(day[1]) + "-" + std::to_string(night[0]) + ":" +
               std::to_string(night[1]);
    }
};

TEST_P(SunTimes, TheClockAtMinuteZeroWorksTheTimesOutAgain) {
    ToMap(false);
    At(2026, 12, 21, 23, 30);
    UILib_Common::Instance().ComputeSunTimes();
    const std::string winter = ViewTimes();
    ASSERT_NE(winter, "0:0-0:0");
    UIString clock;
    // Within the hour nothing is worked out again; at minute 0 of a summer hour it is.
    At(2026, 6, 21, 10, 30);
    UILib_Common::GetClockText(clock);
    EXPECT_EQ(ViewTimes(), winter);
    At(2026, 6, 21, 11, 0);
    UILib_Common::GetClockText(clock);
    const std::string summer = ViewTimes();
    EXPECT_NE(summer, winter);
    EXPECT_LT(UILib_Common::Instance().Sunrise[0] * 60 + UILib_Common::Instance().Sunrise[1], 6 * 60)
        << "a summer sunrise at home comes before six";
}

MAP_BOTH_SKINS(SunTimes);
