// Small helpers of the search lists over one form: a control's text from the text table,
// the page buttons and labels, and the keyword of a name search's condition.
#pragma once

#include <cstdint>

#include "Cell/UIString.h"

class Form;
class UILib_SearchBase;

// Sets a label's or button's text to text `textId` of the current language.
void SearchList_SetText(Form* form, uint32_t controlId, int32_t textId);
void SearchList_SetText(Form* form, uint32_t controlId, const UIString& text);
// Page buttons by the library's page tests; the labels show its page and page count.
void SearchList_Pager(Form* form, UILib_SearchBase* library, uint32_t up, uint32_t down, uint32_t page, uint32_t pages);
// Both page buttons off and "0" in both labels.
void SearchList_EmptyPager(Form* form, uint32_t up, uint32_t down, uint32_t page, uint32_t pages);
// The keyword into a 136-byte name-search condition (byte 36, at most 99 bytes and a NUL).
void SearchList_PutKeyword(uint8_t* condition, const UIString& keyword);
