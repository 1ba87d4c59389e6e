// The 3D navigation demonstration: one of six preset city routes is calculated and
// driven by the simulator on the main map.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"

class Cell_3DNavi : public CellNavi {
public:
    enum { FORM = 101, CALC_TIMEOUT_EVENT = 0x10008 };

    Cell_3DNavi() {}
    ~Cell_3DNavi() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    int StartRoute(int32_t route);

protected:
    int OnCalcDone();
    // Hands the guidance sub-view area of the main map to the guidance engine; -1 without
    // the skin's panel record.
    int HandGuidanceArea();

    uint32_t Timer = 0;
};
