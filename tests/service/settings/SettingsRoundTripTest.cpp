// The settings the interface writes through its operations come back the same after
// the engine database has been closed and reopened, as after a power cycle.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Source/Proxy/UserGuide_Settings.h"
#include "platform/engines/SoundManager.h"
#include "tests/service/stores/StoresTestEnv.h"

namespace {

struct Setting {
    const char* name;
    int (*set)(int32_t);
    int (*get)(int32_t*);
    int32_t written;
    int32_t read;   // what the read reports after the restart
};

#define SETTING(name, written, read) {#name, PIF_Set##name, PIF_Get##name, written, read}

// Values that differ from what a fresh database reports, so that a lost write shows.
const Setting kSettings[] = {
    SETTING(Volume, 35, 35),
    SETTING(Mute, 1, 1),
    SETTING(SoundMode, 2, 2),
    SETTING(VoiceType, 3, 3),
    SETTING(VoiceLanguage, 1, 1),
    SETTING(ClockFormat, 1, 1),
    SETTING(DynamicVoice, 1, 1),
    SETTING(ParallelRoadChoice, 1, 1),
    SETTING(SystemSettingA, 6, 6),
    SETTING(SystemSettingB, 2, 2),
    SETTING(GuideSwitchA, 0, 0),
    SETTING(GuideSwitchE, 1, 1),
    SETTING(GuideSwitchF, 4, 4),
    SETTING(GuideSwitchG, 1, 1),
    SETTING(GuideSwitchN, 5, 5),
    SETTING(GuideSwitchR, 0, 0),
    SETTING(GuideSwitchS, 1, 1),
    SETTING(GuideSwitchT, 9, 9),
    SETTING(JunctionView, 1, 1),
    SETTING(JunctionView2, 1, 1),
    SETTING(CameraWarning, 0, 0),
    SETTING(GuideOption1, 0, 0),
    SETTING(GuideOption5, 0, 0),
    SETTING(GuideOption7, 0, 0),
};

}  // namespace

TEST_F(StoresTest, InterfaceSettingsSurviveARestart) {
    for (const Setting& s : kSettings) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.set(s.written), 0);
    }
    const int32_t limits[4] = {30, 110, 80, 50};
    for (int32_t roadClass = 0; roadClass < 4; ++roadClass)
        EXPECT_EQ(PIF_SetSpeedLimit(roadClass, limits[roadClass]), 0);
    for (int32_t kind = 1; kind <= 4; ++kind) EXPECT_EQ(PIF_SetGuideKindValue(kind, 100 + kind), 0);

    Restart();

    for (const Setting& s : kSettings) {
        SCOPED_TRACE(s.name);
        int32_t value = -77;
        EXPECT_EQ(s.get(&value), 0);
        EXPECT_EQ(value, s.read);
    }
    for (int32_t roadClass = 0; roadClass < 4; ++roadClass) {
        int32_t value = -1;
        EXPECT_EQ(PIF_GetSpeedLimit(roadClass, &value), 0);
        EXPECT_EQ(value, limits[roadClass]);
    }
    for (int32_t kind = 1; kind <= 4; ++kind) {
        int32_t value = -1;
        EXPECT_EQ(PIF_GetGuideKindValue(kind, &value), 0);
        EXPECT_EQ(value, 100 + kind);
    }
}

// What the interface may not store is refused and leaves the stored value alone.
TEST_F(StoresTest, RefusedSettingsKeepTheStoredValue) {
    ASSERT_EQ(PIF_SetVolume(60), 0);
    ASSERT_EQ(PIF_SetSpeedLimit(1, 120), 0);
    ASSERT_EQ(PIF_SetGuideSwitchS(1), 0);
    EngineTrace_Clear();
    EXPECT_EQ(PIF_SetVolume(101), -1);
    EXPECT_TRUE(SoundManager_Test_Log().empty());
    EXPECT_EQ(PIF_SetSpeedLimit(4, 100), -1);
    EXPECT_EQ(PIF_SetGuideSwitchS(2), -1);
    EXPECT_EQ(PIF_SetGuideKindValue(5, 1), -1);
    Restart();
    int32_t value = 0;
    EXPECT_EQ(PIF_GetVolume(&value), 0);
    EXPECT_EQ(value, 60);
    EXPECT_EQ(PIF_GetSpeedLimit(1, &value), 0);
    EXPECT_EQ(value, 120);
    EXPECT_EQ(PIF_GetSpeedLimit(4, &value), -1);
    EXPECT_EQ(PIF_GetGuideSwitchS(&value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(PIF_GetGuideKindValue(0, &value), -1);
    EXPECT_EQ(value, 0);
}
