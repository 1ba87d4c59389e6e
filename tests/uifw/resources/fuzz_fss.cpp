// Fuzz entry of the UI.fss structural check.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/skinc/FssCheck.h"

// Checks the bytes straight from memory; verdict and error text are dropped, as only a crash
// matters here.
int FuzzFss(const uint8_t* data, size_t size) {
    std::string error;
    skinc::CheckFss(data, size, &error);
    return 0;
}

#ifdef NAVI_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzFss(data, size); }
#endif
