// The point detail of a dealer or outlet: its record with the description and picture the
// search service keeps for it, and the ways to route to it, start from it, keep it in the
// address book or look at it on the map.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Lib/UIListItem.h"

class UILib_SearchBase;

class Cell_DetailUpgrade : public CellNavi {
public:
    enum {
        FORM = 104,
        PIXEL_BUFFER = 370000,   // the decoded picture; larger pictures are not shown
        PICTURE = 0x68000000,
        DESCRIPTION = 0x68000001,
        ADDRESS = 0x68000002,
        GO_TO_MAP = 0x68000003,
        RETURN = 0x68000004,
        DESTINATION = 0x68000005,
        START = 0x68000006,
        ADDRESS_BOOK = 0x68000007,
        OPEN_MAP = 0x68000008,
        TELEPHONE = 0x6800000A,
        MAP_CODE = 0x6800000B,
        NAME = 0x6800000F,
    };

    Cell_DetailUpgrade() {}
    ~Cell_DetailUpgrade() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    const UIListItem& GetItem() const { return Item; }
    const char* GetDescription() const { return Description; }
    const uint8_t* GetPixels() const { return Pixels; }
    uint16_t GetPictureWidth() const { return PictureWidth; }
    uint16_t GetPictureHeight() const { return PictureHeight; }
    uint8_t GetPictureFormat() const { return PictureFormat; }
    bool HasPicture() const { return PictureWidth > 0; }

protected:
    bool HasPosition();
    int RouteTo();
    int StartFrom();
    int KeepInAddressBook();
    int OpenMap();
    void FreeExtras();

    UILib_SearchBase* Library = nullptr;
    UILib_SearchBase* ListLibrary = nullptr;
    UILib_SearchBase* AddressBook = nullptr;
    UIListItem Item;
    char* Description = nullptr;
    uint8_t* PictureData = nullptr;
    uint8_t PictureFormat = 0;
    uint16_t PictureWidth = 0;
    uint16_t PictureHeight = 0;
    uint8_t* Pixels = nullptr;
};
