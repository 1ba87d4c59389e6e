/*
 * Translates codes, flag words and records between the engine's form and the interface's, and adds
 * helpers for text copying, sorting and week numbers. Simple codes go through a few shared helpers
 * that either map a bad value to a fallback or leave the output unwritten, and the record
 * converters are built on these. A failed check is traced and the code goes on, so a bad code
 * seldom stops a conversion, while a null record ends it before anything is written. Several
 * converters fill only some of the fields or OR into them, so the target must be initialised by
 * the caller. The sort takes comparison functions through its keys, and those at the end of the
 * file suit it.
 */
#include "Source/Library/SF_Library.h"

#include <cstring>

#include "Source/Library/SF_Assert.h"

namespace {

// Maps value through table[0..count); any other value gives fallback with the
// assertion lines.
void sf_lib_Map(const uint32_t* table, uint32_t count, uint32_t value, uint32_t fallback, uint32_t* out) {
    // The unsigned comparison is the only guard on the table, so count must equal its length. The
    // output pointer is not checked here.
    if (value < count) {
        *out = table[value];
        return;
    }
    SF_ASSERT_FAIL();
    *out = fallback;
}

// Keeps 0..count-1; any other value leaves out unwritten (the caller's default).
void sf_lib_KeepBelow(uint32_t count, uint32_t value, uint32_t* out) {
    if (value < count) {
        *out = value;
        return;
    }
    SF_ASSERT_FAIL();
}

// Swaps 2 and 3 and keeps 0 and 1, so applying it twice gives the first value back.
const uint32_t kPointStatus[] = {0, 1, 3, 2};
// Changes nothing in range; it is there so that values from 3 up get the fallback and a trace.
const uint32_t kIdentity3[] = {0, 1, 2};
// Interface calc type 9 has no engine counterpart.
const uint32_t kCalcTypeToEngine[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
// Undoes the shift made in sf_lib_CalcTypeToEngine: engine 9, 10 and 11 become 10, 11 and 12, and
// no engine value yields 9.
const uint32_t kCalcTypeFromEngine[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12};

void sf_lib_CalcTypeToEngine(uint32_t type, uint32_t fallback, uint32_t* out) {
    // Types above the gap move down by one, 10 becoming 9. Type 9 itself falls through to the
    // table, which has only 9 entries, and so ends in the fallback with a trace.
    if (type >= 10 && type <= 12) {
        *out = type - 1;
        return;
    }
    sf_lib_Map(kCalcTypeToEngine, 9, type, fallback, out);
}

void sf_lib_GuideState(uint32_t state, uint32_t* out) {
    // 0 gives 0 as well, but with a trace, as it is not counted among the valid states.
    if (state >= 1 && state <= 3) {
        *out = state;
        return;
    }
    SF_ASSERT_FAIL();
    *out = 0;
}

int sf_lib_ListKind(uint32_t kind, bool keepFour, uint32_t* out) {
    if (!out) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // Kind 3 is not in the accepted set: it comes out as 3 but is traced like any unknown kind.
    // The result is 0 even then; -1 means only that out was null.
    if (kind <= 2 || (keepFour && kind == 4)) {
        *out = kind;
    } else {
        SF_ASSERT_FAIL();
        *out = 3;
    }
    return 0;
}

uint16_t sf_lib_GuidePointCategory(uint32_t type) {
    struct Row {
        uint16_t category;
        // Rows shorter than 16 are padded with zeros, so the search must stop at count; otherwise
        // type 0 would match the padding of the first row.
        uint8_t types[16];
        uint8_t count;
    };
    // No type stands in two rows, so the order of the rows does not matter. The last three
    // categories combine several bits. Type 40, for example, gives 0x0002.
    static const Row kRows[] = {
        {0x0001, {2, 3, 9}, 3},
        {0x0002, {32, 39, 40, 41, 57, 64}, 6},
        {0x0004, {12, 19, 20, 21, 24, 53, 61}, 7},
        {0x0008, {4, 5, 17, 30, 31, 35, 36, 37, 42, 43, 48, 56, 63, 93, 94}, 15},
        {0x0010, {6, 7, 10, 11, 15, 16, 18, 22, 23, 28, 38, 60, 91, 92}, 14},
        {0x0020, {33, 45, 46, 47, 58, 65}, 6},
        {0x0040, {13, 25, 26, 27, 54}, 5},
        {0x0080, {34, 62}, 2},
        {0x0100, {8, 14, 55}, 3},
        {0x1004, {50, 52, 80, 82}, 4},
        {0x1005, {51, 59, 81, 83}, 4},
        {0x1009, {44}, 1},
    };
    for (const Row& row : kRows) {
        for (uint8_t i = 0; i < row.count; ++i) {
            if (row.types[i] == type) return row.category;
        }
    }
    // An unlisted type gives 0 without a trace.
    return 0;
}

}  // namespace

// Copies at most size - 1 bytes and always terminates: "ABCDE" into 4 bytes becomes "ABC". A null
// source gives an empty text. Bytes after the terminator are not touched, and the two buffers must
// not overlap.
void SF_LIB_CopyText(char* destination, const char* source, uint32_t size) {
    if (!destination || size == 0) return;
    uint32_t n = 0;
    if (source) {
        while (n + 1 < size && source[n] != '\0') ++n;
        std::memcpy(destination, source, n);
    }
    destination[n] = '\0';
}

// ---- Enumerations ----------------------------------------------------------------

void SF_LIB_PointStatusToEngine(uint32_t status, uint32_t* out) { sf_lib_Map(kPointStatus, 4, status, 0, out); }
void SF_LIB_PointStatusToEngineB(uint32_t status, uint32_t* out) { sf_lib_Map(kPointStatus, 4, status, 0, out); }
void SF_LIB_ConvCalcStatus(uint32_t value, uint32_t* out) { sf_lib_Map(kIdentity3, 3, value, 0, out); }
void SF_LIB_ConvCalcResult(uint32_t value, uint32_t* out) { sf_lib_Map(kIdentity3, 3, value, 0, out); }
void SF_LIB_ConvTriStateA(uint32_t value, uint32_t* out) { sf_lib_Map(kIdentity3, 3, value, 0, out); }
void SF_LIB_ConvTriStateB(uint32_t value, uint32_t* out) { sf_lib_Map(kIdentity3, 3, value, 0, out); }
void SF_LIB_CalcTypeToEngine(uint32_t type, uint32_t* out) { sf_lib_CalcTypeToEngine(type, 0, out); }
// Differs from SF_LIB_CalcTypeToEngine in the fallback only: a bad type becomes 12 here and 0
// there.
void SF_LIB_CalcTypeToEngineStore(uint32_t type, uint32_t* out) { sf_lib_CalcTypeToEngine(type, 12, out); }
// The fallback 13 lies outside the valid results, so a bad type can be told apart.
// SF_LIB_CalcTypeFromEngineB falls back to 12, which engine type 11 also gives.
void SF_LIB_CalcTypeFromEngine(uint32_t type, uint32_t* out) { sf_lib_Map(kCalcTypeFromEngine, 12, type, 13, out); }
void SF_LIB_CalcTypeFromEngineB(uint32_t type, uint32_t* out) { sf_lib_Map(kCalcTypeFromEngine, 12, type, 12, out); }

void SF_LIB_CourseTypeToEngine(uint32_t type, uint32_t* out) {
    if (type < 4) {
        *out = type;
    } else {
        SF_ASSERT_FAIL();
        *out = 20;   // names no course
    }
}

// Falls back to 4, one past the last course type, where SF_LIB_CourseTypeToEngine gives 20.
void SF_LIB_CourseTypeToEngineB(uint32_t type, uint32_t* out) {
    if (type < 4) {
        *out = type;
    } else {
        SF_ASSERT_FAIL();
        *out = 4;
    }
}

// For a type of 4 or more the output stays as it was, so the caller must set a default first. The
// same holds for the three converters that follow.
void SF_LIB_CourseTypeIndexA(uint32_t type, uint32_t* out) { sf_lib_KeepBelow(4, type, out); }
void SF_LIB_CourseTypeIndexB(uint32_t type, uint32_t* out) { sf_lib_KeepBelow(4, type, out); }
void SF_LIB_ConvMatchingMode(uint32_t mode, uint32_t* out) { sf_lib_KeepBelow(4, mode, out); }
void SF_LIB_ConvQuad(uint32_t value, uint32_t* out) { sf_lib_KeepBelow(4, value, out); }

void SF_LIB_ConvGuideState(uint32_t state, uint32_t* out) {
    if (!out) {
        SF_ASSERT_FAIL();
        return;
    }
    sf_lib_GuideState(state, out);
}

// Same mapping as SF_LIB_ConvGuideState, but out must not be null.
void SF_LIB_ConvGuideStateB(uint32_t state, uint32_t* out) { sf_lib_GuideState(state, out); }
int SF_LIB_ConvListKind(uint32_t kind, uint32_t* out) { return sf_lib_ListKind(kind, true, out); }
int SF_LIB_ConvListKindB(uint32_t kind, uint32_t* out) { return sf_lib_ListKind(kind, false, out); }

// ---- Flag words ------------------------------------------------------------------

void SF_LIB_RouteFlagsToStore(uint32_t flags, uint16_t* out) { *out = static_cast<uint16_t>(flags & 0xFF); }
void SF_LIB_RouteFlagsFromStore(uint16_t flags, uint16_t* out) { *out = static_cast<uint16_t>(flags & 0xFF); }

void SF_LIB_CopyFlags20(uint32_t flags, uint32_t* out) {
    if (!out) {
        SF_ASSERT_FAIL();
        return;
    }
    *out = flags & 0xFFFFF;
}

void SF_LIB_ConvLaneCode(uint8_t engineBits, uint16_t* out) {
    if (!out) {
        SF_ASSERT_FAIL();
        return;
    }
    // Indexed by engine bit number. The eight codes are distinct single bits, so no lane
    // information is merged: engine bits 0x05 give 0x10 and 0x40, together 0x50.
    static const uint16_t kCodes[8] = {0x10, 0x04, 0x40, 0x100, 0x20, 0x02, 0x08, 0x01};
    uint16_t code = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (engineBits & (1u << bit)) code |= kCodes[bit];
    }
    *out = code;
}

