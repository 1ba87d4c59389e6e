// The start history (library 3): the start points used before, newest first.
#pragma once

#include "Lib/UILib_HistoryList.h"

class UILib_StartHist : public UILib_HistoryList {
public:
    UILib_StartHist();
    ~UILib_StartHist() override {}
};
