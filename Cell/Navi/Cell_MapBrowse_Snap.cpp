// Map browsing's part in the route-snapshot batch: one line per show.
#include "Cell/Navi/Cell_MapBrowse.h"
#include "Cell/Navi/MapBrowse_Snap.h"

int Cell_MapBrowse::RunRouteSnapLine() { return MapBrowse_RunRouteSnapLine(*this); }

int Cell_MapBrowse::DecodeMapCode(const char* code, UIListItem* item) { return MapBrowse_DecodeMapCode(*this, code, item); }
