// The 3D view of a landmark: the map in 3D around it, turned in 22.5-degree steps.
#pragma once

#include <cstdint>

#include "Cell/Base/Cell_ViewBase.h"

class Cell_3DView : public Cell_ViewBase {
public:
    enum { FORM = 93, NAME = 0x5D000000, TURN_LEFT = 0x5D000001, TURN_RIGHT = 0x5D000002, RETURN = 0x5D000003,
           CLOCK = 0x5D000004 };

    Cell_3DView() {}
    ~Cell_3DView() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int32_t GetClockControlId() override { return CLOCK; }

protected:
    int Turn(uint32_t step);
};
