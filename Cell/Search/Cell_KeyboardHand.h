// The handwriting keyboard: one character at a time written on the pad, recognised half a
// second after the last stroke; the first candidate goes into the text at once and another
// candidate tapped replaces it.
#pragma once

#include <cstdint>

#include "Cell/Base/Cell_Keyboard.h"

class Cell_KeyboardHand : public Cell_Keyboard {
public:
    enum { FORM = 50, CANDIDATES = 10 };
    enum : uint32_t { PAD = 0x32000004, STROKE_TIMER = 0x10006, STROKE_REST_MS = 500, RANGE = 0x3FF07 };

    Cell_KeyboardHand() {}
    ~Cell_KeyboardHand() override;

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnBack(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;
    void OnCandidatesUpdated() override;
    void OnInputChanged() override;
    void OnPopupItemSelected(uint32_t id, uint32_t controlId, uint32_t param2) override;

    int OnPenDown(uint32_t param2);
    int OnPenMove(uint32_t param2);
    int OnPenUp();
    int OnStrokeTimer();
    int OnCandidateClick(int32_t i);
    int OnDelete();
    int OnEditBoxClick(uint32_t param2);
    int OnSearchClick();
    int OnAreaClick();
    int OnOtherSearchClick();
    int OnHistoryClick();
    void Refresh() override;
    void ClearCandidates();

    const UIString& GetProvisional() const { return Provisional; }

protected:
    void ClearPad(int redrawMode);
    // A character whose strokes wait for the timer: recognised now, or dropped with its strokes.
    void FinishPendingStrokes();
    void DropPendingStrokes();
    void OpenPad(bool open);

    UIString Provisional;
    uint32_t StrokeTimer = 0;
    uint8_t RecognizerLoadedHere = 0;
    uint8_t RecognitionPending = 0;
};
