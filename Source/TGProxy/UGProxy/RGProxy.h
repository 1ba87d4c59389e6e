// Route-guidance proxy: guidance information from the guidance engine. The
// notification handlers run on the engine's thread, convert what the engine
// reports into the guidance state store's records, show and hide map marks and
// fire the guidance model events; the queries ask the engine for guidance data
// or read the stored records for the interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Source/Library/SF_Records.h"
#include "Source/TGProxy/UGProxy/UGData.h"
#include "platform/edbs/EDBS_Records.h"
#include "platform/engines/UG.h"

// Lifecycle of the guidance group. Initialize registers the handlers below with
// the guidance engine (after guidance control has initialised it), Finalize
// removes them.
int SF_RGProxy_Initialize(void);
int SF_RGProxy_Start(void);
int SF_RGProxy_Stop(void);
int SF_RGProxy_Finalize(void);

int RGP_Initialize(void);
int RGP_Start(void);
int RGP_Stop(void);
int RGP_Finalize(void);
int RGP_RegisterHandlers(void);
int RGP_UnregisterHandlers(void);

// Model events of the guidance information.
enum {
    ME_SF_PASS_INFO = 264,
    ME_SF_NOTICE_268 = 268,
    ME_SF_NOTICE_269 = 269,
    ME_SF_NOTICE_270 = 270,
    ME_SF_NOTICE_271 = 271,
    ME_SF_GUIDE_UPDATE = 277,
    ME_SF_GUIDE_STATE1 = 281,
    ME_SF_LANE = 282,
    ME_SF_NOTICE_284 = 284,
    ME_SF_NOTICE_287 = 287,
    ME_SF_GUIDE_STATE2 = 290,
    ME_SF_NOTICE_304 = 304,
    ME_SF_NOTICE_305 = 305,
    ME_SF_NOTICE_309 = 309,
    ME_SF_NOTICE_310 = 310,
    ME_SF_ZONE_BEGIN = 311,
    ME_SF_ZONE_END = 312,
    ME_SF_SIGN = 322,
    ME_SF_LIST_PROGRESS = 323,   // 323..327 by list kind 0..4; 323 also for road data
    ME_SF_NOTICE_328 = 328,      // 328..330 by record kind 1..3
};

// Map marks shown and hidden by the handlers.
enum {
    RGP_MARK_80 = 0x80,
    RGP_MARK_200 = 0x200,
    RGP_MARK_GUIDE_POINT = 0x400,
    RGP_MARK_2000 = 0x2000,
    RGP_MARK_ZONE = 0x40000,
    RGP_MARK_SIGN = 0x100000,
};

// Road-number record of the interface.
struct RGP_RoadNumberRecord {
    uint16_t reserved0[2];
    uint16_t number1;
    uint16_t number2;
    char letter1;   // 'A'..'Z', 0 none
    char letter2;
    char text[SF_TEXT_SIZE];
};
static_assert(sizeof(RGP_RoadNumberRecord) == 138 && offsetof(RGP_RoadNumberRecord, number1) == 4 &&
                  offsetof(RGP_RoadNumberRecord, letter1) == 8 && offsetof(RGP_RoadNumberRecord, text) == 10,
              "road-number record layout");

// Road-list row of the interface.
struct RGP_RoadListRow {
    uint32_t kind;
    uint16_t value4;     // the road's number along the course
    uint16_t value6;     // attribute word
    uint32_t length;     // metres
    int32_t x, y;        // the road's position
    int32_t pairs[5][2];
    char name[80];
    uint8_t reserved140[48];
};
static_assert(sizeof(RGP_RoadListRow) == 188 && offsetof(RGP_RoadListRow, length) == 8 &&
                  offsetof(RGP_RoadListRow, x) == 12 && offsetof(RGP_RoadListRow, pairs) == 20 &&
                  offsetof(RGP_RoadListRow, name) == 60,
              "road-list row layout");

// ---- Notification handlers (guidance engine thread) ----------------------------------
int32_t RGP_OnGuidePoint(CourseID course, const UG_GuidePointNotice* notice);
int32_t RGP_OnGuidePointShort(CourseID course, const UG_ShortGuidePointNotice* notice);
int32_t RGP_OnMark80(CourseID course, const UG_MarkNotice* notice);
int32_t RGP_OnNoticeNoop(CourseID course, const UG_SmallNotice* notice);
int32_t RGP_OnLane(CourseID course, const UG_LaneNotice* notice);
int32_t RGP_OnSign(CourseID course, const UG_SignNotice* notice);
int32_t RGP_OnMark200(CourseID course, const UG_MarkNotice* notice);
int32_t RGP_OnMark2000(CourseID course, const UG_MarkNotice* notice);
int32_t RGP_OnGuideUpdate(CourseID course);
int32_t RGP_OnGuideState1(CourseID course, uint32_t value);
int32_t RGP_OnGuideState2(CourseID course, uint32_t value);
int32_t RGP_OnListProgress(CourseID course, uint32_t value, uint32_t kind);
int32_t RGP_OnRoadData(uint32_t flag);   // road data service
int32_t RGP_OnNotice304(uint32_t kind);
int32_t RGP_OnPassInfo(CourseID course, uint32_t linkValue, uint32_t total, uint32_t passed);
int32_t RGP_OnNotice270(void);
int32_t RGP_OnNotice271(void);
int32_t RGP_OnNotice269(void);
int32_t RGP_OnNotice268(void);
int32_t RGP_OnRouteProgress(CourseID course, uint32_t value);
int32_t RGP_OnNotice284(void);
int32_t RGP_OnNotice287(void);
int32_t RGP_OnZone(const UG_ZoneNotice* notice);
int32_t RGP_OnNotice328(const UG_KindNotice* notice);
int32_t RGP_OnNotice309(const UG_KindNotice* notice);
int32_t RGP_OnValuePair(uint32_t a, uint32_t b);

