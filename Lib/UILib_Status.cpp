/*
 * Builds the one status object on the first Instance call.
 */
#include "Lib/UILib_Status.h"

UILib_Status& UILib_Status::Instance() {
    static UILib_Status status;
    return status;
}

UILib_Status::~UILib_Status() = default;

void UILib_Status::SetInputMode(int8_t mode) { inputMode_ = mode; }
