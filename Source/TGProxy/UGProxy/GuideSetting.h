// Guidance-settings store: guidance switches A to T, the junction enlarged view,
// the safety-camera warning with its camera kinds, and the kind values; all kept
// in the engine database.
#pragma once

#include <cstdint>

// Lifecycle of the guidance group.
int SF_GuideSetting_Initialize(void);
int SF_GuideSetting_Start(void);
int SF_GuideSetting_Stop(void);
int SF_GuideSetting_Finalize(void);

#define GDS_SWITCH_NAMES(X) \
    X(GuideSwitchA) X(GuideSwitchB) X(GuideSwitchC) X(GuideSwitchD) X(GuideSwitchE) X(GuideSwitchF) \
    X(GuideSwitchG) X(GuideSwitchH) X(GuideSwitchI) X(GuideSwitchJ) X(GuideSwitchK) X(GuideSwitchL) \
    X(GuideSwitchM) X(GuideSwitchN) X(GuideSwitchO) X(GuideSwitchP) X(GuideSwitchQ) X(GuideSwitchR) \
    X(GuideSwitchS) X(GuideSwitchT) X(JunctionView) X(JunctionView2) X(CameraWarning) \
    X(GuideOption1) X(GuideOption2) X(GuideOption3) X(GuideOption4) X(GuideOption5) \
    X(GuideOption6) X(GuideOption7)

#define GDS_DECLARE_SWITCH(name) \
    int GDS_Set##name(int32_t value); \
    int GDS_Get##name(int32_t* value);
GDS_SWITCH_NAMES(GDS_DECLARE_SWITCH)
#undef GDS_DECLARE_SWITCH

int GDS_SetGuideKindValue(int32_t kind, int32_t value);   // kind 1..4
int GDS_GetGuideKindValue(int32_t kind, int32_t* value);

// Writes the defaults of switches A to E and R.
void GDS_RestoreSwitchDefaults(void);
int GDS_GuideSettingsAction(void);
int GDS_EnableSoundOutput(int32_t flag);
int GDS_SoundAux(void);
