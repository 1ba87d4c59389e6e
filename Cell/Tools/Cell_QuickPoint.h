// The quick points: home and the quick points 0 to 3 (the first labelled as the office),
// each shown on the map, routed to, renamed or set, and deleted.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Lib/UIListItem.h"

class UILib_SearchBase;

class Cell_QuickPoint : public CellNavi {
public:
    enum { FORM = 85, SLOTS = 5, DELETE_TAG = 1 };

    Cell_QuickPoint() {}
    ~Cell_QuickPoint() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnMessageConfirm(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    int ShowOnMap(int32_t slot);
    int RouteTo(int32_t slot);
    int EditSlot(int32_t slot);
    int AskDelete(int32_t slot);
    void ApplyEditedName();
    void EnableRows();

protected:
    // Slot 0 home, 1 to 4 quick points 0 to 3; 0 when present.
    int ReadSlot(int32_t slot, UIListItem* item);
    int StoreSlot(int32_t slot, const UIListItem& item);

    UILib_SearchBase* AddressBook = nullptr;
    int32_t Slot = 0;
    uint8_t Present[SLOTS] = {};
};
