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
