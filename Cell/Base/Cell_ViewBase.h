// Stand-in of the map-view screen base until it is built.
#pragma once

#include "Cell/Base/CellNavi.h"

class Cell_ViewBase : public CellNavi {
public:
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override { return CellNavi::OnEvent(id, param1, param2); }
};
