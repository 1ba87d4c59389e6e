// The GPS information page: bars, satellite lines, counts, fix display, the receiver's
// mode and kind, the system shown and the track button, in both skins.
#include <gtest/gtest.h>

#include <cstdlib>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Cell/Base/CellFW.h"
#include "Cell/Tools/Cell_GpsInfo.h"
#include "Form/Components/Button.h"
#include "Form/Components/ImageBox.h"
#include "Form/Components/SkyPlot.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "platform/vkl/VKL.h"
#include "tests/screens/harness/JourneyHarness.h"
#include "tests/screens/navi/NaviScreens.h"

namespace {

// Feeds NMEA sentences and receiver settings to the GPS driver and checks how the information
// page, cell 60 on form 10, presents them. GpsInfo works without a position fix, on satellite
// lists, receiver mode and kind, and track recording; GpsInfoJourney boots the whole program,
// because fix state, date and time reach the page through the running service. The page redraws on
// its refresh event or its own timer, so new data sent while it is open shows only after one of
// them. Driver state, configuration and status singletons outlast a test and are put back by the
// fixture or the test itself.
constexpr uint32_t kTrack = 0x0A000000, kModeLabel = 0x0A000001, kPrev = 0x0A000002, kNext = 0x0A000003,
                   kFixText = 0x0A000004, kFixPicture = 0x0A000005, kView = 0x0A000008, kNumbers = 0x0A000009,
                   kStrengths = 0x0A00000A, kBar0 = 0x0A00000B, kInView = 0x0A00001A, kUsed = 0x0A00001B,
                   kSky = 0x0A00001F;

std::string Nmea(const std::string& body) {
    unsigned sum = 0;
    // The checksum covers only what lies between the dollar sign and the asterisk, so callers pass
    // the body without either.
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X", sum);
    return "$" + body + tail;
}

// A GSV cycle of GPS satellites numbered 1.. with the given strengths, and the GSA of those used.
void Satellites(const std::vector<int>& strengths, int used = 0) {
    const size_t n = strengths.size();
    // A GSV message holds up to four satellites, so the count is rounded up: 14 gives 17 / 4 = 4
    // messages, the last with two. An empty list still sends one message, which reports zero in
    // view.
    const size_t messages = n ? (n + 3) / 4 : 1;
    for (size_t m = 0; m < messages; ++m) {
        std::string body = "GPGSV," + std::to_string(messages) + "," + std::to_string(m + 1) + "," + std::to_string(n);
        // Azimuth grows by 20 degrees per satellite and stays below 360 for up to 18 of them.
        for (size_t k = m * 4; k < n && k < m * 4 + 4; ++k)
            body += "," + std::to_string(k + 1) + ",45," + std::to_string(k * 20) + "," + std::to_string(strengths[k]);
        // A failed ASSERT in a helper leaves only the helper; the calling test is marked as failed
        // but carries on.
        ASSERT_EQ(VKL_VDD_Receive_NMEA(Nmea(body).c_str()), 0) << body;
    }
    std::string gsa = "GPGSA,A,3";
    // GSA has twelve fixed slots and unused ones stay empty, so the commas are written regardless.
    // With used = 9, satellites 1 to 9 are listed and three empty fields follow; a value above 12
    // has no further effect.
    for (int k = 0; k < 12; ++k) gsa += k < used ? "," + std::to_string(k + 1) : ",";
    ASSERT_EQ(VKL_VDD_Receive_NMEA(Nmea(gsa + ",2.0,1.0,1.5").c_str()), 0);
}

// Request 19 works both ways: with an input buffer, as here, it sets the mode, and with an output
// buffer it reads the mode back.
void SetReceiverMode(uint32_t mode) { VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, 19, &mode, 4, nullptr, 0); }

}  // namespace

class GpsInfo : public NaviScreens {
protected:
    void SetUp() override {
        NaviScreens::SetUp();
        StandIns({2});
        VKL_VDD_GPS_PutFix(nullptr);
        // Mode 2 is the starting point the arrow test counts from, and SatelliteGps = 1 makes the
        // page list the GPS satellites first.
        SetReceiverMode(2);
        UILib_Status::Instance().SatelliteGps = 1;
        UILib_Status::Instance().DeadReckoning = 0;
    }
    void TearDown() override {
        CloseScreens();
        VKL_VDD_GPS_PutFix(nullptr);
        SetReceiverMode(2);
        UILib_Status::Instance().SatelliteGps = 1;
        // Removes any GPS_RECEIVER_KIND a test has written. The reload is needed as well, so that
        // the program takes up the changed file before the next test.
        std::ofstream(Home() + "/navi.ini") << "[COMMON]\n";
        VKL_Config_Reload();
        NaviScreens::TearDown();
    }
    // The bars have consecutive ids from kBar0, so i may run from 0 to 11; 12 would already be the
    // date line.
    int16_t BarWidth(uint32_t i) { return Control(kBar0 + i)->GetRelWidth(); }
    static std::string Lines(int from, int to) {
        std::string s;
        for (int i = from; i <= to; ++i) s += std::to_string(i) + "\n";
        return s;
    }
};

