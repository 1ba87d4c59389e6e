// Fuzz entry of the UI.rss reader: parse, then use every table once.
#include <cstddef>
#include <cstdint>

#include "Form/ResourceManager.h"

int FuzzRss(const uint8_t* data, size_t size) {
    UIFW_Init();
    ResourceManager& rm = ResourceManager::GetInstance();
    if (!rm.ParseRss(data, static_cast<uint32_t>(size))) return 0;
    for (int t = 1; t < RSS_TABLE_COUNT; ++t) {
        const int32_t n = static_cast<int32_t>(rm.GetCount(t));
        // First, last and one past the last index. A table of 4 gives 0, 3 and 4; an empty one
        // gives 0, -1 and 0, so the getters also meet indexes outside their table, and a null
        // style or alignment is skipped.
        for (int32_t i : {0, n - 1, n}) {
            if (TextStyleResource* s = t == RSS_TABLE_TEXT_STYLES ? rm.GetTextStyle(i) : nullptr) s->TextWidth("A\xb5\xbc");
            if (TextAlignResource* a = t == RSS_TABLE_ALIGNS ? rm.GetTextAlign(i) : nullptr) a->AlignX(0, 10, 3);
            if (t == RSS_TABLE_BITMAPS) rm.GetImage(i);
            // A -1 arrives here as 0xFFFFFFFF after the cast.
            if (t == RSS_TABLE_PAGES) rm.LoadBitmap(static_cast<uint32_t>(i));
        }
    }
    return 0;
}

#ifdef NAVI_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzRss(data, size); }
#endif
