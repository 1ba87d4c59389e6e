// Fuzz entry of the UI.pss reader: a picture file of any content under the
// compiled day skin's tables, with every page placed and loaded.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Form/ResourceManager.h"

int FuzzPss(const uint8_t* data, size_t size) {
    UIFW_Init();
    ResourceManager& rm = ResourceManager::GetInstance();
    static std::string path = std::string(std::getenv("NAVI_HOME") ? std::getenv("NAVI_HOME") : "/tmp") + "/fuzz.pss";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const int32_t h = VKL_Fenrik_File_Open(path.c_str(), VKL_FILE_READ, VKL_FILE_BINARY);
    if (!rm.ReplacePssFile(h)) {
        VKL_Fenrik_File_Close(h);
        return 0;
    }
    for (uint32_t p = 0; p < rm.GetCount(RSS_TABLE_PAGES); ++p) rm.PreloadPages(&p, 1);
    for (uint32_t b = 0; b < rm.GetCount(RSS_TABLE_BITMAPS); ++b) rm.LoadBitmap(b);
    for (uint32_t p = 0; p < rm.GetCount(RSS_TABLE_PAGES); ++p) rm.UnloadPages(&p, 1);
    return 0;
}

#ifdef NAVI_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzPss(data, size); }
#endif
