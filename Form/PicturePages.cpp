// The picture pages of ResourceManager: placing pages in the shared pixel
// cache (a stack ordered by placement key), own-buffer pages, on-demand pages
// with rotating slots, and pictures read from ".bmp" files.
#include <sys/mman.h>

#include <cstring>

#include "Form/ResourceManager.h"
#include "Form/Resources/BmpFile.h"

namespace {

const char kFile[] = "..\\Form\\ResourceManager.cpp";

// Gives the index one past the page's last bitmap: firstBitmap 10 with bitmapCount 3 gives 13, so
// loops cover 10 to 12. A page without bitmaps gives firstBitmap itself and such loops do nothing.
uint32_t PageEnd(const RssPage& page) { return page.firstBitmap + static_cast<uint32_t>(page.bitmapCount); }

}  // namespace

// Has to run while the page table that placed_ indexes still exists, which is why
// ForgetRuntimeState calls it before FreeTables. Own-buffer pages are not in placed_ and keep
// their buffers.
void ResourceManager::ResetCache() {
    // Private anonymous pages read as zero again once dropped.
    if (cache_ && madvise(cache_, cacheSize_, MADV_DONTNEED) != 0) std::memset(cache_, 0, cacheSize_);
    for (uint32_t k = 0; k < placedCount_; ++k) {
        if (!pages_ || placed_[k] >= counts_[RSS_TABLE_PAGES]) continue;
        RssPage& page = pages_[placed_[k]];
        ClearBitmaps(page);
        page.cacheAddress = 0;
        page.placed = page.loaded = 0;
        page.nextSlot = 0;
    }
    std::memset(placed_, 0, sizeof(placed_));
    placedCount_ = 0;
}

// Covers shared pages only, since PlaceShared is what fills the list; an own-buffer page shows its
// state in its record alone.
bool ResourceManager::IsPlaced(uint32_t pageIndex) const {
    for (uint32_t k = 0; k < placedCount_; ++k)
        if (placed_[k] == pageIndex) return true;
    return false;
}

// A size of 0 succeeds even without a file, and a short read counts as failure though part of the
// buffer may be written. The offset fits the signed seek argument because ParseRss refuses bitmaps
// that end beyond 2 GB.
bool ResourceManager::ReadPss(uint32_t offset, uint8_t* into, uint32_t size) {
    if (size == 0) return true;
    if (pssFile_ <= 0) return false;
    if (VKL_Fenrik_File_Seek(pssFile_, static_cast<int32_t>(offset), VKL_SEEK_SET) < 0) return false;
    return VKL_Fenrik_File_Read(pssFile_, into, size) == static_cast<int32_t>(size);
}

// Hands out consecutive references, which match the pixels because ParseRss made sure a page's
// bitmaps follow each other in the file. From reference 0x05000000, bitmaps of 256 and 128 bytes
// get 0x05000000 and 0x05000100.
void ResourceManager::AssignBitmaps(const RssPage& page, uint32_t reference) {
    for (uint32_t i = page.firstBitmap; i < PageEnd(page); ++i) {
        bitmaps_[i].pixels = reference;
        reference += bitmaps_[i].byteSize;
    }
}

// Reference 0 means no pixels: ResolvePixels returns null for it.
void ResourceManager::ClearBitmaps(const RssPage& page) {
    for (uint32_t i = page.firstBitmap; i < PageEnd(page) && i < counts_[RSS_TABLE_BITMAPS]; ++i)
        bitmaps_[i].pixels = 0;
}

void ResourceManager::ReleaseOwn(RssPage& page) {
    if (page.cacheAddress != 0) {
        // Only regions above the cache's own are freed here, so the shared cache cannot be handed
        // to the allocator. The free comes before ReleasePixels, which wipes the base pointer it
        // needs.
        const uint32_t region = page.cacheAddress >> 24;
        if (region > kRegionCache && region < kMaxRegions && regions_[region].base) {
            VKL_Trans_Free(UIFW_GetTransientAllocator(), regions_[region].base);
            ReleasePixels(page.cacheAddress);
        }
    }
    ClearBitmaps(page);
    page.cacheAddress = 0;
    page.placed = page.loaded = 0;
}

void ResourceManager::LoadOwn(uint32_t pageIndex) {
    RssPage& page = pages_[pageIndex];
    // Shown again without being hidden: the earlier buffer goes first.
    ReleaseOwn(page);
    // An empty page still asks for one byte, so a null result can only mean that the allocation
    // failed.
    uint8_t* buffer = static_cast<uint8_t*>(
        VKL_Trans_Malloc(UIFW_GetTransientAllocator(), page.byteSize ? page.byteSize : 1));
    if (!buffer) {
        CheckFailed(kFile, 495);
        return;
    }
    const uint32_t reference = RegisterPixels(buffer, page.byteSize);
    // One read starting at the first bitmap fetches the whole page, as its bitmaps are contiguous
    // and add up to byteSize.
    const uint32_t first = page.bitmapCount ? bitmaps_[page.firstBitmap].fileOffset : 0;
    if (reference == 0 || !ReadPss(first, buffer, page.byteSize)) {
        // The page was already reset by ReleaseOwn, so it simply stays unplaced. ReleasePixels
        // ignores a reference of 0, which covers a failed registration.
        VKL_Trans_Free(UIFW_GetTransientAllocator(), buffer);
        ReleasePixels(reference);
        CheckFailed(kFile, 499);
        return;
    }
    AssignBitmaps(page, reference);
    page.cacheAddress = reference;
    page.placed = page.loaded = 1;
}

