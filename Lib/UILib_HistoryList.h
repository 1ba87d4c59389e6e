// The start and destination histories: 288-byte history entries shown as rows (name,
// address, position, tail; item kind 1) whose name and address the driver can edit.
#pragma once

#include "Lib/UILib_UserDataList.h"
#include "platform/edbs/EDBS_Records.h"

class UILib_HistoryList : public UILib_UserDataList {
public:
    // kindInExtraWord: a page row carries the entry's kind code in its extra word
    // (start history) rather than in its kind code (destination history).
    UILib_HistoryList(const UserListOps& ops, DeleteRule rule, bool kindInExtraWord);
    ~UILib_HistoryList() override {}

    int GetItem(int32_t index, UIListItem* item) override;
    // Name and address written back, the page refilled.
    int UpdateItem(int32_t index, const UIListItem* item) override;

    using UILib_UserDataList::Export;
    using UILib_UserDataList::Import;

protected:
    void RecordToItem(const void* record, bool fromPage, UIListItem* item) override;
    void ItemToRecord(const UIListItem& item, void* record) override;
    bool PlaceOf(const void* record, PlaceRecord* place) override;

private:
    HistoryEntry page_[PAGE_ROWS]{};
    bool kindInExtraWord_;
};
