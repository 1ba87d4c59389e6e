// The help menu: the five sections of the help pages and the questions and answers.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Cell/Navi/MenuPattern.h"

class Cell_UserHelpMenu : public CellNavi {
public:
    enum { FORM = 102 };

    Cell_UserHelpMenu() {}
    ~Cell_UserHelpMenu() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    void BuildItems();
    void FillButtons() { items.LayOut(this, FORM); }
    int RunItem(uint32_t controlId);

    int OpenMapBrowsing();
    int OpenMapGuidance();
    int OpenBasicFunctions();
    int OpenService();
    int OpenQuickManual();
    int OpenQuestions();
    int LabelMapBrowsing(uint32_t controlId);
    int LabelMapGuidance(uint32_t controlId);
    int LabelBasicFunctions(uint32_t controlId);
    int LabelService(uint32_t controlId);
    int LabelQuickManual(uint32_t controlId);
    int LabelQuestions(uint32_t controlId);

private:
    int OpenSection(int32_t section);
protected:
    MenuPattern<Cell_UserHelpMenu> items;
    uint32_t itemCount = 0;
};
