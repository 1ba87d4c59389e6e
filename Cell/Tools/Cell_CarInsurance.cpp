#include "Cell/Tools/Cell_CarInsurance.h"

#include <cstdio>

#include <tinyxml.h>

#include "Cell/Tools/ToolControls.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "platform/vkl/VKL.h"

namespace {
constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kId = 0x70000000;
constexpr uint32_t kPrev = kId | 2, kNext = kId | 3, kGoToMap = kId | 4, kReturn = kId | 5, kFirstRow = kId | 6,
                   kHeading = kId | 0x12;
constexpr size_t kNameBytes = 127, kPhoneBytes = 63;
}  // namespace

int Cell_CarInsurance::OnCreate(int32_t) {
    AttachForm(FORM);
    char program[128] = {};
    VKL_Get_Program_Dir(program, sizeof program);
    char folder[256] = {};
    std::snprintf(folder, sizeof folder, "%sRes%dx%d/EmergencyRescue/", program, VKL_Get_Screen_Width(),
                  VKL_Get_Screen_Height());
    document.Load(folder, "VehicleInsurance.xml");
    const TiXmlElement* section = document.Section("CarInsurance");
    page = section ? section->FirstChildElement("Page") : nullptr;
    return 0;
}

int Cell_CarInsurance::OnShow(int32_t) {
    UILib_View::Instance().ChangeViewMode(0);
    if (!IsVisible()) return 0;
    SetTexts();
    RefreshClock();
    ShowForm(FORM, 301, 1);
    return 0;
}

int Cell_CarInsurance::OnHide(int32_t) {
    if (IsVisible()) HideForm(FORM, 0);
    return 0;
}

int Cell_CarInsurance::OnDestroy(int32_t) {
    DetachForm();
    return 0;
}

void Cell_CarInsurance::SetTexts() {
    ToolControls::SetTextId(this, kHeading, 712);
    ToolControls::SetTextId(this, kPrev, 716);
    ToolControls::SetTextId(this, kNext, 717);
    ToolControls::SetTextId(this, kGoToMap, 48);
    ToolControls::SetTextId(this, kReturn, 47);
    FillPage();
}

void Cell_CarInsurance::FillPage() {
    const TiXmlElement* item = page ? page->FirstChildElement("Item") : nullptr;
    for (int32_t i = 0; i < ROWS; ++i) {
        MultiTextButton* row = nullptr;
        if (UIComponent* c = ToolControls::Find(this, kFirstRow + static_cast<uint32_t>(i))) row = c->AsMultiTextButton();
        if (!row) continue;
        if (item) {
            row->SetText1(document.Text(item, "value", kNameBytes), 1);
            row->SetText2(document.Text(item, "tel", kPhoneBytes), 1);
            row->SetPicture(388 + i);
            item = XmlPages::Next(item, "Item");
        } else {
            row->SetText1(UIString(), 1);
            row->SetText2(UIString(), 1);
            row->SetPicture(-1);
        }
        row->Invalidate(1);
    }
    ToolControls::SetPressable(this, kPrev, XmlPages::Previous(page) != nullptr);
    ToolControls::SetPressable(this, kNext, XmlPages::Next(page) != nullptr);
}

int Cell_CarInsurance::Step(bool forward) {
    const TiXmlElement* to = forward ? XmlPages::Next(page) : XmlPages::Previous(page);
    if (!to) return 0;
    page = to;
    FillPage();
    return 0;
}

int Cell_CarInsurance::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        switch (param1) {
        case kPrev:
            return Step(false);
        case kNext:
            return Step(true);
        case kReturn:
            return OnBack(id, param1, param2);
        case kGoToMap:
            return ReturnToMap();
        default:
            break;
        }
    }
    return CellNavi::OnEvent(id, param1, param2) ? 1 : 0;
}
