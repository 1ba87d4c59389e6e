// The digit keyboard: digits and letters for a search, a phone pad of digits and "-" when
// editing a number. It has no library: it is a plain text entry.
#pragma once

#include <cstdint>

#include "Cell/Base/Cell_Keyboard.h"

class Cell_KeyboardDigit : public Cell_Keyboard {
public:
    enum { FORM = 12, KEYS = 36 };

    Cell_KeyboardDigit() {}
    ~Cell_KeyboardDigit() override {}

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnBack(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;
    void OnInputChanged() override;
    void OnLetterFilterUpdated() override;

protected:
    void PressKey(int32_t key) override;
    void PressDelete() override;
    void Refresh() override;
};
