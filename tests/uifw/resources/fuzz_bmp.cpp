// Fuzz entry of the ".bmp" reader: load from a file and copy the pixels out.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Form/Resources/BmpFile.h"

// Puts the input into a file, since BmpFile reads from a path, and then copies out pixels and
// palette if it loads. The path is fixed on the first call and each run overwrites the file.
int FuzzBmp(const uint8_t* data, size_t size) {
    UIFW_Init();
    static std::string path = std::string(std::getenv("NAVI_HOME") ? std::getenv("NAVI_HOME") : "/tmp") + "/fuzz.bmp";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    BmpFile bmp(path.c_str());
    if (bmp.Load()) {
        // Sized by the reader's own figure, so a copy that exceeds it overruns this block.
        std::vector<uint8_t> out(bmp.GetImageSize());
        bmp.CopyPixels(out.data());
        std::vector<uint32_t> palette(bmp.GetPaletteCount());
        bmp.GetPalette(palette.data());
    }
    return 0;
}

#ifdef NAVI_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzBmp(data, size); }
#endif
