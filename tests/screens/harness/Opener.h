// A screen below the one under test: pushes the cell of OPEN's first parameter, as the
// screen that opens it would, inside an event.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"

class Opener : public CellNavi {
public:
    enum : uint32_t { OPEN = 0x2FFF2 };
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id == OPEN) return PushCell(static_cast<int32_t>(p1)), 0;
        return CellNavi::OnEvent(id, p1, p2);
    }
};
