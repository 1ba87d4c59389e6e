// The crossroad lists: the roads crossing a road chosen before (cell 30), and the quick
// crossroad search of a typed road name in the current area (cells 86, 87) with a Guide
// button on each row.
#pragma once

#include <cstdint>

#include "Cell/Base/Cell_List.h"
#include "Cell/UIString.h"

class Cell_ListSrchCross : public Cell_List {
public:
    enum : uint32_t {
        FORM = 61, ROWS = 5,
        GOTOMAP = 0x3D000001, RETURN = 0x3D000002, ROW = 0x3D000003, HEADING = 0x3D000008, PAGE = 0x3D000009,
        PAGES = 0x3D00000A, AREA = 0x3D00000B, ROAD = 0x3D00000C, PAGE_UP = 0x3D020000, PAGE_DOWN = 0x3D020001,
    };

    Cell_ListSrchCross() {}
    ~Cell_ListSrchCross() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;
    void Reload() override;
    void FillPage() override;
    void ShowEmpty() override;

protected:
    UILib_SearchBase* Crossings = nullptr;
    UIString RoadName;
    uint32_t AreaCode = 0;
};

class Cell_ListSrchQuickCross : public Cell_List {
public:
    enum : uint32_t {
        FORM = 117, ROWS = 5,
        GUIDE = 0x75000001, AREA = 0x75000006, RECENT_AREAS = 0x75000007, GOTOMAP = 0x75000008,
        RETURN = 0x75000009, ROW = 0x7500000A, HEADING = 0x7500000F, PAGE = 0x75000010, PAGES = 0x75000011,
        PAGE_UP = 0x75020000, PAGE_DOWN = 0x75020001,
    };

    Cell_ListSrchQuickCross() {}
    ~Cell_ListSrchQuickCross() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;
    void Reload() override;
    void FillPage() override;
    void ShowEmpty() override;

protected:
    void ShowArea();
    int GuideRow(int32_t row);

    UILib_SearchBase* QuickLibrary = nullptr;
    UIString Keyword;
    int32_t AreaCode = -1;
};