void SF_LIB_ConvGuidePointType(uint32_t engineType, uint16_t* out) {
    if (!out) {
        SF_ASSERT_FAIL();
        return;
    }
    *out = sf_lib_GuidePointCategory(engineType);
}

// Adds at most one bit to *out and never clears any, so the caller has to start from a known
// value. The tests are ordered by priority and the first match wins.
void SF_LIB_GuideListFlag(uint32_t a, uint32_t b, uint8_t code, uint32_t* out) {
    if (!out) {
        SF_ASSERT_FAIL();
        return;
    }
    uint32_t bit = 0;
    // This group outranks the code and the pairs below. If b has none of its four bits, the case
    // is traced and the search goes on with the second chain.
    if (a & 0x80) {
        if (b & 0x400) bit = 0x1;
        else if (b & 0x200) bit = 0x2;
        else if (b & 0x800) bit = 0x4;
        else if (b & 0x1000) bit = 0x8;
        else SF_ASSERT_FAIL();
        if (bit) {
            *out |= bit;
            return;
        }
    }
    // The code is tested before the flag pairs, so code 6 gives 0x20 whatever a and b hold there.
    // Among the pairs the order decides: a = 0x40 with b = 0x180 gives 0x200, not 0x400. Without a
    // match *out is unchanged.
    if (code == 6) bit = 0x20;
    else if (code == 4) bit = 0x10;
    else if ((a & 0x40) && (b & 0x40)) bit = 0x100;
    else if ((a & 0x40) && (b & 0x80)) bit = 0x200;
    else if ((a & 0x40) && (b & 0x100)) bit = 0x400;
    else if ((a & 0x20) && (b & 0x80)) bit = 0x200;
    else if ((a & 0x20) && (b & 0x100)) bit = 0x400;
    else if ((a & 0x4) && (b & 0x3)) bit = 0x1000;
    else if ((a & 0x1000000) && (b & 0xC000)) bit = 0x100000;
    else if ((a & 0x10) && (b & 0x4)) bit = 0x10000;
    else if ((a & 0x10) && (b & 0x8)) bit = 0x20000;
    else if (a & 0x40000) bit = 0x800;
    else if (a & 0x2) bit = 0x4000;
    else if (a & 0x1) bit = 0x40000;
    *out |= bit;
}

