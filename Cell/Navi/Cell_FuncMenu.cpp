/*
 * Runs a menu screen that registers pairs of an action and a label method in Menu at create and
 * offers each click to that menu before the base class sees it. The actions push another cell,
 * except the quit entry, which asks a question first. Beside the menu, the methods share one timer
 * handle, Timer, which is nonzero while the return to cell 2 is pending. Show, hide, GPS state
 * events and the quit question arm or kill that timer, so its handle must be cleared whenever it
 * is killed.
 */
#include "Cell/Navi/Cell_FuncMenu.h"

#include "Form/Components/Button.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"

namespace {
constexpr uint32_t kClick = 0x4a801, kGpsStateEvent = 0x3011B;
constexpr int32_t kNoFix = 49;
constexpr uint32_t kAutoReturnMs = 60000;
}  // namespace

int Cell_FuncMenu::OnCreate(int32_t) {
    AttachForm(FORM);
    // Without the clear, a second create of the same object would add the eight entries again.
    Menu.Clear();
    Menu.Add(&Cell_FuncMenu::OpenRoutePlan, &Cell_FuncMenu::LabelRoutePlan);
    Menu.Add(&Cell_FuncMenu::OpenAddressBook, &Cell_FuncMenu::LabelAddressBook);
    Menu.Add(&Cell_FuncMenu::OpenHistory, &Cell_FuncMenu::LabelHistory);
    Menu.Add(&Cell_FuncMenu::OpenService, &Cell_FuncMenu::LabelService);
    Menu.Add(&Cell_FuncMenu::Open3DDemo, &Cell_FuncMenu::Label3DDemo);
    Menu.Add(&Cell_FuncMenu::OpenMyPlans, &Cell_FuncMenu::LabelMyPlans);
    Menu.Add(&Cell_FuncMenu::OpenSettings, &Cell_FuncMenu::LabelSettings);
    Menu.Add(&Cell_FuncMenu::AskQuit, &Cell_FuncMenu::LabelQuit);
    return 0;
}

int Cell_FuncMenu::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    ArmAutoReturn();
    MenuForm::Show(this, FORM, !UILib_Status::Instance().PickForRoutePlan);
    return 0;
}

int Cell_FuncMenu::OnHide(int32_t) {
    KillAutoReturn();
    HideForm(FORM, 0);
    return 0;
}

int Cell_FuncMenu::OnDestroy(int32_t) {
    DetachForm();
    return 0;
}

void Cell_FuncMenu::SetTexts() {
    MenuForm::SetFrameTexts(this, FORM, 124);
    Menu.LayOut(this, FORM);
}

// Leaves a running timer alone, so a repeated call doesn't postpone the return: 40 s into the
// countdown, 20 s still remain.
void Cell_FuncMenu::ArmAutoReturn() {
    if (UILib_Common::Instance().GetGpsState() == kNoFix) {
        KillAutoReturn();
    } else if (!Timer) {
        Timer = SetTimer(AUTO_RETURN_EVENT, kAutoReturnMs, 1, 2);
    }
}

void Cell_FuncMenu::KillAutoReturn() {
    if (Timer) KillTimer(Timer);
    // Zero stands for "no timer"; a stale handle would keep ArmAutoReturn and the GPS branch of
    // OnEvent from starting a new one.
    Timer = 0;
}

int Cell_FuncMenu::OnAutoReturn() {
    KillAutoReturn();
    // The fix is asked for again, since it may have gone since the timer was set. Without one the
    // menu stays open, and a GPS event that reports a fix arms the timer anew.
    if (UILib_Common::Instance().GetGpsState() != kNoFix) JumpCell(2, -1);
    return 0;
}

