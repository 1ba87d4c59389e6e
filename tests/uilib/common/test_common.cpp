// The toolbox object of the common services: sun times, GPS time, location codes,
// symbol codes, the charging-station data files and the two skins.
#include <cstring>
#include <fstream>

#include "Form/FormManager.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "SkinIds.h"
#include "platform/engines/EngineTrace.h"
#include "platform/gfx/GFX.h"
#include "tests/uilib/UILibTestEnv.h"

namespace {

constexpr int32_t kDeg = 3600 * 2560;

class CommonTest : public UILibTest {};

TEST_F(CommonTest, SunTimesMatchAnIndependentComputation) {
    // Reference values computed separately from the same solar formulas.
    struct Case {
        int32_t lon, lat, year, month, day;
        int rise[2], set[2];
    } cases[] = {
        {116, 39, 2026, 6, 21, {4, 53}, {19, 38}},   // Beijing, midsummer
        {121, 31, 2025, 12, 22, {6, 56}, {16, 55}},  // Shanghai, midwinter
        {87, 43, 2024, 3, 1, {8, 40}, {19, 43}},     // Urumqi, 1 March of a leap year
    };
    for (const Case& c : cases) {
        uint8_t rise[3], set[3];
        UILib_Common::SunTimesAt(c.lon, c.lat, c.year, UILib_Common::GetDayOfYear(c.year, c.month, c.day), rise, set);
        const int riseMin = rise[0] * 60 + rise[1], setMin = set[0] * 60 + set[1];
        EXPECT_NEAR(riseMin, c.rise[0] * 60 + c.rise[1], 2) << c.lon << " " << c.month;
        EXPECT_NEAR(setMin, c.set[0] * 60 + c.set[1], 2) << c.lon << " " << c.month;
    }
}

TEST_F(CommonTest, SunTimesAtZeroDegreesAndBeyondThePolarCircle) {
    uint8_t rise[3] = {9, 9, 9}, set[3] = {9, 9, 9};
    UILib_Common::SunTimesAt(0, 40, 2026, 100, rise, set);
    EXPECT_EQ(rise[0] + rise[1] + set[0] + set[1], 0);
    UILib_Common::SunTimesAt(116, 0, 2026, 100, rise, set);
    EXPECT_EQ(rise[0] + rise[1] + set[0] + set[1], 0);
    // 80 degrees north: the sun never sets in June, never rises in December. The times
    // stay on the clock instead of coming from a NaN.
    for (int32_t day : {172, 355}) {
        UILib_Common::SunTimesAt(20, 80, 2026, day, rise, set);
        EXPECT_LT(rise[0], 24);
        EXPECT_LT(set[0], 24);
        EXPECT_LT(rise[1], 60);
        EXPECT_LT(set[1], 60);
    }
    UILib_Common::SunTimesAt(120, 80, 2026, 355, rise, set);   // polar night: both at noon
    EXPECT_EQ(rise[0], 12);
    EXPECT_EQ(set[0], 12);
}

TEST_F(CommonTest, DayOfYearCountsLeapYears) {
    EXPECT_EQ(UILib_Common::GetDayOfYear(2024, 3, 1), 61);
    EXPECT_EQ(UILib_Common::GetDayOfYear(2023, 3, 1), 60);
    EXPECT_EQ(UILib_Common::GetDayOfYear(2000, 12, 31), 366);
    EXPECT_EQ(UILib_Common::GetDayOfYear(1900, 12, 31), 365);
    EXPECT_EQ(UILib_Common::GetDayOfYear(2024, 2, 29), 60);
}

TEST_F(CommonTest, GpsTimeOnlyOncePositionIsReadyAndAFixIsThere) {
    UILib_Common& common = UILib_Common::Instance();
    VKL_GPS_Fix fix = {116 * kDeg, 40 * kDeg, 0, 0, 3, {}};
    // The driver's order: year (two bytes), month, day, hour, minute, second.
    const uint8_t when[8] = {2026 & 0xFF, 2026 >> 8, 12, 16, 9, 45, 30, 0};
    memcpy(fix.time, when, sizeof fix.time);
    VKL_VDD_GPS_PutFix(&fix);
    VKL_Fenrik_Time out;
    memset(&out, 0x55, sizeof out);
    common.GetGpsTime(&out);   // before the start was reported
    const VKL_Fenrik_Time zero = {};
    EXPECT_EQ(memcmp(&out, &zero, sizeof out), 0);

    UILib_Status::Instance().PositionReady = 1;
    common.GetGpsTime(&out);
    EXPECT_EQ(out.year, 2026);
    EXPECT_EQ(out.month, 12);
    EXPECT_EQ(out.day, 16);
    EXPECT_EQ(out.hour, 9);
    EXPECT_EQ(out.minute, 45);
    EXPECT_EQ(out.second, 30);
    EXPECT_EQ(out.weekday, 3);   // a Wednesday
    EXPECT_EQ(common.GetGpsDriverState(), 1);

    VKL_VDD_GPS_PutFix(nullptr);   // no fix: zero again, and the queries fail
    common.GetGpsTime(&out);
    EXPECT_EQ(memcmp(&out, &zero, sizeof out), 0);
    uint8_t buffer[248];
    EXPECT_EQ(common.GpsQuery5(buffer), -1);
    EXPECT_EQ(common.GpsQuery17(buffer), -1);
    EXPECT_EQ(common.GetGpsDriverState(), 0);
}

TEST_F(CommonTest, LocationCodesRoundTripAndBadOnesAreRefused) {
    UILib_Common& common = UILib_Common::Instance();
    const VKL_MapPos place = {116 * kDeg + 123456, 39 * kDeg + 654321};
    UIString code;
    ASSERT_EQ(common.EncodeLocationCode(code, &place), 0);
    EXPECT_EQ(code.length(), 9u);
    VKL_MapPos back = {};
    ASSERT_EQ(common.DecodeLocationCode(code.c_str(), &back), 0);
    EXPECT_LE(std::abs(back.longitude - place.longitude), 320);
    EXPECT_LE(std::abs(back.latitude - place.latitude), 320);
    UIPlainText bad = code.text();
    bad[3] = bad[3] == 'A' ? 'B' : 'A';
    EXPECT_NE(common.DecodeLocationCode(bad.c_str(), &back), 0);
    EXPECT_NE(common.DecodeLocationCode("O12345678", &back), 0);
    EXPECT_NE(common.DecodeLocationCode(nullptr, &back), 0);
}

TEST_F(CommonTest, SymbolCodesAreAskedOnceEach) {
    EXPECT_EQ(UILib_Common::SymbolCodeOf(608, 0x105), 0x02600006u);
    EXPECT_EQ(UILib_Common::SymbolCodeOf(512, 77), 0x02000301u);
    EXPECT_EQ(UILib_Common::SymbolCodeOf(53248, 0x13), 0xD0003100u);
    EXPECT_EQ(UILib_Common::SymbolCodeOf(999, 1), 0u);
    UILib_Common& common = UILib_Common::Instance();
    EngineTrace_Clear();
    const uint16_t icon = common.QueryClassCode(608, 0x105);
    EXPECT_NE(icon, 0);
    EXPECT_EQ(EngineTrace_Get("SymbolService_Query"),
              std::vector<std::string>{"SymbolService_Query(" + std::to_string(0x02600006) + ")"});
    // A list redrawn many times asks again for the same icons: the cache answers, and
    // it does not grow with every redraw.
    for (int redraw = 0; redraw < 50; ++redraw)
        for (uint32_t row = 0; row < 7; ++row) common.QueryClassCode(608, row);
    EXPECT_EQ(common.QueryClassCode(608, 0x105), icon);
    // Row 5 has the code of 0x105.
    EXPECT_EQ(EngineTrace_Get("SymbolService_Query").size(), 7u);
    EXPECT_EQ(common.SymbolCacheSize(), 7u);
    for (uint32_t value = 0; value < 1000; ++value) common.QueryClassCode(256, value);
    EXPECT_LE(common.SymbolCacheSize(), 256u);
}

TEST_F(CommonTest, ChargingDataNeedsBothFiles) {
    UILib_Common& common = UILib_Common::Instance();
    std::filesystem::create_directories(Dir() + "/MapData");
    EXPECT_EQ(common.CheckPowerDataPresent(), 0);
    WriteHome("MapData/power.poi", "x");
    EXPECT_EQ(common.CheckPowerDataPresent(), 0);
    WriteHome("MapData/power.map", "x");
    EXPECT_EQ(common.CheckPowerDataPresent(), 1);
    EXPECT_EQ(common.PowerDataPresent, 1);
}

// The program's picture is the default; the driver's chosen one is on the card (here the
// card and the program folder are one folder).
TEST_F(CommonTest, ResetLogoPutsTheDefaultOverTheDriversOwn) {
    std::filesystem::create_directories(Dir() + "/Res800x480/Skin1");
    WriteHome("Res800x480/Skin1/logo.bmp", "default");
    UIString picture;
    ASSERT_EQ(UILib_Common::LogoPicture(picture), 0);
    EXPECT_EQ(std::string(picture.c_str()), Dir() + "/Res800x480/Skin1/Logo.bmp");
    UIString boot;
    EXPECT_EQ(std::string(UILib_Common::BootPicture(boot).c_str()), Dir() + "/Res800x480/Skin1/logo.bmp");
    WriteHome("Res800x480/Skin1/Logo.bmp", "own");
    EXPECT_EQ(std::string(UILib_Common::BootPicture(boot).c_str()), Dir() + "/Res800x480/Skin1/Logo.bmp");
    ASSERT_EQ(UILib_Status::Instance().SetLogoFileName("Mine.bmp"), 0);
    ASSERT_EQ(UILib_Common::Instance().ResetLogo(), 0);
    std::ifstream in(Dir() + "/Res800x480/Skin1/Logo.bmp");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "default");
    std::ifstream kept(Dir() + "/Res800x480/Skin1/logo.bmp");
    kept >> text;
    EXPECT_EQ(text, "default");
    char name[UISTATUS_LOGO_NAME_SIZE] = {};
    UILib_Status::Instance().GetLogoFileName(name);
    EXPECT_STREQ(name, "Logo.bmp");
    // Nothing to copy: refused, and the name stays.
    ASSERT_EQ(UILib_Status::Instance().SetLogoFileName("Mine.bmp"), 0);
    std::filesystem::remove(Dir() + "/Res800x480/Skin1/logo.bmp");
    EXPECT_EQ(UILib_Common::Instance().ResetLogo(), -1);
    UILib_Status::Instance().GetLogoFileName(name);
    EXPECT_STREQ(name, "Mine.bmp");
}

