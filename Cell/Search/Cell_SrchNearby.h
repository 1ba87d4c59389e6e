// The nearby search menu (cell 23): the top-level categories around a centre (map centre,
// vehicle, destination, along the route), a keyword search and the full category choice.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"

class UILib_CateMenu;

class Cell_SrchNearby : public CellNavi {
public:
    enum : uint32_t {
        FORM = 80,
        CENTRE_FORM = 76,
        KEYWORD = 0x50000000,
        GO_TO_MAP = 0x50000001,
        RETURN = 0x50000002,
        CENTRE = 0x50000003,
        HEADING = 0x50000004,
        CATEGORY_0 = 0x50020000,   // 11
        MORE = 0x5002000B,
        CENTRE_0 = 0x4C000000,     // 4
        CENTRE_CLOSE = 0x4C000009,
        CATEGORIES = 11,
    };

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    void SetTexts() override;

    void FillCentreMenu();
    void OpenCentreMenu();
    void OnCentreChosen(uint32_t centre);
    void OnCategory(int32_t index);
    void OnKeywordSearch();

    uint32_t GetCentre() const { return Centre; }

private:
    UILib_CateMenu* Library = nullptr;
    uint32_t Centre = 0;
    uint8_t CentreMenuShown = 0;
};