int Cell_FuncMenu::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    int result = 0;
    // When the menu doesn't take the click, it falls through to CellNavi::OnEvent at the end.
    if (id == kClick && Menu.OnClick(this, FORM, id, param1, param2, &result)) return result;
    if (id == AUTO_RETURN_EVENT) return OnAutoReturn();
    if (id == kGpsStateEvent) {
        const bool fix = UILib_Common::Instance().GetGpsState() != kNoFix;
        // Reacts to a change of fix, not to each event: further events with the same fix leave the
        // countdown running as it is.
        if (!Timer && fix) {
            Timer = SetTimer(AUTO_RETURN_EVENT, kAutoReturnMs, 1, 2);
        } else if (Timer && !fix) {
            KillAutoReturn();
        }
        return OnGpsStateChanged(id, param1, param2);
    }
    return CellNavi::OnEvent(id, param1, param2);
}

int Cell_FuncMenu::OnMessageConfirm(uint32_t id, uint32_t param1, uint32_t param2) {
    // Questions with another tag on this channel belong to the base class, so they must not end
    // the program.
    if (GetMessageTag(MSG_CHANNEL_QUESTION) != QUIT_TAG) return CellNavi::OnMessageConfirm(id, param1, param2);
    CloseMessage(MSG_CHANNEL_QUESTION, 0);
    return ExitProgram();
}

int Cell_FuncMenu::OnMessageCancel(uint32_t, uint32_t, uint32_t) {
    // AskQuit dropped the countdown, so staying in the menu starts a new one, provided there is a
    // fix.
    ArmAutoReturn();
    CloseMessage(MSG_CHANNEL_QUESTION, 0);
    return 0;
}

// The comma drops what PushCell returns; the action itself reports 0, as the others do.
int Cell_FuncMenu::OpenRoutePlan() { return PushCell(55), 0; }

int Cell_FuncMenu::OpenAddressBook() {
    // Set before the push so that the mode is in place when the cell opens; the history entry does
    // the same with 10.
    UILib_Status::Instance().SearchMode = 9;
    return PushCell(43), 0;
}

int Cell_FuncMenu::OpenHistory() {
    UILib_Status::Instance().SearchMode = 10;
    return PushCell(44), 0;
}

int Cell_FuncMenu::OpenService() { return PushCell(64), 0; }
int Cell_FuncMenu::Open3DDemo() { return PushCell(69), 0; }
int Cell_FuncMenu::OpenMyPlans() { return PushCell(47), 0; }
int Cell_FuncMenu::OpenSettings() { return PushCell(59), 0; }

int Cell_FuncMenu::AskQuit() {
    ShowMessage(MSG_CHANNEL_QUESTION, 576, QUIT_TAG);
    // A countdown left running could jump to cell 2 while the question is still open.
    KillAutoReturn();
    return 0;
}

int Cell_FuncMenu::LabelRoutePlan(uint32_t c) { return MenuForm::Label(this, c, 126, 101); }
int Cell_FuncMenu::LabelAddressBook(uint32_t c) { return MenuForm::Label(this, c, 127, 84); }
int Cell_FuncMenu::LabelHistory(uint32_t c) { return MenuForm::Label(this, c, 128, 86); }
int Cell_FuncMenu::Label3DDemo(uint32_t c) { return MenuForm::Label(this, c, 130, 72); }
int Cell_FuncMenu::LabelMyPlans(uint32_t c) { return MenuForm::Label(this, c, 131, 94); }
int Cell_FuncMenu::LabelSettings(uint32_t c) { return MenuForm::Label(this, c, 132, 115); }
int Cell_FuncMenu::LabelQuit(uint32_t c) { return MenuForm::Label(this, c, 133, 98); }

// Builds its caption from the service name followed by text 129, so it can't go through
// MenuForm::Label with a fixed text id like the other entries. The button keeps the icon it has,
// and a missing button is skipped.
int Cell_FuncMenu::LabelService(uint32_t c) {
    Button* button = MenuForm::ButtonOf(this, c);
    if (!button) return 0;
    UIString service;
    const UIString text = UILib_Common::Instance().GetServiceName() + UIText::GetText(service, 129);
    MenuForm::SetLabel(button, text, button->GetIcon(), true);
    button->SetImageFile(MenuForm::SkinPicture("Icn_Service.bmp"), 1);
    return 0;
}