TEST_F(CommonTest, SnapshotFileAndClosedList) {
    UILib_Common& common = UILib_Common::Instance();
    UILib_Status::Instance().RouteCalcFlag = 1;
    EXPECT_FALSE(common.OpenSnapshotFile());
    EXPECT_EQ(common.GetSnapshotFile(), nullptr);
    EXPECT_EQ(UILib_Status::Instance().RouteCalcFlag, 0);
    WriteHome("RcSnapShotFile.txt", "1 A B\n");
    EXPECT_TRUE(common.OpenSnapshotFile());
    EXPECT_NE(common.GetSnapshotFile(), nullptr);
    common.CloseRouteSnapFile();
    EXPECT_EQ(common.GetSnapshotFile(), nullptr);
}

std::string g_debug;
void DebugSink(const char* line) { g_debug += line; }

TEST_F(CommonTest, ConstructionLogsTheSearchUserInAndReadsTheSettings) {
    g_debug.clear();
    VKL_Test_SetDebugSink(DebugSink);
    WriteHome("navi.ini", "[COMMON]\nFUNC_MINIMIZE=0\nFUNC_SERVICE_NAME=Service\n");
    VKL_Config_Reload();
    UILib_Common& common = UILib_Common::Instance();
    EXPECT_EQ(common.Minimize, 0);
    EXPECT_EQ(common.ServiceName, "Service");
    EXPECT_EQ(common.SearchCategory, 8576);
    EXPECT_EQ(common.CurrentAreaCode, -1);
    EXPECT_EQ(common.ParkingWord, "\xCD\xA3\xB3\xB5\xB3\xA1");
    // The dealer menu is filled only through a logged-in search user. The search
    // service is not running here: the login is tried, refused, and the menu stays empty.
    VKL_Test_SetDebugSink(nullptr);
    EXPECT_NE(g_debug.find("UILib_SearchMgr.cpp"), std::string::npos) << g_debug;
    EXPECT_FALSE(UILib_SearchMgr::Instance().IsLoggedIn());
    EXPECT_EQ(common.DealerMenuCount, 0);
    EXPECT_EQ(common.DealerMenuName, "");
}

