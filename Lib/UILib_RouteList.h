// The route history and the saved routes: whole routes of 1,868 bytes (a name and six
// route points), copied out of the page field by field rather than shown as rows.
#pragma once

#include "Lib/UILib_UserDataList.h"
#include "platform/edbs/EDBS_Records.h"

// The route operations that the list table leaves out.
struct RouteListOps {
    int (*add)(const RouteHistEntry* record);
    int (*update)(uint32_t i, const RouteHistEntry* record);
    int (*get)(uint32_t i, RouteHistEntry* record);
};

class UILib_RouteList : public UILib_UserDataList {
public:
    UILib_RouteList(const UserListOps& ops, const RouteListOps& routeOps);
    ~UILib_RouteList() override {}

    using UILib_UserDataList::GetPageItem;
    using UILib_UserDataList::GetPageItems;
    // Route records of the current page: min(n, 7) of them; count = n when n < 8, else 7.
    void GetPageItems(RouteHistEntry* out, int32_t n, int32_t* count);
    // The record at page position 0..6; nothing for a later position.
    void GetPageItem(RouteHistEntry* out, int32_t position);
    int Add(const RouteHistEntry* record);
    int Update(int32_t index, const RouteHistEntry* record);

protected:
    int Get(int32_t index, RouteHistEntry* record);

private:
    static void CopyRoute(const void* record, RouteHistEntry* out);

    const RouteListOps& routeOps_;
    RouteHistEntry page_[PAGE_ROWS]{};
};
