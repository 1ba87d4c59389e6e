// The category search menu (cell 22): first-level category tabs (four a page, after the
// often-used tab), the categories of the chosen tab five a page, and the area searched.
#pragma once

#include <cstdint>

#include "Cell/Search/CateScreen.h"

class Cell_SrchByCate : public CateScreen {
public:
    enum : uint32_t {
        FORM = 81,
        POPUP_FORM = 75,
        RECENT_AREAS = 0x51000002,
        GO_TO_MAP = 0x51000003,
        RETURN = 0x51000004,
        AREA = 0x51000005,
        HEADING = 0x5100000A,
        ROW_0 = 0x51020000,
        OFTEN_TAB = 0x51020005,
        TAB_0 = 0x51020006,
        POPUP_0 = 0x4B000000,
        POPUP_MORE = 0x4B000004,
        POPUP_CLOSE = 0x4B00000B,
    };

    Cell_SrchByCate();

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    void SetTexts() override;

    void OnCategory(int32_t index);
    void OpenAreaPopup();
    void OnAreaPopupItem(int32_t item);

private:
    void ShowArea();
    uint8_t ListPopupShown = 0;
    uint8_t AreaPopupOpen = 0;
};
