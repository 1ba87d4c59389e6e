// Fixed-size records that the service layer converts between the interface's and
// the engines' layouts. Course records live with the engine database.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/edbs/EDBS_Records.h"

enum { SF_TEXT_SIZE = 128, SF_LANE_MAX = 16 };

// One destination-edit slot (slot 0 is the start point). Not the engine
// database's course point: another record, converted field by field.
struct RoutePoint {
    uint32_t kind;          // nonzero: the slot holds a point
    uint32_t slotIndex;     // 0..5
    uint32_t valid;
    uint32_t passed;
    uint32_t opaque16;
    uint32_t flags;         // 0x08: the kept start point
    int32_t x;
    int32_t y;
    int32_t roadX;
    int32_t roadY;
    char name[SF_TEXT_SIZE];
    char text2[SF_TEXT_SIZE];
    uint16_t conditionFlags;
    uint16_t reserved298;
    uint32_t extraWord;
    uint16_t historyValue;
    uint16_t reserved306;
};
static_assert(sizeof(RoutePoint) == 308, "RoutePoint is 308 bytes");
static_assert(offsetof(RoutePoint, slotIndex) == 4 && offsetof(RoutePoint, valid) == 8 &&
                  offsetof(RoutePoint, passed) == 12 && offsetof(RoutePoint, flags) == 20 &&
                  offsetof(RoutePoint, x) == 24 && offsetof(RoutePoint, roadY) == 36 &&
                  offsetof(RoutePoint, name) == 40 && offsetof(RoutePoint, text2) == 168 &&
                  offsetof(RoutePoint, conditionFlags) == 296 && offsetof(RoutePoint, extraWord) == 300 &&
                  offsetof(RoutePoint, historyValue) == 304,
              "RoutePoint layout");

// Route summary of a section: the engine database's 20-byte summary, handed on
// whole (four words and two bytes), so the service layer takes its layout.
typedef EDBS_SectionSummary RouteSummary;
static_assert(sizeof(RouteSummary) == 20 && offsetof(RouteSummary, byte16) == 16 &&
                  offsetof(RouteSummary, byte17) == 17,
              "RouteSummary layout");

// Condition record: entry i for course type i.
struct RouteConditionRecord {
    EDBS_ConditionEntry entries[4];
};
static_assert(sizeof(RouteConditionRecord) == 64, "condition record is 64 bytes");

// Guide item as the guidance engine gives it. The three attached buffers are
// 32-bit handles (0: none), resolved by the caller.
struct UG_GuideItem {
    uint32_t words[3];
    uint32_t flags;
    uint8_t data16[SF_TEXT_SIZE];
    uint32_t pointType;
    uint32_t words148[4];
    uint32_t validity;          // 1..4
    uint32_t attachedWord;      // handle of one word
    uint32_t attachedB;         // handle of two 128-byte texts
    uint32_t attachedA;         // handle of two 128-byte texts
    char text180[SF_TEXT_SIZE];
    uint8_t data308[SF_TEXT_SIZE];
    uint8_t opaque436[12];
};
static_assert(sizeof(UG_GuideItem) == 448, "engine guide item is 448 bytes");
static_assert(offsetof(UG_GuideItem, flags) == 12 && offsetof(UG_GuideItem, data16) == 16 &&
                  offsetof(UG_GuideItem, pointType) == 144 && offsetof(UG_GuideItem, words148) == 148 &&
                  offsetof(UG_GuideItem, validity) == 164 && offsetof(UG_GuideItem, attachedWord) == 168 &&
                  offsetof(UG_GuideItem, attachedB) == 172 && offsetof(UG_GuideItem, attachedA) == 176 &&
                  offsetof(UG_GuideItem, text180) == 180 && offsetof(UG_GuideItem, data308) == 308,
              "engine guide item layout");

// What the attached buffers of one engine guide item resolve to (null: absent).
struct UG_GuideItemAttach {
    const uint32_t* word;       // attachedWord
    const char* textsB;         // attachedB: 2 x 128 bytes
    const char* textsA;         // attachedA: 2 x 128 bytes
};

// Guide item as the interface reads it.
struct GuideItemInfo {
    uint32_t words[3];
    uint32_t flags;
    uint8_t data16[SF_TEXT_SIZE];
    char text144[SF_TEXT_SIZE];
    char text272[SF_TEXT_SIZE];
    uint8_t data400[SF_TEXT_SIZE];
    uint16_t category;
    uint16_t reserved530;
    uint32_t words532[4];
    uint32_t validity;
    uint32_t attachedWord;
    char text556[SF_TEXT_SIZE];
    char text684[SF_TEXT_SIZE];
    uint8_t opaque812[12];
};
static_assert(sizeof(GuideItemInfo) == 824, "guide item is 824 bytes");
static_assert(offsetof(GuideItemInfo, text144) == 144 && offsetof(GuideItemInfo, text272) == 272 &&
                  offsetof(GuideItemInfo, data400) == 400 && offsetof(GuideItemInfo, category) == 528 &&
                  offsetof(GuideItemInfo, words532) == 532 && offsetof(GuideItemInfo, validity) == 548 &&
                  offsetof(GuideItemInfo, attachedWord) == 552 && offsetof(GuideItemInfo, text556) == 556 &&
                  offsetof(GuideItemInfo, text684) == 684,
              "guide item layout");

