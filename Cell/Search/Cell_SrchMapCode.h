// The map-code entry: a key pad of digits and letters, the code typed so far in groups
// of three, the code of the map centre as a hint and the codes used last. A code is
// decoded into a position, the place there is looked up, and map browsing opens on it.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Cell/UIString.h"
#include "Lib/UIListItem.h"

class UILib_SearchBase;

enum {
    SMC_FORM = 82,
    SMC_RECENT = 0x52000000,
    SMC_GO_TO_MAP = 0x52000001,
    SMC_RETURN = 0x52000002,
    SMC_EDIT = 0x52000003,
    SMC_DELETE = 0x52000004,
    SMC_SEARCH = 0x52000005,
    SMC_HEADING = 0x52000006,
    SMC_CENTRE = 0x52000007,
    SMC_HINT = 0x52000008,
    SMC_KEY_0 = 0x52020000,   // 36 keys
    SMC_KEYS = 36,
    SMC_CODE_LENGTH = 9,
    SMC_POPUP_FORM = 75,
    SMC_POPUP_FIRST = 0x4B000000,
    SMC_POPUP_ENTRIES = 5,
    SMC_POPUP_CLOSE = 0x4B00000B,
};

class Cell_SrchMapCode : public CellNavi {
public:
    Cell_SrchMapCode();
    ~Cell_SrchMapCode() override {}

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    void SetTexts() override;

    void SetupKeys();
    void UpdateDisplay();
    static UIString FormatCode(const UIString& code);
    int OnKey(int32_t key);
    int OnDelete();
    int OnRecentCode(int32_t i);
    int ShowRecentCodes();
    int CloseRecentCodes();
    int OnSearch();
    int OnPickupDone();
    int OpenMap();

    const UIString& GetCode() const { return Code; }
    const UIListItem& GetPlace() const { return Place; }

private:
    UILib_SearchBase* Pickup = nullptr;
    UILib_SearchBase* LocationCode = nullptr;
    UIListItem Place;
    int32_t PlaceArea = -1;
    UIString KeyCaps;
    UIString CodeAlphabet;
    UIString Code;
    UIString CentreCode;
    uint8_t PopupShown = 0;
};
