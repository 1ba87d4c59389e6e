// Traffic succor: the emergency numbers, where the vehicle is (its place, map code and a
// QR code of both), and the nearest police, hospital and repair shops or the dealers.
#pragma once

#include <cstdint>
#include <string>

#include "Cell/Base/CellNavi.h"
#include "Cell/UIString.h"

class UILib_CateMenu;

class Cell_SuccorTraffic : public CellNavi {
public:
    enum {
        FORM = 110,
        PAGE_SIZE = 11,
        POLICE = 8,
        HOSPITAL = 7,
        CAR_REPAIR = 3,
        NEARBY_LIST = 29,
        DEALER_LIST = 37,
    };

    Cell_SuccorTraffic() {}
    ~Cell_SuccorTraffic() override;

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    void BuildPlace();
    void RefreshPlace();
    int SearchNearby(int32_t index);
    int OpenDealers();

    const UIString& GetPlaceText() const { return placeText; }
    // What the code holds (UTF-8).
    const std::string& GetQrText() const { return qrText; }
    bool HasQr() const { return qrPixels != nullptr; }

protected:
    UILib_CateMenu* library = nullptr;
    UIString placeText;
    std::string qrText;
    int32_t qrWidth = 0;
    int32_t qrHeight = 0;
    uint8_t* qrPixels = nullptr;

private:
    void FreeQr();
};