// Guide-list entry as the guidance engine gives it.
struct UG_GuideListEntry {
    uint32_t word0;
    uint32_t flagsA;
    uint32_t flagsB;
    uint32_t routePosition;
    uint32_t word16;
    uint32_t word20;
    uint32_t word24;
    uint8_t byte28;
    uint8_t code;
    uint8_t pointType;
    uint8_t byte31;
    uint32_t word32;
    uint32_t word36;
    uint32_t word40;
    char texts[4][SF_TEXT_SIZE];   // at 44, 172, 300, 428
};
static_assert(sizeof(UG_GuideListEntry) == 556, "engine guide-list entry is 556 bytes");
static_assert(offsetof(UG_GuideListEntry, routePosition) == 12 && offsetof(UG_GuideListEntry, code) == 29 &&
                  offsetof(UG_GuideListEntry, pointType) == 30 && offsetof(UG_GuideListEntry, word32) == 32 &&
                  offsetof(UG_GuideListEntry, word40) == 40 && offsetof(UG_GuideListEntry, texts) == 44,
              "engine guide-list entry layout");

// Guide-list entry as the interface reads it.
struct GuideListEntry {
    uint32_t word0;
    uint32_t flag;
    uint32_t remaining;
    uint32_t word12;
    uint32_t word16;
    uint32_t word20;
    uint16_t category;
    uint16_t reserved26;
    uint32_t word28;
    uint32_t word32;
    uint32_t word36;
    char texts[4][SF_TEXT_SIZE];   // at 40, 168, 296, 424
};
static_assert(sizeof(GuideListEntry) == 552, "guide-list entry is 552 bytes");
static_assert(offsetof(GuideListEntry, remaining) == 8 && offsetof(GuideListEntry, category) == 24 &&
                  offsetof(GuideListEntry, word28) == 28 && offsetof(GuideListEntry, texts) == 40,
              "guide-list entry layout");

// Lane notice of the guidance engine (from its offset 16).
struct UG_LaneLane {
    uint8_t code;
    uint8_t opaque[7];
};
struct UG_LaneBlock {
    uint8_t byte0;
    uint8_t laneCount;
    uint8_t opaque2[18];
    uint16_t value20;
    UG_LaneLane lanes[SF_LANE_MAX];
};
static_assert(sizeof(UG_LaneBlock) == 150 && offsetof(UG_LaneBlock, value20) == 20 &&
                  offsetof(UG_LaneBlock, lanes) == 22 && sizeof(UG_LaneLane) == 8,
              "engine lane block layout");

// Lane record of the guidance information.
struct LaneRecord {
    uint8_t head[22];
    uint16_t value22;
    uint16_t laneCodes[SF_LANE_MAX];
};
static_assert(sizeof(LaneRecord) == 56 && offsetof(LaneRecord, value22) == 22 &&
                  offsetof(LaneRecord, laneCodes) == 24,
              "lane record layout");

// Small notice records of the guidance engine and their service forms.
struct UG_NoticeRecord {
    uint32_t words[3];
};
struct GuideNoticeRecord {
    uint32_t word0;
    uint32_t state;
    uint32_t word8;
    uint32_t value12;
    uint32_t value16;
};
static_assert(sizeof(UG_NoticeRecord) == 12 && sizeof(GuideNoticeRecord) == 20 &&
                  offsetof(GuideNoticeRecord, state) == 4 && offsetof(GuideNoticeRecord, value12) == 12,
              "notice record layout");

struct MarkRecord16 {
    uint32_t words[4];
};
struct MarkRecord12 {
    uint32_t words[3];
};
static_assert(sizeof(MarkRecord16) == 16 && sizeof(MarkRecord12) == 12, "mark record sizes");

// Simulator state: the engine's byte 0 and word at 4, and the service's 20-byte form.
struct MM_SimulatorInfo {
    uint8_t byte0;
    uint8_t reserved[3];
    uint32_t state;
};
struct DSInfoRecord {
    uint8_t byte0;
    uint8_t reserved[7];
    uint32_t state;
    uint32_t reserved12[2];
};
static_assert(sizeof(MM_SimulatorInfo) == 8 && offsetof(MM_SimulatorInfo, state) == 4 &&
                  sizeof(DSInfoRecord) == 20 && offsetof(DSInfoRecord, state) == 8,
              "simulator info layout");
