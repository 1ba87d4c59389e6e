/*
 * Fills a page of rows with names and telephone numbers from an XML page file. OnCreate attaches
 * the form and opens the file; setting the texts fills the rows from the page held by the base
 * class.
 */
#include "Cell/Tools/Cell_CarInsurance.h"

#include <tinyxml.h>

#include "Cell/Tools/ToolControls.h"
#include "Form/Components/MultiTextButton.h"

namespace {
constexpr uint32_t kId = 0x70000000;
constexpr uint32_t kFirstRow = kId | 6;
constexpr size_t kNameBytes = 127, kPhoneBytes = 63;
const Cell_XmlPage::Frame kFrame = {Cell_CarInsurance::FORM, kId | 0x12, kId | 2, kId | 3, kId | 5, kId | 4, 716, 717};
}  // namespace

Cell_CarInsurance::Cell_CarInsurance() : Cell_XmlPage(kFrame) {}

int Cell_CarInsurance::OnCreate(int32_t) {
    AttachForm(FORM);
    Open(ResFolder("EmergencyRescue/"), "VehicleInsurance.xml", "CarInsurance");
    return 0;
}

void Cell_CarInsurance::SetTexts() {
    Cell_XmlPage::SetTexts();
    FillPage();
}

void Cell_CarInsurance::FillPage() {
    // Without a page item is null from the start, and the rows found are blanked.
    const TiXmlElement* item = page ? page->FirstChildElement("Item") : nullptr;
    for (int32_t i = 0; i < ROWS; ++i) {
        UIComponent* c = ToolControls::Find(this, kFirstRow + static_cast<uint32_t>(i));
        MultiTextButton* row = c ? c->AsMultiTextButton() : nullptr;
        // A missing row does not use up an item, so the next row found shows it.
        if (!row) continue;
        if (item) {
            row->SetText1(document.Text(item, "value", kNameBytes), 1);
            row->SetText2(document.Text(item, "tel", kPhoneBytes), 1);
            // The picture follows the row's position: 388 for the first, 399 for the twelfth.
            row->SetPicture(388 + i);
            item = XmlPages::Next(item, "Item");
        } else {
            row->SetText1(UIString(), 1);
            row->SetText2(UIString(), 1);
            row->SetPicture(-1);
        }
        row->Invalidate(1);
    }
}
