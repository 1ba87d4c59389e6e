// The 3D building list: the landmarks of one of five cities, the city chosen in a popup.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"

class Cell_3DCityList : public CellNavi {
public:
    enum { FORM = 92, POPUP_FORM = 75, POPUP_FIRST = 0x4B000000, POPUP_CLOSE = 0x4B00000B };

    Cell_3DCityList() {}
    ~Cell_3DCityList() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    int32_t GetCity() const { return City; }

protected:
    void Refresh();
    int OpenPopup();
    int ClosePopup();
    int ChooseCity(int32_t city);
    int ShowLandmark(int32_t landmark);

    int32_t City = 0;
    uint8_t PopupShown = 0;
};
