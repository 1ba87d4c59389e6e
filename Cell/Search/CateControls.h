// Small control helpers of the category and nearby screens: a control of one of the
// screen's forms by id, its text, state and visibility. Missing controls are ignored
// (a skin without them shows nothing there).
#pragma once

#include <cstdint>

#include "Cell/UIString.h"

class Cell;
class UIComponent;

namespace cate {

UIComponent* Control(Cell* screen, int32_t form, uint32_t id);
// Button, label, edit box or the first text of a row.
void SetText(Cell* screen, int32_t form, uint32_t id, const UIString& text);
void SetTextId(Cell* screen, int32_t form, uint32_t id, int32_t textId);
void SetEnabled(Cell* screen, int32_t form, uint32_t id, bool on);
void SetSelected(Cell* screen, int32_t form, uint32_t id, bool on);
void SetShown(Cell* screen, int32_t form, uint32_t id, bool on, int redraw = 1);
void SetImage(Cell* screen, int32_t form, uint32_t id, int32_t image);
UIString Text(int32_t textId);
// A keyword search over all categories for the nearby list: the keyword (empty) asked for on
// the keyboard of the stored input mode; `state` says who asked (0 the nearby menu, 1 the
// nearby category choice).
void AskNearbyKeyword(Cell* screen, int32_t state);
UIString Number(int32_t n);

}  // namespace cate
