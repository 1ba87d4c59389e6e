#include "Cell/Tools/Cell_NaviHelp.h"

#include <cstdio>

#include <tinyxml.h>

#include "Cell/Tools/ToolControls.h"
#include "Form/Components/PicturePanel.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "platform/vkl/VKL.h"

namespace {
constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kGoToMap = 0x67000000, kReturn = 0x67000001, kPanel = 0x67000002, kPrev = 0x67000003,
                   kNext = 0x67000004, kHeading = 0x67000005;
const char* const kSections[Cell_NaviHelp::SECTIONS] = {"Map", "Guide", "Basic", "Service", "Quick"};
// Item rectangles stay near the panel; bubble sides are 0 to 3.
constexpr int32_t kFar = 4000;
}  // namespace

int Cell_NaviHelp::OnCreate(int32_t) {
    AttachForm(FORM);
    section = UILib_Common::Instance().HelpPage;
    sectionName = section >= 0 && section < SECTIONS ? kSections[section] : nullptr;
    char program[128] = {};
    VKL_Get_Program_Dir(program, sizeof program);
    char path[256] = {};
    std::snprintf(path, sizeof path, "%sRes%dx%d/%s/Help/", program, VKL_Get_Screen_Width(), VKL_Get_Screen_Height(),
                  UILib_Status::Instance().Block.Skin == 0 ? "Skin1" : "Skin2");
    folder = path;
    document.Load(folder, "NaviHelp.xml");
    const TiXmlElement* element = sectionName ? document.Section(sectionName) : nullptr;
    page = element ? element->FirstChildElement("Page") : nullptr;
    FillPage();
    return 0;
}

int Cell_NaviHelp::OnShow(int32_t) {
    UILib_View::Instance().ChangeViewMode(0);
    if (!IsVisible()) return 0;
    SetTexts();
    RefreshClock();
    ShowForm(FORM, 301, 1);
    return 0;
}

int Cell_NaviHelp::OnHide(int32_t) {
    if (IsVisible()) HideForm(FORM, 0);
    return 0;
}

int Cell_NaviHelp::OnDestroy(int32_t) {
    DetachForm();
    return 0;
}

void Cell_NaviHelp::SetTexts() {
    if (sectionName) {
        ToolControls::SetTextId(this, kHeading, 701 + section);
    } else {
        ToolControls::SetText(this, kHeading, UIString());
    }
    ToolControls::SetTextId(this, kPrev, 707);
    ToolControls::SetTextId(this, kNext, 708);
    ToolControls::SetTextId(this, kGoToMap, 48);
    ToolControls::SetTextId(this, kReturn, 47);
    UpdateKeys();
}

PicturePanel* Cell_NaviHelp::Panel() {
    UIComponent* c = ToolControls::Find(this, kPanel);
    return c ? c->AsPicturePanel() : nullptr;
}

void Cell_NaviHelp::FillPage() {
    PicturePanel* panel = Panel();
    if (!panel) return;
    panel->ClearTexts();
    // A page whose picture is refused or does not load shows none, not the page before's.
    const std::string picture = page ? document.PicturePath(page, "image") : std::string();
    if (!picture.empty()) panel->SetImageFile(UIString(picture.c_str()), 1);
    if (picture.empty() || std::string(panel->GetImageFile().c_str()) != picture) panel->ClearImage(1);
    if (!page) return;
    // A value left out keeps the one of the item before.
    int32_t x = 0, y = 0, w = 0, h = 0, d = 0;
    int32_t count = 0;
    for (const TiXmlElement* item = page->FirstChildElement("Item"); item && count < MAX_ITEMS;
         item = XmlPages::Next(item, "Item"), ++count) {
        XmlPages::Int(item, "x", -kFar, kFar, &x);
        XmlPages::Int(item, "y", -kFar, kFar, &y);
        XmlPages::Int(item, "w", 0, kFar, &w);
        XmlPages::Int(item, "h", 0, kFar, &h);
        XmlPages::Int(item, "d", 0, 3, &d);
        panel->AppendText(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                          static_cast<int16_t>(h), static_cast<int16_t>(d), document.Text(item, "s"));
    }
    if (section == QUICK && !panel->GetTexts().empty()) {
        const PictureText& first = panel->GetTexts().front();
        panel->HitText(static_cast<int16_t>(first.x + 1), static_cast<int16_t>(first.y + 1), 1);
    }
    panel->Invalidate(1);
}

void Cell_NaviHelp::UpdateKeys() {
    ToolControls::SetPressable(this, kPrev, XmlPages::Previous(page) != nullptr);
    ToolControls::SetPressable(this, kNext, XmlPages::Next(page) != nullptr);
}

int Cell_NaviHelp::Step(bool forward) {
    const TiXmlElement* to = forward ? XmlPages::Next(page) : XmlPages::Previous(page);
    if (!to) return 0;
    page = to;
    FillPage();
    UpdateKeys();
    return 0;
}

int Cell_NaviHelp::OnPanelClick(uint32_t point) {
    if (section != QUICK) return 0;
    PicturePanel* panel = Panel();
    if (!panel) return 0;
    const int16_t x = static_cast<int16_t>(point & 0xFFFF);
    const int16_t y = static_cast<int16_t>(point >> 16);
    panel->HitText(x, y, 1);
    return 0;
}

int Cell_NaviHelp::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        switch (param1) {
        case kPrev:
            return Step(false);
        case kNext:
            return Step(true);
        case kPanel:
            return OnPanelClick(param2);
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
