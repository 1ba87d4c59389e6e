/*
 * Checks the system, travel, guide and map matching settings against what the database holds
 * beneath them. One table takes the plain integer settings through a first read, a write and a
 * read after a restart; a second covers refused values and settings whose stored form differs from
 * the reported one. The other tests deal with the sound library, whose calls are read back from
 * the engine trace, with a closed database, and with the repair of missing switches. All but the
 * simulator test start on an empty database, and within a test the steps build on what earlier
 * ones stored.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Source/SysProxy/SysSetting.h"
#include "Source/TGProxy/MMProxy/MMSetting.h"
#include "Source/TGProxy/TPProxy/TravelSetting.h"
#include "Source/TGProxy/UGProxy/GuideSetting.h"
#include "platform/engines/SoundManager.h"
#include "StoresTestEnv.h"

namespace {

// One row per setting whose accessors take a single int32_t, so plain function pointers are
// enough. Settings with further arguments, such as the speed limit, have cases of their own below.
struct IntSetting {
    const char* name;
    int (*set)(int32_t);
    int (*get)(int32_t*);
    int32_t value;        // written, then read back after a restart
    int32_t expected;     // what the read reports
    int freshResult;      // result of a read before the first write
    int32_t freshValue;   // its report (only when freshResult is 0)
};

// A freshResult of 0 marks a setting with a fallback, such as 50 for Volume; -1 marks one whose
// read fails until something is stored. Two rows read back something other than what was written:
// 2 in GuideSwitchI gives 0, and 3 in GuideOption4 gives 1.
const IntSetting kSystemSettings[] = {
    {"Volume", SYS_SetVolume, SYS_GetVolume, 100, 100, 0, 50},
    {"Mute", SYS_SetMute, SYS_GetMute, 1, 1, 0, 0},
    {"SoundMode", SYS_SetSoundMode, SYS_GetSoundMode, 2, 2, 0, 0},
    {"VoiceType", SYS_SetVoiceType, SYS_GetVoiceType, 4, 4, 0, 0},
    {"VoiceLanguage", SYS_SetVoiceLanguage, SYS_GetVoiceLanguage, 1, 1, -1, 0},
    {"ClockFormat", SYS_SetClockFormat, SYS_GetClockFormat, 1, 1, -1, 0},
    {"DynamicVoice", SYS_SetDynamicVoice, SYS_GetDynamicVoice, 1, 1, -1, 0},
    {"ParallelRoadChoice", SYS_SetParallelRoadChoice, SYS_GetParallelRoadChoice, 0, 0, 0, 1},
    {"SystemSettingA", SYS_SetSystemSettingA, SYS_GetSystemSettingA, 7, 7, -1, 0},
    {"SystemSettingB", SYS_SetSystemSettingB, SYS_GetSystemSettingB, 3, 3, -1, 0},
    {"TravelSettingA", TRS_SetTravelSettingA, TRS_GetTravelSettingA, 2, 2, 0, 0},
    {"TravelSettingB", TRS_SetTravelSettingB, TRS_GetTravelSettingB, 9, 9, -1, 0},
    {"GuideSwitchF", GDS_SetGuideSwitchF, GDS_GetGuideSwitchF, 5, 5, -1, 0},
    {"GuideSwitchG", GDS_SetGuideSwitchG, GDS_GetGuideSwitchG, 1, 1, -1, 0},
    {"GuideSwitchH", GDS_SetGuideSwitchH, GDS_GetGuideSwitchH, 1, 1, -1, 0},
    {"GuideSwitchI", GDS_SetGuideSwitchI, GDS_GetGuideSwitchI, 2, 0, -1, 0},
    {"GuideSwitchJ", GDS_SetGuideSwitchJ, GDS_GetGuideSwitchJ, 1, 1, -1, 0},
    {"GuideSwitchK", GDS_SetGuideSwitchK, GDS_GetGuideSwitchK, 1, 1, -1, 0},
    {"GuideSwitchL", GDS_SetGuideSwitchL, GDS_GetGuideSwitchL, 0, 0, -1, 0},
    {"GuideSwitchM", GDS_SetGuideSwitchM, GDS_GetGuideSwitchM, 8, 8, -1, 0},
    {"GuideSwitchN", GDS_SetGuideSwitchN, GDS_GetGuideSwitchN, 4, 4, -1, 0},
    {"GuideSwitchO", GDS_SetGuideSwitchO, GDS_GetGuideSwitchO, 6, 6, -1, 0},
    {"GuideSwitchP", GDS_SetGuideSwitchP, GDS_GetGuideSwitchP, 1, 1, -1, 0},
    {"GuideSwitchQ", GDS_SetGuideSwitchQ, GDS_GetGuideSwitchQ, 3, 3, -1, 0},
    {"GuideSwitchR", GDS_SetGuideSwitchR, GDS_GetGuideSwitchR, 0, 0, -1, 0},
    {"GuideSwitchS", GDS_SetGuideSwitchS, GDS_GetGuideSwitchS, 1, 1, -1, 0},
    {"GuideSwitchT", GDS_SetGuideSwitchT, GDS_GetGuideSwitchT, 5, 5, -1, 0},
    {"JunctionView", GDS_SetJunctionView, GDS_GetJunctionView, 1, 1, -1, 0},
    {"JunctionView2", GDS_SetJunctionView2, GDS_GetJunctionView2, 0, 0, -1, 0},
    {"CameraWarning", GDS_SetCameraWarning, GDS_GetCameraWarning, 0, 0, 0, 1},
    {"GuideOption1", GDS_SetGuideOption1, GDS_GetGuideOption1, 0, 0, 0, 1},
    {"GuideOption4", GDS_SetGuideOption4, GDS_GetGuideOption4, 3, 1, 0, 1},
    {"GuideOption7", GDS_SetGuideOption7, GDS_GetGuideOption7, 0, 0, 0, 1},
};

}  // namespace

// Every setting: the read before any write gives its fallback, and a value written
// is read back the same after the database is reopened.
TEST_F(StoresTest, SettingsKeepTheirValuesAcrossARestart) {
    for (const IntSetting& s : kSystemSettings) {
        SCOPED_TRACE(s.name);
        // No row expects -77, so a getter that reports success without writing its output fails.
        int32_t value = -77;
        EXPECT_EQ(s.get(&value), s.freshResult);
        // The output of a failed read is not checked here; only the result counts then.
        if (s.freshResult == 0) {
            EXPECT_EQ(value, s.freshValue);
        }
        EXPECT_EQ(s.get(nullptr), -1);
        // Written in the same loop as the first reads, so later rows are read with earlier ones
        // already stored. A new row must not share a stored field with a row above it, or its
        // first read is no longer fresh.
        EXPECT_EQ(s.set(s.value), 0);
    }
    Restart();
    for (const IntSetting& s : kSystemSettings) {
        SCOPED_TRACE(s.name);
        int32_t value = -77;
        EXPECT_EQ(s.get(&value), 0);
        EXPECT_EQ(value, s.expected);
    }
}

// Ranges, fallbacks and the stored forms, as one table.
TEST_F(StoresTest, SettingRangesAndStoredForms) {
    // One step and what it leaves behind. The cases run in order on one database and may lean on
    // each other: the refused volume of -1 expects the 70 stored by the case before it.
    struct Case {
        const char* what;
        std::function<int()> act;
        int result;
        std::function<int32_t()> observe;   // the stored or reported value afterwards
        int32_t expected;
    };
    // Turns a getter into a function that returns the value alone and drops the result. If the
    // getter writes nothing, -77 comes back, which is how a case shows an untouched output.
    auto read = [](int (*get)(int32_t*)) {
        return [get] {
            int32_t v = -77;
            get(&v);
            return v;
        };
    };
    // Same idea for the speed limit, with the class captured by value because the returned
    // function outlives this call.
    auto speed = [](int32_t cls) {
        return [cls] {
            int32_t v = -77;
            SYS_GetSpeedLimit(cls, &v);
            return v;
        };
    };
    // The EDBS calls work on the stored form, so each direction is tested alone: voice language 1
    // is stored as 2 and a stored 2 reads as 1, while 5 is stored as 0 and a stored 3 reads as 0.
    // Some switches are kept in two fields: G reads 1 from 0 and 1 but 0 from 2 and 0, and T fails
    // on 1 and 0. The error cases return 999 if the getter does not give -1, so -77 proves both
    // the failure and the untouched output.
    const std::vector<Case> cases = {
        {"volume 101 refused, 70 kept", [] { SYS_SetVolume(70); return SYS_SetVolume(101); }, -1,
         read(EDBS_GetVolume), 70},
        {"volume -1 refused", [] { return SYS_SetVolume(-1); }, -1, read(EDBS_GetVolume), 70},
        {"stored volume 150 reads as 50", [] { return EDBS_SetVolume(150); }, 0, read(SYS_GetVolume), 50},
        {"voice language 1 stored as 2", [] { return SYS_SetVoiceLanguage(1); }, 0,
         read(EDBS_GetVoiceLanguage), 2},
        {"voice language 5 stored as 0", [] { return SYS_SetVoiceLanguage(5); }, 0,
         read(EDBS_GetVoiceLanguage), 0},
        {"stored voice language 2 reads as 1", [] { return EDBS_SetVoiceLanguage(2); }, 0,
         read(SYS_GetVoiceLanguage), 1},
        {"stored voice language 3 reads as 0", [] { return EDBS_SetVoiceLanguage(3); }, 0,
         read(SYS_GetVoiceLanguage), 0},
        {"speed limit class 0 stored", [] { return SYS_SetSpeedLimit(0, 80); }, 0, speed(0), 80},
        {"speed limit class 3 stored", [] { return SYS_SetSpeedLimit(3, 60); }, 0, speed(3), 60},
        {"speed limit class 4 refused", [] { return SYS_SetSpeedLimit(4, 100); }, -1, speed(4), -77},
        {"speed limit class -1 refused", [] { return SYS_SetSpeedLimit(-1, 100); }, -1, speed(-1), -77},
        {"guide switch S 2 refused", [] { return GDS_SetGuideSwitchS(2); }, -1,
         read(GDS_GetGuideSwitchS), -77},
        {"stored guide switch S 2 is an error", [] { return EDBS_SetGuideSwitchS(2); }, 0,
         [] { int32_t v = -77; return GDS_GetGuideSwitchS(&v) == -1 ? v : 999; }, -77},
        {"guide switch T of 1 and 0 is an error", [] { EDBS_SetGuideSwitchT1(1); return EDBS_SetGuideSwitchT2(0); },
         0, [] { int32_t v = -77; return GDS_GetGuideSwitchT(&v) == -1 ? v : 999; }, -77},
        {"guide switch G of 2 and 0 reads 0", [] { EDBS_SetGuideSwitchG1(2); return EDBS_SetGuideSwitchG2(0); }, 0,
         read(GDS_GetGuideSwitchG), 0},
        {"guide switch G of 0 and 1 reads 1", [] { EDBS_SetGuideSwitchG1(0); return EDBS_SetGuideSwitchG2(1); }, 0,
         read(GDS_GetGuideSwitchG), 1},
        {"guide switch E of 0 and 1 reads 1", [] { EDBS_SetGuideSwitchE1(0); return EDBS_SetGuideSwitchE2(1); }, 0,
         read(GDS_GetGuideSwitchE), 1},
        {"guide switch E of 0 and 0 reads 0", [] { return GDS_SetGuideSwitchE(0); }, 0,
         read(GDS_GetGuideSwitchE), 0},
        {"kind value 5 refused", [] { return GDS_SetGuideKindValue(5, 9); }, -1,
         [] { int32_t v = -77; GDS_GetGuideKindValue(5, &v); return v; }, 0},
        {"kind value 4 stored", [] { return GDS_SetGuideKindValue(4, 9); }, 0,
         [] { int32_t v = -77; GDS_GetGuideKindValue(4, &v); return v; }, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The step has to run before the observation, since the expected value is the state it
        // leaves.
        EXPECT_EQ(c.act(), c.result);
        EXPECT_EQ(c.observe(), c.expected);
    }
    int32_t v = -77;
    // A failed kind value read still sets its output to 0, whereas a refused speed limit class
    // leaves it alone.
    EXPECT_EQ(GDS_GetGuideKindValue(0, &v), -1);
    EXPECT_EQ(v, 0);
}

TEST_F(StoresTest, VolumeScalesForTheSoundLibraryAndARefusalStoresNothing) {
    ASSERT_EQ(SYS_SetVolume(100), 0);
    ASSERT_EQ(SYS_SetVolume(50), 0);
    ASSERT_EQ(SYS_SetVolume(0), 0);
    // The range 0 to 100 is stretched to 0 to 65535 and rounded down: 50 * 65535 / 100 is 32767.5,
    // which gives 32767. The list also fixes the order and number of calls.
    EXPECT_EQ(EngineTrace_Get("SoundManager_SetVolume"),
              (std::vector<std::string>{"SoundManager_SetVolume(65535)", "SoundManager_SetVolume(32767)",
                                        "SoundManager_SetVolume(0)"}));
    SoundManager_Test_RefuseVolume(1);
    // The library's answer decides whether the volume is stored: the refused 80 must leave the 0
    // accepted last, or the setting would no longer match what the library plays.
    EXPECT_EQ(SYS_SetVolume(80), -1);
    // The fixture does not call this, so the test lifts its own refusal.
    SoundManager_Test_RefuseVolume(0);
    int32_t volume = -1;
    EXPECT_EQ(SYS_GetVolume(&volume), 0);
    EXPECT_EQ(volume, 0);
}

TEST_F(StoresTest, MuteOnNotifiesTheSoundLibraryOnce) {
    ASSERT_EQ(SYS_SetMute(0), 0);
    EXPECT_TRUE(EngineTrace_Get("SoundManager_OnMute").empty());
    ASSERT_EQ(SYS_SetMute(1), 0);
    // The library is told of muting, with argument 0, and not of the unmute above. Comparing the
    // whole list makes a second notice fail.
    EXPECT_EQ(EngineTrace_Get("SoundManager_OnMute"), (std::vector<std::string>{"SoundManager_OnMute(0)"}));
}

// A store that fails reports it, and the read of the route condition does not
// pass a failure off as "no flags".
TEST_F(StoresTest, FailedStoresAndReadsReportFailure) {
    // Stored while the database is open, so the last read can show that the failed write of 0x01
    // changed nothing.
    ASSERT_EQ(TRS_SetRouteCondition(0x80), 0);
    StopDatabase();
    // A pattern that must survive the failed read: if flags were set to 0, a caller could take the
    // failure for an empty condition.
    uint32_t flags = 0x55;
    EXPECT_EQ(TRS_GetRouteCondition(&flags), -1);
    EXPECT_EQ(flags, 0x55u);
    EXPECT_EQ(TRS_SetRouteCondition(0x01), -1);
    EXPECT_EQ(SYS_SetSpeedLimit(1, 100), -1);
    EXPECT_EQ(SYS_SetVolume(40), -1);
    EXPECT_EQ(SYS_SetMute(1), -1);
    // A mute that could not be stored must not reach the library, so the store has to come before
    // the notice.
    EXPECT_TRUE(EngineTrace_Get("SoundManager_OnMute").empty());
    StartDatabase();
    EXPECT_EQ(TRS_GetRouteCondition(&flags), 0);
    EXPECT_EQ(flags, 0x80u);
}

TEST_F(StoresTest, RouteConditionKeepsTheLowEightBits) {
    uint32_t flags = 0x55;
    EXPECT_EQ(TRS_GetRouteCondition(&flags), 0);   // nothing stored yet: the fresh record's
    EXPECT_EQ(flags, 1u);
    // Bit 8 is cut off before storing; the raw read below shows 0xFF, so the mask is not applied
    // on reading alone.
    ASSERT_EQ(TRS_SetRouteCondition(0x1FF), 0);
    uint16_t raw = 0;
    ASSERT_EQ(EDBS_GetRouteCondition(&raw), 0);
    EXPECT_EQ(raw, 0xFF);
    // Stored beneath the accessor with bits above the low eight set, to show that the read masks
    // too: 0x0382 gives 0x82.
    ASSERT_EQ(EDBS_SetRouteCondition(0x0382), 0);
    Restart();
    EXPECT_EQ(TRS_GetRouteCondition(&flags), 0);
    EXPECT_EQ(flags, 0x82u);
    EXPECT_EQ(TRS_GetRouteCondition(nullptr), -1);
}

TEST_F(StoresTest, TravelSettingsCAndE) {
    int32_t a = -1;
    int32_t b = -1;
    ASSERT_EQ(TRS_SetTravelSettingC(12), 0);
    ASSERT_EQ(TRS_SetTravelSettingE(3), 0);
    Restart();
    EXPECT_EQ(TRS_GetTravelSettingC(&a, &b), 0);
    EXPECT_EQ(a, 12);
    // The getter reports two values though the setter takes one. The second is written as 0, and
    // the 3 stored for E does not turn up in it.
    EXPECT_EQ(b, 0);
    // Both outputs are required; a null second pointer fails the call.
    EXPECT_EQ(TRS_GetTravelSettingC(&a, nullptr), -1);
}

// A first start (nothing stored) repairs the missing switch defaults; a value the
// driver stored is never replaced by them.
TEST_F(StoresTest, MissingSwitchesAreRepairedWithoutOverwritingStoredOnes) {
    // A and R are stored as 0 because their default is 1, so a repair that overwrote them would
    // show.
    ASSERT_EQ(GDS_SetGuideSwitchA(0), 0);
    ASSERT_EQ(EDBS_SetGuideSwitchR(0), 0);
    int32_t value = -1;
    EXPECT_EQ(GDS_GetGuideOption3(&value), 0);   // never stored: reads 1, repairs
    EXPECT_EQ(value, 1);
    int32_t stored = -1;
    EXPECT_EQ(EDBS_GetGuideOption3(&stored), EDBS_NOT_STORED);   // the camera field stays untouched
    EXPECT_EQ(GDS_GetGuideSwitchA(&value), 0);
    EXPECT_EQ(value, 0);
    ASSERT_EQ(EDBS_GetGuideSwitchR(&stored), 0);
    EXPECT_EQ(stored, 0);
    struct Field {
        int (*get)(int32_t*);
        int32_t expected;
    };
    // The test has written none of these fields, so their values come from the repair. E1 is the
    // odd one: its default is 0 while E2 gets 1.
    const Field repaired[] = {{EDBS_GetGuideSwitchB1, 1}, {EDBS_GetGuideSwitchB2, 1}, {EDBS_GetGuideSwitchC1, 1},
                              {EDBS_GetGuideSwitchD2, 1}, {EDBS_GetGuideSwitchE1, 0}, {EDBS_GetGuideSwitchE2, 1}};
    for (const Field& f : repaired) {
        ASSERT_EQ(f.get(&stored), 0);
        EXPECT_EQ(stored, f.expected);
    }
}

// A transient read failure reports the fallback and leaves the settings alone.
TEST_F(StoresTest, UnreadableSwitchesFallBackAndKeepTheStoredValues) {
    ASSERT_EQ(GDS_SetGuideSwitchB(0), 0);
    ASSERT_EQ(GDS_SetCameraWarning(0), 0);
    StopDatabase();
    int32_t value = -1;
    // With the database closed this read still returns 0 and reports the fallback, unlike
    // TRS_GetRouteCondition, which returns -1. A caller cannot tell from the result whether the
    // value was stored.
    EXPECT_EQ(GDS_GetGuideSwitchB(&value), 0);
    EXPECT_EQ(value, 1);
    // The fallback differs by switch: E falls back to 0, B and the camera warning to 1.
    EXPECT_EQ(GDS_GetGuideSwitchE(&value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(GDS_GetCameraWarning(&value), 0);
    EXPECT_EQ(value, 1);
    StartDatabase();
    // The stored 0 is still there, so a failed read must be kept apart from EDBS_NOT_STORED:
    // running the repair on it could replace the driver's choice with a default.
    EXPECT_EQ(GDS_GetGuideSwitchB(&value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(GDS_GetCameraWarning(&value), 0);
    EXPECT_EQ(value, 0);
}

TEST_F(StoresTest, RestoreSwitchDefaultsWritesTheRoutineValues) {
    ASSERT_EQ(GDS_SetGuideSwitchA(0), 0);
    // Unlike the repair of missing switches, this overwrites stored values: A goes from 0 back to
    // 1.
    GDS_RestoreSwitchDefaults();
    int32_t stored = -1;
    ASSERT_EQ(EDBS_GetGuideSwitchA1(&stored), 0);
    EXPECT_EQ(stored, 1);
    // The routine value of E1 is 0, not 1, so the defaults cannot be written as one value for all
    // switches.
    ASSERT_EQ(EDBS_GetGuideSwitchE1(&stored), 0);
    EXPECT_EQ(stored, 0);
    ASSERT_EQ(EDBS_GetGuideSwitchR(&stored), 0);
    EXPECT_EQ(stored, 1);
}

// A plain TEST, as these settings are used here without opening a database.
TEST(MapMatchingSettings, SimulatorSpeedStaysInRange) {
    uint32_t level = 0;
    ASSERT_EQ(MMS_GetDSSpeed(&level), 0);
    EXPECT_EQ(level, 1u);
    // Levels 1 to 6 are accepted; 7 and 0 are refused and leave the 6 set before. The rows depend
    // on their order, and the last one puts the level back to 1, which the first check needs if
    // the test is repeated in the same process.
    const struct {
        uint32_t level;
        int result;
        uint32_t kept;
    } cases[] = {{6, 0, 6}, {7, -1, 6}, {0, -1, 6}, {1, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(MMS_SetDSSpeed(c.level), c.result);
        ASSERT_EQ(MMS_GetDSSpeed(&level), 0);
        EXPECT_EQ(level, c.kept);
    }
    EXPECT_EQ(MMS_GetDSSpeed(nullptr), -1);
    // Starts at 9 so that the 1 read back must have been written by the getter.
    uint32_t loop = 9;
    ASSERT_EQ(MMS_SetDSLoop(1), 0);
    EXPECT_EQ(MMS_GetDSLoop(&loop), 0);
    EXPECT_EQ(loop, 1u);
    EXPECT_EQ(MMS_GetDSLoop(nullptr), -1);
}

TEST_F(StoresTest, SoundPassThroughs) {
    EXPECT_EQ(GDS_EnableSoundOutput(1), 0);
    EXPECT_EQ(GDS_SoundAux(), 0);
    // The name is matched as a prefix, so one query returns both calls in the order they were
    // made, and any further call to the sound library would fail the comparison.
    EXPECT_EQ(EngineTrace_Get("SoundManager_"),
              (std::vector<std::string>{"SoundManager_EnableOutput(1)", "SoundManager_Aux"}));
}
