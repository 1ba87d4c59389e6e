// A blocked area as the interface stores it (188 bytes): the square around a centre that
// route calculation avoids. The engine database keeps the bytes as they are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/edbs/EDBS_Records.h"

struct BlockedAreaRecord {
    int32_t marker0;      // 1 for a new area
    int32_t marker4;      // 0 for a new area
    int32_t left;
    int32_t bottom;
    int32_t right;
    int32_t top;
    int32_t centreX;
    int32_t centreY;
    int32_t halfSide;     // metres
    uint8_t tail[8];
    char name[128];
    uint8_t byte172;      // 127 for a new area
    uint8_t reserved173[15];
};
static_assert(sizeof(BlockedAreaRecord) == sizeof(BlockedAreaEntry), "blocked area is 188 bytes");
static_assert(offsetof(BlockedAreaRecord, left) == 8 && offsetof(BlockedAreaRecord, centreX) == 24 &&
                  offsetof(BlockedAreaRecord, halfSide) == 32 && offsetof(BlockedAreaRecord, tail) == 36 &&
                  offsetof(BlockedAreaRecord, name) == 44 && offsetof(BlockedAreaRecord, byte172) == 172,
              "blocked area layout");
