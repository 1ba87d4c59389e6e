// The pinyin keyboard: letters build a syllable, the syllable's characters are chosen from
// the candidate bar, and every character chosen goes to the name search.
#pragma once

#include <cstdint>

#include "Cell/Base/Cell_Keyboard.h"

class Cell_KeyboardLower : public Cell_Keyboard {
public:
    enum { FORM = 13 };

    Cell_KeyboardLower();
    ~Cell_KeyboardLower() override {}

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnBack(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;
    void OnCandidatesUpdated() override;
    void OnInputChanged() override;
    void OnLetterFilterUpdated() override;

    bool IsComposing() const { return Composing != 0; }
    const UIString& GetPinyinLetters() const { return PinyinLetters; }

protected:
    void PressKey(int32_t key) override;
    void PressDelete() override;
    void PressCandidate(int32_t i) override;
    void Refresh() override;
    // Filter and candidates of the letters typed so far.
    void ComposeFromLetters();
    void ClearCandidateBar();

    uint8_t Composing = 0;
    uint8_t SyllableMode = 0;
};
