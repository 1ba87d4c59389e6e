// The style choice: the two skins as two radio buttons with a preview of the marked one;
// confirming a change loads the other skin and replaces the screen by the main map.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"

class Button;

class Cell_SelectStyle : public CellNavi {
public:
    enum { FORM = 118 };

    Cell_SelectStyle() {}
    ~Cell_SelectStyle() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    void ShowCurrentStyle();
    int OnStyleClick(uint32_t control);
    void ShowPreview();
    int OnConfirm();

private:
    Button* ButtonAt(uint32_t control);
    void Mark(uint32_t control, bool on);
    bool Marked(uint32_t control);
};
