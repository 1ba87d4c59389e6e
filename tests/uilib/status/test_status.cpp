// The settings block on the real engine database, the hand-over fields and the
// settings wrappers over the service's stores.
#include <cstring>

#include "Lib/UILib_Status.h"
#include "platform/engines/MM.h"
#include "tests/uilib/UILibTestEnv.h"

namespace {

// Reads the record through the engine database, past the singleton, so a test can compare what is
// on the card with what is in memory. The 0xEE fill keeps a failed or partial load from passing
// for zeroed settings. EXPECT is used because ASSERT cannot return from a function with a result;
// after a failed load the caller still gets a block.
UIStatusBlock Stored() {
    UIStatusBlock block;
    std::memset(&block, 0xEE, sizeof block);
    EXPECT_EQ(EDBS_LoadUIStatus(&block, sizeof block), 0);
    return block;
}

// Marks the stored record in a byte the interface never writes, so that any store of
// the block in memory shows.
void MarkStored() {
    // Changes one byte of the record and leaves the singleton's own block alone. A later store
    // writes that block over the record, and the 0x5A goes with it.
    UIStatusBlock block = Stored();
    block.Reserved30 = 0x5A;
    ASSERT_EQ(EDBS_SaveUIStatus(&block, sizeof block), 0);
}

// Holds only after MarkStored. The answer stays true until the next mark, so each new check of
// "nothing was stored" needs a fresh one.
bool StoredSinceMark() { return Stored().Reserved30 != 0x5A; }

// Instance() alone does not stand for loaded settings, so LoadSettings is called here each time.
// Call this again after Restart or UILib_DestroySingletons instead of keeping the old reference.
UILib_Status& Loaded() {
    UILib_Status& status = UILib_Status::Instance();
    status.LoadSettings();
    return status;
}

}  // namespace

class StatusTest : public UILibTest {};

TEST_F(StatusTest, FirstStartStoresTheDefaultsAndTheNextStartReadsThemBack) {
    UIStatusBlock none;
    // The load has to fail first; otherwise the values below could come from an earlier record and
    // not from the defaults.
    ASSERT_NE(EDBS_LoadUIStatus(&none, sizeof none), 0) << "a fresh card holds no block";

    UILib_Status& status = Loaded();
    const UIStatusBlock& b = status.Block;
    EXPECT_EQ(b.Language, 1);
    EXPECT_EQ(b.Skin, 0);
    EXPECT_STREQ(b.LogoFileName, "Logo.bmp");
    EXPECT_EQ(b.QuickMenuMask, 63u);
    EXPECT_EQ(b.MainViewScale, 4);
    EXPECT_EQ(b.MainViewTilt, 76);
    EXPECT_EQ(b.AssistViewScale, 8);
    for (uint8_t on : {b.ShowCompass, b.Reserved36, b.TimeCalibration, b.ParkingPrompt, b.SettingByte45,
                       b.SettingByte46, b.AirBubbleDisplay, b.SteerStatsDisplay}) {
        EXPECT_EQ(on, 1);
    }
    for (uint8_t off : {b.HelpPromptCount, b.DrivingLock, b.WarningAccepted, b.SettingByte34, b.SettingByte38}) {
        EXPECT_EQ(off, 0);
    }
    const UIStatusBlock stored = Stored();
    // Comparing raw bytes also covers the fields not listed above, the reserved ones included.
    EXPECT_EQ(std::memcmp(&stored, &b, sizeof b), 0) << "the defaults are stored at once";

    // Skin and language move away from the defaults checked above (0 and 1), so after the restart
    // they can only match if the record was read back.
    status.SetSkin(1);
    status.SetLanguage(2);
    status.SetMapLayoutMode(3);
    Restart();
    UILib_Status& again = Loaded();
    EXPECT_EQ(again.Block.Skin, 1);
    EXPECT_EQ(again.Block.Language, 2);
    EXPECT_EQ(again.Block.MapLayoutMode, 3);
    // Two fields share this name: the one in Block is persistent and comes back as 3, while the
    // one on the status object itself belongs to the running program.
    EXPECT_EQ(again.MapLayoutMode, 0) << "the layout mode starts at 0 after every start";
}

