/*
 * Keeps the record tables of "UI.rss" and the file handle of "UI.pss", and hands out records,
 * table objects and pixel addresses by index. ParseRss checks an image completely before it
 * replaces the tables; a pixel file can only be set after that, because it is measured against the
 * parsed bitmaps. Pixels are named by 32-bit references, a region number in the top 8 bits and an
 * offset in the lower 24, which ResolvePixels turns into addresses. There is one table object per
 * kind, so a later getter call for that kind points the same object at another record.
 */
#include "Form/ResourceManager.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

namespace {

const char kFile[] = "..\\Form\\ResourceManager.cpp";

// Indexed by table number, so the order must match the RSS_TABLE_ constants. ParseRss uses these
// sizes both for its bounds check and for the length it copies.
constexpr uint32_t kRecordSize[RSS_TABLE_COUNT] = {
    4, sizeof(RssTextStyle), sizeof(RssAlign), sizeof(RssValueList), sizeof(RssParam),
    sizeof(RssPage), sizeof(RssPattern), sizeof(RssBitmap), sizeof(RssThreePart)};
// The line numbers reported when a table's copy cannot be allocated. Entry 0 is not used, as
// colours go to the palette and not to an array of their own.
constexpr int kAllocLine[RSS_TABLE_COUNT] = {0, 272, 281, 290, 299, 308, 317, 326, 335};
const char* const kTableName[RSS_TABLE_COUNT] = {
    "colour", "text style", "alignment", "value list", "parameter", "page", "pattern", "bitmap",
    "three-part"};

// Returns 0 so that ParseRss can log and refuse in one statement. With the default table of -1 the
// message names no table or record.
int RefuseRss(const char* why, int table = -1, uint32_t record = 0) {
    if (table >= 0)
        VKL_Fenrik_DebugPrintf("[UIFW] UI.rss refused: %s table, record %u: %s\n", kTableName[table],
                               record, why);
    else
        VKL_Fenrik_DebugPrintf("[UIFW] UI.rss refused: %s\n", why);
    return 0;
}

// Range-checks an index against a table; prints the getter's check line.
bool InTable(int32_t index, uint32_t count, int line) {
    // With a count of 0 every index is refused, which is what the getters rely on while no tables
    // are loaded.
    if (index < 0 || static_cast<uint32_t>(index) >= count) {
        ResourceManager::CheckFailed(kFile, line);
        return false;
    }
    return true;
}

// An index local to a table, or an image index at or above the table's base;
// -1 (and the getter's check line) outside the table.
int64_t LocalIndex(int32_t index, int64_t base, uint32_t count, int line) {
    // With base 100 and count 5, image index 102 and local index 2 both give 2, while 105 gives 5
    // and is refused.
    int64_t i = index;
    if (i >= base) i -= base;
    if (i < 0 || i >= count) {
        ResourceManager::CheckFailed(kFile, line);
        return -1;
    }
    return i;
}

}  // namespace

ResourceManager& ResourceManager::GetInstance() {
    static ResourceManager instance;
    return instance;
}

// Only reports; callers still return their own failure value afterwards.
void ResourceManager::CheckFailed(const char* file, int line) {
    VKL_Fenrik_DebugPrintf("[UIFW] CHECK VALID FAILED @ %s line%d\n", file, line);
    VKL_Fenrik_AssertHook(0);
}

