#include "Cell/Tools/Cell_FirstAidMenu.h"

#include "Lib/UILib_Common.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"
#include "Form/Components/Button.h"

namespace {
constexpr uint32_t kClick = 0x4a801;
}  // namespace

int Cell_FirstAidMenu::OnCreate(int32_t) {
    AttachForm(FORM);
    BuildItems();
    return 0;
}

int Cell_FirstAidMenu::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    MenuForm::Show(this, FORM, true);
    return 0;
}

int Cell_FirstAidMenu::OnHide(int32_t) {
    if (IsVisible()) HideForm(FORM, 0);
    return 0;
}

int Cell_FirstAidMenu::OnDestroy(int32_t) {
    DetachForm();
    return 0;
}

void Cell_FirstAidMenu::SetTexts() {
    MenuForm::SetFrameTexts(this, FORM, 710);
    FillButtons();
}

int Cell_FirstAidMenu::RunItem(uint32_t controlId) {
    int result = 0;
    items.Click(this, FORM, controlId, &result);
    return result;
}

int Cell_FirstAidMenu::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    int result = 0;
    if (id == kClick && items.OnClick(this, FORM, id, param1, param2, &result)) return result;
    return CellNavi::OnEvent(id, param1, param2) ? 1 : 0;
}

void Cell_FirstAidMenu::BuildItems() {
    items.Clear();
    items.Add(&Cell_FirstAidMenu::OpenSuccor, &Cell_FirstAidMenu::LabelSuccor);
    items.Add(&Cell_FirstAidMenu::OpenInsurance, &Cell_FirstAidMenu::LabelInsurance);
    items.Add(&Cell_FirstAidMenu::OpenSpareWheel, &Cell_FirstAidMenu::LabelSpareWheel);
    itemCount = items.count;
}

int Cell_FirstAidMenu::OpenSuccor() { return PushCell(83), 0; }
int Cell_FirstAidMenu::OpenInsurance() { return PushCell(84), 0; }

int Cell_FirstAidMenu::OpenSpareWheel() {
    UILib_Common::Instance().RescuePage = 1;
    return PushCell(82), 0;
}

int Cell_FirstAidMenu::LabelSuccor(uint32_t c) { return MenuForm::Label(this, c, 711, 216); }
int Cell_FirstAidMenu::LabelInsurance(uint32_t c) { return MenuForm::Label(this, c, 712, 217); }
int Cell_FirstAidMenu::LabelSpareWheel(uint32_t c) { return MenuForm::Label(this, c, 714, 218); }