TEST_F(StatusTest, ASetterStoresOnlyAChange) {
    UILib_Status& status = Loaded();
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing. They also
        // bring setters with other argument types, such as the mask and the logo name, to one int
        // form.
        int (*set)(UILib_Status&, int);
        // The default as 0 or 1, so that !current is always a different value. For the quick menu
        // 1 stands for mask 63, and for the logo it stands for "Logo.bmp".
        int current;
    };
    const Case cases[] = {
        {"skin", [](UILib_Status& s, int v) { return s.SetSkin(v); }, 0},
        {"language", [](UILib_Status& s, int v) { return s.SetLanguage(v); }, 1},
        {"input mode", [](UILib_Status& s, int v) { return s.SetInputMode(v); }, 0},
        {"warning accepted", [](UILib_Status& s, int v) { return s.SetWarningAccepted(v); }, 0},
        {"driving lock", [](UILib_Status& s, int v) { return s.SetDrivingLock(v); }, 0},
        {"byte 34", [](UILib_Status& s, int v) { return s.SetSettingByte34(v); }, 0},
        {"compass", [](UILib_Status& s, int v) { return s.SetShowCompass(v); }, 1},
        {"byte 38", [](UILib_Status& s, int v) { return s.SetSettingByte38(v); }, 0},
        {"parking", [](UILib_Status& s, int v) { return s.SetParkingPrompt(v); }, 1},
        {"byte 45", [](UILib_Status& s, int v) { return s.SetSettingByte45(v); }, 1},
        {"byte 46", [](UILib_Status& s, int v) { return s.SetSettingByte46(v); }, 1},
        {"air bubble", [](UILib_Status& s, int v) { return s.SetAirBubbleDisplay(v); }, 1},
        {"steering statistics", [](UILib_Status& s, int v) { return s.SetSteerStatsDisplay(v); }, 1},
        {"time calibration", [](UILib_Status& s, int v) { return s.SetTimeCalibration(v); }, 1},
        {"quick menu", [](UILib_Status& s, int v) { return s.SetQuickMenuMask(v ? 63 : 0); }, 1},
        {"logo", [](UILib_Status& s, int v) { return s.SetLogoFileName(v ? "Logo.bmp" : "Mine.bmp"); }, 1},
    };
    for (const Case& c : cases) {
        // One mark serves both checks: the unchanged value must leave it in place, so it is still
        // there for the change to wipe. For language, setting 1 keeps the 0x5A and setting 0
        // removes it. Each round marks again because the previous one ended with a store.
        MarkStored();
        EXPECT_EQ(c.set(status, c.current), 0);
        EXPECT_FALSE(StoredSinceMark()) << c.name << ": the same value was stored";
        EXPECT_EQ(c.set(status, !c.current), 0);
        EXPECT_TRUE(StoredSinceMark()) << c.name << ": the change was not stored";
        c.set(status, c.current);
    }
    // These store whatever the value.
    MarkStored();
    // The count is still 0 from the defaults, so a setter that stores only changes would leave the
    // mark standing.
    status.SetHelpPromptCount(0);
    EXPECT_TRUE(StoredSinceMark());
    MarkStored();
    status.SetMapLayoutMode(0);
    EXPECT_TRUE(StoredSinceMark());
    MarkStored();
    // The 4, 76 and 8 equal the default main scale, main tilt and assistant scale that the first
    // test checks.
    const uint8_t view[3] = {4, 2, 76};
    const uint8_t assist[3] = {8, 2, 76};
    status.SaveViewStates(view, assist);
    EXPECT_TRUE(StoredSinceMark());
}

