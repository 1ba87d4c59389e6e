/*
 * Shows one city's landmarks as buttons and prepares the map view for the one clicked. OnCreate
 * attaches the form and names the popup's entries; OnShow fills the texts from the current City,
 * and a click reaches OnEvent with the control's id in param1, which decides between the popup, a
 * city, a landmark or leaving. City survives hiding, so the list comes back with the same city. It
 * is a direct index into the city table and must stay from 0 to DEMO3D_CITIES - 1.
 */
#include "Cell/Navi/Cell_3DCityList.h"

#include "Cell/Navi/Demo3DData.h"
#include "Cell/Navi/MenuForm.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"
#include "Lib/UIText.h"

namespace {

constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kGoToMap = 0x5C000001, kReturn = 0x5C000002, kCityButton = 0x5C000003;
constexpr uint32_t kFirstLandmark = 0x5C000004;
constexpr int32_t kPopupLayer = 305;
constexpr int32_t kBrowseEntry = 8, kCurrentEntry = 12;

// The top byte of a control id is its form's index: 0x5C000009 gives 0x5C, 92, which is FORM, and
// 0x4B000000 gives 75, POPUP_FORM.
UIComponent* ControlOf(Cell* screen, uint32_t id) {
    Form* form = screen->GetForm(static_cast<int32_t>(id >> 24));
    return form ? form->FindChild(id) : nullptr;
}

void SetLabelText(Cell* screen, uint32_t id, const UIString& text) {
    UIComponent* c = ControlOf(screen, id);
    if (c && c->AsLabel()) c->AsLabel()->SetText(text, 1);
}

}  // namespace

int Cell_3DCityList::OnCreate(int32_t) {
    AttachForm(FORM);
    const Demo3DCity* cities = Demo3DCities();
    for (int32_t i = 0; i < DEMO3D_CITIES; ++i)
        if (Button* b = MenuForm::ButtonOf(this, POPUP_FIRST + static_cast<uint32_t>(i))) b->SetText(UIString(cities[i].name), 0);
    return 0;
}

int Cell_3DCityList::OnShow(int32_t) {
    // A show while the cell is not visible leaves form and texts alone; they are filled anew at
    // each visible show.
    if (!IsVisible()) return 0;
    Refresh();
    SetTexts();
    ShowForm(FORM, 301, 1);
    return 0;
}

int Cell_3DCityList::OnHide(int32_t) {
    // The popup is a form of its own, so hiding FORM would leave it on the screen.
    ClosePopup();
    HideForm(FORM, 0);
    return 0;
}

int Cell_3DCityList::OnDestroy(int32_t) {
    DetachForm();
    return 0;
}

void Cell_3DCityList::SetTexts() {
    UIString text;
    SetLabelText(this, 0x5C000009, UIText::GetText(text, 138));
    SetLabelText(this, 0x5C00000C, UIText::GetText(text, 208));
    SetLabelText(this, 0x5C00000A, UIString("1"));
    SetLabelText(this, 0x5C00000B, UIString("1"));
    if (Button* b = MenuForm::ButtonOf(this, kGoToMap)) b->SetText(UIText::GetText(text, 48), 1);
    if (Button* b = MenuForm::ButtonOf(this, kReturn)) b->SetText(UIText::GetText(text, 47), 1);
}

void Cell_3DCityList::Refresh() {
    const Demo3DCity& city = Demo3DCities()[City];
    if (Button* b = MenuForm::ButtonOf(this, kCityButton)) b->SetText(UIString(city.name), 1);
    for (int32_t j = 0; j < DEMO3D_LANDMARKS; ++j) {
        UIComponent* c = ControlOf(this, kFirstLandmark + static_cast<uint32_t>(j));
        if (c && c->AsMultiTextButton()) c->AsMultiTextButton()->SetText1(UIString(city.landmarks[j].name), 1);
    }
}

int Cell_3DCityList::OpenPopup() {
    if (PopupShown) return 0;
    for (int32_t i = 0; i < DEMO3D_CITIES; ++i) {
        if (Button* b = MenuForm::ButtonOf(this, POPUP_FIRST + static_cast<uint32_t>(i))) {
            // The list screens share this popup and may have left its entries disabled.
            b->SetText(UIString(Demo3DCities()[i].name), 1);
            b->SetPressable(1, 1);
            b->SetSelected(0, 1);
        }
    }
    ShowForm(POPUP_FORM, kPopupLayer, 1);
    PopupShown = 1;
    return 0;
}

int Cell_3DCityList::ClosePopup() {
    if (PopupShown) HideForm(POPUP_FORM, 1);
    PopupShown = 0;
    return 0;
}

int Cell_3DCityList::ChooseCity(int32_t city) {
    // Stored first, because Refresh reads City for the button text and the landmark names.
    City = city;
    ClosePopup();
    Refresh();
    return 0;
}

int Cell_3DCityList::ShowLandmark(int32_t j) {
    const Demo3DLandmark& landmark = Demo3DCities()[City].landmarks[j];
    UIListItem item;
    // A landmark is a single point, so both coordinate pairs get the same values.
    item.x = item.x2 = landmark.x;
    item.y = item.y2 = landmark.y;
    item.name = landmark.name;
    UILib_Common::Instance().LandmarkName = item.name;
    UILib_View& view = UILib_View::Instance();
    view.SetBrowsePoint(item);
    view.SetScaleLevelOf(kBrowseEntry, landmark.scaleLevel);
    view.SetDisplayModeOf(kBrowseEntry, 3);
    view.SetViewParamOf(kBrowseEntry, view.GetViewParamOf(kCurrentEntry));
    // The push is just recorded here and runs after the event, when the view entry is already
    // prepared for the new screen.
    PushCell(71);
    return 0;
}

int Cell_3DCityList::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        if (param1 == kGoToMap) return ReturnToMap();
        if (param1 == kReturn) return OnBack(id, param1, param2);
        if (param1 == kCityButton) return OpenPopup();
        // The offset from the first id is the index: 0x4B000002 chooses city 2, the third entry,
        // and in the landmark test below 0x5C000005 shows landmark 1.
        if (param1 >= POPUP_FIRST && param1 < POPUP_FIRST + DEMO3D_CITIES) return ChooseCity(static_cast<int32_t>(param1 - POPUP_FIRST));
        if (param1 == POPUP_CLOSE) return ClosePopup();
        if (param1 >= kFirstLandmark && param1 < kFirstLandmark + DEMO3D_LANDMARKS)
            return ShowLandmark(static_cast<int32_t>(param1 - kFirstLandmark));
    }
    return CellNavi::OnEvent(id, param1, param2);
}