// Gives the mask to AND with a flag word that has this bit set. A mask never clears its own bit:
// index 4 clears 0x000CE0E0 and keeps 0x10.
void SF_LIB_GuideItemFlagMask(uint32_t bitIndex, uint32_t* out) {
    if (!out) {
        SF_ASSERT_FAIL();
        return;
    }
    // Bits each guide-item flag excludes; bits 20..31 are never cleared.
    static const uint32_t kCleared[20] = {
        0x000FFFF6,                                         // 0x1
        0x000FFFF4,                                         // 0x2
        0x000FFFF0, 0x000FFFF0,                             // 0x4, 0x8
        0x000CE0E0, 0x000CE0C0, 0x000CE080, 0x000CE000,     // 0x10 .. 0x80
        0x00080000, 0x00080000, 0x00080000,                 // 0x100 .. 0x400
        0x0004C000,                                         // 0x800
        0x0000C000,                                         // 0x1000
        0x0004C000,                                         // 0x2000
        0x000CA000,                                         // 0x4000
        0x000C2000,                                         // 0x8000
        0x000C0000, 0x000C0000,                             // 0x10000, 0x20000
        0x00080000,                                         // 0x40000
        0x00000000,                                         // 0x80000
    };
    // Leaves *out alone, so callers should preset it to a mask that keeps everything.
    if (bitIndex > 19) return;
    *out = ~kCleared[bitIndex];
}

