// The name-search result list (cell 26: by name, cell 27: by initials): the places or the
// roads of the keyword in the current area, five rows a page; Guide to a place, the
// crossroads of a road, and the search handed over to a phone when nothing is found.
#pragma once

#include <cstdint>
#include <string>

#include "Cell/Base/Cell_List.h"
#include "Cell/UIString.h"

class MultiTextButton;
struct PlaceRecord;

class Cell_ListSrchName : public Cell_List {
public:
    enum : uint32_t {
        FORM = 63,
        PHONE_FORM = 22,
        ROWS = 5,
        GUIDE = 0x3F000001,      // + row
        CLOUD = 0x3F000006,
        DIRECTION = 0x3F000007,  // + row
        CROSS = 0x3F00000C,      // + row
        MARKER = 0x3F000011,     // + row
        GOTOMAP = 0x3F000016,
        RETURN = 0x3F000017,
        AREA = 0x3F000018,
        RECENT_AREAS = 0x3F000019,
        POI_TAB = 0x3F00001A,
        ROAD_TAB = 0x3F00001B,
        ROW = 0x3F00001C,        // + row
        HEADING = 0x3F000021,
        PAGE = 0x3F000022,
        PAGES = 0x3F000023,
        PAGE_UP = 0x3F020000,
        PAGE_DOWN = 0x3F020001,
        PHONE_TEXT = 0x16660000,  // three labels
        PHONE_MAPCODE = 0x16000001,
        PHONE_QR = 0x16000002,
        PHONE_CLOSE = 0x16000007,
        TAG_CLOUD = 17,
        CONDITION_SIZE = 136,
    };

    Cell_ListSrchName() {}
    ~Cell_ListSrchName() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnMessageConfirm(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    void Reload() override;
    void OnAreaSelected() override;
    void FillPage() override;
    void ShowEmpty() override;
    void OnNoResult() override;

    // What tests and the map screens may read.
    const UIString& GetKeyword() const { return Keyword; }
    bool ShowsPois() const { return ShowPois != 0; }
    bool PhoneFormShown() const { return QrShown != 0; }
    const std::string& GetPhoneLink() const { return PhoneLink; }

protected:
    // The places' or the roads' library made current, and searched.
    void SelectKind(bool pois);
    void SwitchKind(bool pois);
    // The parts of a row both kinds fill; null (the row cleared, its image and button
    // hidden) for a row without a name.
    MultiTextButton* StartRow(int32_t i, const PlaceRecord& record, uint32_t image, uint32_t button);
    void PoiRow(int32_t i, const PlaceRecord& record);
    void RoadRow(int32_t i, const PlaceRecord& record);
    int RouteTo(int32_t row);
    int OpenCrossroads(int32_t row);
    int ShowPhoneForm();
    int ClosePhoneForm();
    void ShowArea();

    UILib_SearchBase* PoiLibrary = nullptr;
    UILib_SearchBase* RoadLibrary = nullptr;
    UIString Keyword;
    uint8_t Condition[CONDITION_SIZE] = {};
    int32_t ConditionExtra = 0;
    uint8_t ShowPois = 1;
    uint8_t OfferCloud = 1;
    int32_t CurrentPosition[2] = {0, 0};
    uint8_t QrShown = 0;
    int32_t LastSearchArea = -1;
    std::string PhoneLink;
};
