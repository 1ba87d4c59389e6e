// The controls every menu form shares, and the label steps of its item buttons.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Cell/UIString.h"

class Button;

enum {
    MENU_GOTOMAP = 0,
    MENU_RETURN = 1,
    MENU_HEADING = 2,
    MENU_FIRST_ITEM = 3,
    MENU_ITEMS_PER_PAGE = 8,
};

// Helpers over one form's controls, shared by every menu screen.
class MenuForm {
public:
    static uint32_t ControlId(int32_t form, uint32_t index) { return static_cast<uint32_t>(form) << 24 | index; }
    static Button* ButtonOf(Cell* screen, uint32_t controlId);
    // Heading, GoToMap (48) and Return (47).
    static void SetFrameTexts(Cell* screen, int32_t form, uint32_t headingTextId);
    // Enables the button, gives it the text and the icon; invalidated when the icon changed.
    static int Label(Cell* screen, uint32_t controlId, uint32_t textId, int32_t icon, bool enabled = true);
    static void SetLabel(Button* button, const UIString& text, int32_t icon, bool enabled);
    // An empty, disabled button without an icon for a place without an item.
    static void Blank(Cell* screen, uint32_t controlId);
    // The show steps of a menu: view mode 0, GoToMap, texts, clock, the form on layer 301.
    static void Show(CellNavi* screen, int32_t form, bool goToMapEnabled);
    // Program folder + "/Res<w>x<h>/Skin1/" + name.
    static UIString SkinPicture(const char* name);
};