void ResourceManager::PlaceShared(uint32_t pageIndex) {
    // Pages lie in the cache in rising key order. The new page takes the place of the first one
    // whose key is not lower, and that page and all above it go. With keys 1, 2, 3 at offsets 0,
    // 100, 300, a new page of key 2 starts at 100 and evicts the last two.
    RssPage& page = pages_[pageIndex];
    uint32_t k = 0;
    while (k < placedCount_ && pages_[placed_[k]].key < page.key) ++k;
    uint32_t start = 0;   // offset in the cache
    if (k < placedCount_) {
        start = pages_[placed_[k]].cacheAddress & 0xFFFFFF;
    } else if (placedCount_ > 0) {
        const RssPage& last = pages_[placed_[placedCount_ - 1]];
        start = (last.cacheAddress & 0xFFFFFF) + last.byteSize;
    }
    // A page that does not fit is left out: the cache is never written past
    // its end and the list keeps its 20 entries.
    if (static_cast<uint64_t>(start) + page.byteSize >= cacheSize_ || k >= kMaxPlacedPages) {
        // This comes before any eviction, so a refused page costs the others nothing. A page that
        // would end exactly at cacheSize_ is refused too.
        VKL_Fenrik_DebugPrintf("[UIFW] page %u does not fit in the pixel cache\n", pageIndex);
        VKL_Fenrik_AssertHook(0);
        return;
    }
    for (uint32_t j = k; j < placedCount_; ++j) {
        RssPage& evicted = pages_[placed_[j]];
        // The evicted bitmaps lose their references because the new page's pixels may overwrite
        // theirs.
        ClearBitmaps(evicted);
        evicted.cacheAddress = 0;
        evicted.placed = evicted.loaded = 0;
    }
    placedCount_ = k;
    placed_[placedCount_++] = pageIndex;
    const uint32_t reference = kRegionCache << 24 | start;
    page.cacheAddress = reference;
    page.placed = 1;
    if (page.loadMode == PAGE_LOAD_ON_DEMAND) {
        // Only the room is reserved here; LoadBitmap fills the slots one at a time.
        ClearBitmaps(page);
        page.nextSlot = 0;
        page.loaded = 0;
    } else if (page.loadMode == PAGE_LOAD_WHOLE) {
        const uint32_t first = page.bitmapCount ? bitmaps_[page.firstBitmap].fileOffset : 0;
        if (!ReadPss(first, cache_ + start, page.byteSize)) {
            VKL_Fenrik_AssertHook(0);
            ClearBitmaps(page);
            page.loaded = 0;
            return;
        }
        AssignBitmaps(page, reference);
        page.loaded = 1;
    }
}

// The order of the list matters for shared pages: placing key 5 and then key 3 leaves only the
// second, because a lower key evicts everything above it.
void ResourceManager::PreloadPages(const uint32_t* pages, uint32_t count) {
    for (uint32_t n = 0; pages && n < count; ++n) {
        const uint32_t p = pages[n];
        if (p >= counts_[RSS_TABLE_PAGES]) {
            VKL_Fenrik_DebugPrintf("[UIFW] form names page %u of %u\n", p, counts_[RSS_TABLE_PAGES]);
            VKL_Fenrik_AssertHook(0);
            continue;
        }
        RssPage& page = pages_[p];
        if (page.storage == PAGE_STORAGE_OWN) {
            LoadOwn(p);
        } else if (page.storage == PAGE_STORAGE_SHARED) {
            if (IsPlaced(p)) {
                if (!page.loaded) page.loaded = 1;
            } else if (cache_) {
                PlaceShared(p);
            }
        }
    }
}

// Shared pages stay in the cache until another placement or ResetCache removes them, so a form
// shown again may find them still there.
void ResourceManager::UnloadPages(const uint32_t* pages, uint32_t count) {
    for (uint32_t n = 0; pages && n < count; ++n) {
        if (pages[n] >= counts_[RSS_TABLE_PAGES]) continue;
        RssPage& page = pages_[pages[n]];
        if (page.storage == PAGE_STORAGE_OWN) ReleaseOwn(page);
    }
}

void ResourceManager::PreloadForm(uint32_t formId) {
    if (!pageSource_) return;
    // The list holds at most 256 pages, the limit passed to GetFormPages.
    uint32_t list[256];
    PreloadPages(list, pageSource_->GetFormPages(formId, list, 256));
}

