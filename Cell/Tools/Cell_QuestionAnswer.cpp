/*
 * Shows numbered questions from an XML page file as a list of seven rows a page and opens the
 * answer to one in a second form on top of it. OnCreate loads the file and counts its questions,
 * and the list then depends on listPage alone: FillPage and OpenRow both derive a question's id
 * from it. Opening a row sets answerPage, a pointer into the loaded document, which StepAnswer
 * moves along and FillAnswer displays. The flag answerShown ties the two forms together, deciding
 * what OnShow and OnHide do with the pop-up and which buttons OnEvent heeds.
 */
#include "Cell/Tools/Cell_QuestionAnswer.h"

#include <tinyxml.h>

#include "Cell/Tools/ToolControls.h"
#include "Form/Components/Label.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "platform/vkl/VKL.h"

namespace {
constexpr uint32_t kClick = 0x4a801;
// The seven rows take the ids 0x69000003 to 0x69000009, directly below kHeading, so raising ROWS
// would make the last row collide with the heading.
constexpr uint32_t kGoToMap = 0x69000001, kReturn = 0x69000002, kFirstRow = 0x69000003, kHeading = 0x6900000A,
                   kPage = 0x6900000B, kPages = 0x6900000C, kPagePrev = 0x69020000, kPageNext = 0x69020001;
constexpr uint32_t kAnswerPrev = 0x6a000000, kAnswerNext = 0x6a000001, kAnswerMap = 0x6a000002,
                   kAnswerReturn = 0x6a000003, kAnswer = 0x6a000004, kQuestion = 0x6a000005;
// Question numbers beyond any list a page file may hold.
constexpr int32_t kMaxId = 0x7FFFFFF;
}  // namespace

int Cell_QuestionAnswer::OnCreate(int32_t) {
    AttachForm(FORM);
    AttachForm(ANSWER_FORM);
    const int32_t kind = UILib_Common::Instance().AnswerPage;
    char program[128] = {};
    VKL_Get_Program_Dir(program, sizeof program);
    questionCount = 0;
    // Any other kind loads nothing, which leaves both counts at 0 and the list empty.
    if (kind == 0 || kind == 1) {
        document.Load(program, kind == 0 ? "TrafficRegulation.xml" : "QuestionAnswer.xml");
        for (const TiXmlElement* e = document.FirstElement("Title"); e; e = XmlPages::Next(e)) ++questionCount;
    }
    // Rounds up so that a partly filled last page counts: 15 questions give (15 + 6) / 7 = 3
    // pages, and none give 0.
    pageCount = (questionCount + ROWS - 1) / ROWS;
    listPage = 0;
    return 0;
}

int Cell_QuestionAnswer::OnShow(int32_t) {
    UILib_View::Instance().ChangeViewMode(0);
    if (!IsVisible()) return 0;
    FillPage();
    SetTexts();
    RefreshClock();
    ShowForm(FORM, 301, 1);
    // The pop-up comes after the list form and only if it was open when the screen was hidden.
    if (answerShown) ShowForm(ANSWER_FORM, 303, 1);
    return 0;
}

int Cell_QuestionAnswer::OnHide(int32_t) {
    if (!IsVisible()) return 0;
    // answerShown keeps its value here, which is how the next OnShow knows to bring the pop-up
    // back.
    if (answerShown) HideForm(ANSWER_FORM, 0);
    HideForm(FORM, 0);
    return 0;
}

int Cell_QuestionAnswer::OnDestroy(int32_t) {
    DetachForm(ANSWER_FORM);
    DetachForm(FORM);
    return 0;
}

void Cell_QuestionAnswer::SetTexts() {
    ToolControls::SetTextId(this, kHeading, UILib_Common::Instance().AnswerPage == 0 ? 159 : 706);
    ToolControls::SetTextId(this, kGoToMap, 48);
    ToolControls::SetTextId(this, kReturn, 47);
    ToolControls::SetTextId(this, kAnswerPrev, 707);
    ToolControls::SetTextId(this, kAnswerNext, 708);
    ToolControls::SetTextId(this, kAnswerMap, 48);
    ToolControls::SetTextId(this, kAnswerReturn, 47);
}

// The search includes start itself. An element whose id cannot be read as a number is passed over,
// and null means that no element matched.
const TiXmlElement* Cell_QuestionAnswer::FindQuestion(const TiXmlElement* start, int32_t id) const {
    for (const TiXmlElement* e = start; e; e = XmlPages::Next(e)) {
        int32_t value = -1;
        if (XmlPages::Int(e, "id", -1, kMaxId, &value) && value == id) return e;
    }
    return nullptr;
}

