/*
 * Offers between two and four entries, each pairing a handler that opens a cell with one that
 * labels its button. BuildItems chooses the pairs from the dealer count and the charging data. The
 * dealer and view point handlers set the shared search mode before they push their cell.
 */
#include "Cell/Tools/Cell_SpecialDataMenu.h"

#include "Lib/UILib_Common.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"
#include "Form/Components/Button.h"
#include "Lib/UILib_KeyBoard.h"
#include "platform/vkl/VKL.h"
void Cell_SpecialDataMenu::BuildItems() {
    UILib_Common& common = UILib_Common::Instance();
    items.Clear();
    // Entries appear in the order they are added, so without dealers the view points move up to
    // first place.
    if (common.DealerMenuCount > 0) items.Add(&Cell_SpecialDataMenu::OpenDealers, &Cell_SpecialDataMenu::LabelDealers);
    items.Add(&Cell_SpecialDataMenu::OpenViewPoints, &Cell_SpecialDataMenu::LabelViewPoints);
    items.Add(&Cell_SpecialDataMenu::OpenHotels, &Cell_SpecialDataMenu::LabelHotels);
    if (common.CheckPowerDataPresent()) items.Add(&Cell_SpecialDataMenu::OpenPower, &Cell_SpecialDataMenu::LabelPower);
    itemCount = items.count;
}

int Cell_SpecialDataMenu::OpenDealers() {
    // The mode is set before the push, so the new cell finds it in place. The comma drops the
    // result of PushCell and returns 0.
    UILib_Status::Instance().SearchMode = 16;
    return PushCell(37), 0;
}

int Cell_SpecialDataMenu::OpenViewPoints() {
    UILib_Status::Instance().SearchMode = 18;
    // With the key search switched on, the keyboard's input mode selects the cell: mode 0 opens
    // cell 12, mode 1 cell 13.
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
    // The caption joins the dealer name and text 751, so it cannot come from a single text id as
    // the other labels do.
    MenuForm::SetLabel(button, UILib_Common::Instance().GetDealerName() + UIText::GetText(shop, 751),
                       button->GetIcon(), true);
    button->SetImageFile(MenuForm::SkinPicture("Icn_Dealer.bmp"), 1);
    return 0;
}

int Cell_SpecialDataMenu::LabelViewPoints(uint32_t c) { return MenuForm::Label(this, c, 752, 109); }
int Cell_SpecialDataMenu::LabelHotels(uint32_t c) { return MenuForm::Label(this, c, 753, 215); }
int Cell_SpecialDataMenu::LabelPower(uint32_t c) { return MenuForm::Label(this, c, 754, 277); }
