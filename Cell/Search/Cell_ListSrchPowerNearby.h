// The charging stations within a radius of the map centre, the vehicle or the destination,
// or along the guided route, four a page, with the radius popup, the centre menu and a
// keyword that narrows what was found.
#pragma once

#include <cstdint>

#include "Cell/Base/Cell_List.h"
#include "Cell/UIString.h"
#include "Lib/NearbyCondition.h"

class UILib_SearchPower;
class UIComponent;

class Cell_ListSrchPowerNearby : public Cell_List {
public:
    enum : uint32_t {
        FORM = 65,
        CLEAR = 0x41000001,
        KEYWORD = 0x41000002,
        CENTRE = 0x41000003,
        GO_TO_MAP = 0x41000004,
        RETURN = 0x41000005,
        RADIUS = 0x41000006,
        DIRECTION_0 = 0x41000007,   // four images
        ROW_0 = 0x4100000B,         // four rows
        HEADING = 0x4100000F,
        PAGE = 0x41000010,
        PAGES = 0x41000011,
        PAGE_UP = 0x41020000,
        PAGE_DOWN = 0x41020001,
        RADIUS_FORM = 75,
        RADIUS_0 = 0x4B000000,   // five entries
        RADIUS_CLOSE = 0x4B00000B,
        CENTRE_FORM = 76,
        CENTRE_0 = 0x4C000000,   // four entries
        CENTRE_CLOSE = 0x4C000009,
    };
    enum { ROWS = 4, RADII = 5, CENTRES = 4, ALONG_ROUTE = 3 };

    struct Radius {
        int32_t metres;
        const char* label;
    };
    static const Radius kRadii[RADII];

    Cell_ListSrchPowerNearby();

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    void Reload() override;
    void FillPage() override;
    void ShowEmpty() override;

    const PowerCondition& Condition() const { return Condition_; }
    int32_t GetCentreKind() const { return CentreKind; }

private:
    UIComponent* Control(uint32_t id);
    void SetText(uint32_t id, const UIString& text);
    void ShowRadiusButton();
    void ShowCentreButton();
    void ShowKeyword();
    void ApplyVisibility();
    void UpdateClear();
    int ShowRadiusPopup();
    int OnRadius(int32_t entry);
    int ShowCentreMenu();
    int OnCentre(int32_t entry);
    int EditKeyword();
    int ClearKeyword();
    int OnSearchDoneHere();
    void Filter();

    UILib_SearchPower* PowerLibrary = nullptr;
    PowerCondition Condition_;
    int32_t CentreKind = 1;
    UIString RadiusLabel;
    int32_t RadiusMetres = 20000;
    uint8_t RadiusPopupShown = 0;
    uint8_t CentreMenuShown = 0;
    UIString Keyword;
    uint8_t KeywordChanged = 0;
    int32_t Reference[2] = {0, 0};
};
