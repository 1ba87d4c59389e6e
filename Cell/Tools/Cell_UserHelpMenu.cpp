/*
 * Offers six fixed entries: five open the same help cell at different sections, and the sixth
 * opens the answers cell. Neither cell receives an argument; the section or page is left in
 * UILib_Common before the push. BuildItems pairs each opening handler with the one that labels its
 * button.
 */
#include "Cell/Tools/Cell_UserHelpMenu.h"

#include "Lib/UILib_Common.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"
#include "Form/Components/Button.h"

void Cell_UserHelpMenu::BuildItems() {
    items.Clear();
    items.Add(&Cell_UserHelpMenu::OpenMapBrowsing, &Cell_UserHelpMenu::LabelMapBrowsing);
    items.Add(&Cell_UserHelpMenu::OpenMapGuidance, &Cell_UserHelpMenu::LabelMapGuidance);
    items.Add(&Cell_UserHelpMenu::OpenBasicFunctions, &Cell_UserHelpMenu::LabelBasicFunctions);
    items.Add(&Cell_UserHelpMenu::OpenService, &Cell_UserHelpMenu::LabelService);
    items.Add(&Cell_UserHelpMenu::OpenQuickManual, &Cell_UserHelpMenu::LabelQuickManual);
    items.Add(&Cell_UserHelpMenu::OpenQuestions, &Cell_UserHelpMenu::LabelQuestions);
    itemCount = items.count;
}

// HelpPage must be written before the push, so that cell 74 finds the wanted section. The sections
// run from 0 to 4 in the order of the menu.
int Cell_UserHelpMenu::OpenSection(int32_t section) {
    UILib_Common::Instance().HelpPage = section;
    return PushCell(74), 0;
}

int Cell_UserHelpMenu::OpenMapBrowsing() { return OpenSection(0); }
int Cell_UserHelpMenu::OpenMapGuidance() { return OpenSection(1); }
int Cell_UserHelpMenu::OpenBasicFunctions() { return OpenSection(2); }
int Cell_UserHelpMenu::OpenService() { return OpenSection(3); }
int Cell_UserHelpMenu::OpenQuickManual() { return OpenSection(4); }

int Cell_UserHelpMenu::OpenQuestions() {
    // Page 1 selects the questions; the tool menu opens the same cell with page 0 for the traffic
    // regulations.
    UILib_Common::Instance().AnswerPage = 1;
    return PushCell(76), 0;
}

int Cell_UserHelpMenu::LabelMapBrowsing(uint32_t c) { return MenuForm::Label(this, c, 701, 90); }
int Cell_UserHelpMenu::LabelMapGuidance(uint32_t c) { return MenuForm::Label(this, c, 702, 89); }
int Cell_UserHelpMenu::LabelBasicFunctions(uint32_t c) { return MenuForm::Label(this, c, 703, 88); }
int Cell_UserHelpMenu::LabelQuickManual(uint32_t c) { return MenuForm::Label(this, c, 705, 91); }
int Cell_UserHelpMenu::LabelQuestions(uint32_t c) { return MenuForm::Label(this, c, 706, 213); }

int Cell_UserHelpMenu::LabelService(uint32_t c) {
    Button* button = MenuForm::ButtonOf(this, c);
    if (!button) return 0;
    UIString service;
    // The service name is joined with text 129, so the label is composed here rather than taken
    // from one text id.
    MenuForm::SetLabel(button, UILib_Common::Instance().GetServiceName() + UIText::GetText(service, 129),
                       button->GetIcon(), true);
    button->SetImageFile(MenuForm::SkinPicture("Icn_Service.bmp"), 1);
    return 0;
}
