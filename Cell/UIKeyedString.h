// A text kept under a numeric key, as screens keep lists of them (a list entry's
// id with its caption). Destroying it destroys its UIString, which checks the
// guard, so a list entry over memory that holds none stops the program too.
#pragma once

#include <cstdint>

#include "Cell/UIString.h"

struct UIKeyedString {
    uint32_t key = 0;
    UIString text;
};
