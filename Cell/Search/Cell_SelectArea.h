// The area selection: the area a search runs in, chosen down the tree of provinces,
// cities and districts, from the areas used recently, from the vehicle's own area or by
// typing an area's name. The screen that opened it reads the new current area when it
// shows again.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Cell/UIString.h"

class UILib_AddrMenu;

enum {
    SA_FORM = 31,
    SA_GO_TO_MAP = 0x1F000000,
    SA_RETURN = 0x1F000001,
    SA_RECENT_TAB = 0x1F000002,
    SA_LEVEL_TAB = 0x1F000003,
    SA_CAR_CITY = 0x1F000004,
    SA_CAR_DISTRICT = 0x1F000005,
    SA_BY_NAME = 0x1F000006,
    SA_HEADING = 0x1F000007,
    SA_CAR_LABEL = 0x1F000008,
    SA_PAGE = 0x1F000009,
    SA_PAGES = 0x1F00000A,
    SA_ITEM_0 = 0x1F020000,   // 16 list buttons
    SA_ITEMS = 16,
    SA_PREV_PAGE = 0x1F020010,
    SA_NEXT_PAGE = 0x1F020011,
    SA_RECENT_MAX = 16,
};

class Cell_SelectArea : public CellNavi {
public:
    Cell_SelectArea() {}
    ~Cell_SelectArea() override {}

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    void SetTexts() override;

    void LoadProvinces();
    void LoadCities(int32_t code);
    void LoadCitiesOfItem(int32_t k);
    void LoadDistricts(int32_t k, bool municipality);
    void LoadRecentAreas();
    void Refresh();
    void UpdateLevelList();
    void UpdateRecentList();
    int OnListItem(int32_t k);
    int OnVehicleArea(uint32_t controlId);
    // Whether the vehicle's area gives a city (or municipality) and a district to choose.
    bool HasCarCity() const;
    bool HasCarDistrict() const;
    int OnSearchByName();

    uint8_t GetLevel() const { return Level; }
    bool RecentTabShown() const { return RecentTab != 0; }

private:
    struct RecentArea {
        uint32_t code;
        UIString name;
    };
    void Load(uint8_t level, int32_t pageSize, uint32_t a, uint32_t c);
    bool PageItem(int32_t k, uint32_t* code, UIString* name, uint32_t* hasSubAreas);
    void SetText(uint32_t id, const UIString& text);
    int Choose(int32_t code);

    UILib_AddrMenu* Library = nullptr;
    int32_t SavedSearchMode = 29;
    uint32_t CarArea[3] = {0, 0, 0};
    RecentArea Recent[SA_RECENT_MAX];
    int32_t RecentCount = 0;
    UIString LevelName;
    int32_t LevelAreaCode = -1;
    uint8_t RecentTab = 0;
    uint8_t Level = 0;
};
