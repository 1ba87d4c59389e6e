// The location-code search (library 17): a typed map code back into a place. Its list
// always holds the one decoded place, at hand at once.
#pragma once

#include "Lib/UILib_SearchBase.h"

class UILib_SearchLocationCode : public UILib_SearchBase {
public:
    UILib_SearchLocationCode() {}
    ~UILib_SearchLocationCode() override {}

    void SetCode(const UIString& code) { code_ = code; }
    const UIString& GetCode() const { return code_; }

    int GetTotalCount(uint32_t* count) override;
    int IsDeferred() override { return 0; }
    // The row of the stored code, whatever the index; -1 when the code does not decode or the
    // map has nothing at its place (the fields written before stay).
    int GetItem(int32_t index, UIListItem* item) override;

private:
    UIString code_;
};
