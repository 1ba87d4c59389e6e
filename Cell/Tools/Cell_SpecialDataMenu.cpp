#include "Cell/Tools/Cell_SpecialDataMenu.h"

#include "Lib/UILib_Common.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"
#include "Form/Components/Button.h"
#include "Lib/UILib_KeyBoard.h"
#include "platform/vkl/VKL.h"
namespace {
constexpr uint32_t kClick = 0x4a801;
}  // namespace

int Cell_SpecialDataMenu::OnCreate(int32_t) {
    AttachForm(FORM);
    BuildItems();
    return 0;
}

int Cell_SpecialDataMenu::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    MenuForm::Show(this, FORM, true);
    return 0;
}

int Cell_SpecialDataMenu::OnHide(int32_t) {
    if (IsVisible()) HideForm(FORM, 0);
    return 0;
}

int Cell_SpecialDataMenu::OnDestroy(int32_t) {
    DetachForm();
    return 0;
}

void Cell_SpecialDataMenu::SetTexts() {
    MenuForm::SetFrameTexts(this, FORM, 750);
    FillButtons();
}

int Cell_SpecialDataMenu::RunItem(uint32_t controlId) {
    int result = 0;
    items.Click(this, FORM, controlId, &result);
    return result;
}

int Cell_SpecialDataMenu::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    int result = 0;
    if (id == kClick && items.OnClick(this, FORM, id, param1, param2, &result)) return result;
    return CellNavi::OnEvent(id, param1, param2) ? 1 : 0;
}

void Cell_SpecialDataMenu::BuildItems() {
    UILib_Common& common = UILib_Common::Instance();
    items.Clear();
    if (common.DealerMenuCount > 0) items.Add(&Cell_SpecialDataMenu::OpenDealers, &Cell_SpecialDataMenu::LabelDealers);
    items.Add(&Cell_SpecialDataMenu::OpenViewPoints, &Cell_SpecialDataMenu::LabelViewPoints);
    items.Add(&Cell_SpecialDataMenu::OpenHotels, &Cell_SpecialDataMenu::LabelHotels);
    if (common.CheckPowerDataPresent()) items.Add(&Cell_SpecialDataMenu::OpenPower, &Cell_SpecialDataMenu::LabelPower);
    itemCount = items.count;
}

int Cell_SpecialDataMenu::OpenDealers() {
    UILib_Status::Instance().SearchMode = 16;
    return PushCell(37), 0;
}

int Cell_SpecialDataMenu::OpenViewPoints() {
    UILib_Status::Instance().SearchMode = 18;
    if (VKL_Config_Get_Int("COMMON", "FUNC_SRCH_VIEWPOINT_BY_KEY", 0) == 1)
        return PushCell(12 + UILib_KeyBoard::Instance().GetInputMode()), 0;
    return PushCell(33), 0;
}

int Cell_SpecialDataMenu::OpenHotels() { return PushCell(40), 0; }
int Cell_SpecialDataMenu::OpenPower() { return PushCell(41), 0; }

int Cell_SpecialDataMenu::LabelDealers(uint32_t c) {
    Button* button = MenuForm::ButtonOf(this, c);
    if (!button) return 0;
    UIString shop;
    MenuForm::SetLabel(button, UILib_Common::Instance().GetDealerName() + UIText::GetText(shop, 751),
                       button->GetIcon(), true);
    button->SetImageFile(MenuForm::SkinPicture("Icn_Dealer.bmp"), 1);
    return 0;
}

int Cell_SpecialDataMenu::LabelViewPoints(uint32_t c) { return MenuForm::Label(this, c, 752, 109); }
int Cell_SpecialDataMenu::LabelHotels(uint32_t c) { return MenuForm::Label(this, c, 753, 215); }
int Cell_SpecialDataMenu::LabelPower(uint32_t c) { return MenuForm::Label(this, c, 754, 277); }
