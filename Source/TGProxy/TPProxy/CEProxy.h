// Destination-edit store: the route points of the route being planned while the
// driver edits them (slot 0 the start point, slots 1..5 via points and destination)
// and five destination-info entries. UI thread only; no lock of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Source/Library/SF_Records.h"
#include "platform/edbs/EDBS_Records.h"

enum { CEP_SLOT_COUNT = 6, CEP_DEST_INFO_COUNT = 5, CEP_FLAG_KEPT_START = 0x08 };

struct DestInfoEntry {
    uint32_t kind;      // nonzero: used
    uint32_t valueA;
    uint32_t id;        // the caller's; 0 in entries loaded from the engine database
    uint32_t index;     // the entry's own place 0..4
    uint8_t byteValue;
    uint8_t reserved17;
    uint16_t value16;
    uint32_t valueB;
    uint32_t valueC;
    uint32_t start;
    uint32_t end;
    char name[SF_TEXT_SIZE];
};
static_assert(sizeof(DestInfoEntry) == 164 && offsetof(DestInfoEntry, byteValue) == 16 &&
                  offsetof(DestInfoEntry, value16) == 18 && offsetof(DestInfoEntry, valueB) == 20 &&
                  offsetof(DestInfoEntry, start) == 28 && offsetof(DestInfoEntry, end) == 32 &&
                  offsetof(DestInfoEntry, name) == 36,
              "DestInfoEntry layout");

struct DestInfoID {
    uint32_t id;
    uint32_t index;
};

// Lifecycle of the travel-planning group: Initialize and Finalize reset the store.
int SF_CEProxy_Initialize(void);
int SF_CEProxy_Start(void);
int SF_CEProxy_Stop(void);
int SF_CEProxy_Finalize(void);

int CEP_StartEdit(void);
int CEP_SetStartPoint(const RoutePoint* point);
int CEP_PutPoint(const RoutePoint* point);
int CEP_GetPoint(int32_t slot, RoutePoint* point);
int CEP_GetAllPoints(RoutePoint points[CEP_SLOT_COUNT]);
int CEP_DeletePoint(int32_t slot);
int CEP_ClearDestPoints(void);
int CEP_ClearAllPoints(void);
int CEP_SwapPoints(int32_t a, int32_t b);
int CEP_SetPointExtra(int32_t slot, uint32_t extraWord, uint16_t conditionFlags);
int CEP_IsEditIndexValid(int32_t slot);
int CEP_IsPointUsed(int32_t slot);
int CEP_IsPointPassed(int32_t slot);
int CEP_GetNextDestIndex(int32_t* slot);
int CEP_DecideEdit(CourseID course);
int CEP_CancelEdit(void);
int CEP_GetCourseID(CourseID* course);
int CEP_GetPointName(int32_t point, char name[SF_TEXT_SIZE]);
int CEP_SetNextDestSetting(const RoutePoint slots[CEP_SLOT_COUNT], int32_t slot);
int CEP_ClearEditToken(int32_t value);
int CEP_NoOpA(uint32_t value);
int CEP_NoOpB(uint32_t value);
int CEP_NoOpC(uint32_t value);
int CEP_NoOpD(uint32_t value);

int CEP_GetDestInfoCount(uint32_t* count);
int CEP_GetDestInfoIDs(uint32_t max, uint32_t* count, DestInfoID* pairs);
int CEP_GetDestInfoList(uint32_t max, uint32_t* count, DestInfoEntry* entries);
int CEP_GetDestInfoById(uint32_t ignored, uint32_t id, DestInfoEntry* entry);
int CEP_PutDestInfo(uint32_t ignored, uint32_t index, const DestInfoEntry* entry);
int CEP_AddDestInfo(const DestInfoEntry* entry, DestInfoID* pair);
int CEP_TakeDestInfoById(uint32_t ignored, uint32_t id, DestInfoEntry* entry);
int CEP_ClearDestInfos(void);
int CEP_GetDestInfoTable(DestInfoEntry table[CEP_DEST_INFO_COUNT]);
int CEP_PutDestInfoTable(const DestInfoEntry table[CEP_DEST_INFO_COUNT]);
