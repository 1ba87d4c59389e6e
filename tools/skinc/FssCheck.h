// Structural check of a form file image (UI.fss): every size and offset lies
// inside the image and agrees with its neighbours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace skinc {

// True when the image is sound; otherwise false with one line in `error`.
bool CheckFss(const uint8_t* image, size_t size, std::string* error);

}  // namespace skinc
