// The crossings of a road with other roads (library 13).
#pragma once

#include "Lib/UILib_ResultSearch.h"

class UILib_SearchIntersection : public UILib_ResultSearch {
public:
    // The road whose crossings are searched, as the road searches give it.
    struct Road {
        uint32_t id;
        UIString name;
        uint32_t roadCode;
        uint32_t third;
    };

    UILib_SearchIntersection();
    ~UILib_SearchIntersection() override {}

    void SetRoad(const Road& road);
    void GetRoad(Road* road) const;
    void SetConditionWord(uint32_t word) { conditionWord_ = word; }
    static bool IsGroupCode(uint16_t code) { return (code & 0xF000) == 0xF000; }
    // The detail of one crossing; nothing and 0 without an output.
    int GetDetail(int32_t index, void* out);
    int Prepare() override;

protected:
    int ToRow(const IS_SearchDataRecord& record, bool single, UIListItem* item) override;
    void ToPlace(const IS_SearchDataRecord& record, PlaceRecord* out) override;

private:
    uint32_t roadCode_;
    uint32_t conditionWord_;
    uint32_t third_;
    UIString roadName_;
    uint32_t roadId_;
};
