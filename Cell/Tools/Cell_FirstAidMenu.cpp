/*
 * Builds a three-entry menu in which each entry pairs a method that opens a cell with one that
 * labels its control.
 */
#include "Cell/Tools/Cell_FirstAidMenu.h"

#include "Lib/UILib_Common.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"
#include "Form/Components/Button.h"

void Cell_FirstAidMenu::BuildItems() {
    // Clearing first keeps a repeated build from doubling the entries; the count is copied once
    // all are added.
    items.Clear();
    items.Add(&Cell_FirstAidMenu::OpenSuccor, &Cell_FirstAidMenu::LabelSuccor);
    items.Add(&Cell_FirstAidMenu::OpenInsurance, &Cell_FirstAidMenu::LabelInsurance);
    items.Add(&Cell_FirstAidMenu::OpenSpareWheel, &Cell_FirstAidMenu::LabelSpareWheel);
    itemCount = items.count;
}

int Cell_FirstAidMenu::OpenSuccor() { return PushCell(83), 0; }
int Cell_FirstAidMenu::OpenInsurance() { return PushCell(84), 0; }

int Cell_FirstAidMenu::OpenSpareWheel() {
    // Set before the push, so the opened cell can already read it.
    UILib_Common::Instance().RescuePage = 1;
    return PushCell(82), 0;
}

int Cell_FirstAidMenu::LabelSuccor(uint32_t c) { return MenuForm::Label(this, c, 711, 216); }
int Cell_FirstAidMenu::LabelInsurance(uint32_t c) { return MenuForm::Label(this, c, 712, 217); }
int Cell_FirstAidMenu::LabelSpareWheel(uint32_t c) { return MenuForm::Label(this, c, 714, 218); }
