/*
 * Shows one of three illustrated guides, all read from the same XML file, as a text with one or
 * two pictures on each page. The guide is chosen once in OnCreate; the base class Cell_XmlPage
 * gets the form's control ids through kFrame and supplies the document and current page that
 * FillPage draws from.
 */
#include "Cell/Tools/Cell_RescueGuide.h"

#include <cstring>

#include <tinyxml.h>

#include "Cell/Tools/ToolControls.h"
#include "Form/Components/Label.h"
#include "Form/Components/PicturePanel.h"
#include "Lib/UILib_Common.h"

namespace {
constexpr uint32_t kText = 0x6d000000, kSingle = 0x6d000003, kPairRight = 0x6d000004, kPairLeft = 0x6d000005;
const Cell_XmlPage::Frame kFrame = {Cell_RescueGuide::FORM, 0x6d000008, 0x6d000006, 0x6d000007,
                                    0x6d000002, 0x6d000001, 716, 717};
// The order is fixed by the kind number, which also selects the heading: kinds 0 to 2 use the
// texts 713 to 715.
const char* const kGuides[Cell_RescueGuide::KINDS] = {"FirstAid", "WheelDirectory", "SaveOil"};
}  // namespace

Cell_RescueGuide::Cell_RescueGuide() : Cell_XmlPage(kFrame) {}

int Cell_RescueGuide::OnCreate(int32_t) {
    AttachForm(FORM);
    kind = UILib_Common::Instance().RescuePage;
    // A kind outside the table leaves the name null, and HeadingText then returns -1.
    guideName = kind >= 0 && kind < KINDS ? kGuides[kind] : nullptr;
    Open(ResFolder("EmergencyRescue/"), "EmergencyRescue.xml", guideName);
    // The form outlives the screen: no picture of an earlier visit stays for a page without one.
    for (uint32_t id : {kSingle, kPairLeft, kPairRight}) ToolControls::SetVisible(this, id, false);
    FillPage();
    return 0;
}

void Cell_RescueGuide::ShowItemPicture(uint32_t controlId, const char* attribute, const TiXmlElement* item) {
    UIComponent* c = ToolControls::Find(this, controlId);
    PicturePanel* panel = c ? c->AsPicturePanel() : nullptr;
    if (!panel) return;
    // The picture is set before the panel is made visible, so the panel does not come up with its
    // former content.
    ShowPicture(panel, document.PicturePath(item, attribute));
    panel->SetVisible(1, 1);
}

void Cell_RescueGuide::FillPage() {
    const TiXmlElement* item = page ? page->FirstChildElement("Item") : nullptr;
    UIComponent* c = ToolControls::Find(this, kText);
    if (Label* text = c ? c->AsLabel() : nullptr) text->SetText(document.Text(item, "value", XmlPages::MAX_TEXT_BYTES), 2);
    const char* count = item ? item->Attribute("cnt") : nullptr;
    // The count is compared as text. Each layout hides the panels of the other, because a page
    // with two pictures may follow a page with one.
    if (count && std::strcmp(count, "2") == 0) {
        ShowItemPicture(kPairLeft, "image1", item);
        ShowItemPicture(kPairRight, "image2", item);
        ToolControls::SetVisible(this, kSingle, false);
    } else if (count && std::strcmp(count, "1") == 0) {
        ShowItemPicture(kSingle, "image1", item);
        ToolControls::SetVisible(this, kPairLeft, false);
        ToolControls::SetVisible(this, kPairRight, false);
    }
}
