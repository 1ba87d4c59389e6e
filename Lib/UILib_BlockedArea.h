// The blocked areas (library 14) that route calculation avoids. Besides the list it
// holds the area being placed or edited on the map-browse screen (the edit record, with
// a saved copy to undo resizing) and shows its square on the map.
//
// Hand-over: the list screen selects an area and calls BeginEdit before the map-browse
// screen opens in area mode; a new area starts with SetNewArea at the map point; Shrink
// and Grow follow the driver's buttons; saving is AddArea (new) or SaveEdit (edited),
// then HideArea; RestoreEdit undoes the size changes of an edit.
#pragma once

#include "Lib/BlockedAreaRecord.h"
#include "Lib/UILib_UserDataList.h"

class UILib_BlockedArea : public UILib_UserDataList {
public:
    UILib_BlockedArea();
    ~UILib_BlockedArea() override {}

    int GetItem(int32_t index, UIListItem* item) override;
    // Name, half side (the item's second code) and byte 172 (the byte after it) written
    // back, the page refilled.
    int UpdateItem(int32_t index, const UIListItem* item) override;

    void SetNewArea(const UIString& name, int32_t centreX, int32_t centreY, int32_t halfSide);
    void SetNameAndCentre(const UIString& name, int32_t centreX, int32_t centreY);
    int BeginEdit();
    // The entry editor's step before the range is adjusted on the map: the selected area
    // read into the edit record and shown (as BeginEdit).
    int ShowAreaOnMap() { return BeginEdit(); }
    void RestoreEdit();
    // The half side never goes below 0: a negative one would turn the square inside out.
    void Shrink(int32_t metres);
    void Grow(int32_t metres);
    int32_t GetHalfSide() const { return edit_.halfSide; }
    const BlockedAreaRecord& GetEditRecord() const { return edit_; }
    // Computes the edit record's square from its centre and half side and shows it.
    int ShowArea();
    int HideArea();
    int AddArea();
    int SaveEdit();
    int UpdateArea(int32_t index, const BlockedAreaRecord& record);

protected:
    void RecordToItem(const void* record, bool fromPage, UIListItem* item) override;
    void ItemToRecord(const UIListItem& item, void* record) override;
    bool PlaceOf(const void* record, PlaceRecord* place) override;

private:
    BlockedAreaRecord page_[PAGE_ROWS]{};
    BlockedAreaRecord edit_{};
    BlockedAreaRecord saved_{};
};
