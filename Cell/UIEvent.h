// The event record of the whole interface. Inside the framework it travels as a
// value; only an event that crosses the window queue lives on the heap.
#pragma once

#include <cstdint>

#include "Cell/UIObject.h"

class UIEvent : public UIObject {
public:
    UIEvent() {}
    UIEvent(uint32_t id, uint32_t param1, uint32_t param2, int32_t kind, int32_t target)
        : id(id), param1(param1), param2(param2), kind(kind), target(target) {}
    UIEvent(const UIEvent& other) = default;
    UIEvent& operator=(const UIEvent& other) = default;

    uint32_t id = 0;
    uint32_t param1 = 0;
    uint32_t param2 = 0;
    int32_t kind = 0;     // 1 timer, 2 input/model/system/queued, 3 start
    int32_t target = -1;  // cell id; -1: offered to the screen stack from the top down
};

enum {
    UIEVENT_KIND_TIMER = 1,
    UIEVENT_KIND_INPUT = 2,
    UIEVENT_KIND_START = 3,
};
