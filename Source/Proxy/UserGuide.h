// Guidance interface: guidance start and stop on the current course, the guidance
// state and records for the interface, and the destination-arrival handler that
// runs on the proxy thread (request 0).
#pragma once

#include <cstdint>

#include "Source/TGProxy/UGProxy/RGProxy.h"
#include "Source/TGProxy/UGProxy/UGData.h"

enum {
    ME_SF_DEST_ARRIVED = 260,   // ME_SF_GUIDE_UPDATE (277) comes with the guidance information
};

int SF_UG_RegisterHandlers(void);     // request 0
int SF_UG_UnregisterHandlers(void);

int proxy_UG_ArrivalDest_Locked(void);
int proxy_UG_ArrivalDest(void);

// ---- Guidance control ------------------------------------------------------------------
int PIF_StartGuide(int32_t mode);
int PIF_StartGuide_Locked(int32_t mode);
int PIF_StopGuide(void);
int PIF_StopGuide_Locked(void);
int PIF_StopGuidance(int32_t keepDisplay);
int PIF_TouchSound(void);
int PIF_SpeakText(const char* text, int32_t language, int32_t leadIn);
int PIF_EnableSoundOutput(void);
int PIF_SetUserCalcFlag(uint32_t flag);

// ---- Guidance status and records ---------------------------------------------------------
uint32_t PIF_GetGuideStatus(void);
int PIF_GetGuideState1(uint32_t* flag);
uint32_t PIF_GetGuideState1Raw(void);
uint32_t PIF_GetGuideState2(void);
int PIF_IsLastDestReached(void);
int PIF_GetGuideRecord(void* record);   // 156 bytes: the arrival record from word 1 on
int PIF_GetArrivalPointIndex(uint32_t* index);
int PIF_GetGuidePoint(UGD_GuidePointRecord* record);
int PIF_GetGuidePoints(uint32_t count, uint32_t* filled, UGD_GuidePointRecord* records);
int PIF_GetGuidePointShort(UGD_GuidePointShort* record);
int PIF_GetGuideValues(uint32_t values[4]);
int PIF_GetPassInfo(uint32_t* a, uint32_t* b);
int PIF_GetValuePair(uint32_t* a, uint32_t* b);
int PIF_GetLaneRecord(LaneRecord* record);
int PIF_GetSignRecord(UGD_SignRecord* record);
int PIF_GetZoneRecord(UGD_ZoneRecord* record);
int PIF_GetListProgress(uint32_t* value);

// ---- Guidance-engine queries ---------------------------------------------------------------
// The two guidance words of a link of the active course (section below 6).
int PIF_GetPointGuidanceValues(int32_t section, uint32_t link, uint32_t* a, uint32_t* b);
// The same for the last link of a route point's section.
int PIF_GetRoutePointGuidance(int32_t point, uint32_t* a, uint32_t* b);

// ---- View display flag 0x4000 ----------------------------------------------------------------
int PIF_SetDispFlag16384(int32_t view, int32_t on);
int PIF_CheckDispFlag16384(int32_t view, int32_t* flag);

int PIF_GuideNoop(void);
int PIF_GuideNoop2(void);
void PIF_GuideEmpty(void);

// ---- System and guidance settings ---------------------------------------------------------
#define PIF_SETTING_NAMES(X) \
    X(Volume) X(Mute) X(SoundMode) X(VoiceType) X(VoiceLanguage) X(ClockFormat) X(DynamicVoice) \
    X(ParallelRoadChoice) X(SystemSettingB) X(GuideOption1) X(GuideOption2) X(GuideOption3) \
    X(GuideOption4) X(GuideOption5) X(JunctionView) X(JunctionView2) X(CameraWarning) \
    X(GuideSwitchA) X(GuideSwitchB) X(GuideSwitchP) X(GuideSwitchQ)
#define PIF_DECLARE_SETTING(name) \
    int PIF_Set##name(int32_t value); \
    int PIF_Get##name(int32_t* value);
PIF_SETTING_NAMES(PIF_DECLARE_SETTING)
#undef PIF_DECLARE_SETTING
int PIF_SetSpeedLimit(int32_t roadClass, int32_t value);
int PIF_GetSpeedLimit(int32_t roadClass, int32_t* value);
