// The 3D demonstration menu: 3D navigation and, where configured, the 3D buildings.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Cell/Navi/MenuPattern.h"

class Cell_3DMenu : public CellNavi {
public:
    enum { FORM = 100 };

    Cell_3DMenu() {}
    ~Cell_3DMenu() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    // OnCreate gives these to Menu as member pointers, each Open method paired with its Label
    // method, so their signatures have to stay what Menu.Add takes.
    int Open3DNavi();
    int OpenBuildings();
    int Label3DNavi(uint32_t controlId);
    int LabelBuildings(uint32_t controlId);

protected:
    // Filled in OnCreate, which also decides whether the buildings item is there.
    MenuPattern<Cell_3DMenu> Menu;
};