NAVI_BOTH_SKINS(GpsInfo);

TEST_P(GpsInfo, FourteenSatellitesShowTwelveBarsByStrengthAndTheirCount) {
    std::vector<int> strengths = {25, 50, 0, 99, 12, 30, 30, 30, 30, 30, 30, 30, 40, 40};
    // Satellites 13 and 14 have no bar and no line in the lists, but they still count in the
    // number in view. The nine reported as used are 1 to 9.
    Satellites(strengths, 9);
    ASSERT_TRUE(OpenCell(60));
    ASSERT_TRUE(FormShown(10));
    EXPECT_EQ(BarWidth(0), 60);    // 25 of 50: half the full 120
    EXPECT_EQ(BarWidth(1), 120);
    EXPECT_EQ(BarWidth(2), 0);
    EXPECT_EQ(BarWidth(3), 120);   // never longer than full
    EXPECT_EQ(BarWidth(4), 28);    // 120 * 12 / 50, toward zero
    EXPECT_EQ(Text(kNumbers), Lines(1, 12));
    std::string expected;
    for (int i = 0; i < 12; ++i) expected += std::to_string(strengths[static_cast<size_t>(i)]) + "\n";
    EXPECT_EQ(Text(kStrengths), expected);
    EXPECT_EQ(Text(kInView), Gbk(488) + "14");
    EXPECT_EQ(Text(kUsed), Gbk(489) + "9");
    const SkySatellites& sky = static_cast<SkyPlot*>(Control(kSky))->GetSatellites();
    EXPECT_EQ(sky.number[11], 12);
    EXPECT_EQ(sky.state[0], 0);   // used
    // Index 9 is satellite 10, the first one missing from the GSA list.
    EXPECT_EQ(sky.state[9], 1);   // heard, not used
    EXPECT_EQ(sky.state[2], 0);   // used though silent now

    // Seven, then three: the bars past the third are cleared.
    Satellites({10, 10, 10, 10, 10, 10, 10});
    // The page is already open, so it is told to redraw; the seventh bar is then 120 * 10 / 50 =
    // 24.
    PostUI(Cell_GpsInfo::REFRESH_EVENT);
    EXPECT_EQ(BarWidth(6), 24);
    Satellites({10, 10, 10});
    Tick(1000);   // the page's own refresh
    for (uint32_t i = 3; i < 12; ++i) EXPECT_EQ(BarWidth(i), 0) << i;
    EXPECT_EQ(Text(kNumbers), Lines(1, 3));
    EXPECT_EQ(Text(kInView), Gbk(488) + "3");
}

TEST_P(GpsInfo, WithoutAFixTheCountsStillShowAndTheFixReadsMissing) {
    Satellites({40, 40, 40, 40}, 4);
    ASSERT_TRUE(OpenCell(60));
    // Four satellites are reported as used, yet no position was sent: the fix display must follow
    // the position, not the satellite count.
    EXPECT_EQ(Text(kFixText), Gbk(493));
    EXPECT_EQ(static_cast<ImageBox*>(Control(kFixPicture))->GetImage(), 1928);
    EXPECT_EQ(Text(kUsed), Gbk(489) + "4");
    // No time from the receiver: no date of year 0, no weekday, no midnight.
    EXPECT_EQ(Text(0x0A000017), Gbk(485) + "--");
    EXPECT_EQ(Text(0x0A000018), Gbk(486) + "--");
    EXPECT_EQ(Text(0x0A000019), Gbk(487) + "--:--:--");
}

