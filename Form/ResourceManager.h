// Everything of a skin that is not a form: colours, text styles, alignments,
// value lists, parameter records and images, copied from "UI.rss", and the
// pixel cache that brings the pictures of "UI.pss" into memory.
//
// Pixel references: the 32-bit address fields of the page and bitmap records
// hold a reference, region << 24 | offset, resolved by ResolvePixels. Region 1
// is the shared cache; the others are buffers of their own (own-buffer pages,
// pictures read from ".bmp" files). 0 is "not loaded".
#pragma once

#include <cstdint>
#include <vector>

#include "Form/FormPageSource.h"
#include "Form/Resources/BitmapResource.h"
#include "Form/Resources/PageResource.h"
#include "Form/Resources/ParamResource.h"
#include "Form/Resources/PatternResource.h"
#include "Form/Resources/ResourcePalette.h"
#include "Form/Resources/SkinRecords.h"
#include "Form/Resources/TextAlignResource.h"
#include "Form/Resources/TextStyleResource.h"
#include "Form/Resources/ThreePartResource.h"
#include "Form/Resources/ValueListResource.h"

class ResourceManager : public UIObject {
public:
    enum { kMaxPlacedPages = 20, kMaxRegions = 256, kRegionCache = 1 };
    static constexpr uint32_t kMaxRegionSize = 1u << 24;

    static ResourceManager& GetInstance();
    // "[UIFW] CHECK VALID FAILED @ file lineN" and the assertion hook.
    static void CheckFailed(const char* file, int line);

    // Copies the tables of a complete "UI.rss" image of `size` bytes. A file
    // that is truncated or inconsistent is refused whole (0) with one line, and
    // the tables in use stay.
    int ParseRss(const void* image, uint32_t size);
    // Take the open "UI.pss"; 0 (and the handle not taken) when the file does
    // not hold the pixels that the bitmap table places in it.
    int SetPssFile(int32_t handle);
    int ReplacePssFile(int32_t handle);
    int32_t GetPssFile() const { return pssFile_; }

    // Picture pages and the pixel cache.
    void ResetCache();
    void Release();   // every table and buffer, before the allocators go
    void SetFormPageSource(FormPageSource* source) { pageSource_ = source; }
    void PreloadForm(uint32_t formId);
    void UnloadForm(uint32_t formId);
    void PreloadPages(const uint32_t* pages, uint32_t count);
    void UnloadPages(const uint32_t* pages, uint32_t count);
    uint32_t LoadBitmap(uint32_t bitmapIndex);
    int LoadBitmapFile(uint32_t bitmapIndex, const char* path);
    uint32_t GetCacheSize() const { return cacheSize_; }
    uint32_t GetPlacedCount() const { return placedCount_; }
    uint32_t GetPlacedPage(uint32_t position) const {
        return position < placedCount_ ? placed_[position] : 0xFFFFFFFFu;
    }

    // Pixel references.
    const uint8_t* ResolvePixels(uint32_t reference, uint32_t size) const;
    uint32_t RegisterPixels(uint8_t* block, uint32_t size);   // 0 when no region is free
    void ReleasePixels(uint32_t reference);                    // forgets the region; frees nothing

    // Table objects, selected at the index (null and a failed check outside the table).
    TextStyleResource* GetTextStyle(int32_t index);
    TextAlignResource* GetTextAlign(int32_t index);
    ImageResource* GetImage(int32_t imageIndex);
    ValueListResource* GetRecord72(int32_t index);
    ParamResource* GetParamRecord(int32_t index);
    PageResource* GetRecord32(int32_t index);

    // Raw records (null and a failed check outside the table). The pattern and
    // three-part getters also take an image index.
    const RssTextStyle* TextStyleRecordAt(int32_t index) const;
    const RssAlign* AlignRecordAt(int32_t index) const;
    const RssValueList* ValueListRecordAt(int32_t index) const;
    const RssParam* ParamRecordAt(int32_t index) const;
    RssPage* PageRecordAt(int32_t index);
    const RssPattern* PatternRecordAt(int32_t index) const;
    RssBitmap* BitmapRecordAt(int32_t index);
    const RssThreePart* ThreePartRecordAt(int32_t index) const;

    uint32_t GetCount(int table) const {
        return table > 0 && table < RSS_TABLE_COUNT ? counts_[table] : 0;
    }
    ResourcePalette* GetPalette() { return &palette_; }

    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

private:
    ResourceManager();
    ~ResourceManager() override;

    void FreeTables();
    void ForgetRuntimeState();
    void PlaceShared(uint32_t pageIndex);
    void LoadOwn(uint32_t pageIndex);
    void ReleaseOwn(RssPage& page);
    bool ReadPss(uint32_t offset, uint8_t* into, uint32_t size);
    void AssignBitmaps(const RssPage& page, uint32_t reference);
    void ClearBitmaps(const RssPage& page);
    bool IsPlaced(uint32_t pageIndex) const;
    bool PssCovers(int32_t handle) const;

    struct Region {
        uint8_t* base;
        uint32_t size;
    };

    // Pixel cache and placed-page list.
    uint8_t* cache_ = nullptr;
    uint32_t placed_[kMaxPlacedPages] = {};
    ResourcePalette palette_;
    TextStyleResource textStyle_;
    TextAlignResource textAlign_;
    ValueListResource valueList_;
    ParamResource param_;
    PageResource page_;
    PatternResource pattern_;
    BitmapResource bitmap_;
    ThreePartResource threePart_;
    RssTextStyle* textStyles_ = nullptr;
    RssAlign* aligns_ = nullptr;
    RssValueList* valueLists_ = nullptr;
    RssParam* params_ = nullptr;
    RssPage* pages_ = nullptr;
    RssPattern* patterns_ = nullptr;
    RssBitmap* bitmaps_ = nullptr;
    RssThreePart* threeParts_ = nullptr;
    int32_t pssFile_ = 0;
    uint32_t cacheSize_ = 0;
    uint32_t placedCount_ = 0;
    uint32_t counts_[RSS_TABLE_COUNT] = {};

    Region regions_[kMaxRegions] = {};
    // Per bitmap: the region of a picture read by LoadBitmapFile (0: none).
    std::vector<uint8_t> fileRegion_;
    FormPageSource* pageSource_ = nullptr;
};
