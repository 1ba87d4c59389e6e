// The nearby category selection (cell 80): the tabbed category picker for a nearby list,
// with a keyword search over all categories; the choice goes to the nearby return cell.
#pragma once

#include <cstdint>

#include "Cell/Search/CateScreen.h"
#include "Cell/UIString.h"

class Cell_SelectCateByNearby : public CateScreen {
public:
    enum : uint32_t {
        FORM = 115,
        GO_TO_MAP = 0x73000002,
        RETURN = 0x73000003,
        HEADING = 0x73000008,
        ROW_0 = 0x73020000,
        ALL_KEYWORD = 0x73020007,
        OFTEN_TAB = 0x73020008,
        TAB_0 = 0x73020009,
    };

    Cell_SelectCateByNearby();

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnBack(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    // The keyword tab asks for a keyword instead of selecting.
    void SelectTab(uint32_t control) override;
    // The list, and the keyword tab enabled unless the search runs along the route.
    void UpdateList() override;
    void OnCategory(int32_t index);

private:
    uint16_t SavedCode;
    UIString SavedName;
};

// The category selection of the category result list (cell 9): the same picker, six tabs
// a page, no keyword search.
class Cell_SelectCate : public CateScreen {
public:
    enum : uint32_t {
        FORM = 32,
        GO_TO_MAP = 0x20000002,
        RETURN = 0x20000003,
        HEADING = 0x20000008,
        ROW_0 = 0x20020000,
        OFTEN_TAB = 0x20020007,
        TAB_0 = 0x20020008,
    };

    Cell_SelectCate();

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    void SetTexts() override;

    void OnCategory(int32_t index);
};
