// The saved routes (library 23): whole routes the driver saved under a name.
#pragma once

#include "Lib/UILib_RouteList.h"

class UILib_SavedRoute : public UILib_RouteList {
public:
    UILib_SavedRoute();
    ~UILib_SavedRoute() override {}

    using UILib_RouteList::Get;
};
