// Guidance interface: guidance start and stop on the current course, the guidance
// state and records for the interface, and the destination-arrival handler that
// runs on the proxy thread (request 0).
#pragma once

#include <cstdint>

#include "Source/Proxy/UserGuide_Settings.h"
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
// Three 128-byte address texts of the vehicle position (copied also when the engine fails),
// and of a point (texts may be null; -1 when the engine fails).
int PIF_GetAddressTexts(char texts[3][SF_TEXT_SIZE]);
int PIF_GetPointAddressTexts(int32_t x, int32_t y, char texts[3][SF_TEXT_SIZE]);
int PIF_GetRoadNumbers(RGP_RoadNumberRecord* record);   // -1 when the engine has none
// The place at the vehicle: its name, empty when no place of interest is that near; -1 with a
// trace without a vehicle position.
struct GuidanceRecord17 {
    char name[SF_TEXT_SIZE];
};
int PIF_GetGuidanceRecord17(GuidanceRecord17* record);
// Guide lists of the guided course, kind 0..2: whether item n exists (the engine's answer,
// 1 when it does; 0 for another kind), and the count (0; 1 when there is no data).
int PIF_CheckGuideItem(uint32_t kind, uint32_t item);
int PIF_GetGuideItemCount(uint32_t kind, uint32_t* count);
// Up to n items of list kind 0 (manoeuvres) or 1 (highway facilities); 0 when the engine
// gave entries, else 1.
int PIF_GetGuideItemList(uint32_t kind, uint32_t n, uint32_t* count, GuideListEntry* records);
int PIF_GetGuideItems(uint32_t kind, uint32_t key, int32_t mode, uint32_t* next);
int PIF_GetGuideItemInfo(uint32_t kind, uint32_t start, int32_t mode, uint32_t n, uint32_t* count,
                         GuideItemInfo* out);
// The engine's entries, their state word mapped 0 -> 1, 1 -> 2, else 3.
int PIF_GetGuidanceEntries(uint32_t first, uint32_t* count, UG_GuidanceEntry* entries);
// A page of up to n road-list rows of the current course.
int PIF_GetRoadListPage(uint32_t first, uint32_t mode, uint32_t n, uint32_t* count, uint32_t option,
                        RGP_RoadListRow* rows);
// The number of the road the vehicle is on, in the numbering of the road-list rows.
int PIF_GetGuidanceData234(uint32_t* number);
int PIF_GetGuidanceValueA(uint32_t* value, uint32_t key);
int PIF_GetGuidancePairs(int32_t n, uint32_t (*pairs)[2]);
int PIF_GetGuidanceValueB(uint32_t a, uint32_t b, uint32_t* out);
int PIF_GuidanceCommandC(uint32_t command);
int PIF_GuidanceQueryD(uint32_t* a, uint32_t b, uint32_t c, uint32_t d);
int PIF_GetCourseGuidance(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, uint32_t g,
                          uint32_t h);
int PIF_GetGuidanceParam(uint32_t* value);
int PIF_SetGuidanceParam(uint32_t value);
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