ResourceManager::ResourceManager() {
    const int64_t pixels =
        static_cast<int64_t>(VKL_Get_Screen_Width()) * static_cast<int64_t>(VKL_Get_Screen_Height());
    // A screen of 800 by 480 or fewer pixels gets the smaller cache; 1024 by 600, which is 614400
    // pixels, gets the larger. Both sizes stay below 16 MB, so every offset in the cache fits the
    // 24 bits of a reference.
    cacheSize_ = pixels > 800 * 480 ? 3276800u : 2457600u;
    // Pages of its own, zero until a picture is placed in them: the cache costs memory only
    // as far as it is filled, and emptying it gives its pages back.
    void* cache = mmap(nullptr, cacheSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    cache_ = cache == MAP_FAILED ? nullptr : static_cast<uint8_t*>(cache);
    // Without a cache PreloadPages skips shared pages, and ResolvePixels finds no base for the
    // cache region.
    if (!cache_) cacheSize_ = 0;
    regions_[kRegionCache] = Region{cache_, cacheSize_};
    palette_.SetKeyMode(0);
}

// The cache is unmapped last because ForgetRuntimeState still clears it. The pixel file handle
// belongs to the manager once it is accepted and is closed here.
ResourceManager::~ResourceManager() {
    ForgetRuntimeState();
    FreeTables();
    if (pssFile_ > 0) VKL_Fenrik_File_Close(pssFile_);
    if (cache_) munmap(cache_, cacheSize_);
}

// Keeps the cache mapping and the pixel file open. Afterwards the counts are 0 and no buffers are
// left, so a second call or the destructor has nothing more to free.
void ResourceManager::Release() {
    ForgetRuntimeState();
    FreeTables();
}

// Frees the arrays only. ForgetRuntimeState has to run first, since the page records hold the only
// references to the own-buffer pixels.
void ResourceManager::FreeTables() {
    VKL_Allocator a = UIFW_GetAllocator();
    void* tables[] = {textStyles_, aligns_, valueLists_, params_, pages_, patterns_, bitmaps_,
                      threeParts_};
    for (void* t : tables)
        if (t) VKL_Free(a, t);
    textStyles_ = nullptr;
    aligns_ = nullptr;
    valueLists_ = nullptr;
    params_ = nullptr;
    pages_ = nullptr;
    patterns_ = nullptr;
    bitmaps_ = nullptr;
    threeParts_ = nullptr;
    std::memset(counts_, 0, sizeof(counts_));
}

// Frees every buffer that hangs on the current tables and empties the cache:
// the tables are about to go.
void ResourceManager::ForgetRuntimeState() {
    for (uint32_t p = 0; pages_ && p < counts_[RSS_TABLE_PAGES]; ++p)
        if (pages_[p].storage == PAGE_STORAGE_OWN) ReleaseOwn(pages_[p]);
    for (uint32_t b = 0; b < fileRegion_.size(); ++b) {
        if (fileRegion_[b] == 0) continue;
        // The buffer is freed through the region's base, so the region entry can be emptied only
        // after that.
        VKL_Free(UIFW_GetAllocator(), regions_[fileRegion_[b]].base);
        regions_[fileRegion_[b]] = Region{nullptr, 0};
        fileRegion_[b] = 0;
    }
    ResetCache();
    // The getters gave these objects pointers into the tables or indexes into them, so they are
    // reset before the arrays are freed.
    textStyle_.Select(nullptr);
    textAlign_.Select(nullptr);
    valueList_.Select(nullptr);
    param_.Select(nullptr);
    page_.Select(nullptr);
    pattern_.Select(-1);
    bitmap_.SelectRecord(nullptr);
    threePart_.Select(-1);
}

// Returns 1, or 0 with the previous tables and pictures untouched. Everything needed is copied, so
// the image is not used after the call.
int ResourceManager::ParseRss(const void* image, uint32_t size) {
    if (!image) {
        CheckFailed(kFile, 234);
        return 0;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(image);
    if (size < sizeof(RssHeader)) return RefuseRss("shorter than its header");
    RssHeader header;
    // Copied rather than cast, because the image need not be aligned for the structure; the tables
    // below are copied for the same reason.
    std::memcpy(&header, bytes, sizeof(header));
    for (int t = 0; t < RSS_TABLE_COUNT; ++t) {
        const RssTableEntry& e = header.tables[t];
        // An oversized colour table is ignored, not read.
        if (t == RSS_TABLE_COLORS && e.count > RSS_MAX_COLORS) continue;
        // Worked out in 64 bits: in 32 bits a large count or offset could wrap round to a small
        // end and pass the check.
        const uint64_t end = static_cast<uint64_t>(e.offset) + static_cast<uint64_t>(e.count) * kRecordSize[t];
        if (end > size) {
            VKL_Fenrik_DebugPrintf("[UIFW] UI.rss refused: %s table of %u records runs past the end of the file\n",
                                   kTableName[t], e.count);
            return 0;
        }
    }
    auto table = [&](int t) { return bytes + header.tables[t].offset; };
    auto count = [&](int t) { return header.tables[t].count; };

    // Check what the run time relies on before anything is replaced.
    const uint32_t bitmapCount = count(RSS_TABLE_BITMAPS);
    std::vector<RssBitmap> bitmaps(bitmapCount);
    if (bitmapCount) std::memcpy(bitmaps.data(), table(RSS_TABLE_BITMAPS), bitmapCount * sizeof(RssBitmap));
    for (uint32_t i = 0; i < bitmapCount; ++i) {
        const RssBitmap& b = bitmaps[i];
        if (b.id != i) return RefuseRss("id is not the record's index", RSS_TABLE_BITMAPS, i);
        // An all-zero record is accepted as a bitmap without a picture. LoadBitmapFile can fill
        // it, and leaves a record in this state when its picture is removed.
        const bool empty = b.bitsPerPixel == 0 && b.width == 0 && b.height == 0 && b.byteSize == 0;
        if (!empty && (RssPackedSize(b.bitsPerPixel, b.width, b.height) != b.byteSize || b.byteSize == 0))
            return RefuseRss("size does not match width, height and depth", RSS_TABLE_BITMAPS, i);
        // ReadPss passes a signed 32-bit offset to the seek, so pixel data must end within that
        // range.
        if (static_cast<uint64_t>(b.fileOffset) + b.byteSize > 0x7FFFFFFFu)
            return RefuseRss("pixel data beyond 2 GB", RSS_TABLE_BITMAPS, i);
    }
    const uint32_t pageCount = count(RSS_TABLE_PAGES);
    std::vector<RssPage> pages(pageCount);
    if (pageCount) std::memcpy(pages.data(), table(RSS_TABLE_PAGES), pageCount * sizeof(RssPage));
    // Marks the bitmaps already claimed by a page. Each may belong to one page only, since it has
    // a single pixels field and LoadBitmap stops at the first page that contains it.
    std::vector<uint8_t> inPage(bitmapCount, 0);
    for (uint32_t p = 0; p < pageCount; ++p) {
        const RssPage& g = pages[p];
        // A page is placed as itself or, with 0xFFFFFFFF, has no placement; LoadBitmap returns 0
        // for the latter.
        if (g.placement != p && g.placement != 0xFFFFFFFFu)
            return RefuseRss("placement index is not the page's own", RSS_TABLE_PAGES, p);
        if (static_cast<uint32_t>(g.firstBitmap) + g.bitmapCount > bitmapCount)
            return RefuseRss("bitmap range outside the bitmap table", RSS_TABLE_PAGES, p);
        uint64_t sum = 0;
        uint32_t largest = 0;
        for (uint32_t i = g.firstBitmap; i < static_cast<uint32_t>(g.firstBitmap) + g.bitmapCount; ++i) {
            if (inPage[i]) return RefuseRss("bitmap already in another page", RSS_TABLE_PAGES, p);
            inPage[i] = 1;
            if (bitmaps[i].byteSize == 0) return RefuseRss("empty bitmap in a page", RSS_TABLE_PAGES, p);
            // A bitmap at offset 1000 with 200 bytes must be followed by one at 1200. Loading a
            // page in one read and AssignBitmaps both depend on this.
            if (i > g.firstBitmap && bitmaps[i].fileOffset != bitmaps[i - 1].fileOffset + bitmaps[i - 1].byteSize)
                return RefuseRss("bitmaps do not follow each other in UI.pss", RSS_TABLE_PAGES, p);
            sum += bitmaps[i].byteSize;
            if (bitmaps[i].byteSize > largest) largest = bitmaps[i].byteSize;
        }
        const bool onDemand = g.storage == PAGE_STORAGE_SHARED && g.loadMode == PAGE_LOAD_ON_DEMAND;
        if (onDemand) {
            // The zero test has to come before the division. For an on-demand page byteSize is the
            // room for all slots, not the sum of its bitmaps: 1000 bytes in 4 slots give 250 each,
            // so a bitmap of 260 is refused.
            if (g.slotCount == 0) return RefuseRss("on-demand page without slots", RSS_TABLE_PAGES, p);
            if (g.byteSize / g.slotCount < largest)
                return RefuseRss("slot smaller than a bitmap of the page", RSS_TABLE_PAGES, p);
        } else if ((g.storage == PAGE_STORAGE_OWN ||
                    (g.storage == PAGE_STORAGE_SHARED && g.loadMode == PAGE_LOAD_WHOLE)) &&
                   sum != g.byteSize) {
            return RefuseRss("byte size is not the sum of its bitmaps", RSS_TABLE_PAGES, p);
        }
        // RegisterPixels would refuse such a buffer, as a region's offsets have only 24 bits.
        if (g.storage == PAGE_STORAGE_OWN && g.byteSize >= kMaxRegionSize)
            return RefuseRss("own-buffer page of 16 MB or more", RSS_TABLE_PAGES, p);
    }
    for (uint32_t i = 0; i < count(RSS_TABLE_THREE_PARTS); ++i) {
        RssThreePart t;
        std::memcpy(&t, table(RSS_TABLE_THREE_PARTS) + i * sizeof(t), sizeof(t));
        // Orientation 0 uses left, middle and right, orientation 1 uses top, middle and bottom.
        // Only the parts in use are checked, so the other fields may hold anything.
        const uint32_t used[2][3] = {{t.left, t.middle, t.right}, {t.top, t.middle, t.bottom}};
        if (t.orientation > 1) continue;
        for (uint32_t part : used[t.orientation])
            if (part >= bitmapCount) return RefuseRss("part is not a bitmap", RSS_TABLE_THREE_PARTS, i);
    }

    // Copy into fresh arrays; the old ones are dropped only when all are there.
    VKL_Allocator allocator = UIFW_GetAllocator();
    // Entry 0 stays null, as do tables without records; their count of 0 keeps the getters from
    // touching the null pointer.
    void* fresh[RSS_TABLE_COUNT] = {};
    for (int t = 1; t < RSS_TABLE_COUNT; ++t) {
        const size_t bytesNeeded = static_cast<size_t>(count(t)) * kRecordSize[t];
        if (bytesNeeded == 0) continue;
        fresh[t] = allocator ? VKL_Malloc(allocator, bytesNeeded) : nullptr;
        if (!fresh[t]) {
            CheckFailed(kFile, kAllocLine[t]);
            // Gives back the copies made so far; the tables in use have not been touched yet.
            for (int u = 1; u < t; ++u)
                if (fresh[u]) VKL_Free(allocator, fresh[u]);
            return 0;
        }
        std::memcpy(fresh[t], table(t), bytesNeeded);
    }
    // From here on nothing can fail. The buffers are released first, while the old page and bitmap
    // records that lead to them still exist.
    ForgetRuntimeState();
    FreeTables();
    textStyles_ = static_cast<RssTextStyle*>(fresh[RSS_TABLE_TEXT_STYLES]);
    aligns_ = static_cast<RssAlign*>(fresh[RSS_TABLE_ALIGNS]);
    valueLists_ = static_cast<RssValueList*>(fresh[RSS_TABLE_VALUE_LISTS]);
    params_ = static_cast<RssParam*>(fresh[RSS_TABLE_PARAMS]);
    pages_ = static_cast<RssPage*>(fresh[RSS_TABLE_PAGES]);
    patterns_ = static_cast<RssPattern*>(fresh[RSS_TABLE_PATTERNS]);
    bitmaps_ = static_cast<RssBitmap*>(fresh[RSS_TABLE_BITMAPS]);
    threeParts_ = static_cast<RssThreePart*>(fresh[RSS_TABLE_THREE_PARTS]);
    for (int t = 1; t < RSS_TABLE_COUNT; ++t) counts_[t] = count(t);
    // Run-time fields start empty whatever the file holds.
    for (uint32_t p = 0; p < pageCount; ++p) {
        // A leftover address from the file would look like a live reference, and ReleaseOwn could
        // then free a region that belongs to something else.
        pages_[p].cacheAddress = 0;
        pages_[p].nextSlot = 0;
        pages_[p].placed = pages_[p].loaded = 0;
    }
    for (uint32_t i = 0; i < bitmapCount; ++i) bitmaps_[i].pixels = 0;
    fileRegion_.assign(bitmapCount, 0);

    // An empty or oversized colour table leaves the palette as it was.
    if (count(RSS_TABLE_COLORS) <= RSS_MAX_COLORS && count(RSS_TABLE_COLORS) > 0) {
        uint32_t colors[RSS_MAX_COLORS];
        std::memcpy(colors, table(RSS_TABLE_COLORS), count(RSS_TABLE_COLORS) * 4);
        palette_.SetColors(count(RSS_TABLE_COLORS), colors);
    }
    return 1;
}

// Checks only bitmaps that lie in pages, because those are the ones read from this file. It
// depends on the tables of the last ParseRss, so the handle has to be checked after parsing.
bool ResourceManager::PssCovers(int32_t handle) const {
    const int32_t size = VKL_Fenrik_File_Size(handle);
    if (size < 0) return false;
    for (uint32_t p = 0; p < counts_[RSS_TABLE_PAGES]; ++p) {
        const RssPage& g = pages_[p];
        for (uint32_t i = g.firstBitmap; i < static_cast<uint32_t>(g.firstBitmap) + g.bitmapCount; ++i) {
            if (static_cast<uint64_t>(bitmaps_[i].fileOffset) + bitmaps_[i].byteSize >
                static_cast<uint32_t>(size)) {
                VKL_Fenrik_DebugPrintf("[UIFW] UI.pss refused: bitmap %u lies past its end\n", i);
                return false;
            }
        }
    }
    return true;
}

// A refused handle is not closed and stays with the caller. An earlier handle is not closed here
// either; ReplacePssFile does that.
int ResourceManager::SetPssFile(int32_t handle) {
    if (handle <= 0 || !PssCovers(handle)) return 0;
    pssFile_ = handle;
    return 1;
}

int ResourceManager::ReplacePssFile(int32_t handle) {
    if (handle <= 0 || !PssCovers(handle)) return 0;
    // Passing the handle already in use keeps it open.
    if (pssFile_ > 0 && pssFile_ != handle) VKL_Fenrik_File_Close(pssFile_);
    pssFile_ = handle;
    return 1;
}

// ---------------------------------------------------------------------------
// Pixel references
// ---------------------------------------------------------------------------
const uint8_t* ResourceManager::ResolvePixels(uint32_t reference, uint32_t size) const {
    // Reference 0x03000200 with size 0x100 means region 3 from offset 0x200, so that region must
    // hold at least 0x300 bytes. The sum is taken in 64 bits so that a huge size cannot wrap.
    const uint32_t region = reference >> 24, offset = reference & 0xFFFFFF;
    if (region == 0 || !regions_[region].base) return nullptr;
    if (static_cast<uint64_t>(offset) + size > regions_[region].size) return nullptr;
    return regions_[region].base + offset;
}

// Takes the first region without a base and returns its reference at offset 0, or 0 when the block
// is null or too large or no region is free. The caller remains responsible for freeing the block
// in either case.
uint32_t ResourceManager::RegisterPixels(uint8_t* block, uint32_t size) {
    if (!block || size >= kMaxRegionSize) return 0;
    for (uint32_t r = kRegionCache + 1; r < kMaxRegions; ++r) {
        if (regions_[r].base) continue;
        regions_[r] = Region{block, size};
        return r << 24;
    }
    return 0;
}

// Only forgets the region and frees no memory. The cache region and reference 0 are left alone, so
// failure paths may pass 0.
void ResourceManager::ReleasePixels(uint32_t reference) {
    const uint32_t region = reference >> 24;
    if (region > kRegionCache && region < kMaxRegions) regions_[region] = Region{nullptr, 0};
}

// ---------------------------------------------------------------------------
// Table objects and raw records
// ---------------------------------------------------------------------------
TextStyleResource* ResourceManager::GetTextStyle(int32_t index) {
    if (!InTable(index, counts_[RSS_TABLE_TEXT_STYLES], 94)) return nullptr;
    textStyle_.Select(&textStyles_[index]);
    return &textStyle_;
}

TextAlignResource* ResourceManager::GetTextAlign(int32_t index) {
    if (!InTable(index, counts_[RSS_TABLE_ALIGNS], 102)) return nullptr;
    textAlign_.Select(&aligns_[index]);
    return &textAlign_;
}

ImageResource* ResourceManager::GetImage(int32_t imageIndex) {
    // -1 returns the bitmap object as it stands, without selecting a record.
    if (imageIndex == -1) return &bitmap_;
    const int64_t b = counts_[RSS_TABLE_BITMAPS], t = counts_[RSS_TABLE_THREE_PARTS],
                  p = counts_[RSS_TABLE_PATTERNS];
    // Image indexes run through bitmaps, then three-part images, then patterns. With 100, 10 and 5
    // of them, 99 is a bitmap, 100 to 109 are three-part images, 110 to 114 are patterns, and 115
    // gives null.
    const int64_t i = imageIndex;
    if (i >= 0 && i < b) {
        bitmap_.SelectRecord(&bitmaps_[i]);
        return &bitmap_;
    }
    if (i >= b && i < b + t) {
        threePart_.Select(imageIndex);   // the getter takes the image index
        return &threePart_;
    }
    if (i >= b + t && i < b + t + p) {
        pattern_.Select(imageIndex);
        return &pattern_;
    }
    VKL_Fenrik_AssertHook(0);
    return nullptr;
}

ValueListResource* ResourceManager::GetRecord72(int32_t index) {
    if (!InTable(index, counts_[RSS_TABLE_VALUE_LISTS], 141)) return nullptr;
    valueList_.Select(&valueLists_[index]);
    return &valueList_;
}

ParamResource* ResourceManager::GetParamRecord(int32_t index) {
    if (!InTable(index, counts_[RSS_TABLE_PARAMS], 149)) return nullptr;
    param_.Select(&params_[index]);
    return &param_;
}

PageResource* ResourceManager::GetRecord32(int32_t index) {
    if (!InTable(index, counts_[RSS_TABLE_PAGES], 157)) return nullptr;
    page_.Select(&pages_[index]);
    return &page_;
}

// The record getters return pointers straight into the tables and leave the shared table objects
// alone. Such a pointer is valid until the next successful ParseRss or Release frees the arrays.
const RssTextStyle* ResourceManager::TextStyleRecordAt(int32_t index) const {
    return InTable(index, counts_[RSS_TABLE_TEXT_STYLES], 170) ? &textStyles_[index] : nullptr;
}

const RssAlign* ResourceManager::AlignRecordAt(int32_t index) const {
    return InTable(index, counts_[RSS_TABLE_ALIGNS], 178) ? &aligns_[index] : nullptr;
}

const RssPattern* ResourceManager::PatternRecordAt(int32_t index) const {
    // Patterns come after both other image kinds, so with 100 bitmaps and 10 three-part images,
    // index 112 gives pattern 2.
    const int64_t i = LocalIndex(index, counts_[RSS_TABLE_BITMAPS] + counts_[RSS_TABLE_THREE_PARTS],
                                 counts_[RSS_TABLE_PATTERNS], 186);
    return i < 0 ? nullptr : &patterns_[i];
}

// The record is writable: LoadBitmapFile stores the size, depth and pixel reference of a file's
// picture through it.
RssBitmap* ResourceManager::BitmapRecordAt(int32_t index) {
    return InTable(index, counts_[RSS_TABLE_BITMAPS], 194) ? &bitmaps_[index] : nullptr;
}

const RssThreePart* ResourceManager::ThreePartRecordAt(int32_t index) const {
    // Only the bitmaps come before this table, so with 100 of them image index 103 gives record 3.
    const int64_t i = LocalIndex(index, counts_[RSS_TABLE_BITMAPS], counts_[RSS_TABLE_THREE_PARTS], 202);
    return i < 0 ? nullptr : &threeParts_[i];
}

const RssValueList* ResourceManager::ValueListRecordAt(int32_t index) const {
    return InTable(index, counts_[RSS_TABLE_VALUE_LISTS], 210) ? &valueLists_[index] : nullptr;
}

const RssParam* ResourceManager::ParamRecordAt(int32_t index) const {
    return InTable(index, counts_[RSS_TABLE_PARAMS], 218) ? &params_[index] : nullptr;
}

// Gives write access to the page's run-time fields as well. These must stay in step with placed_
// and the regions, or ReleaseOwn and PlaceShared would work from wrong addresses.
RssPage* ResourceManager::PageRecordAt(int32_t index) {
    return InTable(index, counts_[RSS_TABLE_PAGES], 226) ? &pages_[index] : nullptr;
}
