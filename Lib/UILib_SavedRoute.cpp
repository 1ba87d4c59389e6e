/*
 * Ties the shared route list to the saved-route service with two constant tables handed to the
 * base constructor; here the single-route read is filled in, so Get can return one route by index.
 */
#include "Lib/UILib_SavedRoute.h"

#include "Source/Proxy/UserData.h"

namespace {

// Saved routes have no backup file of their own.
const UserListOps kOps = {
    "UILib_SavedRoute",
    sizeof(RouteHistEntry),
    PIF_SavedRoute_GetCount,
    UILIB_PAGE_READ(PIF_SavedRoute_GetPage, RouteHistEntry),
    UILIB_GET(PIF_SavedRoute_Get, RouteHistEntry),
    UILIB_UPDATE(PIF_SavedRoute_Update, RouteHistEntry),
    PIF_SavedRoute_Delete,
    PIF_SavedRoute_DeleteAll,
    nullptr,
    nullptr,
};
const RouteListOps kRouteOps = {PIF_SavedRoute_Add, PIF_SavedRoute_Update, PIF_SavedRoute_Get};

}  // namespace

UILib_SavedRoute::UILib_SavedRoute() : UILib_RouteList(kOps, kRouteOps) {}
