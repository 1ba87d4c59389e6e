// Service library: conversions between the interface's and the engines' numbering,
// flag words and records. No state, no allocation; any thread may call them.
#pragma once

#include <cstdint>

#include "Source/Library/SF_Records.h"
#include "platform/vkl/VKL.h"

// Holds a module's named lock for one scope; a null handle (module not
// initialised) guards nothing.
class SF_ScopedLock {
public:
    explicit SF_ScopedLock(VKL_FenrikLock lock) : m_lock(lock) {
        if (m_lock) VKL_Fenrik_Lock_Acquire(m_lock);
    }
    ~SF_ScopedLock() {
        if (m_lock) VKL_Fenrik_Lock_Release(m_lock);
    }
    SF_ScopedLock(const SF_ScopedLock&) = delete;
    SF_ScopedLock& operator=(const SF_ScopedLock&) = delete;

private:
    VKL_FenrikLock m_lock;
};

// Copies at most size - 1 bytes of a text and terminates it.
void SF_LIB_CopyText(char* destination, const char* source, uint32_t size);

// ---- Enumerations ----------------------------------------------------------------
void SF_LIB_PointStatusToEngine(uint32_t status, uint32_t* out);
void SF_LIB_PointStatusToEngineB(uint32_t status, uint32_t* out);
void SF_LIB_ConvCalcStatus(uint32_t value, uint32_t* out);
void SF_LIB_ConvCalcResult(uint32_t value, uint32_t* out);
void SF_LIB_ConvTriStateA(uint32_t value, uint32_t* out);
void SF_LIB_ConvTriStateB(uint32_t value, uint32_t* out);
void SF_LIB_CalcTypeToEngine(uint32_t type, uint32_t* out);
void SF_LIB_CalcTypeToEngineStore(uint32_t type, uint32_t* out);
void SF_LIB_CalcTypeFromEngine(uint32_t type, uint32_t* out);
void SF_LIB_CalcTypeFromEngineB(uint32_t type, uint32_t* out);
void SF_LIB_CourseTypeToEngine(uint32_t type, uint32_t* out);
void SF_LIB_CourseTypeToEngineB(uint32_t type, uint32_t* out);
void SF_LIB_CourseTypeIndexA(uint32_t type, uint32_t* out);   // out unwritten outside 0..3
void SF_LIB_CourseTypeIndexB(uint32_t type, uint32_t* out);
void SF_LIB_ConvMatchingMode(uint32_t mode, uint32_t* out);
void SF_LIB_ConvQuad(uint32_t value, uint32_t* out);
void SF_LIB_ConvGuideState(uint32_t state, uint32_t* out);
void SF_LIB_ConvGuideStateB(uint32_t state, uint32_t* out);
int SF_LIB_ConvListKind(uint32_t kind, uint32_t* out);    // -1 for a null out
int SF_LIB_ConvListKindB(uint32_t kind, uint32_t* out);

// ---- Flag words ------------------------------------------------------------------
void SF_LIB_RouteFlagsToStore(uint32_t flags, uint16_t* out);
void SF_LIB_RouteFlagsFromStore(uint16_t flags, uint16_t* out);
void SF_LIB_CopyFlags20(uint32_t flags, uint32_t* out);
void SF_LIB_ConvLaneCode(uint8_t engineBits, uint16_t* out);
void SF_LIB_ConvGuidePointType(uint32_t engineType, uint16_t* out);
void SF_LIB_GuideListFlag(uint32_t a, uint32_t b, uint8_t code, uint32_t* out);
void SF_LIB_ReduceGuideItemFlags(uint32_t flags, uint32_t* out);
void SF_LIB_GuideItemFlagMask(uint32_t bitIndex, uint32_t* out);

// ---- Records ---------------------------------------------------------------------
void SF_LIB_CoursePointToRoutePoint(const CoursePoint* point, RoutePoint* record, uint32_t slotIndex);
void SF_LIB_RoutePointToCoursePoint(const RoutePoint* record, CoursePoint* point);
void SF_LIB_CopyRouteSummary(const EDBS_SectionSummary* source, RouteSummary* summary);
void SF_LIB_ConvConditionRecord(const EDBS_MultiRouteCondition* block, RouteConditionRecord* record);
void SF_LIB_ConvConditionRecord20(const EDBS_MultiRouteCondition* block, EDBS_MultiRouteCondition* out);
void SF_LIB_ConvSimulatorInfo(const MM_SimulatorInfo* engine, DSInfoRecord* record);
void SF_LIB_ConvNoticeRecord(const UG_NoticeRecord* engine, GuideNoticeRecord* record);
void SF_LIB_ConvMark80Record(const MarkRecord16* engine, MarkRecord16* record);
void SF_LIB_ConvMark2000Record(const MarkRecord16* engine, MarkRecord16* record);
void SF_LIB_ConvMark200Record(const MarkRecord12* engine, MarkRecord12* record);
void SF_LIB_ConvLaneBlock(const UG_LaneBlock* engine, LaneRecord* record);
// The caller resolves the item's attached handles (attach may be null: none present).
void SF_LIB_ConvGuideItem(const UG_GuideItem* engine, const UG_GuideItemAttach* attach, GuideItemInfo* item);
// listProgress: the guidance store's list progress, subtracted from the route position.
void SF_LIB_ConvGuideListEntry(const UG_GuideListEntry* engine, uint32_t listProgress, GuideListEntry* entry);

// ---- Sorting -------------------------------------------------------------------------
// A sort key: an array of entries beside the records (entry i at base + i * stride) and the
// comparison of two entries; a negative result means the first sorts before the second.
typedef int (*SF_LIB_CompareFunc)(const void* candidate, const void* current);
struct SF_LIB_SortKey {
    void* base;
    uint32_t stride;
    SF_LIB_CompareFunc compare;
};

// Sorts count records in place by selection, comparing the keys in table order (the first
// nonzero comparison decides); each exchange moves the records and the entries of every key
// array alike. A key array that lies inside the records moves with them and is not exchanged
// a second time. Fewer than two records, or no keys, leave everything as it is.
void SF_LIB_SortRecords(void* records, uint32_t recordSize, uint32_t count, const SF_LIB_SortKey* keys,
                        uint32_t keyCount);

// Key entries laid out as a date: u16 year at 0, u8 month at 2, u8 day at 3.
int SF_LIB_CompareYearMonth(const void* a, const void* b);   // year, then month, both descending
int SF_LIB_CompareU32(const void* a, const void* b);         // unsigned word, ascending: -1, 0, 1
// Rank of the word at 4 (3 first, then 0..2, anything else last), then the u16 at 0 ascending.
int SF_LIB_CompareKindThenU16(const void* a, const void* b);
int SF_LIB_CompareDateWeek(const void* a, const void* b);    // year, then week number, descending

// Weeks counted from 1901-01-01 (week 1), each new week starting on a Sunday; -1 with the
// assertion lines for a date the platform rejects or one before 1901.
int32_t SF_LIB_WeekNumber(int32_t year, int32_t month, int32_t day);