void Cell_QuestionAnswer::FillPage() {
    for (int32_t i = 0; i < ROWS; ++i) {
        UIComponent* c = ToolControls::Find(this, kFirstRow + static_cast<uint32_t>(i));
        // Every row is cleared first, because a short last page fills only some of them and the
        // others would keep the previous page's questions.
        if (MultiTextButton* row = c ? c->AsMultiTextButton() : nullptr) ClearRow(row);
    }
    // The smaller of the questions left and ROWS: with 15 questions, listPage 2 leaves 15 - 14 = 1
    // row.
    const int32_t rows = questionCount - ROWS * listPage < ROWS ? questionCount - ROWS * listPage : ROWS;
    const TiXmlElement* cursor = document.FirstElement("Title");
    for (int32_t i = 0; i < rows && cursor; ++i) {
        // Ids count from 0 across all pages, so row 2 of listPage 1 is id 9. Each search goes on
        // from the last match instead of the first title, which relies on the ids rising in
        // document order.
        cursor = FindQuestion(cursor, ROWS * listPage + i);
        // An id that is not found ends the filling, and the remaining rows stay cleared.
        if (!cursor) break;
        UIComponent* c = ToolControls::Find(this, kFirstRow + static_cast<uint32_t>(i));
        MultiTextButton* row = c ? c->AsMultiTextButton() : nullptr;
        if (!row) continue;
        row->SetText1(document.Text(cursor, "s"), 1);
        row->SetPressable(1, 1);
        row->SetPicture(388 + i);
        row->Invalidate(1);
    }
    // The paging buttons follow the same limits that OnEvent checks before it changes listPage.
    ToolControls::SetPressable(this, kPagePrev, listPage > 0);
    ToolControls::SetPressable(this, kPageNext, pageCount != 0 && listPage < pageCount - 1);
    UIString number;
    ToolControls::SetText(this, kPage, UILib_Common::FormatInt(number, listPage + 1));
    ToolControls::SetText(this, kPages, UILib_Common::FormatInt(number, pageCount));
}

int Cell_QuestionAnswer::OpenRow(int32_t row) {
    UIComponent* c = ToolControls::Find(this, kFirstRow + static_cast<uint32_t>(row));
    // Uses the state FillPage gave the row, so a click on a row that cannot be pressed opens
    // nothing.
    if (!c || !c->IsPressable()) return 0;
    const TiXmlElement* title = FindQuestion(document.FirstElement("Title"), ROWS * listPage + row);
    if (!title) return 0;
    question = document.Text(title, "s");
    // The pointer refers to a node owned by the document and is valid only while that document
    // stays loaded. It is null for a title without a Page element.
    answerPage = title->FirstChildElement("Page");
    FillAnswer();
    answerShown = true;
    ShowForm(ANSWER_FORM, 303, 1);
    return 0;
}

void Cell_QuestionAnswer::FillAnswer() {
    ToolControls::SetText(this, kQuestion, question);
    const TiXmlElement* item = answerPage ? answerPage->FirstChildElement("Item") : nullptr;
    UIComponent* c = ToolControls::Find(this, kAnswer);
    if (Label* answer = c ? c->AsLabel() : nullptr) answer->SetText(document.Text(item, "s"), 2);
    // Each button can be pressed only if there is a page on that side of the current one.
    ToolControls::SetPressable(this, kAnswerPrev, XmlPages::Previous(answerPage) != nullptr);
    ToolControls::SetPressable(this, kAnswerNext, XmlPages::Next(answerPage) != nullptr);
}

int Cell_QuestionAnswer::StepAnswer(bool forward) {
    const TiXmlElement* to = forward ? XmlPages::Next(answerPage) : XmlPages::Previous(answerPage);
    // At either end the current page stays, so answerPage is not replaced by null.
    if (!to) return 0;
    answerPage = to;
    FillAnswer();
    return 0;
}

int Cell_QuestionAnswer::CloseAnswer(bool toMap) {
    // Cleared before leaving for the map, so that OnHide does not hide the pop-up a second time
    // and a later OnShow does not reopen it.
    answerShown = false;
    HideForm(ANSWER_FORM, 1);
    if (toMap) ReturnToMap();
    return 0;
}

int Cell_QuestionAnswer::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        // The pop-up's buttons count only while it is open. A click that is none of them falls
        // through to the list handling below.
        if (answerShown) {
            switch (param1) {
            case kAnswerPrev:
                return StepAnswer(false);
            case kAnswerNext:
                return StepAnswer(true);
            case kAnswerReturn:
                return CloseAnswer(false);
            case kAnswerMap:
                return CloseAnswer(true);
            default:
                break;
            }
        }
        if (param1 >= kFirstRow && param1 < kFirstRow + ROWS) return OpenRow(static_cast<int32_t>(param1 - kFirstRow));
        switch (param1) {
        case kPagePrev:
            if (listPage > 0) {
                --listPage;
                FillPage();
            }
            return 0;
        case kPageNext:
            if (listPage < pageCount - 1) {
                ++listPage;
                FillPage();
            }
            return 0;
        case kReturn:
            return OnBack(id, param1, param2);
        case kGoToMap:
            return ReturnToMap();
        default:
            break;
        }
    }
    return Cell_List::OnEvent(id, param1, param2) ? 1 : 0;
}
