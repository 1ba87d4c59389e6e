/*
 * Checks the SF_LIB converters that carry values and records between the interface and the engine;
 * no database is opened. Enumerations run from one table that also watches the assert hook count,
 * flag words from small tables of input and result, and the record tests fill a source, convert it
 * and probe chosen fields. Sources are often filled with non-zero bytes or unterminated text, so a
 * field carried over by mistake or a missing terminator shows in the result.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Source/Library/SF_Library.h"
#include "platform/vkl/VKL.h"

namespace {

// Shape shared by the converters in the table, which let one loop drive them. SF_LIB_ConvListKind
// returns a status, so it is tested outside the table.
typedef void (*EnumConverter)(uint32_t, uint32_t*);

struct EnumCase {
    const char* name;
    EnumConverter convert;
    uint32_t in;
    uint32_t out;
    // True when the call must raise the assert hook count by exactly one. An asserting input can
    // still give a value: calc type 13 to the engine store gives 12.
    bool asserts;
};

// Placed in the output before the call, to tell a converter that writes nothing from one that
// writes 0: matching mode 4 must leave it, guide state 0 must replace it with 0.
const uint32_t kUnwritten = 0xEEEE;

// Interface calc types have a gap at 9: 8 stays 8, 10 becomes 9 and 12 becomes 11, and the way
// back adds the one again. The B forms differ in their fallback, not to be merged: engine calc
// type 12 gives 13 or 12, course type 7 gives 20 or 4.
const EnumCase kEnumCases[] = {
    {"point status 2", SF_LIB_PointStatusToEngine, 2, 3, false},
    {"point status 3", SF_LIB_PointStatusToEngine, 3, 2, false},
    {"point status 4", SF_LIB_PointStatusToEngine, 4, 0, true},
    {"calc status 2", SF_LIB_ConvCalcStatus, 2, 2, false},
    {"calc result 3", SF_LIB_ConvCalcResult, 3, 0, true},
    {"calc type 8 to engine", SF_LIB_CalcTypeToEngine, 8, 8, false},
    {"calc type 9 to engine", SF_LIB_CalcTypeToEngine, 9, 0, true},
    {"calc type 10 to engine", SF_LIB_CalcTypeToEngine, 10, 9, false},
    {"calc type 12 to engine", SF_LIB_CalcTypeToEngine, 12, 11, false},
    {"calc type 13 to engine store", SF_LIB_CalcTypeToEngineStore, 13, 12, true},
    {"engine calc type 9", SF_LIB_CalcTypeFromEngine, 9, 10, false},
    {"engine calc type 11", SF_LIB_CalcTypeFromEngine, 11, 12, false},
    {"engine calc type 12", SF_LIB_CalcTypeFromEngine, 12, 13, true},
    {"engine calc type 12 (B)", SF_LIB_CalcTypeFromEngineB, 12, 12, true},
    {"course type 3", SF_LIB_CourseTypeToEngine, 3, 3, false},
    {"course type 7", SF_LIB_CourseTypeToEngine, 7, 20, true},
    {"course type 7 (B)", SF_LIB_CourseTypeToEngineB, 7, 4, true},
    {"matching mode 4", SF_LIB_ConvMatchingMode, 4, kUnwritten, true},
    {"guide state 0", SF_LIB_ConvGuideState, 0, 0, true},
    {"guide state 3", SF_LIB_ConvGuideState, 3, 3, false},
};

}  // namespace

// Enumerations both ways, with their defaults and the failed-check trace.
TEST(Converters, EnumerationsAndDefaults) {
    for (const EnumCase& c : kEnumCases) {
        SCOPED_TRACE(c.name);
        uint32_t out = kUnwritten;
        // The hook count keeps running across rows, so only its growth during this call is
        // compared.
        const uint32_t before = VKL_Fenrik_AssertHookCount();
        c.convert(c.in, &out);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(VKL_Fenrik_AssertHookCount() - before, c.asserts ? 1u : 0u);
    }
    // Every interface calc type comes back from the engine as itself.
    for (uint32_t type : {0u, 1u, 2u, 8u, 10u, 11u, 12u}) {
        // Type 9 is missing from the list because it asserts and becomes 0, so it could not return
        // as itself. No listed type is 99, so an unwritten result cannot match.
        uint32_t engine = 99;
        uint32_t back = 99;
        SF_LIB_CalcTypeToEngine(type, &engine);
        SF_LIB_CalcTypeFromEngine(engine, &back);
        EXPECT_EQ(back, type);
    }
    // The two forms disagree on the same input: 4 stays 4 in one and becomes 3 in the other.
    uint32_t kind = 0;
    EXPECT_EQ(SF_LIB_ConvListKind(4, &kind), 0);
    EXPECT_EQ(kind, 4u);
    EXPECT_EQ(SF_LIB_ConvListKindB(4, &kind), 0);
    EXPECT_EQ(kind, 3u);
    EXPECT_EQ(SF_LIB_ConvListKind(1, nullptr), -1);
}

TEST(Converters, FlagWords) {
    uint16_t stored = 0;
    // Both directions keep the low eight bits: 0x1FF is stored as 0xFF, and a stored 0x0382 reads
    // as 0x82.
    SF_LIB_RouteFlagsToStore(0x1FF, &stored);
    EXPECT_EQ(stored, 0xFF);
    SF_LIB_RouteFlagsFromStore(0x0382, &stored);
    EXPECT_EQ(stored, 0x82);
    uint16_t lane = 0;
    // Lane bits are moved, not just masked: 0x81 has bits 7 and 0 set, the result bits 4 and 0.
    SF_LIB_ConvLaneCode(0x81, &lane);
    EXPECT_EQ(lane, 0x11);
    SF_LIB_ConvLaneCode(0, &lane);
    EXPECT_EQ(lane, 0);
    const struct {
        uint32_t type;
        uint16_t category;
    } types[] = {{0, 0}, {9, 0x0001}, {29, 0}, {44, 0x1009}, {83, 0x1005}, {94, 0x0008}, {95, 0}};
    for (const auto& t : types) {
        // Starting from 0xFFFF shows that a type without a category, such as 29, gets 0 written;
        // it must do so without an assert.
        uint16_t category = 0xFFFF;
        const uint32_t before = VKL_Fenrik_AssertHookCount();
        SF_LIB_ConvGuidePointType(t.type, &category);
        EXPECT_EQ(category, t.category) << t.type;
        EXPECT_EQ(VKL_Fenrik_AssertHookCount(), before);
    }
    // Within a group one flag wins: 0x100 displaces 0x80000, which survives alone, and 0x10
    // displaces 0x20. Flags of different groups, 0x1 and 0x8, both stay, and the bits from
    // 0x100000 up pass through.
    const struct {
        uint32_t in;
        uint32_t out;
    } reductions[] = {{0x80000 | 0x100, 0x100}, {0x80000, 0x80000}, {0x1 | 0x8, 0x1 | 0x8}, {0x10 | 0x20, 0x10},
                      {0xFFF00000 | 0x1, 0xFFF00001}};
    for (const auto& r : reductions) {
        uint32_t out = 0;
        SF_LIB_ReduceGuideItemFlags(r.in, &out);
        EXPECT_EQ(out, r.out) << std::hex << r.in;
    }
}

// A course point and a route point convert field for field, both ways.
TEST(Converters, CoursePointAndRoutePoint) {
    CoursePoint point;
    std::memset(&point, 0x5A, sizeof(point));   // opaque words must not leak across
    point.kind = 1;
    point.passed = 1;
    point.flags = 0x08;
    point.x = -5;
    point.y = 6;
    point.roadX = 7;
    point.roadY = 8;
    point.extraWord = 9;
    point.conditionFlags = 0x80;
    std::memset(point.name, 'n', sizeof(point.name));   // unterminated
    RoutePoint record;
    SF_LIB_CoursePointToRoutePoint(&point, &record, 5);
    EXPECT_EQ(record.kind, 1u);
    EXPECT_EQ(record.slotIndex, 5u);
    EXPECT_EQ(record.valid, 1u);
    // The unset bytes of the source hold 0x5A, so 0 here means the word was cleared, not filled
    // from the point.
    EXPECT_EQ(record.opaque16, 0u);
    EXPECT_EQ(record.x, -5);
    EXPECT_EQ(record.roadY, 8);
    EXPECT_EQ(record.conditionFlags, 0x80);
    EXPECT_EQ(record.extraWord, 9u);
    // The source name has no terminator, so the converter must cut the copy one short of the field
    // and end it itself.
    EXPECT_EQ(std::strlen(record.name), sizeof(record.name) - 1);

    CoursePoint back;
    SF_LIB_RoutePointToCoursePoint(&record, &back);
    // The first point set passed and left skipped at the fill pattern, so this 1 is not a plain
    // copy of that field.
    EXPECT_EQ(back.skipped, 1u);
    EXPECT_EQ(back.opaque0, 0u);
    EXPECT_EQ(back.flags, 0x08u);
    EXPECT_EQ(back.y, 6);
    EXPECT_EQ(back.extraWord, 9u);
    EXPECT_EQ(back.conditionFlags, 0x80);
}

TEST(Converters, GuideItemTakesAtMostTwoFlagGroups) {
    UG_GuideItem engine;
    std::memset(&engine, 0, sizeof(engine));
    engine.flags = 0x1 | 0x2 | 0x8 | 0x10;
    engine.validity = 7;
    engine.pointType = 44;
    // Two texts back to back with no terminator: the converter has to stop at SF_TEXT_SIZE - 1 for
    // each, since searching for an end would run past the buffer.
    char texts[2 * SF_TEXT_SIZE];
    std::memset(texts, 'a', sizeof(texts));
    const UG_GuideItemAttach attach = {nullptr, nullptr, texts};
    GuideItemInfo item;
    std::memset(&item, 0, sizeof(item));
    SF_LIB_ConvGuideItem(&engine, &attach, &item);
    // Four flags go in and two come out: 0x1 wins over 0x2, and 0x8 over 0x10.
    EXPECT_EQ(item.flags, 0x1u | 0x8u);
    EXPECT_EQ(item.validity, 3u);
    EXPECT_EQ(item.category, 0x1009);
    EXPECT_EQ(std::strlen(item.text144), SF_TEXT_SIZE - 1u);
    EXPECT_EQ(std::strlen(item.text684), SF_TEXT_SIZE - 1u);
}

TEST(Converters, GuideListEntryKeepsTextsTerminated) {
    UG_GuideListEntry engine;
    std::memset(&engine, 0, sizeof(engine));
    engine.routePosition = 100;
    engine.flagsA = 0x80;
    engine.flagsB = 0x200;
    std::memset(engine.texts, 't', sizeof(engine.texts));   // four full-length texts
    GuideListEntry entry;
    std::memset(&entry, 0, sizeof(entry));
    // The second argument is the progress to subtract. 100 less 150 would wrap in an unsigned
    // field, so it is held at 0; with 40 the result is 60.
    SF_LIB_ConvGuideListEntry(&engine, 150, &entry);
    EXPECT_EQ(entry.remaining, 0u);   // behind the list progress
    EXPECT_EQ(entry.flag, 0x2u);
    for (const char* text : entry.texts) EXPECT_EQ(std::strlen(text), SF_TEXT_SIZE - 1u);
    SF_LIB_ConvGuideListEntry(&engine, 40, &entry);
    EXPECT_EQ(entry.remaining, 60u);
}

TEST(Converters, ConditionRecordsAndLanes) {
    EDBS_MultiRouteCondition block;
    // Entry i holds i in its words, so the value read back names the source entry it came from.
    for (uint32_t i = 0; i < 20; ++i) block.entries[i] = EDBS_ConditionEntry{{i, i, i, i}};
    RouteConditionRecord record;
    SF_LIB_ConvConditionRecord(&block, &record);
    EXPECT_EQ(record.entries[3].words[0], 3u);
    EDBS_MultiRouteCondition twenty;
    SF_LIB_ConvConditionRecord20(&block, &twenty);
    // Entry 19 carries the value of source entry 3, so the twenty-entry form is not a slot-by-slot
    // copy.
    EXPECT_EQ(twenty.entries[19].words[0], 3u);

    UG_LaneBlock lanes;
    std::memset(&lanes, 0, sizeof(lanes));
    lanes.laneCount = 200;   // more than the record holds
    lanes.value20 = 0x1234;
    lanes.lanes[15].code = 0x02;
    LaneRecord laneRecord;
    std::memset(&laneRecord, 0, sizeof(laneRecord));
    SF_LIB_ConvLaneBlock(&lanes, &laneRecord);
    EXPECT_EQ(laneRecord.value22, 0x1234);
    // Lane 15 is still converted under the oversized count, with 0x02 becoming 0x04.
    EXPECT_EQ(laneRecord.laneCodes[15], 0x04);
}
