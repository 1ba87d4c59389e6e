// Guidance state store: the guided course, the guide status and what the guidance
// engine's notifications deliver, kept under "C_SF_UGD" until the interface and the
// proxy-thread handlers read it. Every getter and setter copies a whole record
// under the lock, so a reader never sees half of a record being written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Source/Library/SF_Records.h"
#include "platform/edbs/EDBS_Records.h"
#include "platform/engines/UG.h"

// Arrival record, built when the engine reports a route point reached.
struct UGD_ArrivalRecord {
    CourseID course;
    uint32_t arrived;       // 1 in a stored record
    uint32_t pointIndex;    // 0..5 (0: nothing recorded)
    uint32_t kindFlags;     // bit 0 via point, bit 1 destination, bit 2 parking
    int32_t x;
    int32_t y;
    int32_t endX;           // end of the section that ends at the point
    int32_t endY;
    char label[SF_TEXT_SIZE];
};
static_assert(sizeof(UGD_ArrivalRecord) == 160 && offsetof(UGD_ArrivalRecord, pointIndex) == 8 &&
                  offsetof(UGD_ArrivalRecord, endX) == 24 && offsetof(UGD_ArrivalRecord, label) == 32,
              "arrival record layout");

struct UGD_GuidePointRecord {
    uint32_t word0;
    uint32_t category;
    uint32_t state;          // 1 show, 2 update, 3 hide, 0 invalid
    uint32_t distance;       // remaining distance on reading
    int32_t x;
    int32_t y;
    uint32_t routePosition;
    char name[SF_TEXT_SIZE];
    uint8_t reserved[36];
};
static_assert(sizeof(UGD_GuidePointRecord) == 192 && offsetof(UGD_GuidePointRecord, state) == 8 &&
                  offsetof(UGD_GuidePointRecord, routePosition) == 24 && offsetof(UGD_GuidePointRecord, name) == 28,
              "guide-point record layout");

struct UGD_GuidePointShort {
    uint32_t word0;
    uint32_t state;
    uint32_t distance;       // remaining distance on reading
    int32_t x;
    int32_t y;
    uint32_t routePosition;
};
static_assert(sizeof(UGD_GuidePointShort) == 24, "short guide-point record is 24 bytes");

struct UGD_SignRecord {
    uint32_t word0;
    uint16_t value4;
    uint16_t reserved6;
    uint32_t value8;
    uint32_t value12;
    uint32_t state;
    int32_t x;
    int32_t y;
    uint8_t byte28;
    uint8_t byte29;
    uint8_t reserved30[10];
};
static_assert(sizeof(UGD_SignRecord) == 40 && offsetof(UGD_SignRecord, x) == 20 &&
                  offsetof(UGD_SignRecord, byte29) == 29,
              "sign record layout");

struct UGD_ZoneRecord {
    uint32_t kind;           // 1 begin, 2 update, 3 end
    uint32_t subKind;
    uint16_t remaining;
    uint16_t reserved10;
    uint32_t word12;
    uint32_t word16;
    uint16_t value20;
    uint16_t reserved22;
    uint32_t byte24;
    uint8_t byte28;
    uint8_t reserved29[3];
};
static_assert(sizeof(UGD_ZoneRecord) == 32 && offsetof(UGD_ZoneRecord, word12) == 12 &&
                  offsetof(UGD_ZoneRecord, value20) == 20 && offsetof(UGD_ZoneRecord, byte28) == 28,
              "zone record layout");

// Lifecycle of the guidance group.
int SF_UGData_Initialize(void);
int SF_UGData_Start(void);
int SF_UGData_Stop(void);
int SF_UGData_Finalize(void);

int UGD_Initialize(void);   // creates "C_SF_UGD", then UGD_Reset
int UGD_Start(void);
int UGD_Stop(void);
int UGD_Finalize(void);
int UGD_Lock(void);
int UGD_Unlock(void);

int UGD_PutCourseID(CourseID id);
int UGD_GetCourseID(CourseID* id);
int UGD_IsGuidedCourse(CourseID id);   // 1 or 0

// Guide status: 1 while guidance runs, else 0.
int UGD_PutGuideStatus(uint32_t status);
uint32_t UGD_GetGuideStatus(void);

int UGD_PutGuideState1(uint32_t value);
uint32_t UGD_GetGuideState1(uint32_t* value);   // value may be null
int UGD_PutGuideState2(uint32_t value);
uint32_t UGD_GetGuideState2(uint32_t* value);
int UGD_PutRouteProgress(uint32_t value);
int UGD_GetRouteProgress(uint32_t* value);
int UGD_PutListProgress(uint32_t value);
int UGD_GetListProgress(uint32_t* value);

int UGD_PutGuideValues(const uint32_t values[4]);   // first word 0 refused
int UGD_GetGuideValues(uint32_t values[4]);

int UGD_PutGuidePoint(const UGD_GuidePointRecord* record);
// Copies at most one record (with its remaining distance) when wanted > 0; the
// number copied is the result.
int UGD_GetGuidePoint(uint32_t wanted, UGD_GuidePointRecord* record);
int UGD_PutGuidePointShort(const UGD_GuidePointShort* record);
int UGD_GetGuidePointShort(UGD_GuidePointShort* record);
int UGD_PutAuxRecord(const GuideNoticeRecord* record);
int UGD_GetAuxRecord(GuideNoticeRecord* record);
int UGD_PutLaneRecord(const LaneRecord* record);   // state word 0 refused; state 3 clears
int UGD_GetLaneRecord(LaneRecord* record);
int UGD_PutSignRecord(const UGD_SignRecord* record);
int UGD_GetSignRecord(UGD_SignRecord* record);
int UGD_PutZoneRecord(const UG_ZoneNotice* notice);
int UGD_GetZoneRecord(UGD_ZoneRecord* record);
int UGD_PutArrivalRecord(const UGD_ArrivalRecord* record);
int UGD_GetArrivalRecord(UGD_ArrivalRecord* record);
// Set from the engine's arrival notice until the arrival handler has taken the record:
// the simulator's course-end handler must not end the drive in between.
void UGD_SetArrivalPending(int pending);
int UGD_IsArrivalPending(void);
int UGD_PutPassInfo(uint32_t a, uint32_t b);
int UGD_GetPassInfo(uint32_t* a, uint32_t* b);
int UGD_PutValuePair(uint32_t a, uint32_t b);
int UGD_GetValuePair(uint32_t* a, uint32_t* b);

int UGD_Reset(void);
int UGD_ClearGuideData(void);
