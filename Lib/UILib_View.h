// The map-view facade (stand-in: only the read the route facade needs).
#pragma once

#include "Cell/UIObject.h"
#include "Cell/UIString.h"

class UILib_View : public UIObject {
public:
    static UILib_View& Instance();
    // The road at the vehicle: the second address text, then the third; "" when unreadable.
    UIString GetCurrentRoadName();
};
