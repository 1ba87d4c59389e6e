// The address book (library 4), with the two kinds of single entries kept beside it:
// the home entry and the quick points 0 to 3. The list operations follow the list mode
// that the screens leave in the UI status (SearchMode): 9 the address book, 14 the home
// entry, 15 quick point 0.
#pragma once

#include "Lib/UILib_UserDataList.h"
#include "platform/edbs/EDBS.h"

class UILib_AddrBook : public UILib_UserDataList {
public:
    enum { MODE_LIST = 9, MODE_HOME = 14, MODE_QUICK_POINT = 15, QUICK_POINTS = 4 };

    UILib_AddrBook();
    ~UILib_AddrBook() override {}

    int HasItems() override;
    void DeleteCurrent() override;
    int GetItem(int32_t index, UIListItem* item) override;
    int UpdateItem(int32_t index, const UIListItem* item) override;

    using UILib_UserDataList::Export;
    using UILib_UserDataList::Import;
    int ImportQuickPoints(const char* path);
    int ExportQuickPoints(const char* path);

    int HasHome();
    int GetHome(UIListItem* item);
    int AddHome(const UIListItem& item);   // -1 while a home is stored
    // The stored home rewritten from the item (a rename keeps it in place).
    int UpdateHome(const UIListItem& item);
    int DeleteHome();
    int HasQuickPoint0();
    int GetQuickPoint0(UIListItem* item);
    int SetQuickPoint0(const UIListItem& item);
    int DeleteQuickPoint0();
    // Quick points 0..3; a later index is refused with -1.
    int GetQuickPoint(int32_t index, UIListItem* item);
    int SetQuickPoint(int32_t index, const UIListItem& item);
    int DeleteQuickPoint(int32_t index);
    int DeleteAllQuickPoints();
    int32_t GetQuickPointCount();

    // Whether an entry with the item's name and first position is stored.
    bool FindEntry(const UIListItem& item);
    // A new entry made from the item; id (may be null) gets the two words of the new entry.
    int AddEntry(const UIListItem& item, EDBS_EntryId* id);
    // A new entry from a search detail item; its second position when both coordinates
    // are non-zero, else its first.
    int AddEntryFromPlace(const UIListItem& place);

    // The item a screen parks for the entry editor.
    int SetEditItem(const UIListItem& item);
    int GetEditItem(UIListItem* item);
    bool IsModified() const { return modified_ != 0; }
    void SetModified(bool modified) { modified_ = modified ? 1 : 0; }

    // The text before its first comma, or the whole text; an empty text leaves out as it is.
    static void FirstPart(const UIString& text, UIString& out);

protected:
    void RecordToItem(const void* record, bool fromPage, UIListItem* item) override;
    void ItemToRecord(const UIListItem& item, void* record) override;
    bool PlaceOf(const void* record, PlaceRecord* place) override;

private:
    static int32_t ListMode();
    int Stored(int result, int line);
    int StoreQuickPoint(int32_t index, const UIListItem& item);

    AddrBookEntry page_[PAGE_ROWS]{};
    UIListItem editItem_;
    uint8_t modified_;
};
