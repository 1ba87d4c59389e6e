// The icon picker of an address-book entry: 24 pictures; the chosen one goes back to the
// common library when the screen goes, however it is left.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"

class UIComponent;

class Cell_SelectIcon : public CellNavi {
public:
    enum : uint32_t {
        FORM = 34,
        GO_TO_MAP = 0x22000000,
        RETURN = 0x22000001,
        ICON_0 = 0x22000002,   // 24 pictures
        HEADING = 0x2200001A,
    };
    enum { ICONS = 24 };

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    void FillIcons();
    int OnIcon(int32_t index);

private:
    UIComponent* Control(uint32_t id);

    uint16_t SelectedIcon = 0;
};
