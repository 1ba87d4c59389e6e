// The common part of the user-data edit lists (address book, blocked areas, own cameras,
// saved routes): six rows a page, each with delete and edit, page keys, Clear All, and
// a reload from the first page on every showing while the reload flag is set. The
// members give their controls in a table and add their own row action and controls.
#pragma once

#include <cstdint>

#include "Cell/Base/Cell_List.h"
#include "Cell/UIString.h"
#include "Lib/PlaceRecord.h"

class Button;
class UIComponent;
class UILib_UserDataList;

// The controls of one member; a row's control is the first id + the row.
struct ListEditControls {
    int32_t form;
    uint32_t row, remove, edit;
    uint32_t guide;   // 0: the member has none
    uint32_t heading;
    int32_t headingText;
    uint32_t page, pages, pageUp, pageDown, clearAll, goToMap, back;
};

class Cell_ListEdit : public Cell_List {
public:
    enum { ROWS = 6 };

    // searchMode and libraryId are what SearchMode and the search manager's current library
    // take before each load; withCondition: the condition (3, 0, 0) is handed over too.
    Cell_ListEdit(const ListEditControls& controls, int32_t libraryId, int32_t searchMode, bool withCondition);
    ~Cell_ListEdit() override {}

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    void SetTexts() override;
    void Reload() override;
    void FillPage() override;
    void ShowEmpty() override;

    // The Guide button of a place row: route from here (or the vehicle while guiding) to the
    // place and open the route calculation. A place without a position is refused with the
    // check trace of `source` and `line`.
    static int RouteToPlace(Cell_List* screen, const PlaceRecord& place, const char* source, int line);

protected:
    // What the members change of the common cycle.
    virtual bool LoadDue() { return ReloadFlag != 0; }
    virtual void BeforeShow() {}               // after the map view went to mode 0
    virtual void BeforeForm() {}               // before the form is shown
    virtual void AfterLoad() {}
    virtual bool RefreshesClock() { return true; }
    virtual int OnRow(int32_t row) { return ShowItemOnMap(row); }
    virtual int OnEdit(int32_t row) { return OpenEditItem(row); }
    virtual int OnGuide(int32_t row);
    // A click on a control of the member's own; false when it is none of them.
    virtual bool OnOwnControl(uint32_t /*id*/) { return false; }
    // The names of the current page's rows, empty past its end.
    virtual void ReadNames(UIString names[ROWS]);
    // The names of the first `rows` place records of the page, kept in page_.
    void ReadPlaceNames(UIString* names, int32_t rows);
    virtual void FillOwn(int32_t /*row*/, bool /*named*/) {}
    virtual void FillOwnPage(uint32_t /*total*/) {}
    virtual void EmptyOwn() {}
    virtual void OwnTexts() {}

    UIComponent* Control(uint32_t id);
    Button* ButtonOf(uint32_t id);
    void SetText(uint32_t id, const UIString& text);
    void SetTextId(uint32_t id, int32_t textId);
    void SetEnabled(uint32_t id, bool on);
    UILib_UserDataList* Own() const { return own_; }

    const ListEditControls& ids_;
    PlaceRecord page_[ROWS];
    int32_t showEffect_ = 1;

private:
    void SetPageLabels(int32_t page, int32_t pages);

    UILib_UserDataList* own_ = nullptr;
    const int32_t searchMode_;
    const bool withCondition_;
};
