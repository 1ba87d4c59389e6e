// The nearby result list (cell 29): places of one category, or whose names hold a keyword,
// within a radius around the map centre, the vehicle or the destination, or along the
// guided route; four rows a page. Charging stations with the charging data present are
// searched with their own library and radius table.
#pragma once

#include <cstdint>

#include "Cell/Base/Cell_List.h"
#include "Cell/UIString.h"
#include "Lib/NearbyCondition.h"

class MultiTextButton;
class UILib_FilteredSearch;
struct PlaceRecord;

class Cell_ListSrchNearby : public Cell_List {
public:
    enum : uint32_t {
        FORM = 64,
        CENTRE_FORM = 76,
        CLEAR_KEYWORD = 0x40000001,
        KEYWORD = 0x40000002,
        CENTRE_MENU = 0x40000003,
        GO_TO_MAP = 0x40000004,
        RETURN = 0x40000005,
        RADIUS = 0x40000006,
        CATEGORY = 0x40000007,
        CENTRE_TAB_0 = 0x40000008,   // 4
        DIRECTION_0 = 0x4000000C,    // 4
        ROW_0 = 0x40000010,          // 4
        HEADING = 0x40000014,
        PAGE = 0x40000015,
        PAGES = 0x40000016,
        PAGE_UP = 0x40020000,
        PAGE_DOWN = 0x40020001,
        CENTRE_0 = 0x4C000000,
        CENTRE_CLOSE = 0x4C000009,
        ROWS = 4,
        CHARGING_CATEGORY = 0x2120,
    };
    struct Radius {
        int32_t metres;
        const char* label;
    };
    static const Radius kNearbyRadii[5];
    static const Radius kChargingRadii[5];

    Cell_ListSrchNearby();

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnBack(uint32_t, uint32_t, uint32_t) override { return BackCell(), 0; }
    void SetTexts() override;
    void Reload() override;
    void FillPage() override;
    void ShowEmpty() override;

    const NearbyCondition& GetNearbyCondition() const { return NearbyCond; }
    const NearbyCondition& GetChargingCondition() const { return ChargingCond; }
    int32_t GetCentreKind() const { return CentreKind; }
    int32_t GetRadius() const { return RadiusMetres; }
    int32_t GetChargingRadius() const { return ChargingRadius; }
    bool IsChargingMode() const { return ChargingMode != 0; }
    const UIString& GetKeyword() const { return Keyword; }

private:
    // The search mode and library of a search, and the condition's words that take the
    // centre and the radius (the nearby and the charging conditions place them apart).
    struct SearchWords {
        int32_t searchMode, libraryId;
        uint32_t NearbyCondition::*x;
        uint32_t NearbyCondition::*y;
        uint32_t NearbyCondition::*radius;
    };
    void SearchAround(const SearchWords& words, NearbyCondition& condition, int32_t radius, int32_t checkLine);
    void SearchNearby();
    void SearchCharging();
    void StartSearch() { ChargingMode ? SearchCharging() : SearchNearby(); }
    // The keyword narrows the results present: the filter of the mode's library.
    void FilterByKeyword();
    int OnSearchDoneHere();
    void ShowRadiusPopup();
    void HideRadiusPopup(int32_t effect);
    void OnRadiusChosen(int32_t entry);
    void FillCentreMenu();
    void OnCentreMenuEntry(int32_t centre);
    void OnCentreTab(int32_t centre);
    void ApplyCentreVisibility(int redraw);
    void EditKeyword();
    void ClearKeyword();
    void OpenCategoryChoice();
    void ShowKeywordBox();
    void ShowRadiusButton();
    void UpdateClearButton();
    void FillRow(int32_t i, const PlaceRecord& record);
    bool CentreOf(int32_t kind, int32_t* x, int32_t* y);
    UILib_FilteredSearch* ModeLibrary() const;
    NearbyCondition& ModeCondition() { return ChargingMode ? ChargingCond : NearbyCond; }
    uint16_t ChargingCategory() const;

    UILib_FilteredSearch* NearbyLib = nullptr;
    UILib_FilteredSearch* ChargingLib = nullptr;
    NearbyCondition NearbyCond;
    NearbyCondition ChargingCond;
    int32_t CentreKind;
    UIString RadiusLabel;
    int32_t RadiusMetres = 2000;
    UIString ChargingRadiusLabel;
    int32_t ChargingRadius = 20000;
    uint8_t RadiusPopupShown = 0;
    uint8_t CentreMenuShown = 0;
    UIString Keyword;
    uint8_t KeywordChanged = 0;
    UIString CategoryName;
    uint8_t ChargingMode = 0;
    int32_t Reference[2] = {0, 0};
};
