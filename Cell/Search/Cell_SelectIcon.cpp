/*
 * Shows a grid of icon buttons and keeps the index of the chosen one in SelectedIcon, a working
 * copy of the common library's IconId. OnCreate takes the copy, FillIcons marks it in the grid, a
 * click replaces it through OnIcon, and OnDestroy writes it back. The library's value is not
 * touched in between, so leaving without a click stores the index that was read at the start.
 */
#include "Cell/Search/Cell_SelectIcon.h"

#include "Cell/Navi/RouteRoads.h"
#include "Form/Components/Form.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_Common.h"
#include "Lib/UIText.h"

namespace {

constexpr uint32_t kClick = 0x4a801;
constexpr uint16_t kIconKind = 608;
constexpr int32_t kTextHeading = 202, kTextGoToMap = 48, kTextReturn = 47;

UIString TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id);
}

}  // namespace

UIComponent* Cell_SelectIcon::Control(uint32_t id) {
    Form* f = GetForm(FORM);
    return f ? f->FindChild(id) : nullptr;
}

int Cell_SelectIcon::OnCreate(int32_t) {
    SelectedIcon = UILib_Common::Instance().IconId;
    AttachForm(FORM);
    return 0;
}

int Cell_SelectIcon::OnShow(int32_t) {
    if (!Visible) return 0;
    FillIcons();
    SetTexts();
    ShowForm(FORM, 301, 1);
    return 0;
}

int Cell_SelectIcon::OnHide(int32_t) {
    if (!Visible) return 0;
    HideForm(FORM, 0);
    return 0;
}

int Cell_SelectIcon::OnDestroy(int32_t) {
    DetachForm(FORM);
    UILib_Common::Instance().IconId = SelectedIcon;
    return 0;
}

void Cell_SelectIcon::SetTexts() {
    Form* f = GetForm(FORM);
    RouteRoads_SetText(f, HEADING, TextOf(kTextHeading));
    RouteRoads_SetText(f, GO_TO_MAP, TextOf(kTextGoToMap));
    RouteRoads_SetText(f, RETURN, TextOf(kTextReturn));
}

void Cell_SelectIcon::FillIcons() {
    UILib_Common& common = UILib_Common::Instance();
    for (int32_t i = 0; i < ICONS; ++i) {
        UIComponent* c = Control(ICON_0 + static_cast<uint32_t>(i));
        MultiTextButton* b = c ? c->AsMultiTextButton() : nullptr;
        if (!b) continue;
        // An unknown symbol answers 0: the button then shows no picture.
        const uint16_t picture = common.QueryClassCode(kIconKind, static_cast<uint32_t>(i));
        b->SetPicture(picture ? picture : -1);
        b->SetText1(UIString(), 1);
        b->SetSelected(i == SelectedIcon ? 1 : 0, 1);
        b->Invalidate(1);
    }
}

int Cell_SelectIcon::OnIcon(int32_t index) {
    // The old mark has to go before SelectedIcon is overwritten, because its button is found from
    // that index. A click on the icon already chosen clears the mark and sets it again.
    if (UIComponent* old = Control(ICON_0 + SelectedIcon)) old->SetSelected(0, 1);
    SelectedIcon = static_cast<uint16_t>(index);
    if (UIComponent* now = Control(ICON_0 + static_cast<uint32_t>(index))) now->SetSelected(1, 1);
    BackCell();
    return 0;
}

int Cell_SelectIcon::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == kClick) {
        // The upper bound is exclusive: ICON_0 + ICONS is 0x2200001A, the id of HEADING, while
        // 0x22000019 gives index 23, the last icon.
        if (p1 >= ICON_0 && p1 < ICON_0 + ICONS) return OnIcon(static_cast<int32_t>(p1 - ICON_0));
        if (p1 == RETURN) return OnBack(id, p1, p2);
        if (p1 == GO_TO_MAP) return ReturnToMap();
    }
    return CellNavi::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}
