// What the tool menus share: a table of items on one menu form with its heading text,
// GoToMap and Return; the screen names its items (BuildItems) and their actions and labels.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Cell/Navi/MenuForm.h"
#include "Cell/Navi/MenuPattern.h"

template <class Screen, int32_t Form, uint32_t HeadingText>
class ItemMenuScreen : public CellNavi {
public:
    enum : int32_t { FORM = Form };

    int OnCreate(int32_t) override {
        AttachForm(Form);
        Self()->BuildItems();
        return 0;
    }
    int OnShow(int32_t) override {
        if (!IsVisible()) return 0;
        MenuForm::Show(this, Form, true);
        return 0;
    }
    int OnHide(int32_t) override {
        if (IsVisible()) HideForm(Form, 0);
        return 0;
    }
    int OnDestroy(int32_t) override {
        DetachForm();
        return 0;
    }
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override {
        int result = 0;
        if (id == kClick && items.OnClick(Self(), Form, id, param1, param2, &result)) return result;
        return CellNavi::OnEvent(id, param1, param2) ? 1 : 0;
    }
    void SetTexts() override {
        MenuForm::SetFrameTexts(this, Form, HeadingText);
        FillButtons();
    }

    void FillButtons() { items.LayOut(Self(), Form); }
    int RunItem(uint32_t controlId) {
        int result = 0;
        items.Click(Self(), Form, controlId, &result);
        return result;
    }

protected:
    static constexpr uint32_t kClick = 0x4a801;

    Screen* Self() { return static_cast<Screen*>(this); }

    MenuPattern<Screen> items;
    uint32_t itemCount = 0;
};
