// The base of every screen that shows a paged list of a library: page keys, the
// answer to a deferred search, the delete questions, opening a row for editing or
// on the map, the recent-area popup, and small row helpers. The screens supply
// reading, filling and the empty state through the five operations at the end.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Cell/UIString.h"

class MultiTextButton;
struct PlaceRecord;
class UILib_SearchBase;

class Cell_List : public CellNavi {
public:
    enum {
        POPUP_FORM = 75,
        POPUP_FIRST = 0x4B000000,   // five entries
        POPUP_MORE = 0x4B000004,
        POPUP_CLOSE = 0x4B00000B,
        TAG_DELETE_ITEM = 1,
        TAG_DELETE_ALL = 2,
    };

    Cell_List() {}
    ~Cell_List() override {}

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnMessageConfirm(uint32_t id, uint32_t param1, uint32_t param2) override;

    virtual void Reload() {}
    virtual void OnAreaSelected() {}
    virtual void FillPage() {}
    virtual void ShowEmpty() {}
    virtual void OnNoResult() {}

    int AskDeleteItem(int32_t row);
    int AskDeleteAll();
    int OpenEditItem(int32_t row);
    int OpenSelectArea();
    int ShowItemOnMap(int32_t row);
    int ShowAreaPopup();
    int HidePopup(int32_t effect);
    // The picture of the direction in which `place` lies seen from `from` (the vehicle or the
    // search centre); orientation 1 counts it from the main map's up instead of from north.
    int32_t DirectionImage(const int32_t place[2], const int32_t from[2], int32_t orientation);
    int ClearRow(MultiTextButton* row);
    static UIString& FirstPhone(UIString& out, const char* telephone);
    // The distance from `from` to (x, y) as the rows write it (FormatDistance style 1).
    static UIString& DistanceText(UIString& out, const int32_t from[2], int32_t x, int32_t y);

    // The picture for a direction (a 16-bit angle, a full turn 65536) as the rows show it.
    static int32_t DirectionImageOf(int16_t angle, int32_t orientation);

protected:
    int OnPopupItem(uint32_t controlId);
    int ClosePopup();
    int OnSearchDone();
    int OnFilterDone();
    int OnPageUpKey();
    int OnPageDownKey();

    UILib_SearchBase* Library = nullptr;
    int32_t LibraryId = 0;
    uint8_t ReloadFlag = 1;
    uint8_t PopupShown = 0;
    uint8_t AreaPopup = 0;
    // Set by the place searches a driver starts from a menu (category, nearby, outlets,
    // charging): a search or keyword filter of theirs that finds nothing says so, not only
    // grey rows.
    bool TellsNoResult = false;
    // Where the distances of the rows are measured from.
    int32_t RefPosition[2] = {0, 0};

    // Guide to a page record: the destination set from it (kind flags 2, 0x42 for the kinds
    // that take their entrance) and the route calculated; the too-close notice instead when
    // start and destination are too near. A record without a position only traces.
    int GuideToRecord(const PlaceRecord& record, const char* source, int line);
    // The show of a list that loads when its reload flag is set: map view mode 0, the
    // screen's own header (OnListShowing), the empty page and the texts first when it will
    // load, the clock, the form on layer 301; true when the list is to load now (only while
    // the screen is visible).
    bool ShowListForm(int32_t form);
    virtual void OnListShowing() {}
    // The vehicle's matched position into `out` (x, y); false when it cannot be read.
    static bool VehiclePosition(int32_t out[2]);

private:
    int SelectRow(int32_t row);
    int OnPageKey(bool forward);
};