void SF_LIB_ReduceGuideItemFlags(uint32_t flags, uint32_t* out) {
    if (!out) {
        SF_ASSERT_FAIL();
        return;
    }
    uint32_t result = flags;
    // Goes from the highest bit down and tests the reduced word, so a flag that has been cleared
    // no longer clears others. With 0x6000, bit 14 removes 0x2000 and 0x4000 remains; going
    // upward, bit 13 would remove 0x4000 instead.
    for (int bit = 19; bit >= 0; --bit) {
        if (result & (1u << bit)) {
            uint32_t mask = 0xFFFFFFFF;
            SF_LIB_GuideItemFlagMask(static_cast<uint32_t>(bit), &mask);
            result &= mask;
        }
    }
    *out = result;
}

// ---- Records ---------------------------------------------------------------------

void SF_LIB_CoursePointToRoutePoint(const CoursePoint* point, RoutePoint* record, uint32_t slotIndex) {
    if (!point || !record) {
        SF_ASSERT_FAIL();
        return;
    }
    // Zeroing first leaves no old data in fields that are not set below, nor behind the end of a
    // short name.
    std::memset(record, 0, sizeof(*record));
    record->kind = point->kind;
    record->slotIndex = slotIndex;
    record->valid = 1;
    record->passed = point->passed;
    record->flags = point->flags;
    record->x = point->x;
    record->y = point->y;
    record->roadX = point->roadX;
    record->roadY = point->roadY;
    SF_LIB_CopyText(record->name, point->name, sizeof(record->name));
    record->conditionFlags = point->conditionFlags;
    record->extraWord = point->extraWord;
}

void SF_LIB_RoutePointToCoursePoint(const RoutePoint* record, CoursePoint* point) {
    if (!record || !point) {
        SF_ASSERT_FAIL();
        return;
    }
    std::memset(point, 0, sizeof(*point));
    point->kind = record->kind;
    point->passed = record->passed;
    // The route record has a single mark for both, so passed also fills skipped. Its slotIndex and
    // valid fields have no place in the course point and are dropped.
    point->skipped = record->passed;
    point->flags = record->flags;
    point->x = record->x;
    point->y = record->y;
    point->roadX = record->roadX;
    point->roadY = record->roadY;
    point->extraWord = record->extraWord;
    point->conditionFlags = record->conditionFlags;
    SF_LIB_CopyText(point->name, record->name, sizeof(point->name));
}

void SF_LIB_CopyRouteSummary(const EDBS_SectionSummary* source, RouteSummary* summary) {
    if (!source || !summary) {
        SF_ASSERT_FAIL();
        return;
    }
    // Only these six fields are written; the summary is not cleared first.
    summary->distance = source->distance;
    summary->time = source->time;
    summary->toll = source->toll;
    summary->count = source->count;
    summary->byte16 = source->byte16;
    summary->byte17 = source->byte17;
}

