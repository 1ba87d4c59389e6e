// The pattern of the menu screens: a table of items, each an action and a label of the
// screen, laid on the eight item buttons of the form (GoToMap at index 0, Return 1, the
// heading label 2, the items 3 to 10).
#pragma once

#include <cstdint>
#include <vector>

#include "Cell/Cell.h"
#include "Cell/UIAllocator.h"
#include "Cell/Navi/MenuForm.h"

template <class Screen>
struct MenuItem {
    int (Screen::*action)();
    int (Screen::*label)(uint32_t controlId);
};

template <class Screen>
class MenuPattern {
public:
    typedef MenuItem<Screen> Item;

    void Clear() {
        items.clear();
        count = pageCount = page = 0;
    }
    void Add(int (Screen::*action)(), int (Screen::*label)(uint32_t)) {
        items.push_back(Item{action, label});
        count = static_cast<uint32_t>(items.size());
        pageCount = (count + MENU_ITEMS_PER_PAGE - 1) / MENU_ITEMS_PER_PAGE;
    }
    // Labels the items of the current page; the other buttons are blanked by `blank`.
    void LayOut(Screen* screen, int32_t form, void (*blank)(Cell*, uint32_t) = &MenuForm::Blank) {
        for (uint32_t i = 0; i < MENU_ITEMS_PER_PAGE; ++i) {
            const uint32_t id = MenuForm::ControlId(form, MENU_FIRST_ITEM + i);
            const uint32_t n = page * MENU_ITEMS_PER_PAGE + i;
            if (n < count) {
                (screen->*items[n].label)(id);
            } else {
                blank(screen, id);
            }
        }
    }
    // The action of a clicked item button; false when the control is none of them.
    bool Click(Screen* screen, int32_t form, uint32_t controlId, int* result) {
        const uint32_t first = MenuForm::ControlId(form, MENU_FIRST_ITEM);
        if (controlId < first || controlId >= first + MENU_ITEMS_PER_PAGE) return false;
        const uint32_t n = page * MENU_ITEMS_PER_PAGE + (controlId - first);
        *result = n < count ? (screen->*items[n].action)() : 0;
        return true;
    }

    // A click on an item button, Return (back) or GoToMap (the map); false for others.
    bool OnClick(Screen* screen, int32_t form, uint32_t id, uint32_t controlId, uint32_t param2, int* result) {
        if (Click(screen, form, controlId, result)) return true;
        if (controlId == MenuForm::ControlId(form, MENU_RETURN)) {
            *result = screen->OnBack(id, controlId, param2);
            return true;
        }
        if (controlId == MenuForm::ControlId(form, MENU_GOTOMAP)) {
            *result = screen->ReturnToMap();
            return true;
        }
        return false;
    }

    std::vector<Item, UIAllocator<Item>> items;
    uint32_t count = 0;
    uint32_t pageCount = 0;
    uint32_t page = 0;   // no menu has page buttons
};
