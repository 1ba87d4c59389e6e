// The place detail: name, address, telephone and map code of one place, its sharing QR
// code, and the ways to keep it (address book, home, office, quick points), to block an
// area around it or to make it the vehicle's start-up position.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Cell/UIString.h"
#include "Lib/UIListItem.h"

class UILib_SearchBase;

class Cell_Detail : public CellNavi {
public:
    enum {
        FORM = 71,
        REPLACE_HOME_TAG = 7,
        REPLACE_OFFICE_TAG = 8,
        REPLACE_QUICK_TAG = 9,
    };

    Cell_Detail() {}
    ~Cell_Detail() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnMessageConfirm(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    const UIListItem& GetItem() const { return Item; }
    const uint8_t* GetQrPixels() const { return QrPixels; }
    int32_t GetQrWidth() const { return QrWidth; }
    int32_t GetQrHeight() const { return QrHeight; }

protected:
    void ShowPlace();
    int Save(uint32_t kind);
    int OpenEditor(uint32_t kind);
    int BlockArea();
    int MakeStartPosition();

    UILib_SearchBase* SourceLibrary = nullptr;
    UILib_SearchBase* AddressBook = nullptr;
    UILib_SearchBase* BlockedAreas = nullptr;
    UIListItem Item;
    uint32_t SaveSlot = 0;   // 0 home, 1 office, 2 to 4 quick points 1 to 3
    int32_t QrWidth = 0;
    int32_t QrHeight = 0;
    uint8_t* QrPixels = nullptr;
};
