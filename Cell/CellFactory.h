// What the cell controller needs of the screens' factory: a screen object for a
// cell id (already given its id and form index), and the deletion of one.
#pragma once

#include <cstdint>

class Cell;

class CellFactory {
public:
    virtual ~CellFactory() {}
    // Null for an id that makes no screen.
    virtual Cell* CreateCell(int32_t cellId, int32_t mode) = 0;
    virtual int DestroyCell(Cell* cell) = 0;

    // The screens' factory; defined by the screen framework.
    static CellFactory* GetInstance();
};