void SF_LIB_ConvConditionRecord(const EDBS_MultiRouteCondition* block, RouteConditionRecord* record) {
    if (!block || !record) {
        SF_ASSERT_FAIL();
        return;
    }
    for (uint32_t i = 0; i < 4; ++i) {
        // The start value never reaches the array access: i stays below 4, so the index is always
        // replaced by i.
        uint32_t index = 20;
        SF_LIB_CourseTypeIndexA(i, &index);
        record->entries[i] = block->entries[index];
    }
}

void SF_LIB_ConvConditionRecord20(const EDBS_MultiRouteCondition* block, EDBS_MultiRouteCondition* out) {
    if (!block || !out) {
        SF_ASSERT_FAIL();
        return;
    }
    // Only four course types exist: from entry 4 on the index stays at 3.
    uint32_t index = 4;
    // The index must live outside the loop. From i = 4 on, the converter leaves it unwritten, so
    // entries 4 to 19 each receive a copy of source entry 3, with one trace for each of those 16
    // steps.
    for (uint32_t i = 0; i < 20; ++i) {
        SF_LIB_CourseTypeIndexB(i, &index);
        out->entries[i] = block->entries[index];
    }
}

void SF_LIB_ConvSimulatorInfo(const MM_SimulatorInfo* engine, DSInfoRecord* record) {
    if (!engine || !record) {
        SF_ASSERT_FAIL();
        return;
    }
    record->byte0 = engine->byte0;
    // An unknown state becomes 3 without a trace.
    record->state = engine->state <= 2 ? engine->state : 3;
}

void SF_LIB_ConvNoticeRecord(const UG_NoticeRecord* engine, GuideNoticeRecord* record) {
    if (!engine || !record) {
        SF_ASSERT_FAIL();
        return;
    }
    uint32_t state = engine->words[0];
    if (state <= 3) {
        // State 0 is traced but still stored; only states above 3 count as unusable.
        if (state == 0) SF_ASSERT_FAIL();
        record->state = state;
    } else {
        SF_ASSERT_FAIL();
        // Clears the whole record, so it has to happen before the two values below are stored;
        // those are kept even for a bad state. With a state up to 3, the other fields keep their
        // old content.
        std::memset(record, 0, sizeof(*record));
    }
    record->value12 = engine->words[1];
    record->value16 = engine->words[2];
}

void SF_LIB_ConvMark80Record(const MarkRecord16* engine, MarkRecord16* record) {
    if (!engine || !record) {
        SF_ASSERT_FAIL();
        return;
    }
    // A first word above 3 is traced and leaves the record's word as the caller set it.
    sf_lib_KeepBelow(4, engine->words[0], &record->words[0]);
    if (engine->words[1] > 1) SF_ASSERT_FAIL();
    // Any value other than 0 becomes 1; those above 1 are traced as well.
    record->words[1] = engine->words[1] == 0 ? 0 : 1;
    record->words[2] = engine->words[2];
    record->words[3] = engine->words[3];
}

void SF_LIB_ConvMark2000Record(const MarkRecord16* engine, MarkRecord16* record) {
    if (!engine || !record) {
        SF_ASSERT_FAIL();
        return;
    }
    uint32_t kind = engine->words[0];
    if (kind > 3) SF_ASSERT_FAIL();
    // Kinds above 3 become 0. The record's words[1] is not written here, so it keeps the caller's
    // value.
    record->words[0] = (kind >= 1 && kind <= 3) ? kind : 0;
    record->words[2] = engine->words[2];
    record->words[3] = engine->words[3];
}

void SF_LIB_ConvMark200Record(const MarkRecord12* engine, MarkRecord12* record) {
    if (!engine || !record) {
        SF_ASSERT_FAIL();
        return;
    }
    // 0 or a value above 3 is traced and stored as 0; the other two words pass unchanged.
    sf_lib_GuideState(engine->words[0], &record->words[0]);
    record->words[1] = engine->words[1];
    record->words[2] = engine->words[2];
}

void SF_LIB_ConvLaneBlock(const UG_LaneBlock* engine, LaneRecord* record) {
    if (!engine || !record) {
        SF_ASSERT_FAIL();
        return;
    }
    record->value22 = engine->value20;
    // The engine's count is capped at the record's array size. Codes from count up are not
    // written, so the caller must clear them if it reads the whole array.
    const uint32_t count = engine->laneCount < uint32_t{SF_LANE_MAX} ? engine->laneCount : uint32_t{SF_LANE_MAX};
    for (uint32_t i = 0; i < count; ++i) SF_LIB_ConvLaneCode(engine->lanes[i].code, &record->laneCodes[i]);
}

