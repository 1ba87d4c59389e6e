// The screens' factory: the one table that knows every screen class by cell id.
// A row whose class does not exist yet creates nothing, like the ids without a
// screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "Cell/CellFactory.h"

class Cell;

struct CellFactoryEntry {
    int32_t id;
    const char* className;   // null: the id makes no screen
    int32_t form;            // the form index stored into the new screen
    Cell* (*create)();       // null while the class is not built
};

class NaviCellFactory : public CellFactory {
public:
    ~NaviCellFactory() override;
    Cell* CreateCell(int32_t cellId, int32_t mode) override;
    int DestroyCell(Cell* cell) override;

    static NaviCellFactory& Instance();
    // The row of an id 0..91; null outside.
    static const CellFactoryEntry* Entry(int32_t cellId);
    // Screens created and not yet destroyed.
    size_t GetLiveCount() const { return registry_.size(); }
    bool IsRegistered(const Cell* cell) const;

private:
    // Several entries per id: the same id may be entered again before the
    // first object goes, and every object must be deleted exactly once.
    std::multimap<int32_t, Cell*> registry_;
};
