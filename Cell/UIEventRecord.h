// The three words that screens and timers hand to the posting and queueing calls.
#pragma once

#include <cstdint>

struct UIEventRecord {
    uint32_t id;
    uint32_t param1;
    uint32_t param2;
};
