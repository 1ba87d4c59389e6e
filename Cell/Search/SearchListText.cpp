/*
 * Writes texts, paging state and the keyword for the search lists; a text given by id is looked up
 * first and then takes the same path as a ready string, as do the page labels.
 */
#include "Cell/Search/SearchListText.h"

#include <cstring>

#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UIText.h"

void SearchList_SetText(Form* form, uint32_t controlId, const UIString& text) {
    UIComponent* c = form ? form->FindChild(controlId) : nullptr;
    if (!c) return;
    if (Label* l = c->AsLabel()) l->SetText(text, 2);
    if (Button* b = c->AsButton()) b->SetText(text, 1);
}

void SearchList_SetText(Form* form, uint32_t controlId, int32_t textId) {
    UIString text;
    SearchList_SetText(form, controlId, UIText::GetText(text, textId));
}

void SearchList_Pager(Form* form, UILib_SearchBase* library, uint32_t up, uint32_t down, uint32_t page, uint32_t pages) {
    // The library is tested too, because its page numbers are read below even when the form lacks
    // the buttons.
    if (!form || !library) return;
    if (UIComponent* c = form->FindChild(up)) c->SetPressable(library->CanPageBack() ? 1 : 0, 1);
    if (UIComponent* c = form->FindChild(down)) c->SetPressable(library->CanPageForward() ? 1 : 0, 1);
    UIString t;
    SearchList_SetText(form, page, UILib_Common::FormatInt(t, library->GetPage()));
    SearchList_SetText(form, pages, UILib_Common::FormatInt(t, library->GetPageCount()));
}

void SearchList_EmptyPager(Form* form, uint32_t up, uint32_t down, uint32_t page, uint32_t pages) {
    if (!form) return;
    if (UIComponent* c = form->FindChild(up)) c->SetPressable(0, 1);
    if (UIComponent* c = form->FindChild(down)) c->SetPressable(0, 1);
    SearchList_SetText(form, page, UIString("0"));
    SearchList_SetText(form, pages, UIString("0"));
}

void SearchList_PutKeyword(uint8_t* condition, const UIString& keyword) {
    char* at = reinterpret_cast<char*>(condition + 36);
    // Clearing all 100 bytes removes the tail of a longer earlier keyword and leaves byte 135 as
    // the NUL, since strncpy adds none when it copies its full 99.
    std::memset(at, 0, 100);
    std::strncpy(at, keyword.c_str(), 99);
}
