// Records the map-view engine takes from its callers: map marks, the view state, the
// screen rectangle and the displayed courses. Little-endian, no packing: every offset
// below is checked.
#pragma once

#include <cstddef>
#include <cstdint>

enum {
    VIEW_POI_MASK_WORDS = 12,     // 384 category bits
    VIEW_POI_MASK_BITS = 384,
    VIEW_MARK_ITEM_COUNT = 40,    // marks a view takes at once
    VIEW_MARK_LABEL_SIZE = 80,
    VIEW_COURSE_ROOM = 5,
};

// One map mark; the engine receives them in an array.
struct MapMarkItem {
    uint32_t kind;
    uint32_t symbol;
    int32_t x;
    int32_t y;
    uint32_t second;                     // mask 0x20000 items only
    char label[VIEW_MARK_LABEL_SIZE];    // mask 0x2 items only
    uint8_t reserved[248];
};
static_assert(sizeof(MapMarkItem) == 348, "map mark item");
static_assert(offsetof(MapMarkItem, second) == 16, "map mark item");
static_assert(offsetof(MapMarkItem, label) == 20, "map mark item");
static_assert(offsetof(MapMarkItem, reserved) == 100, "map mark item");

// Handed to the engine's view-state call; bytes not listed are left as the caller had them.
struct ViewStateBlock {
    uint8_t viewMode;        // 0
    uint8_t spare1[3];
    uint32_t scaleValue;     // 4
    uint8_t zoom;            // 8, low byte of the zoom factor
    uint8_t firstCentre;     // 9
    uint8_t secondCentre;    // 10
    uint8_t spare11;
    uint16_t rotation;       // 12
    uint8_t style;           // 14
    uint8_t direction;       // 15
    uint32_t modeWord;       // 16: 0 in 3D, else 8192
    uint16_t tilt;           // 20, part of a full turn (65536)
    uint8_t opt200000;       // 22
    uint8_t inverted1000;    // 23
    uint8_t guideSubView;    // 24
    uint8_t titleBarStyle;   // 25
    uint8_t opt4000000;      // 26
    uint8_t spare27;
};
static_assert(sizeof(ViewStateBlock) == 28, "view state block");
static_assert(offsetof(ViewStateBlock, scaleValue) == 4, "view state block");
static_assert(offsetof(ViewStateBlock, rotation) == 12, "view state block");
static_assert(offsetof(ViewStateBlock, modeWord) == 16, "view state block");
static_assert(offsetof(ViewStateBlock, tilt) == 20, "view state block");
static_assert(offsetof(ViewStateBlock, opt4000000) == 26, "view state block");

// Screen rectangle then drawing area.
struct ViewPosition {
    uint16_t screenX, screenY, screenW, screenH;
    uint16_t areaX, areaY, areaW, areaH;
};
static_assert(sizeof(ViewPosition) == 16, "position block");

// Display property 2: the courses shown.
struct ViewCourseList {
    uint32_t count;
    int32_t ids[VIEW_COURSE_ROOM];
    uint32_t changeCounter;
    uint32_t tag;   // always 4
};
static_assert(sizeof(ViewCourseList) == 32, "course list");
