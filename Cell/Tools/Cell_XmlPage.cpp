/*
 * Runs a screen that pages through the "Page" elements of one section of an XML file. Open loads
 * the document and picks the first page; the previous and next keys then go through Step, which
 * moves the page pointer, has FillPage draw it and updates the keys. The control ids and texts
 * come from frame_, so the same code serves different forms.
 */
#include "Cell/Tools/Cell_XmlPage.h"

#include <cstdio>

#include <tinyxml.h>

#include "Cell/Tools/ToolControls.h"
#include "Form/Components/PicturePanel.h"
#include "Lib/UILib_View.h"
#include "platform/vkl/VKL.h"

namespace {
constexpr uint32_t kClick = 0x4a801;
}  // namespace

// No separator is added after the program folder, so it must end with one: "/app/" on an 800 by
// 480 screen with "Help" gives "/app/Res800x480/Help".
std::string Cell_XmlPage::ResFolder(const char* sub) {
    char program[128] = {};
    VKL_Get_Program_Dir(program, sizeof program);
    char path[256] = {};
    std::snprintf(path, sizeof path, "%sRes%dx%d/%s", program, VKL_Get_Screen_Width(), VKL_Get_Screen_Height(), sub);
    return path;
}

void Cell_XmlPage::ShowPicture(PicturePanel* panel, const std::string& path) {
    if (!panel) return;
    if (!path.empty()) panel->SetImageFile(UIString(path.c_str()), 1);
    // The panel is asked which file it holds; if that is not the wanted path, it is cleared, so
    // that no earlier picture stays on a page it does not belong to.
    if (path.empty() || std::string(panel->GetImageFile().c_str()) != path) panel->ClearImage(1);
}

void Cell_XmlPage::Open(const std::string& folderText, const char* file, const char* section) {
    folder = folderText;
    document.Load(folder, file);
    const TiXmlElement* element = section ? document.Section(section) : nullptr;
    // The page points into the document, so it has to be fetched again after each Load. A missing
    // section or one without pages leaves it null.
    page = element ? element->FirstChildElement("Page") : nullptr;
}

int Cell_XmlPage::OnShow(int32_t) {
    UILib_View::Instance().ChangeViewMode(0);
    if (!IsVisible()) return 0;
    SetTexts();
    RefreshClock();
    ShowForm(frame_.form, 301, 1);
    return 0;
}

int Cell_XmlPage::OnHide(int32_t) {
    if (IsVisible()) HideForm(frame_.form, 0);
    return 0;
}

int Cell_XmlPage::OnDestroy(int32_t) {
    DetachForm();
    return 0;
}

void Cell_XmlPage::SetTexts() {
    const int32_t heading = HeadingText();
    // A negative heading id means no heading, and the control is emptied.
    if (heading >= 0) {
        ToolControls::SetTextId(this, frame_.heading, heading);
    } else {
        ToolControls::SetText(this, frame_.heading, UIString());
    }
    ToolControls::SetTextId(this, frame_.prev, frame_.prevText);
    ToolControls::SetTextId(this, frame_.next, frame_.nextText);
    ToolControls::SetTextId(this, frame_.goToMap, 48);
    ToolControls::SetTextId(this, frame_.returnKey, 47);
    UpdateKeys();
}

void Cell_XmlPage::UpdateKeys() {
    ToolControls::SetPressable(this, frame_.prev, XmlPages::Previous(page) != nullptr);
    ToolControls::SetPressable(this, frame_.next, XmlPages::Next(page) != nullptr);
}

int Cell_XmlPage::Step(bool forward) {
    const TiXmlElement* to = forward ? XmlPages::Next(page) : XmlPages::Previous(page);
    // At either end the current page stays and nothing is redrawn. Otherwise the pointer moves
    // first, because UpdateKeys looks for neighbours of the new page.
    if (!to) return 0;
    page = to;
    FillPage();
    UpdateKeys();
    return 0;
}

int Cell_XmlPage::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        if (param1 == frame_.prev) return Step(false);
        if (param1 == frame_.next) return Step(true);
        if (param1 == frame_.returnKey) return OnBack(id, param1, param2);
        if (param1 == frame_.goToMap) return ReturnToMap();
    }
    return CellNavi::OnEvent(id, param1, param2) ? 1 : 0;
}
