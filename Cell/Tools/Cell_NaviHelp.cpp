/*
 * Shows the user help from NaviHelp.xml, a picture with text items over it for each page. OnCreate
 * takes the section from UILib_Common's HelpPage and opens the document from the folder of the
 * current skin; FillPage then puts the page's picture and items on the panel. Clicks on the panel
 * are handled here, all other events by Cell_XmlPage.
 */
#include "Cell/Tools/Cell_NaviHelp.h"

#include <tinyxml.h>

#include "Cell/Tools/ToolControls.h"
#include "Form/Components/PicturePanel.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Status.h"

namespace {
constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kPanel = 0x67000002;
const Cell_XmlPage::Frame kFrame = {Cell_NaviHelp::FORM, 0x67000005, 0x67000003, 0x67000004,
                                    0x67000001, 0x67000000, 707, 708};
const char* const kSections[Cell_NaviHelp::SECTIONS] = {"Map", "Guide", "Basic", "Service", "Quick"};
// Item rectangles stay near the panel; bubble sides are 0 to 3.
constexpr int32_t kFar = 4000;
}  // namespace

Cell_NaviHelp::Cell_NaviHelp() : Cell_XmlPage(kFrame) {}

int Cell_NaviHelp::OnCreate(int32_t) {
    AttachForm(FORM);
    section = UILib_Common::Instance().HelpPage;
    // A section outside the table leaves the name null, and HeadingText then answers -1 in place
    // of a text number.
    sectionName = section >= 0 && section < SECTIONS ? kSections[section] : nullptr;
    Open(ResFolder(UILib_Status::Instance().Block.Skin == 0 ? "Skin1/Help/" : "Skin2/Help/"), "NaviHelp.xml",
         sectionName);
    FillPage();
    return 0;
}

PicturePanel* Cell_NaviHelp::Panel() {
    UIComponent* c = ToolControls::Find(this, kPanel);
    return c ? c->AsPicturePanel() : nullptr;
}

void Cell_NaviHelp::FillPage() {
    PicturePanel* panel = Panel();
    if (!panel) return;
    // The items are appended below, so those of the page before have to go first.
    panel->ClearTexts();
    ShowPicture(panel, page ? document.PicturePath(page, "image") : std::string());
    if (!page) return;
    // A value left out keeps the one of the item before.
    int32_t x = 0, y = 0, w = 0, h = 0, d = 0;
    int32_t count = 0;
    for (const TiXmlElement* item = page->FirstChildElement("Item"); item && count < MAX_ITEMS;
         item = XmlPages::Next(item, "Item"), ++count) {
        // Limits of 4000 fit in int16_t, so the casts below lose nothing.
        XmlPages::Int(item, "x", -kFar, kFar, &x);
        XmlPages::Int(item, "y", -kFar, kFar, &y);
        XmlPages::Int(item, "w", 0, kFar, &w);
        XmlPages::Int(item, "h", 0, kFar, &h);
        XmlPages::Int(item, "d", 0, 3, &d);
        panel->AppendText(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                          static_cast<int16_t>(h), static_cast<int16_t>(d), document.Text(item, "s"));
    }
    // The quick manual opens with its first item selected, by a touch one pixel inside its corner:
    // an item at 20, 30 is hit at 21, 31.
    if (section == QUICK && !panel->GetTexts().empty()) {
        const PictureText& first = panel->GetTexts().front();
        panel->HitText(static_cast<int16_t>(first.x + 1), static_cast<int16_t>(first.y + 1), 1);
    }
    panel->Invalidate(1);
}

int Cell_NaviHelp::OnPanelClick(uint32_t point) {
    PicturePanel* panel = section == QUICK ? Panel() : nullptr;
    // The low half of the point is x and the high half y: 0x001E0014 is x 20, y 30.
    if (panel) panel->HitText(static_cast<int16_t>(point & 0xFFFF), static_cast<int16_t>(point >> 16), 1);
    return 0;
}

int Cell_NaviHelp::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick && param1 == kPanel) return OnPanelClick(param2);
    return Cell_XmlPage::OnEvent(id, param1, param2);
}
