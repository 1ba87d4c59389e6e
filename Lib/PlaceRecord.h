// The 788-byte place record that the list libraries copy a page into for screens that
// read whole pages (GetPageItems). Texts are NUL-terminated GBK.
#pragma once

#include <cstddef>
#include <cstdint>

struct PlaceRecord {
    char name[129];
    char address[129];
    char telephone[101];
    uint8_t flag;          // 359
    int32_t x;             // 360
    int32_t y;
    uint16_t kindCode;     // 368
    uint8_t reserved370[2];
    uint32_t areaCode;     // 372
    uint8_t reserved376[4];
    uint32_t word380;
    uint32_t word384;
    uint32_t word388;      // roads: non-zero when the road has crossroads
    uint32_t word392;
    uint8_t tail[8];       // 396
    uint32_t secondCode;   // 404
    uint8_t secondByte;    // 408
    uint8_t reserved409[379];
};
static_assert(sizeof(PlaceRecord) == 788, "place record is 788 bytes");
static_assert(offsetof(PlaceRecord, address) == 129 && offsetof(PlaceRecord, telephone) == 258 &&
                  offsetof(PlaceRecord, flag) == 359 && offsetof(PlaceRecord, x) == 360 &&
                  offsetof(PlaceRecord, kindCode) == 368 && offsetof(PlaceRecord, areaCode) == 372 &&
                  offsetof(PlaceRecord, word380) == 380 && offsetof(PlaceRecord, word384) == 384 &&
                  offsetof(PlaceRecord, word392) == 392 && offsetof(PlaceRecord, tail) == 396 &&
                  offsetof(PlaceRecord, secondCode) == 404 && offsetof(PlaceRecord, secondByte) == 408,
              "place record layout");