// ---- Queries ---------------------------------------------------------------------------
int RGP_GetLinkGuidance(CourseID course, int32_t section, uint32_t link, uint32_t* a, uint32_t* b);
int RGP_GetSectionEndGuidance(uint32_t* a, uint32_t* b);
int RGP_GetAddressTexts(char texts[3][SF_TEXT_SIZE]);
int RGP_GetPointAddressTexts(int32_t x, int32_t y, char texts[3][SF_TEXT_SIZE]);   // texts may be null
int RGP_GetRoadNumbers(RGP_RoadNumberRecord* record);   // 1 when the engine has none
int RGP_GetPlaceName(char name[SF_TEXT_SIZE]);   // the place at the vehicle; -1 when the engine fails
int RGP_GetAreaCode(uint32_t* code);
int RGP_TouchSound(void);
int RGP_SetUserCalcFlag(uint32_t flag);
int RGP_GetParam(uint32_t* value, uint32_t key1, uint32_t key2);
int RGP_SetParam(const uint32_t* value, uint32_t word1, uint32_t word2, uint32_t word3);
int RGP_GetCourseData(uint32_t ignored, uint32_t* total, uint32_t* remaining, uint32_t* points);
int RGP_CheckGuideItem(uint32_t kind, uint32_t item);   // the engine's answer; 0 for a kind above 2
int RGP_GetGuideItemCount(uint32_t kind, uint32_t* count);
int RGP_GetGuideItems(uint32_t kind, uint32_t key, int32_t mode, uint32_t* next);
// Up to n items of a guide list (kind 0, 1, 2 or 4) from `start`; kind 4 folds the
// items without a manoeuvre into the next one.
int RGP_GetGuideItemInfo(uint32_t kind, uint32_t start, int32_t mode, uint32_t n, uint32_t* count,
                         GuideItemInfo* out);
// Up to n manoeuvres ahead; kind 1 keeps only those the list shows. 0 when the engine
// returned entries, else 1.
int RGP_GetGuideItemList(uint32_t kind, uint32_t n, uint32_t* count, GuideListEntry* out);
int RGP_GetRoadListPage(uint32_t first, uint32_t mode, uint32_t n, uint32_t* count, uint32_t option,
                        RGP_RoadListRow* rows);
// The road-list number of the road the vehicle is on.
int RGP_GetCurrentRoad(uint32_t* number);
int RGP_GetCourseGuidance(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, uint32_t g,
                          uint32_t h);
int RGP_GetGuidanceEntries(uint32_t first, uint32_t* count, UG_GuidanceEntry* entries, uint32_t option);
int RGP_GetGuidanceValueA(uint32_t* value, uint32_t key);
int RGP_GetGuidancePairs(int32_t n, uint32_t (*pairs)[2]);
int RGP_GetGuidanceValueB(uint32_t a, uint32_t b, uint32_t* out, uint32_t d);
int RGP_GuidanceCommandC(uint32_t command);
int RGP_GuidanceQueryD(uint32_t* out, uint32_t b, uint32_t c, uint32_t d);
int RGP_StartDataLog(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
int RGP_DataLogOn(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
int RGP_DataLogOff(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

// Copies of the guidance state store.
int RGP_GetGuideValues(uint32_t values[4]);
int RGP_GetAuxRecord(GuideNoticeRecord* record);
int RGP_GetPassInfo(uint32_t* linkValue, uint32_t* passed);
int RGP_GetLaneRecord(LaneRecord* record);
int RGP_GetSignRecord(UGD_SignRecord* record);
int RGP_GetZoneRecord(UGD_ZoneRecord* record);
int RGP_GetValuePair(uint32_t* a, uint32_t* b);
int RGP_GetListProgress(uint32_t* value);
int RGP_GetGuidePoint(uint32_t wanted, UGD_GuidePointRecord* record);
int RGP_GetGuidePointShort(UGD_GuidePointShort* record);

// The most steps one kind-4 walk takes: an engine whose chain never comes back to
// its own key ends here.
enum { RGP_GUIDE_WALK_LIMIT = 4096 };
