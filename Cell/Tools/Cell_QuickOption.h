// The quick-operation choice: up to seven of the eleven operations of the quick menu,
// kept as a mask in the UI settings block.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"

class Cell_QuickOption : public CellNavi {
public:
    enum { FORM = 114, OPERATIONS = 11, MAX_CHOSEN = 7, DEFAULT_MASK = 63 };

    Cell_QuickOption() {}
    ~Cell_QuickOption() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    uint32_t GetMask() const { return Mask; }

protected:
    void Refresh();
    int StoreMask(uint32_t mask);

    uint32_t Mask = 0;     // bit i: operation i chosen
    uint32_t Chosen = 0;
};
