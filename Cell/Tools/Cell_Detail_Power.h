// The detail page of a charging station: name, address and map code, operator, plug,
// fast and slow chargers, tariff, payment, parking and state, with the sharing QR code;
// the station becomes the destination or an address-book entry from here.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Cell/UIString.h"
#include "Lib/UIListItem.h"

class UILib_SearchBase;
class UIComponent;

// The station as the page shows it.
struct PowerDetailRecord {
    char name[80];
    char address[156];
    char payment[52];
    uint16_t tariff;      // thousandths of a yuan per kWh; 0 and 0xFFFF unknown
    int8_t state;         // -1 unknown
    uint16_t fast;        // 0xFFFF unknown
    uint16_t slow;
    int8_t parking;       // -1 unknown
    uint16_t further;
    int8_t plug;          // -1 unknown
    int32_t x, y;
    char furtherText[50];
    char operatorName[30];
};

class Cell_Detail_Power : public CellNavi {
public:
    enum : uint32_t {
        FORM = 72,
        QR = 0x48000000,
        OPERATOR = 0x48000005,
        OPERATOR_CAPTION = 0x48000006,
        DESTINATION = 0x48000007,
        MAP_CODE = 0x48000008,
        MAP_CODE_CAPTION = 0x48000009,
        FURTHER = 0x4800000A,
        STATE = 0x4800000B,
        STATE_CAPTION = 0x4800000C,
        PAYMENT = 0x4800000D,
        PAYMENT_CAPTION = 0x4800000E,
        PARKING = 0x4800000F,
        TARIFF = 0x48000010,
        TARIFF_CAPTION = 0x48000011,
        SLOW = 0x48000012,
        SLOW_CAPTION = 0x48000013,
        GO_TO_MAP = 0x48000014,
        RETURN = 0x48000015,
        ADDRESS_BOOK = 0x48000016,
        NAME = 0x48000017,
        ADDRESS = 0x48000018,
        PLUG = 0x48000019,
        FAST = 0x4800001A,
        ADDRESS_CAPTION = 0x4800001B,
        PLUG_CAPTION = 0x4800001C,
        FAST_CAPTION = 0x4800001D,
        HEADING = 0x4800001E,
    };
    ~Cell_Detail_Power() override;

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    // The station record of a list item, and the value label texts of a record (label id,
    // text) in the order of the record.
    static PowerDetailRecord RecordOf(const UIListItem& item);
    static void ValueTexts(const PowerDetailRecord& record, UIString out[13], uint32_t ids[13]);
    const UIListItem& Item() const { return Station; }
    const uint8_t* QrBitmap(int32_t* width, int32_t* height) const {
        *width = QrWidth;
        *height = QrHeight;
        return QrPixels;
    }

private:
    UIComponent* Control(uint32_t id);
    void SetText(uint32_t id, const UIString& text);
    int SetAsDestination();
    int SaveToAddressBook();

    UILib_SearchBase* SourceLibrary = nullptr;
    UILib_SearchBase* AddrBookLibrary = nullptr;
    UIListItem Station;
    int32_t QrWidth = 0;
    int32_t QrHeight = 0;
    uint8_t* QrPixels = nullptr;
};