TEST_P(GpsInfo, TheArrowsStepFromTheReceiversModeAndSendIt) {
    SetReceiverMode(2);
    ASSERT_TRUE(OpenCell(60));
    EXPECT_EQ(Text(kModeLabel), Gbk(507));
    // Texts 505, 506 and 507 belong to modes 0, 1 and 2. Starting from 2, the first Next wraps to
    // 0, so the loop index equals the mode expected after each tap.
    const int32_t texts[] = {505, 506, 507};
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(Tap(kNext));
        EXPECT_EQ(Text(kModeLabel), Gbk(texts[i]));
        // 9 is no valid mode, so a call that reports success without filling the buffer is caught.
        uint32_t mode = 9;
        ASSERT_EQ(VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, 19, nullptr, 0, &mode, 4), 0);
        EXPECT_EQ(mode, i);
    }
    ASSERT_TRUE(Tap(kPrev));
    EXPECT_EQ(Text(kModeLabel), Gbk(506));
    // A receiver left in BeiDou mode: the page starts from it, not from "both".
    CloseScreens();
    SetReceiverMode(1);
    ASSERT_TRUE(OpenCell(60));
    EXPECT_EQ(Text(kModeLabel), Gbk(506));
    ASSERT_TRUE(Tap(kNext));
    EXPECT_EQ(Text(kModeLabel), Gbk(507));
}

TEST_P(GpsInfo, TheReceiverKindDecidesWhichSwitchesShow) {
    struct Case {
        int kind;
        bool arrows, view;
    };
    // The form outlives the page: the hidden controls stay hidden, so the kinds that hide least come first.
    for (const Case& c : {Case{2, true, true}, Case{1, false, true}, Case{0, false, false}}) {
        SCOPED_TRACE(c.kind);
        std::ofstream(Home() + "/navi.ini") << "[PLATFORM]\nGPS_RECEIVER_KIND=" << c.kind << "\n";
        VKL_Config_Reload();
        // The page has to be opened anew after the reload for the new kind to take effect on its
        // controls.
        CloseScreens();
        ASSERT_TRUE(OpenCell(60));
        EXPECT_EQ(Visible(kPrev), c.arrows);
        EXPECT_EQ(Visible(kNext), c.arrows);
        EXPECT_EQ(Visible(kModeLabel), c.arrows);
        EXPECT_EQ(Visible(kView), c.view);
    }
    // Undoes the hiding done by the last kind; the form is kept, so later tests would otherwise
    // miss these controls.
    for (uint32_t id : {kPrev, kNext, kModeLabel, kView}) Control(id)->SetVisible(1, 0);
}

TEST_P(GpsInfo, TheViewButtonSwitchesTheSystemShown) {
    // The two systems are kept apart: the GPS cycle sent next does not replace these two BeiDou
    // satellites, which appear once the view is switched.
    ASSERT_EQ(VKL_VDD_Receive_NMEA(Nmea("BDGSV,1,1,02,201,45,120,33,202,30,200,20").c_str()), 0);
    Satellites({30, 30, 30});
    ASSERT_TRUE(OpenCell(60));
    EXPECT_EQ(Text(kView), Gbk(503));
    EXPECT_EQ(Text(kInView), Gbk(488) + "3");
    ASSERT_TRUE(Tap(kView));
    EXPECT_EQ(UILib_Status::Instance().SatelliteGps, 0);
    EXPECT_EQ(Text(kView), Gbk(504));
    EXPECT_EQ(Text(kInView), Gbk(488) + "2");
    EXPECT_EQ(Text(kNumbers), "201\n202\n");
}

TEST_P(GpsInfo, TheTrackButtonStartsAndStopsRecordingAndAFullListSaysSo) {
    UILib_Route& route = UILib_Route::Instance();
    // TrackQuery311 is true while a track is being recorded. The test counts the tracks it makes,
    // so it must begin with none running.
    ASSERT_FALSE(route.TrackQuery311());
    ASSERT_TRUE(OpenCell(60));
    EXPECT_EQ(Text(kTrack), Gbk(508));
    ASSERT_TRUE(Tap(kTrack));
    EXPECT_TRUE(route.TrackQuery311());
    EXPECT_EQ(Text(kTrack), Gbk(509));
    ASSERT_TRUE(Tap(kTrack));
    EXPECT_FALSE(route.TrackQuery311());
    EXPECT_EQ(Text(kTrack), Gbk(508));
    // Fill the list: five tracks, none recording.
    for (int i = 0; i < 4; ++i) {
        // The button's own start and stop above already left one track, so four more fill the
        // list, which TrackQuery304 then confirms. Each is stopped at once, as the test needs a
        // full list with nothing recording.
        ASSERT_EQ(route.AddTrack(), 0);
        ASSERT_EQ(route.StopTrackRecord(), 0);
    }
    ASSERT_TRUE(route.TrackQuery304());
    Tick(1100);
    ASSERT_TRUE(Tap(kTrack));
    EXPECT_EQ(CellFW::GetMessageTextId(MSG_CHANNEL_NOTICE), 510u);
    EXPECT_FALSE(route.TrackQuery311());
    EXPECT_EQ(Text(kTrack), Gbk(508));
}

