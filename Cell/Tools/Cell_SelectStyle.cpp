/*
 * Lets the user mark one of two skins, previews it and applies it on confirmation. The choice has
 * no field of its own: it is held in the icons of the two style buttons, which Mark sets and
 * Marked reads back. ShowPreview and OnConfirm both rely on those icons, so the marks must be set
 * before either runs. The stored skin changes only in OnConfirm.
 */
#include "Cell/Tools/Cell_SelectStyle.h"

#include <cstdio>

#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Form/Components/PicturePanel.h"
#include "Lib/GpsLog.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL.h"

namespace {

constexpr const char* kSource = "..\\Cell\\Cell_SelectStyle";
constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kPreview = 0x76000000, kStyleB = 0x76000001, kStyleA = 0x76000002, kConfirm = 0x76000003,
                   kGoToMap = 0x76000004, kReturn = 0x76000005, kHeading = 0x76000006;
// These icons are also the state of the screen: a style counts as chosen while its button carries
// kMarked.
constexpr int32_t kMarked = 130, kNotMarked = 131;
constexpr int32_t kHotSpotsForm = 46;
constexpr uint32_t kEveryScale = 0x2E640000, kSnapShot = 0x2E640001;

}  // namespace

// Gives null if the form or the control is missing or the control is not a button; Mark and Marked
// both allow for that.
Button* Cell_SelectStyle::ButtonAt(uint32_t control) {
    Form* form = GetForm(FORM);
    UIComponent* c = form ? form->FindChild(control) : nullptr;
    return c ? c->AsButton() : nullptr;
}

void Cell_SelectStyle::Mark(uint32_t control, bool on) {
    Button* b = ButtonAt(control);
    const int32_t icon = on ? kMarked : kNotMarked;
    // A button that already has the right icon is not redrawn.
    if (!b || b->GetIcon() == icon) return;
    b->SetIcon(icon, 0);
    b->Invalidate(1);
}

bool Cell_SelectStyle::Marked(uint32_t control) {
    Button* b = ButtonAt(control);
    return b && b->GetIcon() == kMarked;
}

int Cell_SelectStyle::OnCreate(int32_t) {
    AttachForm(FORM);
    return 0;
}

int Cell_SelectStyle::OnDestroy(int32_t) {
    DetachForm(FORM);
    return 0;
}

int Cell_SelectStyle::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    RefreshClock();
    SetTexts();
    ShowForm(FORM, 301, 1);
    return 0;
}

int Cell_SelectStyle::OnHide(int32_t) {
    if (IsVisible()) HideForm(FORM, 0);
    return 0;
}

void Cell_SelectStyle::SetTexts() {
    const uint32_t texts[][2] = {{kHeading, 747}, {kReturn, 47}, {kGoToMap, 48},
                                 {kConfirm, 45},  {kStyleA, 748}, {kStyleB, 749}};
    Form* form = GetForm(FORM);
    UIString text;
    for (const auto& t : texts) {
        UIComponent* c = form ? form->FindChild(t[0]) : nullptr;
        UIText::GetText(text, static_cast<int32_t>(t[1]));
        // The table mixes labels and buttons, so the type of each control decides how its text is
        // set.
        if (c && c->AsLabel()) c->AsLabel()->SetText(text, 1);
        else if (c && c->AsButton()) c->AsButton()->SetText(text, 1);
    }
    // Resets the marks to the stored skin, so a choice not yet confirmed is lost whenever the
    // texts are set again.
    ShowCurrentStyle();
}

void Cell_SelectStyle::ShowCurrentStyle() {
    const uint8_t skin = UILib_Status::Instance().Block.Skin;
    // Skin 0 is style A and skin 1 is style B; any other value marks neither.
    Mark(kStyleA, skin == 0);
    Mark(kStyleB, skin == 1);
    ShowPreview();
}

int Cell_SelectStyle::OnStyleClick(uint32_t control) {
    // Both marks are removed first, so that exactly the clicked style is left marked when the
    // preview reads them.
    Mark(kStyleA, false);
    Mark(kStyleB, false);
    Mark(control, true);
    ShowPreview();
    return 0;
}

void Cell_SelectStyle::ShowPreview() {
    char program[128] = {}, folder[40] = {};
    VKL_Get_Program_Dir(program, sizeof program);
    int width = 800, height = 480;
    GFX_GetScreenSize(&width, &height);
    // The folder number is one above the skin value. With style A marked on an 800 by 480 screen
    // the folder is Res800x480/Skin1/Help/; without that mark it is the Skin2 one.
    snprintf(folder, sizeof folder, Marked(kStyleA) ? "Res%dx%d/Skin1/Help/" : "Res%dx%d/Skin2/Help/", width, height);
    Form* form = GetForm(FORM);
    UIComponent* c = form ? form->FindChild(kPreview) : nullptr;
    // The parts are joined without a separator, so the program directory has to end with one.
    if (c && c->AsPicturePanel()) c->AsPicturePanel()->SetImageFile(UIString(program) + folder + "0501.bmp", 1);
}

int Cell_SelectStyle::OnConfirm() {
    UILib_Status& status = UILib_Status::Instance();
    const uint8_t skin = status.Block.Skin;
    // A switch needs a mark that differs from the stored skin. Confirming the current style makes
    // both flags false and skips the block below.
    const bool toA = Marked(kStyleA) && skin == 1;
    const bool toB = !toA && Marked(kStyleB) && skin == 0;
    if (toA || toB) {
        const uint8_t next = toA ? 0 : 1;
        status.SetSkin(next);
        UILib_Common::Instance().SwitchSkin(next);
        // Layout modes 1 and 3 are not carried over to style B; they fall back to mode 0.
        if (toB && (status.Block.MapLayoutMode == 1 || status.Block.MapLayoutMode == 3)) status.SetMapLayoutMode(0);
        // The route's display area is the main map's panel of the new skin.
        if (UILib_Route::Instance().IsRoutePointSet(5)) DisplayCourseOverview(kSource, 41, 42);
    }
    UILib_View& view = UILib_View::Instance();
    // From here on the steps run even if the skin did not change, including the move to another
    // cell at the end.
    view.RestoreGuideWindowPos();
    view.RestoreAssistWindowPos();
    // The new skin's form 46 has its own labels: the switched-on snapshot buttons get theirs back.
    GpsLog& log = GpsLog::Instance();
    const struct {
        uint8_t on;
        uint32_t button;
        int32_t text;
    } snapshots[] = {{log.SnapShotButton, kSnapShot, 569}, {log.EveryScaleButton, kEveryScale, 570}};
    for (const auto& b : snapshots) {
        // A button whose log setting is off is passed over and keeps its present text.
        if (!b.on) continue;
        log.EnableMatchLog();
        Form* hotSpots = GetForm(kHotSpotsForm);
        UIComponent* c = hotSpots ? hotSpots->FindChild(b.button) : nullptr;
        UIString text;
        if (Button* button = c ? c->AsButton() : nullptr) button->SetText(UIText::GetText(text, b.text), 1);
    }
    ReplaceCellAlways(2);
    return 0;
}

int Cell_SelectStyle::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        switch (param1) {
        case kReturn: return OnBack(id, param1, param2) == 0 ? 0 : 1;
        case kGoToMap: return ReturnToMap();
        case kConfirm: return OnConfirm();
        case kStyleA:
        case kStyleB: return OnStyleClick(param1);
        default: break;
        }
    }
    return CellNavi::OnEvent(id, param1, param2) == 0 ? 0 : 1;
}
