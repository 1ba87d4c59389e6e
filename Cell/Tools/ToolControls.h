// Control helpers shared by the detail and choice screens: one form's controls found by
// id and changed only when the value differs, so that nothing is redrawn for nothing.
#pragma once

#include <cstdint>

#include "Cell/UIString.h"

class Cell;
class UIComponent;

class ToolControls {
public:
    static UIComponent* Find(Cell* screen, uint32_t controlId);
    // The text of a label, a button or the first text of a multi-text button.
    static void SetText(Cell* screen, uint32_t controlId, const UIString& text);
    static void SetTextId(Cell* screen, uint32_t controlId, int32_t textId);
    static void SetPressable(Cell* screen, uint32_t controlId, bool on);
    static void SetVisible(Cell* screen, uint32_t controlId, bool on);
    static void SetIcon(Cell* screen, uint32_t controlId, int32_t icon);
    // A check box: picture 128 checked, 129 not.
    static void SetChecked(Cell* screen, uint32_t controlId, bool on) { SetIcon(screen, controlId, on ? 128 : 129); }
    // A radio button: picture 130 selected, 131 not.
    static void SetRadio(Cell* screen, uint32_t controlId, bool on) { SetIcon(screen, controlId, on ? 130 : 131); }
};