void SF_LIB_ConvGuideItem(const UG_GuideItem* engine, const UG_GuideItemAttach* attach, GuideItemInfo* item) {
    if (!engine || !item) {
        SF_ASSERT_FAIL();
        return;
    }
    for (int i = 0; i < 3; ++i) item->words[i] = engine->words[i];
    std::memcpy(item->data16, engine->data16, sizeof(item->data16));
    // The length is that of the destination, so the engine's field must be at least as long; the
    // same goes for the copy above.
    std::memcpy(item->data400, engine->data308, sizeof(item->data400));
    SF_LIB_CopyText(item->text272, engine->text180, sizeof(item->text272));
    for (int i = 0; i < 4; ++i) item->words532[i] = engine->words148[i];
    SF_LIB_ConvGuidePointType(engine->pointType, &item->category);

    if (engine->validity >= 1 && engine->validity <= 4) {
        item->validity = engine->validity;
    } else {
        SF_ASSERT_FAIL();
        // Values outside 1 to 4 become 3, which is itself a valid value, so only the trace shows
        // the difference.
        item->validity = 3;
    }

    // At most two bits, the first of each group in order; the last group is looked
    // at only while fewer than two have been taken and is not counted itself.
    struct Group {
        uint32_t first;
        uint32_t second;
        uint32_t third;
    };
    static const Group kGroups[] = {
        {0x1, 0x2, 0x4}, {0x8, 0, 0}, {0x10, 0x20, 0}, {0x40, 0x80, 0}, {0x100, 0, 0},
        {0x200, 0, 0},   {0x400, 0, 0}, {0x800, 0, 0}, {0x1000, 0, 0},   {0x2000, 0, 0},
        {0x4000, 0x8000, 0}, {0x10000, 0, 0}, {0x40000, 0, 0},
    };
    const uint32_t source = engine->flags;
    uint32_t flags = 0;
    int taken = 0;
    for (const Group& g : kGroups) {
        // Two bits are the limit, and groups are tried in table order. Source 0x53 gives 0x1 from
        // the first group, where 0x2 is dropped, then 0x10 from the third; 0x40 is never looked
        // at, and the result is 0x11.
        if (taken >= 2) break;
        uint32_t bit = 0;
        // Within a group the earlier bit wins. The second bit 0x20 is a special case: source bit
        // 0x100000 also selects it, so that bit appears in the result as 0x20.
        if (source & g.first) bit = g.first;
        else if (g.second == 0x20 && (source & (0x20 | 0x100000))) bit = 0x20;
        else if (g.second && g.second != 0x20 && (source & g.second)) bit = g.second;
        else if (g.third && (source & g.third)) bit = g.third;
        if (bit) {
            flags |= bit;
            ++taken;
        }
    }
    if (taken < 2 && (source & 0x80000)) flags |= 0x80000;
    item->flags = flags;

    // The attachment is optional; without it the text and word fields below keep what the caller
    // had in them.
    if (!attach) return;
    // Tests the reduced flags, not the engine's, so a bit dropped above brings no text. The block
    // holds two texts one after the other, each SF_TEXT_SIZE bytes long.
    if ((flags & 0xF) && attach->textsA) {
        SF_LIB_CopyText(item->text144, attach->textsA, SF_TEXT_SIZE);
        SF_LIB_CopyText(item->text684, attach->textsA + SF_TEXT_SIZE, SF_TEXT_SIZE);
    }
    if ((flags & 0x1000) && attach->word) item->attachedWord = *attach->word;
    // Comes after the first text block on purpose of order: if both conditions hold, text144 ends
    // up with the text from textsB, while text684 and text556 keep one from each block.
    if ((flags & 0x80000) && attach->textsB) {
        SF_LIB_CopyText(item->text144, attach->textsB, SF_TEXT_SIZE);
        SF_LIB_CopyText(item->text556, attach->textsB + SF_TEXT_SIZE, SF_TEXT_SIZE);
    }
}

