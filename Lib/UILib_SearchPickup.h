// Places under a point picked on the map (library 11); its results come with event 368.
#pragma once

#include "Lib/UILib_ResultSearch.h"

class UILib_SearchPickup : public UILib_ResultSearch {
public:
    UILib_SearchPickup();
    ~UILib_SearchPickup() override {}

    // The three words handed to the service unchanged (the point and the radius).
    void SetPickCondition(uint32_t a, uint32_t b, uint32_t c);
    int Prepare() override;

private:
    uint32_t words_[3];
};
