// The car parks found around the destination, six at most, beside the map on which each
// carries its number; the one picked is centred and marked last, and becomes the
// destination on "设终点".
#pragma once

#include <cstdint>

#include "Cell/Base/Cell_List.h"
#include "Lib/PlaceRecord.h"

class UILib_SearchBase;
class UIComponent;

class Cell_ListNearPark : public Cell_List {
public:
    enum : uint32_t {
        FORM = 116,
        DIRECTION_0 = 0x74000001,   // six images
        RETURN = 0x74000007,
        DESTINATION = 0x74000008,
        ROAD = 0x7400000A,
        ROW_0 = 0x7400000B,   // six rows
        HEADING = 0x74000011,
    };
    enum { ROWS = 6 };

    // The marks handed to the map: a count, then {x, y, picture, 0} per car park.
    struct ParkMarks {
        uint32_t count;
        int32_t entries[ROWS][4];
    };

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    void FillPage() override;

    const ParkMarks& LastMarks() const { return Marks; }
    int32_t GetSelectedRow() const { return SelectedRow; }

private:
    UIComponent* Control(uint32_t id);
    void SetText(uint32_t id, const UIString& text);
    int OnRow(int32_t row);
    int SetAsDestination();

    UILib_SearchBase* ParkLibrary = nullptr;
    int32_t SelectedRow = 0;
    PlaceRecord Selected = {};
    int32_t Centre[2] = {0, 0};
    ParkMarks Marks = {};
};
