// The blocked-day choice: seven check boxes over the day mask that the entry editor left
// in the common library; Confirm hands the mask back there.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"

class Cell_SelectBlockedDay : public CellNavi {
public:
    enum { FORM = 107 };

    Cell_SelectBlockedDay() {}
    ~Cell_SelectBlockedDay() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    uint8_t GetMask() const { return Mask; }

protected:
    void Refresh();

    uint8_t Mask = 0;   // bit 0 Sunday, bits 1 to 6 Monday to Saturday
};
