/*
 * Holds the steps two road screens share: setting a control's text, passing a road to map browsing
 * through the common, status and view singletons, and reading the route type.
 */
#include "Cell/Navi/RouteRoads.h"

#include <cstring>

#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"

void RouteRoads_SetText(Form* form, uint32_t id, const UIString& text) {
    UIComponent* c = form ? form->FindChild(id) : nullptr;
    if (!c) return;
    if (Label* l = c->AsLabel()) l->SetText(text, 2);
    if (Button* b = c->AsButton()) b->SetText(text, 1);
}

void RouteRoads_HandToBrowse(const char* name, int32_t x, int32_t y, uint16_t number, int32_t mode) {
    UIListItem item;
    item.name = name;
    item.x = item.x2 = x;
    item.y = item.y2 = y;
    uint8_t block[UILib_Common::ROUTE_POINT_BLOCK_SIZE] = {};
    // The number fills the first two bytes in the machine's own byte order; the rest of the block
    // is zero.
    std::memcpy(block, &number, sizeof number);
    UILib_Common::Instance().SetRoutePointBlock(block);
    UILib_Status::Instance().NearbySearch = 0;
    UILib_View& view = UILib_View::Instance();
    view.SetBrowsePoint(item);
    view.SetBrowseMode(mode);
    view.SetAuxViewState(1, 8);
}

// Settings 0 to 3 pass unchanged; -1 or 4, for instance, becomes 0.
int32_t RouteRoads_CalcCondition() {
    const int32_t c = UILib_Status::Instance().GetCalcCondition();
    return c < 0 || c > 3 ? 0 : c;
}
