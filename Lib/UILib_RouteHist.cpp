/*
 * Ties the shared route list to the route-history service with two constant tables handed to the
 * base constructor; the second leaves its single-route read null, so the base's Get fails for this
 * list.
 */
#include "Lib/UILib_RouteHist.h"

#include "Source/Proxy/UserData.h"

namespace {

const UserListOps kOps = {
    "UILib_RouteHist",
    sizeof(RouteHistEntry),
    PIF_RouteHist_GetCount,
    UILIB_PAGE_READ(PIF_RouteHist_GetPage, RouteHistEntry),
    UILIB_GET(PIF_RouteHist_Get, RouteHistEntry),
    UILIB_UPDATE(PIF_RouteHist_Update, RouteHistEntry),
    PIF_RouteHist_Delete,
    PIF_RouteHist_DeleteAll,
    PIF_RouteHist_Import,
    PIF_RouteHist_Export,
};
const RouteListOps kRouteOps = {PIF_RouteHist_Add, PIF_RouteHist_Update, nullptr};

}  // namespace

UILib_RouteHist::UILib_RouteHist() : UILib_RouteList(kOps, kRouteOps) {}
