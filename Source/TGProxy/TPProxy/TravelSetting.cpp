#include "Source/TGProxy/TPProxy/TravelSetting.h"

#include <atomic>

#include "Source/Library/SF_Assert.h"
#include "Source/Library/SF_Library.h"
#include "platform/edbs/EDBS.h"

int SF_TravelSetting_Initialize(void) { return 0; }
int SF_TravelSetting_Start(void) { return 0; }
int SF_TravelSetting_Stop(void) { return 0; }
int SF_TravelSetting_Finalize(void) { return 0; }

int TRS_SetRouteCondition(uint32_t flags) {
    uint16_t stored = 0;
    SF_LIB_RouteFlagsToStore(flags, &stored);
    if (EDBS_SetRouteCondition(stored) != EDBS_OK) {
        SF_ASSERT_FAIL();
        return -1;
    }
    return 0;
}

int TRS_GetRouteCondition(uint32_t* flags) {
    if (!flags) {
        SF_ASSERT_FAIL();
        return -1;
    }
    uint16_t stored = 0;
    int ret = EDBS_GetRouteCondition(&stored);
    // Nothing stored yet is a fresh record without flags; a failed read must not
    // pass for "no flags", or "avoid highways" would be silently dropped.
    if (ret == EDBS_NOT_STORED) {
        stored = 0;
    } else if (ret != EDBS_OK) {
        SF_ASSERT_FAIL();
        return -1;
    }
    uint16_t kept = 0;
    SF_LIB_RouteFlagsFromStore(stored, &kept);
    *flags = kept;
    return 0;
}

namespace {
int trs_Read(int (*get)(int32_t*), int32_t* value) {
    if (!value) {
        SF_ASSERT_FAIL();
        return -1;
    }
    return get(value) == EDBS_OK ? 0 : -1;
}
}  // namespace

int TRS_SetTravelSettingA(int32_t value) { return EDBS_SetTravelSettingA(value) == EDBS_OK ? 0 : -1; }
// The default route type. A fresh record holds 0, recommended (the value restore-defaults
// writes, and the type the route engine calculates by until one is stored): a card where no
// type was ever chosen reads that, not a failure, so that the screens name the type in use.
int TRS_GetTravelSettingA(int32_t* value) {
    if (!value) {
        SF_ASSERT_FAIL();
        return -1;
    }
    int32_t stored = 0;
    const int ret = EDBS_GetTravelSettingA(&stored);
    if (ret == EDBS_NOT_STORED) stored = 0;
    else if (ret != EDBS_OK) return -1;
    *value = stored;
    return 0;
}
int TRS_SetTravelSettingB(int32_t value) { return EDBS_SetTravelSettingB(value) == EDBS_OK ? 0 : -1; }
int TRS_GetTravelSettingB(int32_t* value) { return trs_Read(EDBS_GetTravelSettingB, value); }

int TRS_SetTravelSettingC(int32_t value) { return EDBS_SetTravelSettingC(value) == EDBS_OK ? 0 : -1; }

int TRS_GetTravelSettingC(int32_t* a, int32_t* b) {
    if (!a || !b) {
        SF_ASSERT_FAIL();
        return -1;
    }
    return EDBS_GetTravelSettingC(a, b) == EDBS_OK ? 0 : -1;
}

int TRS_SetTravelSettingE(int32_t value) { return EDBS_SetTravelSettingE(value) == EDBS_OK ? 0 : -1; }

namespace {
std::atomic<int32_t> g_setting45{0};
}

int TRS_SetTravelSetting45(int32_t value) {
    if (value < 0) return -1;
    g_setting45 = value;
    return 0;
}

int TRS_GetTravelSetting45(int32_t* value) {
    if (!value) return -1;
    *value = g_setting45;
    return 0;
}
