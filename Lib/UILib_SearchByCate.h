// Places of a category in an area (library 6).
#pragma once

#include "Lib/UILib_ResultSearch.h"

class UILib_SearchByCate : public UILib_ResultSearch {
public:
    UILib_SearchByCate();
    ~UILib_SearchByCate() override {}

    using UILib_SearchBase::GetCondition;
    using UILib_SearchBase::SetCondition;
    // The using lines above keep the base's record-pointer overloads callable; this declaration
    // would otherwise hide them.
    void SetCondition(uint32_t categoryCode, uint32_t areaCode, int32_t extra);
    void GetCondition(uint32_t* categoryCode, uint32_t* areaCode, int32_t* extra) const;
    int Prepare() override;

private:
    // A 16-bit code in a 32-bit word, masked by SetCondition.
    uint32_t category_;
    uint32_t area_;
    int32_t extra_;
};
