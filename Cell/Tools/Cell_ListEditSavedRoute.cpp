/*
 * Opens stored routes in the route plan and renames them. Both actions load the chosen route first
 * and set SavedRouteEdit before leaving the list. When the list is shown again, BeforeShow takes
 * that flag as the sign to look for a new name in the keyboard's text, and stores it for the
 * loaded route.
 */
#include "Cell/Tools/Cell_ListEditSavedRoute.h"

#include <cstring>

#include "Cell/UICheck.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SavedRoute.h"
#include "Lib/UILib_Status.h"

namespace {

constexpr const char* kSource = "..\\Cell\\Cell_ListEditSavedRoute.cpp";
constexpr ListEditControls kControls = {
    58, 0x3A000015, 0x3A00000F, 0x3A000001, 0, 0x3A00001B, 131,
    0x3A00001C, 0x3A00001D, 0x3A020000, 0x3A020001, 0x3A00001E, 0x3A00000D, 0x3A00000E,
};
constexpr int32_t kRoutePlan = 55, kFirstKeyboard = 12, kTextSaved = 32;

UILib_Status& Status() { return UILib_Status::Instance(); }

}  // namespace

Cell_ListEditSavedRoute::Cell_ListEditSavedRoute() : Cell_ListEdit(kControls, 23, 23, true) {}

int Cell_ListEditSavedRoute::OnDestroy(int32_t mode) {
    Status().SavedRouteEdit = 0;
    return Cell_ListEdit::OnDestroy(mode);
}

void Cell_ListEditSavedRoute::BeforeShow() {
    if (!Status().SavedRouteEdit) return;
    // Cleared before the text is checked, so each visit is handled once even if no name was
    // entered.
    Status().SavedRouteEdit = 0;
    UILib_KeyBoard& keyboard = UILib_KeyBoard::Instance();
    UIString name = keyboard.GetInputText();
    // An empty text keeps the old name.
    if (name.empty()) return;
    // Only the name is passed, so the route must already have been loaded by LoadRoute.
    UILib_Route::Instance().UpdateSavedRoute(name);
    keyboard.ClearInputText();
    showEffect_ = 0;
    ShowMessage(MSG_CHANNEL_NOTICE, kTextSaved, MSG_NO_TAG);
}

int Cell_ListEditSavedRoute::LoadRoute(int32_t row) {
    if (!Library) return -1;
    // The row counts within the page, the index over the whole list: first index 10 and row 3 give
    // 13.
    const int32_t index = Library->GetFirstIndex() + row;
    Library->SetCurrentIndex(index);
    return UILib_Route::Instance().LoadSavedRoute(index);
}

int Cell_ListEditSavedRoute::OnRow(int32_t row) {
    ReloadFlag = 1;
    Status().SavedRouteEdit = 1;
    LoadRoute(row);
    PushCell(kRoutePlan);
    return 0;
}

int Cell_ListEditSavedRoute::OnEdit(int32_t row) {
    ReloadFlag = 1;
    Status().SavedRouteEdit = 1;
    // Loaded before the keyboard opens, as the new name carries no index when it comes back.
    LoadRoute(row);
    Status().EditMode = 1;
    Status().DetailMode = 1;   // the keyboard edits a name
    UIComponent* c = Control(kControls.row + static_cast<uint32_t>(row));
    MultiTextButton* m = c ? c->AsMultiTextButton() : nullptr;
    UILib_KeyBoard& keyboard = UILib_KeyBoard::Instance();
    // The keyboard starts with the name the row shows, or with an empty text if the row has no
    // such button.
    keyboard.SetInputText(m ? m->GetText1().c_str() : "");
    PushCell(kFirstKeyboard + keyboard.GetInputMode());
    return 0;
}

void Cell_ListEditSavedRoute::ReadNames(UIString names[ROWS]) {
    RouteHistEntry routes[ROWS];
    // Entries the library does not fill stay zero and give empty names, as does a missing library.
    std::memset(routes, 0, sizeof routes);
    int32_t count = 0;
    if (Library) static_cast<UILib_SavedRoute*>(Library)->GetPageItems(routes, ROWS, &count);
    for (int32_t i = 0; i < ROWS; ++i) {
        // A name may fill its field completely, so the last byte is made the terminator before the
        // text is read as a string.
        routes[i].name[sizeof routes[i].name - 1] = '\0';
        names[i] = routes[i].name;
    }
}
