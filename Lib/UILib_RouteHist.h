// The route history (library 22): the routes driven before, newest first.
#pragma once

#include "Lib/UILib_RouteList.h"

class UILib_RouteHist : public UILib_RouteList {
public:
    UILib_RouteHist();
    ~UILib_RouteHist() override {}

    using UILib_UserDataList::Export;
    using UILib_UserDataList::Import;
};
