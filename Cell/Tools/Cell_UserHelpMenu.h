// The help menu: the five sections of the help pages and the questions and answers.
#pragma once

#include <cstdint>

#include "Cell/Tools/ItemMenuScreen.h"

class Cell_UserHelpMenu : public ItemMenuScreen<Cell_UserHelpMenu, 102, 700> {
public:
    void BuildItems();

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
};
