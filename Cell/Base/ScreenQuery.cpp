/*
 * Answers questions about the current screen as plain text. NaviApp_InitUI installs
 * ScreenQuery_Answer as the handler; it picks the top cell or the control list and copies the
 * result into the asker's buffer. The list is read afresh from the form manager on each query, and
 * its texts pass through ScreenQuery_Utf8, which the sharing codes use as well.
 */
#include "Cell/Base/ScreenQuery.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Cell/Cell.h"
#include "Cell/CellController.h"
#include "Form/Components/Button.h"
#include "Form/Components/EditBox.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Form/Components/MultiTextButton.h"
#include "Form/FormManager.h"
#include "platform/wince/wince.h"

namespace {

// Indexed by GetType, so the order is fixed, and the limit 13 in ScreenQuery_Controls must grow
// with the table.
const char* const kTypeNames[] = {"Button",   "Label",     "ImageBox",        "PlainComponent", "HandwritingPad",
                                  "EditBox",  "Lane",      "SkyPlot",         "BmpImage",       "MultiTextButton",
                                  "ScrollBar", "PicturePanel", "BirdViewPanel"};

// A control of another kind leaves the text empty, and its line ends in "".
std::string FirstText(UIComponent* c) {
    UIString text;
    if (Button* b = c->AsButton()) {
        text = b->GetText();
    } else if (Label* l = c->AsLabel()) {
        text = l->GetText();
    } else if (MultiTextButton* m = c->AsMultiTextButton()) {
        text = m->GetText1();
    } else if (EditBox* e = c->AsEditBox()) {
        text = e->GetText();
    }
    std::string out = ScreenQuery_Utf8(text.c_str());
    // One control a line, and the quotes stay the text's ends.
    for (char& ch : out)
        if (ch == '\n' || ch == '\r' || ch == '"') ch = ' ';
    return out;
}

}  // namespace

std::string ScreenQuery_Utf8(const std::string& gbk) {
    if (gbk.empty()) return gbk;
    std::u16string wide(gbk.size() + 1, u'\0');
    int n = MultiByteToWideChar(CP_GBK, 0, gbk.c_str(), static_cast<int>(gbk.size()), &wide[0],
                                static_cast<int>(wide.size()));
    if (n <= 0) return std::string();
    // One UTF-16 unit needs at most three bytes in UTF-8, so 10 units fit into the 31 bytes
    // reserved.
    std::string out(static_cast<size_t>(n) * 3 + 1, '\0');
    int m = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), n, &out[0], static_cast<int>(out.size()), nullptr,
                                nullptr);
    out.resize(m > 0 ? static_cast<size_t>(m) : 0);
    return out;
}

int32_t ScreenQuery_TopCell() {
    CellController& cells = CellController::GetInstance();
    const size_t n = cells.GetStackSize();
    Cell* top = n ? cells.GetCellAt(n - 1) : nullptr;
    return top ? top->GetID() : -1;
}

std::string ScreenQuery_Controls() {
    FormManager& forms = FormManager::GetInstance();
    struct Shown {
        int32_t layer;
        size_t order;
        Form* form;
    };
    std::vector<Shown> shown;
    std::vector<int32_t> indexes = forms.GetShownForms();
    for (size_t i = 0; i < indexes.size(); ++i)
        if (Form* f = forms.GetForm(indexes[i])) shown.push_back({forms.GetShownLayer(indexes[i]), i, f});
    // The highest layer takes a tap first; of one layer, the form shown last.
    std::sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
        // Layer 2 comes before layer 1; within a layer the later position in GetShownForms wins.
        return a.layer != b.layer ? a.layer > b.layer : a.order > b.order;
    });
    std::string out;
    char line[96];
    for (const Shown& s : shown) {
        std::vector<UIComponent*> controls;
        for (size_t i = 0; i < s.form->GetChildCount(); ++i) {
            UIComponent* c = s.form->GetChildAt(i);
            if (c && c->IsVisible() && c->GetOrder() != UIComponent::kNoOrder) controls.push_back(c);
        }
        // Higher order first; the stable sort keeps controls of equal order in child order.
        std::stable_sort(controls.begin(), controls.end(),
                         [](UIComponent* a, UIComponent* b) { return a->GetOrder() > b->GetOrder(); });
        for (UIComponent* c : controls) {
            const uint32_t type = c->GetType();
            // The longest line start is 87 characters, with a 15-letter type and full-width
            // numbers, so 96 hold it. The text is appended separately and has no such limit.
            std::snprintf(line, sizeof line, "0x%08X %s %d %d %d %d %u \"", c->GetID(),
                          type < 13 ? kTypeNames[type] : "Unknown", c->GetLeft(), c->GetTop(), c->GetWidth(),
                          c->GetHeight(), c->GetState());
            out += line;
            out += FirstText(c);
            out += "\"\n";
        }
    }
    return out;
}

size_t ScreenQuery_Answer(uint32_t query, char* answer, size_t max) {
    std::string text;
    if (query == WINCE_QUERY_CELL) {
        text = std::to_string(ScreenQuery_TopCell()) + "\n";
    } else if (query == WINCE_QUERY_CONTROLS) {
        text = ScreenQuery_Controls();
    }
    // No terminating zero is written: the returned count marks the end. An unknown query gives 0.
    const size_t n = std::min(text.size(), max);
    std::memcpy(answer, text.data(), n);
    return n;
}
