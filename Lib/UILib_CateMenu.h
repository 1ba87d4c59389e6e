// Stand-in of the category menu library until it is built: the built-in flag and condition.
#pragma once

#include <cstdint>

#include "Lib/UILib_SearchBase.h"

class UILib_CateMenu : public UILib_SearchBase {
public:
    UILib_CateMenu() {}
    void SetCodeCondition(uint32_t code, uint32_t value, uint32_t kind) {
        Code = code, Value = value, Kind = kind;
        BuiltIn = static_cast<uint8_t>(kind >> 16);
    }
    int GetTotalCount(uint32_t* count) override {
        if (count) *count = BuiltIn ? 12 : 0;
        return 0;
    }
    int Prepare() override { return 0; }
    int FillPage() override { return 0; }

    uint8_t BuiltIn = 1;
    uint32_t Code = 0, Value = 0, Kind = 0;
};
