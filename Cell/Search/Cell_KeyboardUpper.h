// The initials keyboard: capital letters, the first letters of a name's characters; after
// each change only the letters that continue a name in the library stay usable.
#pragma once

#include <cstdint>

#include "Cell/Base/Cell_Keyboard.h"

class Cell_KeyboardUpper : public Cell_Keyboard {
public:
    enum { FORM = 11 };

    Cell_KeyboardUpper();
    ~Cell_KeyboardUpper() override {}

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
