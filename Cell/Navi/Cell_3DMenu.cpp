/*
 * Runs a short menu whose items are pairs of methods, one to open a screen and one to label the
 * button. OnCreate collects them in Menu and lays them out, and OnEvent passes clicks back to
 * Menu, which stands between the button and the method.
 */
#include "Cell/Navi/Cell_3DMenu.h"

#include "Lib/UILib_Route.h"
#include "platform/vkl/VKL.h"

namespace {
constexpr uint32_t kClick = 0x4a801;
}  // namespace

int Cell_3DMenu::OnCreate(int32_t) {
    AttachForm(FORM);
    // Emptied first, so a second OnCreate does not add the items twice.
    Menu.Clear();
    Menu.Add(&Cell_3DMenu::Open3DNavi, &Cell_3DMenu::Label3DNavi);
    // Either setting at 1 is enough; otherwise the menu has 3D navigation alone.
    if (VKL_Config_Get_Int("COMMON", "SET_3DBUILDING", 0) == 1 || VKL_Config_Get_Int("COMMON", "SET_3DBUILDING_DEF", 0) == 1)
        Menu.Add(&Cell_3DMenu::OpenBuildings, &Cell_3DMenu::LabelBuildings);
    Menu.LayOut(this, FORM);
    return 0;
}

int Cell_3DMenu::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    SetTexts();
    ShowForm(FORM, 301, 1);
    return 0;
}

int Cell_3DMenu::OnHide(int32_t) {
    HideForm(FORM, 0);
    return 0;
}

int Cell_3DMenu::OnDestroy(int32_t) {
    DetachForm();
    return 0;
}

void Cell_3DMenu::SetTexts() { MenuForm::SetFrameTexts(this, FORM, 130); }

int Cell_3DMenu::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    // Only the two item buttons that can hold an item take clicks.
    int result = 0;
    if (id == kClick && param1 <= MenuForm::ControlId(FORM, MENU_FIRST_ITEM + 1) &&
        Menu.OnClick(this, FORM, id, param1, param2, &result))
        return result;
    return CellNavi::OnEvent(id, param1, param2);
}

// The comma drops PushCell's result and returns 0.
int Cell_3DMenu::Open3DNavi() { return PushCell(72), 0; }
int Cell_3DMenu::OpenBuildings() { return PushCell(70), 0; }

int Cell_3DMenu::Label3DNavi(uint32_t c) { return MenuForm::Label(this, c, 135, 74, !UILib_Route::Instance().IsGuiding()); }

int Cell_3DMenu::LabelBuildings(uint32_t c) {
    return MenuForm::Label(this, c, 137, 73, !UILib_Route::Instance().IsGuiding());
}
