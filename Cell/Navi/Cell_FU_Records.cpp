// What the skin's parameter records give the main map: the split of the double map,
// the volume slider, the camera-distance bar, the progress strip's insets and the
// remaining field's places; the function panel's buttons placed for the style button
// setting; and the compass turned with the map.
#include <cstring>

#include "Cell/Navi/Cell_FU.h"
#include "Cell/UICheck.h"
#include "Form/Components/Form.h"
#include "Form/Components/ImageBox.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/SkinRecords.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "platform/vkl/VKL.h"

namespace {

const char kSource[] = "..\\Cell\\Cell_FU.cpp";
constexpr uint32_t kCompass = 0x6000022, kStyleButton = 0x7000001;
constexpr int32_t kLayoutRecordIds[4] = {17, 18, 19, 27};

// The i16 at `byte` of a record (the id takes bytes 0 to 3).
int16_t HalfAt(const RssParam& r, size_t byte) {
    int16_t v = 0;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + byte, sizeof v);
    return v;
}

}  // namespace

void Cell_FU::ReadParamRecords() {
    ResourceManager& rm = ResourceManager::GetInstance();
    // A missing record leaves its fields and those of the records after it as they were.
    const RssParam* r = rm.ParamRecordAt(9);
    if (!r) return UICheckFailed(kSource, 103);
    SplitX = HalfAt(*r, 8);
    if (!(r = rm.ParamRecordAt(13))) return UICheckFailed(kSource, 107);
    SliderLeft = HalfAt(*r, 6);
    SliderWidth = HalfAt(*r, 8);
    KnobWidth = HalfAt(*r, 10);
    if (!(r = rm.ParamRecordAt(15))) return UICheckFailed(kSource, 111);
    CameraBarBottom = HalfAt(*r, 4);
    CameraBarHeight = HalfAt(*r, 10);
    if (!(r = rm.ParamRecordAt(28))) return UICheckFailed(kSource, 115);
    StripInsetX = HalfAt(*r, 8);
    StripInsetY = HalfAt(*r, 10);
    for (int i = 0; i < 4; ++i)
        if (const RssParam* layout = rm.ParamRecordAt(kLayoutRecordIds[i]))
            std::memcpy(LayoutRecords[i], layout, sizeof LayoutRecords[i]);
}

int16_t Cell_FU::RemainingTopOf(int32_t record) const {
    for (int i = 0; i < 4; ++i) {
        if (kLayoutRecordIds[i] != record) continue;
        int16_t top = 0;
        std::memcpy(&top, reinterpret_cast<const uint8_t*>(LayoutRecords[i]) + 4, sizeof top);
        return top;
    }
    return 0;
}

// The double map, the bird map and the map beside the junction view keep the vehicle in
// a half of the screen: the zoom row would cross the road ahead there. The skin gives the
// double map and the map beside the junction view a row under the manoeuvre panel with room
// for the road ahead (a block beside the road would lie on the vehicle's own line, where
// the route runs on after a turn), and the bird map, whose share driven lies left of the
// road, a block right of it.
bool Cell_FU::ZoomAroundRoadAhead() const {
    return LayoutMode == 1 || (GuideViewMode && UILib_Route::Instance().IsGuiding());
}

const RssParam* Cell_FU::ZoomPlace() const {
    const ResourceManager& skin = ResourceManager::GetInstance();
    if (ZoomAroundRoadAhead()) return skin.ParamRecordAt(32);
    return LayoutMode == 2 ? skin.ParamRecordAt(31) : nullptr;
}

const RssParam* Cell_FU::ZoomGap() const {
    return ZoomAroundRoadAhead() ? ResourceManager::GetInstance().ParamRecordAt(33) : nullptr;
}

void Cell_FU::PlaceStyleButtons() {
    if (UILib_Status::Instance().Block.Skin != 0) return;
    if (VKL_Config_Get_Int("COMMON", "FUNC_STYLE_BUTTON_DISPLAY", 1) == 1) return;
    // Without the style button the other four share its room: the skin says where.
    static const uint32_t kButtons[4] = {0x7000005, 0x7000006, 0x7000007, 0x7000008};
    ResourceManager& rm = ResourceManager::GetInstance();
    for (int i = 0; i < 4; ++i) {
        const RssParam* r = rm.ParamRecordAt(22 + i);
        if (!r) return UICheckFailed(kSource, 1933);
        UIComponent* button = ControlAt(FU_FUNC_FORM, kButtons[i]);
        if (!button) continue;
        const int16_t left = HalfAt(*r, 6), width = HalfAt(*r, 8);
        if (button->GetRelLeft() == left && button->GetRelWidth() == width) continue;
        button->SetRelLeft(left);
        button->SetRelWidth(width);
        button->Invalidate(1);
    }
    if (rm.ParamRecordAt(26)) SetVisibleOn(FU_FUNC_FORM, kStyleButton, false);
}

void Cell_FU::OnViewCommand() {
    UIComponent* c = ControlAt(FU_FORM, kCompass);
    ImageBox* compass = c ? c->AsImageBox() : nullptr;
    if (!compass) return;
    // The map's direction, north up being 0, turns the compass picture.
    const int16_t angle = UILib_View::Instance().GetCompassAngle(0);
    if (compass->GetImageExtra() != angle) compass->SetImageExtra(angle, 1);
}