TEST_F(StatusTest, HelpPromptCountSaturatesAndLogoNamesAreCut) {
    UILib_Status& status = Loaded();
    // Five increments from 0 end at 4, in memory and in the record alike.
    for (int i = 0; i < 5; ++i) status.IncHelpPromptCount();
    EXPECT_EQ(status.Block.HelpPromptCount, 4);
    EXPECT_EQ(Stored().HelpPromptCount, 4);

    status.SetLogoFileName("ABCDEFGHIJKLMNOPQRSTUVWXY");   // 25 characters
    char name[UISTATUS_LOGO_NAME_SIZE];
    // Filling the buffer with 'x' means the terminator has to come from the getter. The 25 letters
    // are cut after S, which leaves 19 characters and the terminator.
    std::memset(name, 'x', sizeof name);
    status.GetLogoFileName(name);
    EXPECT_STREQ(name, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_STREQ(Stored().LogoFileName, "ABCDEFGHIJKLMNOPQRS");
    MarkStored();
    status.SetLogoFileName("ABCDEFGHIJKLMNOPQRSTUVWXY");
    // The comparison with the current name must therefore come after the cut; comparing all 25
    // letters with the stored 19 would store again on each call.
    EXPECT_FALSE(StoredSinceMark()) << "a name that cuts to the stored one is no change";
    EXPECT_EQ(status.SetLogoFileName(nullptr), -1);
}

TEST_F(StatusTest, AnUnreadableBlockGivesTheDefaultsWithoutLosingTheStoredOne) {
    UILib_Status& first = Loaded();
    first.SetSkin(1);
    // The singleton goes before the database does, so that Loaded() builds a new one that has to
    // read its block with the database down. The reference `first` must not be used from here on.
    UILib_DestroySingletons();
    StopDatabase();
    UILib_Status& status = Loaded();   // database down: nothing to read, nothing stored
    EXPECT_EQ(status.Block.Skin, 0);
    EXPECT_EQ(status.SetLanguage(2), -1) << "a failed store is reported";
    EXPECT_EQ(status.Block.Language, 2) << "and the block keeps the change";
    StartDatabase();
    // Skin 1 is still in the record: neither the fallback to the defaults nor the failed
    // SetLanguage wrote over it.
    EXPECT_EQ(Stored().Skin, 1);
}

TEST_F(StatusTest, HandOverFieldsStartAsTheProgramExpects) {
    // The file is written and the configuration reloaded before LoadSettings runs, since the
    // fields checked below take their values from it. TimeCalibration, 1 in the first test,
    // becomes 0 here through SET_TIME_CALIBRATION_DEF.
    WriteHome("navi.ini", "[COMMON]\nFUNC_AIRBUBBLE_DISPLAY=1\nSET_TIME_CALIBRATION_DEF=0\n[VFW]\nASSIST_MAP_ONOFF=0\n");
    VKL_Config_Reload();
    UILib_Status& status = Loaded();
    EXPECT_EQ(status.SearchMode, UISTATUS_SEARCH_NONE);
    EXPECT_EQ(status.GuideStarted, 1);
    EXPECT_EQ(status.SatelliteGps, 1);
    EXPECT_EQ(status.WindowActive, 1);
    EXPECT_EQ(status.UserCalcFlag, 1);
    EXPECT_EQ(status.AssistMapOn, 0);
    EXPECT_EQ(status.AirBubbleFeature, 1);
    EXPECT_EQ(status.SteerStatsFeature, 0);
    EXPECT_EQ(status.Block.TimeCalibration, 0);
    EXPECT_EQ(status.RouteReady, 0);
    EXPECT_EQ(status.CommitMode, 0);
}

TEST_F(StatusTest, PointPickTestHoldsForEachPickFlag) {
    UILib_Status& status = UILib_Status::Instance();
    EXPECT_EQ(UIStatus_IsPointPickMode(status), 0);
    uint8_t* flags[] = {&status.PickForRoutePlan, &status.PickForBlockedArea, &status.PickForQuickPoint,
                        &status.PickForCamera,    &status.PickForKeyboardA,   &status.PickForKeyboardB};
    // Each flag is set alone and cleared again, which shows that any one of them is enough and
    // that none leaks into the next round.
    for (uint8_t* flag : flags) {
        *flag = 1;
        EXPECT_EQ(UIStatus_IsPointPickMode(status), 1);
        *flag = 0;
    }
    // These two modes do not count as picking a point, even when both are on.
    status.EditMode = 1;
    status.ShowOnMap = 1;
    EXPECT_EQ(UIStatus_IsPointPickMode(status), 0);
}

TEST_F(StatusTest, SettingWrappersRoundTripThroughTheServiceStores) {
    UILib_Status& status = Loaded();
    EXPECT_EQ(status.SetVolume(100), 0);
    EXPECT_EQ(status.GetVolume(), 100);
    // A refused value leaves the previous one in force, so the volume still reads 100.
    EXPECT_EQ(status.SetVolume(101), -1);
    EXPECT_EQ(status.GetVolume(), 100);

    EXPECT_EQ(status.SetSpeedLimit(1, 110), 0);
    EXPECT_EQ(status.GetSpeedLimit(1), 110);
    // An index out of range is refused on writing and reads as 0, the same value an unreadable
    // limit gives.
    EXPECT_EQ(status.SetSpeedLimit(4, 100), -1);
    EXPECT_EQ(status.GetSpeedLimit(4), 0);

    // Stored in the service's numbering: 2 and 3 swap on the way.
    for (int condition : {0, 1, 2, 3}) {
        EXPECT_EQ(status.SetCalcCondition(condition), 0);
        EXPECT_EQ(status.GetCalcCondition(), condition);
    }
    // The round trip above would pass without any swap, because setter and getter undo each other.
    // Reading the store directly shows it: condition 2 is kept as 3.
    status.SetCalcCondition(2);
    int32_t stored = -1;
    ASSERT_EQ(EDBS_GetTravelSettingA(&stored), 0);
    EXPECT_EQ(stored, 3);

    // 0x81 has the lowest and the highest bit of a byte set, so a lost top bit or a sign extension
    // would show.
    EXPECT_EQ(status.SetRouteCondition(0x81), 0);
    EXPECT_EQ(status.GetRouteCondition(), 0x81u);

    for (int kind = 1; kind <= 5; ++kind) {
        status.SetGuideOption(kind, 0);
        EXPECT_EQ(status.GetGuideOption(kind), 0) << kind;
        // Any non-zero value reads back as 1. Writing 0 first makes sure the 1 comes from this
        // call.
        status.SetGuideOption(kind, 7);
        EXPECT_EQ(status.GetGuideOption(kind), 1) << kind;
    }
    // Setting a kind beyond 5 reports success yet has no effect that can be read back.
    EXPECT_EQ(status.SetGuideOption(6, 1), 0);
    EXPECT_EQ(status.GetGuideOption(6), 0);
    EXPECT_EQ(status.GetGuideOption(0), 0);

    status.SetGuideSetting212(0);
    EXPECT_EQ(status.GetGuideSetting211(), 0);
    status.SetGuideSetting212(1);
    EXPECT_EQ(status.GetGuideSetting211(), 1);
    // Clears one of the two fields behind the wrapper's back, which the setter for both cannot do.
    ASSERT_EQ(EDBS_SetJunctionView2(0), 0);
    EXPECT_EQ(status.GetGuideSetting211(), 0) << "on only when both fields are on";

    struct OnOff {
        const char* name;
        // Pointers to members, called below as (status.*s.set)(value), let one loop check every
        // pair.
        int (UILib_Status::*set)(int32_t);
        int32_t (UILib_Status::*get)();
    };
    const OnOff switches[] = {
        {"32", &UILib_Status::SetSystemSetting32, &UILib_Status::GetSystemSetting32},
        {"443", &UILib_Status::SetSystemSetting443, &UILib_Status::GetSystemSetting443},
        {"14", &UILib_Status::SetSystemSwitch14, &UILib_Status::GetSystemSwitch14},
        {"318", &UILib_Status::SetSystemSetting318, &UILib_Status::GetSystemSetting318},
        {"316", &UILib_Status::SetSystemSetting316, &UILib_Status::GetSystemSetting316},
        {"153", &UILib_Status::SetGuideSetting153, &UILib_Status::GetGuideSetting153},
        {"155", &UILib_Status::SetGuideSetting155, &UILib_Status::GetGuideSetting155},
        {"215", &UILib_Status::SetGuideSetting215, &UILib_Status::GetGuideSetting215},
        {"217", &UILib_Status::SetGuideSetting217, &UILib_Status::GetGuideSetting217},
        {"425", &UILib_Status::SetGuideSetting425, &UILib_Status::GetGuideSetting425},
    };
    for (const OnOff& s : switches) {
        // Writing 5 and reading 1 shows that these pairs keep on or off and not the number.
        EXPECT_EQ((status.*s.set)(5), 0) << s.name;
        EXPECT_EQ((status.*s.get)(), 1) << s.name;
        EXPECT_EQ((status.*s.set)(0), 0) << s.name;
        EXPECT_EQ((status.*s.get)(), 0) << s.name;
    }
    // Kept out of the table because its 3 comes back as 3 and is not reduced to 1.
    EXPECT_EQ(status.SetSystemSetting18(3), 0);
    EXPECT_EQ(status.GetSystemSetting18(), 3);
    EXPECT_EQ(status.SetSystemSetting34(1), 0);
    EXPECT_EQ(status.GetSystemSetting34(), 1);
}

TEST_F(StatusTest, UnreadableSettingsGiveTheirFallbacks) {
    UILib_Status& status = UILib_Status::Instance();
    StopDatabase();
    // 4 lies outside the conditions 0 to 3 used in the round trip, so a caller can tell a failed
    // read from a stored condition.
    EXPECT_EQ(status.GetCalcCondition(), 4);
    EXPECT_EQ(status.GetSpeedLimit(1), 0);
    EXPECT_EQ(status.GetSystemSetting443(), 0);
    EXPECT_EQ(status.GetGuideSetting211(), 1) << "the junction picture stays on";
    EXPECT_EQ(status.SetSystemSetting443(1), -1);
    StartDatabase();
}

TEST_F(StatusTest, TripStatisticsOfTheMapMatchingEngine) {
    UILib_Status& status = UILib_Status::Instance();
    // Starting from -1 shows that each of the four results was really written, a zero included.
    int32_t values[4] = {-1, -1, -1, -1};
    EXPECT_EQ(status.SetMatchSetting3037(1), -1) << "the engine is not started";
    ASSERT_EQ(MM_Initialize(0), 0);
    ASSERT_EQ(MM_Start(), 0);
    // This call starts a count, and SetMatchSetting3038, despite its name, reads the results into
    // the array.
    ASSERT_EQ(status.SetMatchSetting3037(1), 0);
    // A drive one fix a second: speeding up hard twice, a sharp turn, a hard stop.
    struct Fix {
        uint16_t heading, speed;
    };
    // Heading and speed of each fix. The heading jumps by 60 once and then by 10, giving one sharp
    // turn. Speed rises by 10 and 10, then by 5 and 5, then by 15: the small steps separate two
    // hard accelerations. The drop from 55 to 30 to 10 is one braking.
    const Fix drive[] = {{0, 0},   {0, 10},  {0, 20},  {0, 25},  {0, 30},  {0, 45},
                         {0, 50},  {60, 50}, {70, 50}, {70, 55}, {70, 30}, {70, 10}};
    uint32_t last = 0;
    int32_t x = 1072541385;
    for (const Fix& f : drive) last = MM_Test_FeedFix(x += 500, 400000000, f.heading, f.speed, MM_QUALITY_3D);
    // Waits for the fix numbered by the last feed call, so the results are not read while fixes
    // are still being worked through.
    ASSERT_EQ(MM_Test_WaitFix(last, 5000), 0);
    ASSERT_EQ(status.SetMatchSetting3038(values), 0);
    EXPECT_EQ(values[0], 1) << "sharp turns";
    EXPECT_EQ(values[1], 550) << "peak speed in tenths of km/h";
    EXPECT_EQ(values[2], 2) << "hard accelerations: 0 to 20 once, 30 to 45 once; 50 to 55 is none";
    EXPECT_EQ(values[3], 1) << "hard brakings: one stop over two fixes";

    ASSERT_EQ(status.SetMatchSetting3037(1), 0);
    ASSERT_EQ(status.SetMatchSetting3038(values), 0);
    EXPECT_EQ(values[1], 0) << "a new count starts from zero";
    EXPECT_EQ(status.SetMatchSetting3038(nullptr), -1);
    // Taken down in the reverse order of MM_Initialize and MM_Start.
    MM_Stop();
    MM_Finalize();
}
