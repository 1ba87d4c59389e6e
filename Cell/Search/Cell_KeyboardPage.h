// The symbol keyboard: digits and letters on three pages of keys; the name search's next
// characters fill the candidate bar.
#pragma once

#include <cstdint>

#include "Cell/Base/Cell_Keyboard.h"

// Key indexes 0 to 23 are relative to the page shown, so they select a character only together
// with the current page.
class Cell_KeyboardPage : public Cell_Keyboard {
public:
    enum { FORM = 14, PAGES = 3 };

    Cell_KeyboardPage();
    ~Cell_KeyboardPage() override {}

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

    uint32_t GetPageIndex() const { return PageIndex; }

protected:
    void PressKey(int32_t key) override;
    void PressDelete() override;
    void PressCandidate(int32_t i) override;
    void Refresh() override;
    // Expects an index below PAGES; it is used on the array unchecked.
    void ShowPage(uint32_t index);
    void CandidatesOrCleared();
    void ClearCandidateBar();
    void OnHardwareChar(int32_t c);

    // Set once by the constructor and only read afterwards; KeyCaps receives a copy of the current
    // entry.
    UIString KeyPages[PAGES];
    // Starts at 0, matching the captions the constructor puts into KeyCaps.
    uint32_t PageIndex = 0;
};