// The fix states with the engines running.
class GpsInfoJourney : public InBothSkins<JourneyHarness> {};

NAVI_BOTH_SKINS(GpsInfoJourney);

TEST_P(GpsInfoJourney, AFixShowsItsStateAndADeadReckoningNoticeHidesIt) {
    ASSERT_TRUE(Booted());
    StandIns({2});
    ASSERT_TRUE(FeedGps(e2e::kHome));
    // State 49 is the one before a fix. The engines need some time to take in the position, so
    // events are pumped until it changes.
    ASSERT_TRUE(PumpUntil([] { return UILib_Common::Instance().GetGpsState() != 49; }));
    ASSERT_TRUE(OpenCell(60));
    const int32_t state = UILib_Common::Instance().GetGpsState();
    EXPECT_EQ(Text(kFixText), Gbk(492));
    // Either fix state is accepted, since the test does not fix which one the receiver reaches;
    // the picture must only agree with it: 1926 for 51, otherwise 1927.
    EXPECT_EQ(static_cast<ImageBox*>(Control(kFixPicture))->GetImage(), state == 51 ? 1926 : 1927);
    EXPECT_NE(Text(0x0A00001E), Gbk(502));   // a map code after the heading
    // The position itself is left alone: the flag by itself must make the page read as if there
    // were no fix, after its next timed refresh.
    UILib_Status::Instance().DeadReckoning = 1;
    Tick(1000);
    EXPECT_EQ(Text(kFixText), Gbk(493));
    EXPECT_EQ(static_cast<ImageBox*>(Control(kFixPicture))->GetImage(), 1928);
    UILib_Status::Instance().DeadReckoning = 0;
}

// The receiver's time and date show once the service has a position from a fix: the page
// reads the GPS time only after the service said so.
TEST_P(GpsInfoJourney, TheFixOfTheReceiverGivesThePageItsDateAndTime) {
    ASSERT_TRUE(Booted());
    StandIns({2});
    // The flag may still be set from an earlier test, and the page would then show a time before
    // any fix has arrived.
    UILib_Status::Instance().PositionReady = 0;
    ASSERT_TRUE(OpenCell(60));
    EXPECT_NE(Text(0x0A000019).find("--:--:--"), std::string::npos) << "no time before a fix";
    // Two fixes at the demo map's start, 17 May 2026 08:07 UTC.
    for (const char* time : {"080700.00", "080701.00"}) {
        const std::string t(time);
        ASSERT_EQ(VKL_VDD_Receive_NMEA(Nmea("GPGGA," + t + ",3954.6184,N,11622.2277,E,1,07,1.0,50.0,M,0.0,M,,").c_str()), 0);
        ASSERT_EQ(VKL_VDD_Receive_NMEA(Nmea("GPRMC," + t + ",A,3954.6184,N,11622.2277,E,4.3,0.0,170526,,,A").c_str()), 0);
    }
    ASSERT_TRUE(PumpUntil([] { return UILib_Status::Instance().PositionReady != 0; }))
        << "the service tells of its first position";
    // The page is open already, so its timer has to run once before the new date and time appear.
    Tick(1000);
    // The last digit of the seconds is left open, because either of the two fixes may be the one
    // shown. The page gives the hour as the fix carries it, 08, without a zone shift.
    EXPECT_NE(Text(0x0A000019).find("08:07:0"), std::string::npos) << TextUtf8(0x0A000019);
    EXPECT_NE(Text(0x0A000017).find("2026-5-17"), std::string::npos) << TextUtf8(0x0A000017);

    // The clock set from it shows the time of the unit's zone, not UTC.
    const char* zone = std::getenv("TZ");
    // The text is copied because setenv may invalidate what getenv returned; afterwards the
    // pointer only tells whether TZ was set at all.
    const std::string was = zone ? zone : "";
    // POSIX zone strings count westward, so CST-8 lies eight hours east of UTC: 08:07 becomes
    // 16:07 on the same day.
    setenv("TZ", "CST-8", 1);
    tzset();
    // The clock is set from the receiver only with calibration on, and the event posted next makes
    // the program do it.
    UILib_Status::Instance().Block.TimeCalibration = 1;
    PostUI(0x10007);
    VKL_Fenrik_Time clock = {};
    ASSERT_EQ(VKL_Fenrik_GetLocalTime(&clock), 0);
    // The local time has been read by now, so the zone can go back before the checks. An unset TZ
    // is removed again, since an empty value is not the same as none.
    if (zone) setenv("TZ", was.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    EXPECT_EQ(clock.day, 17);
    EXPECT_EQ(clock.hour, 16);
    EXPECT_EQ(clock.minute, 7);
}