void SF_LIB_ConvGuideListEntry(const UG_GuideListEntry* engine, uint32_t listProgress, GuideListEntry* entry) {
    if (!engine || !entry) {
        SF_ASSERT_FAIL();
        return;
    }
    // Position 500 at progress 200 leaves 300. Once the progress has passed the entry the result
    // is 0, where a plain unsigned subtraction would wrap to a huge number.
    entry->remaining = engine->routePosition > listProgress ? engine->routePosition - listProgress : 0;
    entry->word0 = engine->word0;
    entry->word12 = engine->word16;
    entry->word16 = engine->word20;
    entry->word20 = engine->word24;
    entry->word28 = engine->word32;
    entry->word32 = engine->word36;
    entry->word36 = engine->word40;
    // A full-length text keeps 127 bytes so that the field stays terminated.
    for (int i = 0; i < 4; ++i) SF_LIB_CopyText(entry->texts[i], engine->texts[i], SF_TEXT_SIZE);
    // The flag is ORed in, so entry->flag must be cleared by the caller before the conversion.
    SF_LIB_GuideListFlag(engine->flagsA, engine->flagsB, engine->code, &entry->flag);
    SF_LIB_ConvGuidePointType(engine->pointType, &entry->category);
}

// ---- Sorting ---------------------------------------------------------------------------