TEST_F(CommonTest, MunicipalitiesHaveNoCityLevel) {
    for (uint32_t top : {0x11u, 0x12u, 0x31u, 0x50u, 0x72u, 0x73u})
        EXPECT_TRUE(UILib_Common::IsMunicipalityCode(static_cast<int32_t>(top << 24 | 0x0101)));
    EXPECT_FALSE(UILib_Common::IsMunicipalityCode(0x44010100));
}

// A refresh asked for while nothing knows the vehicle's area (no guidance engine runs here,
// the search service answers area 0): the capital's area with the check trace, once; the
// flag is spent.
TEST_F(CommonTest, AFailedAreaRefreshGivesTheCapitalOnce) {
    g_debug.clear();
    UILib_Common& common = UILib_Common::Instance();
    common.SetCurrentAreaCode(0x44010100);
    EXPECT_EQ(common.GetCurrentAreaCode(), 0x44010100);   // nothing asked: as it was
    VKL_Test_SetDebugSink(DebugSink);
    common.AreaRefresh = 1;
    EXPECT_EQ(common.GetCurrentAreaCode(), UILib_Common::kFallbackAreaCode);
    VKL_Test_SetDebugSink(nullptr);
    EXPECT_NE(g_debug.find("UILib_Common.cpp"), std::string::npos) << g_debug;
    EXPECT_EQ(common.AreaRefresh, 0);
    common.SetCurrentAreaCode(0x44010100);
    EXPECT_EQ(common.GetCurrentAreaCode(), 0x44010100);
}

