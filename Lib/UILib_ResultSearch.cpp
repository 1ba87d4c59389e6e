/*
 * Holds one page of search results and turns its records into list rows or place records. Counts
 * and pages are read through two replaceable functions, called for the current search user.
 * pageCount_ tells how many entries of page_ are valid, and all readers check against it. A row
 * outside the page is fetched alone and leaves the page as it is.
 */
#include "Lib/UILib_ResultSearch.h"

#include <cstring>

#include "Cell/UICheck.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_SearchMgr.h"
#include "Source/ISProxy/SearchProxy/UserManager.h"

namespace {

// Copies a fixed-size text field that may lack its terminator.
template <size_t N>
UIString FieldText(const char (&field)[N]) {
    // One byte more than the field, so a text filling all N bytes still ends.
    char text[N + 1];
    memcpy(text, field, N);
    text[N] = '\0';
    return UIString(text);
}

// Copies the whole source field and adds a terminator after it. Bytes beyond that keep their old
// content, which is why GetPageItem clears the record first.
template <size_t N, size_t M>
void CopyField(char (&dst)[N], const char (&src)[M]) {
    static_assert(N > M, "room for the terminator");
    memcpy(dst, src, M);
    dst[M] = '\0';
}

}  // namespace

UILib_ResultSearch::UILib_ResultSearch(CountOp count, PageOp page) : pageCount_(0), count_(count), list_(page) {
    memset(page_, 0, sizeof page_);
}

// A page already read stays in place until the next fill.
void UILib_ResultSearch::SetOps(CountOp count, PageOp page) {
    count_ = count;
    list_ = page;
}

int32_t UILib_ResultSearch::User() { return UILib_SearchMgr::Instance().GetSearchUser(); }

void UILib_ResultSearch::Refill() { FillPage(); }

int UILib_ResultSearch::GetTotalCount(uint32_t* count) {
    *count = 0;
    // The caller's count is zeroed beforehand and must not be null. A search without a count
    // function fails like a refused call.
    if (!count_ || count_(User(), count) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int UILib_ResultSearch::ReadPage(PageOp page) {
    // Dropping the count first means a failed read leaves no valid rows, even if page_ was partly
    // written. An empty span is a success with no rows.
    pageCount_ = 0;
    uint32_t start = 0, n = 0;
    if (!PageSpan(&start, &n)) return 0;
    if (!page || page(User(), start, n, page_) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    pageCount_ = n;
    return 0;
}

int UILib_ResultSearch::FillPage() { return ReadPage(list_); }

int UILib_ResultSearch::ReadRecord(int32_t index, IS_SearchDataRecord* record, bool* single) {
    *single = index < first_ || index >= first_ + static_cast<int32_t>(pageCount_);
    // The index counts from the start of all results. With first_ 20 and 10 rows held, 23 is
    // page_[3], while 30 is fetched alone.
    if (!*single) {
        *record = page_[index - first_];
        return 0;
    }
    PageOp list = ListOp();
    if (index < 0 || !list || list(User(), static_cast<uint32_t>(index), 1, record) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int UILib_ResultSearch::GetItem(int32_t index, UIListItem* item) {
    if (!item) {
        UI_CHECK_FAILED();
        return -1;
    }
    IS_SearchDataRecord record;
    bool single = false;
    if (ReadRecord(index, &record, &single) != 0) return -1;
    return ToRow(record, single, item);
}

// Rows of the page show the area name before the address; a row fetched alone shows just the
// address.
int UILib_ResultSearch::ToRow(const IS_SearchDataRecord& record, bool single, UIListItem* item) {
    PlaceRow(record, single ? ADDRESS : AREA_AND_ADDRESS, item);
    return 0;
}

// With ADDRESS_OR_AREA the area name stands in only when the address is empty. Both coordinate
// pairs get the record's one position.
void UILib_ResultSearch::PlaceRow(const IS_SearchDataRecord& r, SecondText second, UIListItem* item) {
    item->name = FieldText(r.name);
    UIString address = FieldText(r.address), area;
    if (second == AREA_AND_ADDRESS)
        item->address = UILib_Common::Instance().GetAreaFullName(area, r.areaCode, "") + address;
    else if (second == ADDRESS_OR_AREA && address.empty())
        item->address = UILib_Common::Instance().GetAreaFullName(area, r.areaCode, "");
    else
        item->address = address;
    item->telephone = FieldText(r.telephone);
    item->kindCode = r.category;
    item->extraWord = r.areaCode;
    item->x = item->x2 = r.x;
    item->y = item->y2 = r.y;
    item->itemKind = UIListItem::KIND_SEARCH;
}

void UILib_ResultSearch::CopyPlace(const IS_SearchDataRecord& r, PlaceRecord* out) {
    CopyField(out->name, r.name);
    CopyField(out->address, r.address);
    CopyField(out->telephone, r.telephone);
    out->flag = r.flag;
    out->x = r.x;
    out->y = r.y;
    out->kindCode = r.category;
    out->areaCode = r.areaCode;
    out->word380 = r.objectId;
    out->word384 = r.distance;
    out->word392 = r.searchKind;
}

void UILib_ResultSearch::ToPlace(const IS_SearchDataRecord& record, PlaceRecord* out) { CopyPlace(record, out); }

// The position counts within the page, unlike the index of GetItem. On a bad position the output
// is left untouched.
void UILib_ResultSearch::GetPageItem(PlaceRecord* out, int32_t position) {
    if (!out || position < 0 || position >= static_cast<int32_t>(pageCount_)) return UI_CHECK_FAILED();
    memset(out, 0, sizeof *out);
    ToPlace(page_[position], out);
}

void UILib_ResultSearch::GetPageItems(PlaceRecord* out, int32_t n, int32_t* count) {
    // The count is optional: the lists read a zeroed array and stop at the first empty name.
    if (!out) return UI_CHECK_FAILED();
    int32_t k = 0;
    // Stops at the smaller of n and the page: n 10 with 7 rows held fills 7, and the other three
    // stay as the caller left them.
    for (; k < n && k < static_cast<int32_t>(pageCount_); ++k) GetPageItem(&out[k], k);
    if (count) *count = k;
}

uint32_t UILib_ResultSearch::CategoryCodes(uint16_t code, uint16_t codes[10]) {
    memset(codes, 0, 10 * sizeof codes[0]);
    // A code whose top four bits are all set names a group: 0xF012 is expanded, 0x1203 stands for
    // itself and gives 1.
    if ((code & 0xF000) != 0xF000) {
        codes[0] = code;
        return 1;
    }
    int32_t n = UILib_Common::GetCategoryGroup(code, 10, codes);
    // The result is held within the array's size: -1 becomes 0 and 12 becomes 10.
    return n < 0 ? 0u : n > 10 ? 10u : static_cast<uint32_t>(n);
}
