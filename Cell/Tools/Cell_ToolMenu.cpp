/*
 * Builds a menu of five fixed entries and up to two update entries that depend on the
 * configuration. Each entry pairs a handler that pushes a cell with one that labels the button,
 * and the buttons follow the order of the list. SetTexts writes the frame, then a composed
 * heading, and fills the buttons last.
 */
#include "Cell/Tools/Cell_ToolMenu.h"

#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Lib/UILib_Common.h"
#include "Lib/UIText.h"
#include "platform/vkl/VKL.h"

namespace {
// A switch of the configuration is on only at exactly 1.
bool Switch(const char* key) { return VKL_Config_Get_Int("COMMON", key, 0) == 1; }
}  // namespace

void Cell_ToolMenu::BuildItems() {
    // Clearing first keeps a second build from doubling the entries. With both switches off,
    // traffic regulation is the third entry; with both on, it is the fifth.
    items.Clear();
    items.Add(&Cell_ToolMenu::OpenSpecialData, &Cell_ToolMenu::LabelSpecialData);
    items.Add(&Cell_ToolMenu::OpenHelp, &Cell_ToolMenu::LabelHelp);
    if (Switch("FUNC_INCREMENT")) items.Add(&Cell_ToolMenu::OpenIncrement, &Cell_ToolMenu::LabelIncrement);
    if (Switch("FUNC_UPGRADE")) items.Add(&Cell_ToolMenu::OpenUpgrade, &Cell_ToolMenu::LabelUpgrade);
    items.Add(&Cell_ToolMenu::OpenTrafficRegulation, &Cell_ToolMenu::LabelTrafficRegulation);
    items.Add(&Cell_ToolMenu::OpenFirstAid, &Cell_ToolMenu::LabelFirstAid);
    items.Add(&Cell_ToolMenu::OpenBackup, &Cell_ToolMenu::LabelBackup);
    // The count is copied after the last Add, so it includes the optional entries.
    itemCount = items.count;
}

void Cell_ToolMenu::SetTexts() {
    // The frame texts go first, so that the composed heading set below is the one that stays.
    MenuForm::SetFrameTexts(this, FORM, 129);
    // The heading is the service name with "Service" after it, no space between.
    Form* form = GetForm(FORM);
    // A missing form or heading control only skips the heading; the buttons are still filled.
    UIComponent* heading = form ? form->FindChild(MenuForm::ControlId(FORM, MENU_HEADING)) : nullptr;
    UIString service;
    if (heading && heading->AsLabel())
        heading->AsLabel()->SetText(UILib_Common::Instance().GetServiceName() + UIText::GetText(service, 129), 1);
    FillButtons();
}

int Cell_ToolMenu::OpenSpecialData() { return PushCell(89), 0; }
int Cell_ToolMenu::OpenHelp() { return PushCell(73), 0; }
int Cell_ToolMenu::OpenIncrement() { return PushCell(65), 0; }
int Cell_ToolMenu::OpenUpgrade() { return PushCell(66), 0; }

int Cell_ToolMenu::OpenTrafficRegulation() {
    // Cell 76 is shared with the help menu's questions entry, which sets AnswerPage to 1. The page
    // must therefore be set before each push, or the last value used would remain.
    UILib_Common::Instance().AnswerPage = 0;
    return PushCell(76), 0;
}

int Cell_ToolMenu::OpenFirstAid() { return PushCell(81), 0; }
int Cell_ToolMenu::OpenBackup() { return PushCell(91), 0; }

int Cell_ToolMenu::LabelSpecialData(uint32_t c) { return MenuForm::Label(this, c, 161, 240); }
int Cell_ToolMenu::LabelHelp(uint32_t c) { return MenuForm::Label(this, c, 154, 87); }
int Cell_ToolMenu::LabelIncrement(uint32_t c) { return MenuForm::Label(this, c, 155, 92); }
int Cell_ToolMenu::LabelUpgrade(uint32_t c) { return MenuForm::Label(this, c, 156, 116); }
int Cell_ToolMenu::LabelTrafficRegulation(uint32_t c) { return MenuForm::Label(this, c, 159, 212); }
int Cell_ToolMenu::LabelFirstAid(uint32_t c) { return MenuForm::Label(this, c, 160, 211); }
int Cell_ToolMenu::LabelBackup(uint32_t c) { return MenuForm::Label(this, c, 763, 263); }
