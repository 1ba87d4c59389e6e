// The driver's own safety cameras (library 24), listed, added, edited and deleted by
// the camera screens and backed up by the backup screen. A row carries the camera's
// 16-bit value and its two bytes in the first four bytes of its tail.
#pragma once

#include "Lib/UILib_UserDataList.h"
#include "platform/edbs/EDBS_Records.h"

class UILib_EEye : public UILib_UserDataList {
public:
    UILib_EEye();
    ~UILib_EEye() override {}

    int GetItem(int32_t index, UIListItem* item) override;
    // The stored camera overwritten from the item; the page is not refilled.
    int UpdateItem(int32_t index, const UIListItem* item) override;

    // A new camera made from the item alone; a failure (a full list too) is traced.
    void AddCamera(const UIListItem& item);
    // The camera at index replaced by one made from the item alone.
    void UpdateCamera(int32_t index, const UIListItem& item);
    using UILib_UserDataList::Export;
    using UILib_UserDataList::Import;

protected:
    void RecordToItem(const void* record, bool fromPage, UIListItem* item) override;
    void ItemToRecord(const UIListItem& item, void* record) override;
    bool PlaceOf(const void* record, PlaceRecord* place) override;

private:
    EEyeEntry page_[PAGE_ROWS]{};
};
