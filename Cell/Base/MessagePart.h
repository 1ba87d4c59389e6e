// One part of a composed message: a text of the text table, or inline text when the id is 0.
#pragma once

#include <cstdint>
#include <vector>

#include "Cell/UIString.h"

struct MessagePart {
    uint32_t textId = 0;
    UIString text;
};

typedef std::vector<MessagePart> MessageParts;