// The two skins, found in the program folder by the screen size.
class CommonSkinTest : public UILibTest {
protected:
    void SetUp() override {
        UILibTest::SetUp();
        setenv("NAVI_HOME", NAVI_TEST_ROOT, 1);
    }
    void TearDown() override {
        FormManager& fm = FormManager::GetInstance();
        for (int32_t index : fm.GetShownForms()) fm.HideForm(index, 0);
        UILibTest::TearDown();
    }
};

TEST_F(CommonSkinTest, BothSkinsLoadAndASwitchKeepsTheShownForms) {
    UILib_Common& common = UILib_Common::Instance();
    FormManager& fm = FormManager::GetInstance();
    ASSERT_EQ(fm.IsLoaded() ? common.SwitchSkin(0) : common.LoadSkin(0), 0);
    ASSERT_EQ(fm.ShowForm(SKIN_FORM_MainMap, 300, 0), 0);
    ASSERT_EQ(common.SwitchSkin(1), 0);
    EXPECT_EQ(fm.GetShownLayer(SKIN_FORM_MainMap), 300);
    // The view rectangles come from the skin now in use.
    const UILib_View::ViewEntry& full = UILib_View::Instance().GetEntry(0);
    EXPECT_EQ(full.rect[2], 800);
    EXPECT_EQ(full.rect[3], 480);
    EXPECT_EQ(UILib_View::Instance().GetEntry(2).rect[0], 0);   // the second style's inset lies left
    ASSERT_EQ(common.SwitchSkin(0), 0);
    EXPECT_EQ(fm.GetShownLayer(SKIN_FORM_MainMap), 300);
    EXPECT_EQ(UILib_View::Instance().GetEntry(2).rect[0], 400);
    // Without the skin files the switch is refused and the skin in use stays.
    setenv("NAVI_HOME", Dir().c_str(), 1);
    EXPECT_EQ(common.SwitchSkin(1), -1);
    EXPECT_EQ(fm.GetShownLayer(SKIN_FORM_MainMap), 300);
}

}  // namespace
