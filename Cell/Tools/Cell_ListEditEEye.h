// The driver's own safety cameras (cell 46): the list with the camera detail as its
// editor, and the switches of the camera warnings, as a whole and by camera type.
#pragma once

#include <cstdint>

#include "Cell/Tools/Cell_ListEdit.h"

class Cell_ListEditEEye : public Cell_ListEdit {
public:
    enum { CAMERA_TYPES = 5 };

    Cell_ListEditEEye();
    ~Cell_ListEditEEye() override {}

    int OnCreate(int32_t mode) override;

protected:
    void BeforeForm() override;
    bool RefreshesClock() override { return false; }
    bool OnOwnControl(uint32_t id) override;
    void FillOwn(int32_t row, bool named) override;
    void EmptyOwn() override;
    void OwnTexts() override;

private:
    void ShowSwitches();
    void SetIcon(uint32_t id, int32_t icon);

    uint8_t TypeFlags = 0;      // bit i: warnings for camera type i + 1
    uint8_t WarningsOn = 0;
};
