// The entry editor: one address-book entry, history entry or blocked area with its fields,
// each changed on its own input screen, then stored with "Save". A detail page leaves the
// place in the address book's edit item and says what to store it as (entry, home, office,
// quick point 1 to 3).
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Lib/UIListItem.h"

class UILib_SearchBase;

class Cell_DetailEdit : public CellNavi {
public:
    enum {
        FORM = 73,
        STAY_TAG = 15,   // the notice leaves the screen open: already stored, or the book is full
        MAX_ENTRIES = 200,
    };

    Cell_DetailEdit();
    ~Cell_DetailEdit() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnMessageConfirm(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    // The set days, Monday to Saturday then Sunday, joined by ",".
    static UIString DaysText(uint8_t mask);

    const UIListItem& GetItem() const { return Item; }

protected:
    bool EditingBlockedArea() const;
    void TakeOverInput();
    int OpenKeyboard(int32_t field, const UIString& text, int32_t cell);
    int OpenRange();
    int Store();
    int StoreForDetail();
    void Stored(uint32_t textId);
    void Report(uint32_t textId, uint8_t tag);
    int OnNoticeTimer();

    UILib_SearchBase* Library = nullptr;
    UIListItem Item;
    int32_t SaveKind = 0;
    UILib_SearchBase* AddressBook = nullptr;
    uint16_t IconBefore = 0;
    uint8_t StoredFlag = 0;
    uint8_t FromDetail = 0;
    uint8_t Reported = 0;   // a result of this screen is on the notice channel
};
