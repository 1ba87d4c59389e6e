// Least stand-in of the UI status singleton for the keyboard engine: the edit flag and the
// stored keyboard input mode.
#pragma once

#include <cstdint>

class UILib_Status {
public:
    static UILib_Status& Instance();
    virtual ~UILib_Status();

    void SetInputMode(int8_t mode);
    int8_t GetInputMode() const { return inputMode_; }

    uint8_t EditMode = 0;

private:
    UILib_Status() = default;
    int8_t inputMode_ = 0;
};
