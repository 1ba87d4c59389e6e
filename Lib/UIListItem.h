// One row of a list as the list libraries fill it for the screens: three texts, the
// codes and the two positions of the source record, and where the row came from.
#pragma once

#include <cstdint>

#include "Cell/UIString.h"

class UIListItem {
public:
    // Item kinds: where the row came from.
    enum {
        KIND_ADDRBOOK = 0,
        KIND_HISTORY = 1,
        KIND_SEARCH = 2,
        KIND_HOME = 3,
        KIND_QUICK_POINT = 4,
        KIND_BLOCKED_AREA = 5,
        KIND_CAMERA = 7,
    };

    UIListItem();   // empty texts, every code and coordinate 0

    UIString name;
    UIString address;
    UIString telephone;
    uint16_t kindCode;    // icon
    uint32_t extraWord;
    int32_t x;            // first position, 1/2560 arc-second
    int32_t y;
    int32_t x2;           // second position
    int32_t y2;
    uint32_t itemKind;
    uint8_t tail[8];      // detail bytes of the source record, carried whole
    uint32_t secondCode;
    uint8_t secondByte;

    // Charging stations: the station's texts (GBK, NUL-terminated) and values.
    struct Station {
        char operatorName[81];
        char address[101];
        char hours[51];
        char telephone[51];
        char parking[31];
        uint16_t fast, slow, free, power;
        uint8_t open;
        uint8_t values[7];   // further small values, carried whole
        uint32_t price;      // 1/100 yuan per kWh
        uint32_t brand;
        char payment[51];
    } station;
};
