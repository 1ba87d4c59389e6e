// The destination history (library 2): the destinations chosen before, newest first.
#pragma once

#include "Lib/UILib_HistoryList.h"

class UILib_DestHist : public UILib_HistoryList {
public:
    UILib_DestHist();
    ~UILib_DestHist() override {}
};