void ResourceManager::UnloadForm(uint32_t formId) {
    if (!pageSource_) return;
    uint32_t list[256];
    UnloadPages(list, pageSource_->GetFormPages(formId, list, 256));
}

// Returns the reference of the loaded bitmap, or 0. A placement of 0xFFFFFFFF, which ParseRss
// allows, ends at the range check on q.
uint32_t ResourceManager::LoadBitmap(uint32_t bitmapIndex) {
    const uint32_t pageCount = counts_[RSS_TABLE_PAGES];
    uint32_t p = 0;
    while (p < pageCount && !(bitmapIndex >= pages_[p].firstBitmap && bitmapIndex < PageEnd(pages_[p]))) ++p;
    if (p == pageCount) return 0;
    const uint32_t q = pages_[p].placement;
    if (q >= pageCount) return 0;
    RssPage& page = pages_[q];
    if (page.storage != PAGE_STORAGE_SHARED || !IsPlaced(q) || page.slotCount == 0) return 0;
    const uint32_t slotSize = page.byteSize / page.slotCount;
    RssBitmap& bitmap = bitmaps_[bitmapIndex];
    if (bitmap.byteSize > slotSize) return 0;
    // Slots are used in turn. With byteSize 1000 and 4 slots, each has 250 bytes; nextSlot 3 lies
    // 750 bytes into the page, and the next load returns to slot 0.
    const uint32_t slot = page.cacheAddress + page.nextSlot % page.slotCount * slotSize;
    // Whichever bitmap held this slot loses it before the read, since even a failed read may have
    // overwritten its pixels.
    for (uint32_t i = page.firstBitmap; i < PageEnd(page); ++i)
        if (bitmaps_[i].pixels == slot) bitmaps_[i].pixels = 0;
    uint8_t* into = cache_ + (slot & 0xFFFFFF);
    if (!ReadPss(bitmap.fileOffset, into, bitmap.byteSize)) {
        CheckFailed(kFile, 620);
        return 0;
    }
    bitmap.pixels = slot;
    page.loaded = 1;
    page.nextSlot = static_cast<uint16_t>((page.nextSlot + 1) % page.slotCount);
    return slot;
}

int ResourceManager::LoadBitmapFile(uint32_t bitmapIndex, const char* path) {
    RssBitmap* record = BitmapRecordAt(static_cast<int32_t>(bitmapIndex));
    if (!record) return 0;
    // A bitmap of a page has its pixels in the cache; a file must not take its place.
    for (uint32_t p = 0; p < counts_[RSS_TABLE_PAGES]; ++p) {
        if (bitmapIndex >= pages_[p].firstBitmap && bitmapIndex < PageEnd(pages_[p])) {
            VKL_Fenrik_DebugPrintf("[UIFW] bitmap %u lies in page %u: no file for it\n", bitmapIndex, p);
            return 0;
        }
    }
    VKL_Allocator allocator = UIFW_GetAllocator();
    // fileRegion_ holds the region number of a bitmap's file buffer, 0 for none. The record's
    // pixels field is left alone, so both callers set it afterwards.
    auto freeOwned = [&]() {
        if (fileRegion_[bitmapIndex] == 0) return;
        VKL_Free(allocator, regions_[fileRegion_[bitmapIndex]].base);
        regions_[fileRegion_[bitmapIndex]] = Region{nullptr, 0};
        fileRegion_[bitmapIndex] = 0;
    };
    if (!path || !*path) {
        freeOwned();
        record->pixels = 0;
        record->byteSize = 0;
        record->width = record->height = 0;
        record->bitsPerPixel = 0;
        return 1;
    }
    BmpFile* file = new BmpFile(path);
    if (!file) return 0;
    if (!file->Load() || file->GetImageSize() == 0) {
        delete file;
        return 0;
    }
    const uint32_t size = file->GetImageSize();
    uint8_t* pixels = static_cast<uint8_t*>(VKL_Malloc(allocator, size));
    // The old buffer is still registered at this point, so a replacement needs a second free
    // region; in return, a failure leaves the old picture in place.
    const uint32_t reference = pixels ? RegisterPixels(pixels, size) : 0;
    if (reference == 0) {
        if (pixels) VKL_Free(allocator, pixels);
        delete file;
        return 0;
    }
    file->CopyPixels(pixels);
    // Must precede the next assignment, because it reads the old region number from fileRegion_
    // and zeroes it.
    freeOwned();
    fileRegion_[bitmapIndex] = static_cast<uint8_t>(reference >> 24);
    record->height = static_cast<uint16_t>(file->GetHeight());
    record->width = static_cast<uint16_t>(file->GetWidth());
    record->bitsPerPixel = static_cast<uint16_t>(file->GetBitsPerPixel());
    record->byteSize = size;
    record->pixels = reference;
    delete file;
    return 1;
}
