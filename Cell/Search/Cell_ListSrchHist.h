// The pick lists of the stored places: the destination and start histories (cell 32)
// and the address book (cell 31). A row shows the place on the map; its Guide button
// makes it the destination at once.
#pragma once

#include <cstdint>

#include "Cell/Base/Cell_List.h"

struct PlaceRecord;

// What the two lists share: rows with a Guide button each, page keys and labels.
class Cell_PickList : public Cell_List {
public:
    struct Ids {
        int32_t form;
        int32_t rows;
        uint32_t row, guide, pageUp, pageDown, page, pages, heading, goToMap, back;
        uint32_t headingText;
        const char* source;
    };
    explicit Cell_PickList(const Ids& ids) : ids_(ids) {}
    ~Cell_PickList() override {}

    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;
    void Reload() override;
    void FillPage() override;
    void ShowEmpty() override;

protected:
    enum { MAX_ROWS = 7 };
    // The library shown, in SearchMode, the manager and the list base (with the list
    // kind), and loaded.
    void Load(int32_t libraryId, int32_t searchMode, int32_t listKind);
    virtual void RowExtras(int32_t row, bool filled) { (void)row, (void)filled; }
    virtual void TabsSelected() {}
    virtual int OnOwnClick(uint32_t controlId) { (void)controlId; return 1; }
    int GuideRow(int32_t row);

    const Ids ids_;
};

class Cell_ListSrchHist : public Cell_PickList {
public:
    enum : uint32_t {
        FORM = 62, ROWS = 6,
        GUIDE = 0x3E000001, GOTOMAP = 0x3E000007, RETURN = 0x3E000008, HEADING = 0x3E000009,
        DEST_TAB = 0x3E00000A, START_TAB = 0x3E00000B, COURSE_TAB = 0x3E00000C, ROW = 0x3E00000E,
        PAGE = 0x3E000014, PAGES = 0x3E000015, PAGE_UP = 0x3E020000, PAGE_DOWN = 0x3E020001,
    };
    enum { KIND_DEST = 10, KIND_START = 11, KIND_COURSE = 22 };

    Cell_ListSrchHist();
    ~Cell_ListSrchHist() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    void SetTexts() override;
    int32_t GetKind() const { return LibraryId; }   // the list kind

protected:
    void TabsSelected() override;
    int OnOwnClick(uint32_t controlId) override;
    void LoadKind();

    int32_t SavedSearchMode = 29;
};

class Cell_ListSrchAddrBook : public Cell_PickList {
public:
    enum : uint32_t {
        FORM = 60, ROWS = 7,
        GUIDE = 0x3C000001, GOTOMAP = 0x3C000008, RETURN = 0x3C000009, ROW = 0x3C00000A, HEADING = 0x3C000011,
        PAGE = 0x3C000012, PAGES = 0x3C000013, PAGE_UP = 0x3C020000, PAGE_DOWN = 0x3C020001,
    };

    Cell_ListSrchAddrBook();
    ~Cell_ListSrchAddrBook() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;

protected:
    void RowExtras(int32_t row, bool filled) override;
};
