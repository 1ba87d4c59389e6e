// The 128-byte condition block of the nearby and charging-station searches, laid out as the
// search service reads it: for the nearby search words A and B are the centre and word C the
// radius; for the charging stations word A is the area and the low half of word C the brand.
#pragma once

#include <cstddef>
#include <cstdint>

struct NearbyCondition {
    char text[100];
    uint32_t wordA;          // 100
    uint32_t wordB;          // 104
    uint16_t categoryCode;   // 108
    uint16_t secondCode;     // 110
    uint32_t wordC;          // 112
    uint32_t wordD;          // 116
    uint32_t wordE;          // 120
    uint32_t mode;           // 124: 0 list, 1 detail list
};
static_assert(sizeof(NearbyCondition) == 128, "nearby condition is 128 bytes");
static_assert(offsetof(NearbyCondition, wordA) == 100 && offsetof(NearbyCondition, categoryCode) == 108 &&
                  offsetof(NearbyCondition, wordC) == 112 && offsetof(NearbyCondition, mode) == 124,
              "nearby condition layout");

// The same 128 bytes as the charging-station lists fill them; with the word after them they
// are the 132 bytes the charging search takes.
struct PowerCondition {
    char keyword[100];
    int32_t areaCode;        // 100
    int32_t radius;          // 104: metres around the centre
    int32_t word108;         // 108: 50000
    uint16_t categoryCode;   // 112
    uint16_t kept114;        // 114
    int32_t centreX;         // 116
    int32_t centreY;         // 120
    int32_t searchKind;      // 124: 0 around the centre, 1 along the route, 2 the whole area
};
static_assert(sizeof(PowerCondition) == sizeof(NearbyCondition), "the charging condition is 128 bytes");
static_assert(offsetof(PowerCondition, areaCode) == 100 && offsetof(PowerCondition, categoryCode) == 112 &&
                  offsetof(PowerCondition, centreX) == 116 && offsetof(PowerCondition, searchKind) == 124,
              "charging condition layout");