namespace {

bool sf_lib_Inside(const void* p, const void* block, size_t size) {
    const auto* q = static_cast<const unsigned char*>(p);
    const auto* b = static_cast<const unsigned char*>(block);
    // The end is exclusive: a key array that starts right behind the records counts as outside.
    return q >= b && q < b + size;
}

// Takes a 64-bit difference so that two 32-bit values can be subtracted without overflow; casting
// the difference to int could flip its sign.
int sf_lib_Sign(int64_t difference) { return difference < 0 ? -1 : difference > 0 ? 1 : 0; }

const unsigned char* sf_lib_Bytes(const void* p) { return static_cast<const unsigned char*>(p); }

uint16_t sf_lib_U16(const void* p, size_t offset) {
    uint16_t v;
    // Copied bytewise because a key may lie at an address not aligned for the type.
    std::memcpy(&v, sf_lib_Bytes(p) + offset, sizeof v);
    return v;
}

uint32_t sf_lib_U32(const void* p, size_t offset) {
    uint32_t v;
    std::memcpy(&v, sf_lib_Bytes(p) + offset, sizeof v);
    return v;
}

// Kind 3 sorts first, then 1. Kinds above 3 sort last with rank 5 and a trace.
uint32_t sf_lib_KindRank(uint32_t kind) {
    if (kind == 3) return 0;
    if (kind == 1) return 1;
    SF_ASSERT_FAIL();   // 0 and 2 are not expected here, though they rank with 1
    return kind <= 2 ? 1 : 5;
}

bool sf_lib_IsLeap(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

void SF_LIB_SortRecords(void* records, uint32_t recordSize, uint32_t count, const SF_LIB_SortKey* keys,
                        uint32_t keyCount) {
    // With fewer than two records or without keys the order is left as it is.
    if (!records || count < 2 || !keys || keyCount == 0) return;
    auto* base = static_cast<unsigned char*>(records);
    const size_t blockSize = static_cast<size_t>(recordSize) * count;
    // Key i lies at base + stride * i. For a key inside the records, base points at the field in
    // the first record and the stride is the record size.
    auto entry = [](const SF_LIB_SortKey& k, uint32_t i) {
        return static_cast<unsigned char*>(k.base) + static_cast<size_t>(k.stride) * i;
    };
    // Selection sort: each pass finds the record that belongs at pos and swaps it in, which means
    // at most count - 1 record swaps. Equal records can change their order: 2a, 2b, 1 becomes 1,
    // 2b, 2a.
    for (uint32_t pos = 0; pos + 1 < count; ++pos) {
        uint32_t first = pos;
        for (uint32_t cand = pos + 1; cand < count; ++cand) {
            // A later key is consulted only while the earlier ones are equal. A negative result
            // puts the candidate first, so descending order is made in the comparison function.
            for (uint32_t k = 0; k < keyCount; ++k) {
                const int c = keys[k].compare(entry(keys[k], cand), entry(keys[k], first));
                if (c == 0) continue;
                if (c < 0) first = cand;
                break;
            }
        }
        if (first == pos) continue;
        VKL_Fenrik_MemSwap(base + static_cast<size_t>(recordSize) * pos,
                           base + static_cast<size_t>(recordSize) * first, recordSize);
        for (uint32_t k = 0; k < keyCount; ++k) {
            // Swapping such a key again would undo the move. Key arrays outside the records must
            // follow along to keep entry i belonging to record i, and two keys must not share one
            // outside array, or the second swap would cancel the first.
            if (sf_lib_Inside(keys[k].base, records, blockSize)) continue;   // moved with its record
            VKL_Fenrik_MemSwap(entry(keys[k], pos), entry(keys[k], first), keys[k].stride);
        }
    }
}

int SF_LIB_CompareYearMonth(const void* a, const void* b) {
    // Subtracts a from b, so the newest comes first: 2021/3 sorts before 2020/12. The key is a
    // 16-bit year followed by the month in byte 2.
    const int year = sf_lib_Sign(int64_t{sf_lib_U16(b, 0)} - sf_lib_U16(a, 0));
    return year != 0 ? year : sf_lib_Sign(int64_t{sf_lib_Bytes(b)[2]} - sf_lib_Bytes(a)[2]);
}

int SF_LIB_CompareU32(const void* a, const void* b) {
    // Ascending and unsigned: 0xFFFFFFFF sorts after 1.
    return sf_lib_Sign(int64_t{sf_lib_U32(a, 0)} - int64_t{sf_lib_U32(b, 0)});
}

int SF_LIB_CompareKindThenU16(const void* a, const void* b) {
    // The kind is at offset 4 and decides first; the 16-bit value at offset 0 breaks ties, smaller
    // first.
    const int rank = sf_lib_Sign(int64_t{sf_lib_KindRank(sf_lib_U32(a, 4))} - sf_lib_KindRank(sf_lib_U32(b, 4)));
    return rank != 0 ? rank : sf_lib_Sign(int64_t{sf_lib_U16(a, 0)} - sf_lib_U16(b, 0));
}

int SF_LIB_CompareDateWeek(const void* a, const void* b) {
    const int year = sf_lib_Sign(int64_t{sf_lib_U16(b, 0)} - sf_lib_U16(a, 0));
    // The year is settled before the week, so two dates in one week that spans New Year still
    // differ.
    if (year != 0) return year;
    const int32_t weekA = SF_LIB_WeekNumber(sf_lib_U16(a, 0), sf_lib_Bytes(a)[2], sf_lib_Bytes(a)[3]);
    const int32_t weekB = SF_LIB_WeekNumber(sf_lib_U16(b, 0), sf_lib_Bytes(b)[2], sf_lib_Bytes(b)[3]);
    // Newest week first; days of the same week and year compare equal. An invalid date has week -1
    // and so sorts last within its year.
    return sf_lib_Sign(int64_t{weekB} - weekA);
}

int32_t SF_LIB_WeekNumber(int32_t year, int32_t month, int32_t day) {
    static const int32_t kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    VKL_Fenrik_Time date{};
    date.year = static_cast<uint16_t>(year);
    date.month = static_cast<uint8_t>(month);
    date.day = static_cast<uint8_t>(day);
    // The count starts in 1901: an earlier date would give a week that reads as the failure.
    const bool fits = year >= 1901 && year <= 0xFFFF && month >= 1 && month <= 12 && day >= 1 && day <= 31;
    // The range test uses the full-width arguments, so a year such as 67560 cannot slip through
    // after being cut to 16 bits. It also keeps month inside kDaysBefore.
    if (!fits || VKL_Fenrik_CheckDate(&date) != 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // Counts days with 1 January 1901 as day 1, first as if each year had 365 days. Leap days are
    // added in two parts: this year's once February is over, then one for each earlier leap year,
    // the first being 1904.
    int32_t days = (year - 1901) * 365 + kDaysBefore[month - 1] + day;
    if (sf_lib_IsLeap(year) && month > 2) ++days;
    for (int32_t y = 1904; y < year; ++y)
        if (sf_lib_IsLeap(y)) ++days;
    // The added day makes weeks turn on Sunday: 5 January 1901 gives 6 / 7 + 1 = 1, and Sunday the
    // 6th gives 7 / 7 + 1 = 2. For 1 March 1904 the count is 1156 and the week 166.
    return (days + 1) / 7 + 1;
}
