// What the road list and the avoided-roads list share: a text put on a label or a
// button of their form, a road handed to map browsing, the route type.
#pragma once

#include <cstdint>

#include "Cell/UIString.h"

class Form;

// The text of a label (redrawing the form) or of a button (redrawing the button).
void RouteRoads_SetText(Form* form, uint32_t id, const UIString& text);
// The road as map browsing's point (browse mode `mode`), its number as the first
// value of the common route-point block; the caller then opens map browsing.
void RouteRoads_HandToBrowse(const char* name, int32_t x, int32_t y, uint16_t number, int32_t mode);
// The default calculation condition (interface numbering); a setting that cannot be
// read, as on a card never written, is the recommended route.
int32_t RouteRoads_CalcCondition();
