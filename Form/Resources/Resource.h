// Base of the skin's table objects: a cursor over one record table.
#pragma once

#include <cstdint>

#include "Cell/UIFW.h"

// Rectangle handed to the image draws: {x, y, width, height}.
struct ResourceRect {
    int16_t x;
    int16_t y;
    int16_t width;
    int16_t height;
};

enum {
    RESOURCE_KIND_PLAIN = 0,
    RESOURCE_KIND_BITMAP = 1,
    RESOURCE_KIND_TEXT_STYLE = 2,
    RESOURCE_KIND_TEXT_ALIGN = 3,
    RESOURCE_KIND_PARAM = 4,
    RESOURCE_KIND_THREE_PART = 5,
    RESOURCE_KIND_PATTERN = 9,
    RESOURCE_KIND_PALETTE = 10,
    RESOURCE_KIND_LIST = 11,
};

class Resource : public UIObject {
public:
    ~Resource() override {}
    virtual int GetKind() const { return RESOURCE_KIND_PLAIN; }
    virtual int32_t GetValue() const { return -1; }
};
