// The search-way menu: the ways a destination can be searched for.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Cell/Navi/MenuPattern.h"

// Menu stores the actions and labels as member pointers, so all actions must share one signature
// and all label methods another.
class Cell_SrchWay : public CellNavi {
public:
    enum { FORM = 4 };

    Cell_SrchWay() {}
    ~Cell_SrchWay() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    int SearchAddressBook();
    int SearchHistory();
    int SearchByCategory();
    int SearchNearby();
    int SearchMapCode();
    int PickOnMap();
    int SearchArea();
    int SearchCrossing();
    int LabelAddressBook(uint32_t controlId);
    int LabelHistory(uint32_t controlId);
    int LabelByCategory(uint32_t controlId);
    int LabelNearby(uint32_t controlId);
    int LabelMapCode(uint32_t controlId);
    int LabelOnMap(uint32_t controlId);
    int LabelArea(uint32_t controlId);
    int LabelCrossing(uint32_t controlId);

protected:
    MenuPattern<Cell_SrchWay> Menu;
    // The default holds only until OnCreate copies the current mode here; OnDestroy writes it
    // back.
    int32_t SavedSearchMode = 29;
    // KeyboardReturn as OnCreate found it, written back on each visible show.
    int32_t CommonWord = 92;
};
