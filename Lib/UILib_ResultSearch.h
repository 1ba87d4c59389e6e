// The search libraries' shared half: a page of the search service's result records, read
// with the count and page operations of the library's search kind, and the rows and place
// records made from them.
#pragma once

#include <cstdint>

#include "Lib/UILib_SearchBase.h"
#include "platform/engines/IS_Search.h"

class UILib_ResultSearch : public UILib_SearchBase {
public:
    typedef int (*CountOp)(int32_t user, uint32_t* count);
    typedef int (*PageOp)(int32_t user, uint32_t start, uint32_t count, void* buffer);

    void Refill() override;
    int GetTotalCount(uint32_t* count) override;
    int FillPage() override;
    int GetItem(int32_t index, UIListItem* item) override;
    void GetPageItem(PlaceRecord* out, int32_t position) override;
    void GetPageItems(PlaceRecord* out, int32_t n, int32_t* count) override;

protected:
    // How the second text of a place row is made.
    enum SecondText { AREA_AND_ADDRESS, ADDRESS, ADDRESS_OR_AREA };

    UILib_ResultSearch(CountOp count, PageOp page);
    void SetOps(CountOp count, PageOp page);
    static int32_t User();
    // A new search replaces the library's own one still filling its window, whose results
    // nobody reads; another library's request is left to run.
    void CancelUnfinished() { CancelOwnRequest(); }

    // The record of an absolute index: from the page, or read alone (*single set).
    int ReadRecord(int32_t index, IS_SearchDataRecord* record, bool* single);
    // The list operation that single reads use (the filtered list while a filter holds).
    virtual PageOp ListOp() { return list_; }
    // The row of a record; the default is the place row, the area and address together on
    // the page and the address alone for a record read singly.
    virtual int ToRow(const IS_SearchDataRecord& record, bool single, UIListItem* item);
    // The display fields of a page record.
    virtual void ToPlace(const IS_SearchDataRecord& record, PlaceRecord* out);
    static void PlaceRow(const IS_SearchDataRecord& record, SecondText second, UIListItem* item);
    static void CopyPlace(const IS_SearchDataRecord& record, PlaceRecord* out);
    int ReadPage(PageOp page);
    // The codes a category code stands for: itself, or up to 10 codes of its group (top
    // four bits set); their number.
    static uint32_t CategoryCodes(uint16_t code, uint16_t codes[10]);

    IS_SearchDataRecord page_[PAGE_ROWS];
    uint32_t pageCount_;   // records held in page_, from first_

private:
    CountOp count_;
    PageOp list_;
};
