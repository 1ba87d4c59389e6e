#include "Cell/Tools/Cell_RescueGuide.h"

#include <cstdio>
#include <cstring>

#include <tinyxml.h>

#include "Cell/Tools/ToolControls.h"
#include "Form/Components/Label.h"
#include "Form/Components/PicturePanel.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_View.h"
#include "platform/vkl/VKL.h"

namespace {
constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kText = 0x6d000000, kGoToMap = 0x6d000001, kReturn = 0x6d000002, kSingle = 0x6d000003,
                   kPairRight = 0x6d000004, kPairLeft = 0x6d000005, kPrev = 0x6d000006, kNext = 0x6d000007,
                   kHeading = 0x6d000008;
const char* const kGuides[Cell_RescueGuide::KINDS] = {"FirstAid", "WheelDirectory", "SaveOil"};
}  // namespace

int Cell_RescueGuide::OnCreate(int32_t) {
    AttachForm(FORM);
    kind = UILib_Common::Instance().RescuePage;
    guideName = kind >= 0 && kind < KINDS ? kGuides[kind] : nullptr;
    char program[128] = {};
    VKL_Get_Program_Dir(program, sizeof program);
    char path[256] = {};
    std::snprintf(path, sizeof path, "%sRes%dx%d/EmergencyRescue/", program, VKL_Get_Screen_Width(),
                  VKL_Get_Screen_Height());
    folder = path;
    document.Load(folder, "EmergencyRescue.xml");
    const TiXmlElement* guide = guideName ? document.Section(guideName) : nullptr;
    page = guide ? guide->FirstChildElement("Page") : nullptr;
    // The form outlives the screen: no picture of an earlier visit stays for a page without one.
    for (uint32_t id : {kSingle, kPairLeft, kPairRight}) ToolControls::SetVisible(this, id, false);
    FillPage();
    return 0;
}

int Cell_RescueGuide::OnShow(int32_t) {
    UILib_View::Instance().ChangeViewMode(0);
    if (!IsVisible()) return 0;
    SetTexts();
    RefreshClock();
    ShowForm(FORM, 301, 1);
    return 0;
}

int Cell_RescueGuide::OnHide(int32_t) {
    if (IsVisible()) HideForm(FORM, 0);
    return 0;
}

int Cell_RescueGuide::OnDestroy(int32_t) {
    DetachForm();
    return 0;
}

void Cell_RescueGuide::SetTexts() {
    if (guideName) {
        ToolControls::SetTextId(this, kHeading, 713 + kind);
    } else {
        ToolControls::SetText(this, kHeading, UIString());
    }
    ToolControls::SetTextId(this, kPrev, 716);
    ToolControls::SetTextId(this, kNext, 717);
    ToolControls::SetTextId(this, kGoToMap, 48);
    ToolControls::SetTextId(this, kReturn, 47);
    UpdateKeys();
}

void Cell_RescueGuide::ShowPicture(uint32_t controlId, const char* attribute, const TiXmlElement* item) {
    UIComponent* c = ToolControls::Find(this, controlId);
    PicturePanel* panel = c ? c->AsPicturePanel() : nullptr;
    if (!panel) return;
    // A refused or unreadable picture shows none rather than the page before's.
    const std::string picture = document.PicturePath(item, attribute);
    if (!picture.empty()) panel->SetImageFile(UIString(picture.c_str()), 1);
    if (picture.empty() || std::string(panel->GetImageFile().c_str()) != picture) panel->ClearImage(1);
    panel->SetVisible(1, 1);
}

void Cell_RescueGuide::FillPage() {
    const TiXmlElement* item = page ? page->FirstChildElement("Item") : nullptr;
    UIComponent* c = ToolControls::Find(this, kText);
    if (Label* text = c ? c->AsLabel() : nullptr) text->SetText(document.Text(item, "value", XmlPages::MAX_TEXT_BYTES), 2);
    const char* count = item ? item->Attribute("cnt") : nullptr;
    if (count && std::strcmp(count, "2") == 0) {
        ShowPicture(kPairLeft, "image1", item);
        ShowPicture(kPairRight, "image2", item);
        ToolControls::SetVisible(this, kSingle, false);
    } else if (count && std::strcmp(count, "1") == 0) {
        ShowPicture(kSingle, "image1", item);
        ToolControls::SetVisible(this, kPairLeft, false);
        ToolControls::SetVisible(this, kPairRight, false);
    }
}

void Cell_RescueGuide::UpdateKeys() {
    ToolControls::SetPressable(this, kPrev, XmlPages::Previous(page) != nullptr);
    ToolControls::SetPressable(this, kNext, XmlPages::Next(page) != nullptr);
}

int Cell_RescueGuide::Step(bool forward) {
    const TiXmlElement* to = forward ? XmlPages::Next(page) : XmlPages::Previous(page);
    if (!to) return 0;
    page = to;
    FillPage();
    UpdateKeys();
    return 0;
}

int Cell_RescueGuide::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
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
