// Binary records of the skin files UI.rss, UI.fss and UI.pss (little-endian).
// Shared by the resource manager and the skin compiler, so that the reader and
// the writer cannot disagree on a layout.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// UI.rss: a header of nine (offset, count) pairs, then the tables.
// ---------------------------------------------------------------------------
enum {
    RSS_TABLE_COLORS = 0,
    RSS_TABLE_TEXT_STYLES,
    RSS_TABLE_ALIGNS,
    RSS_TABLE_VALUE_LISTS,
    RSS_TABLE_PARAMS,
    RSS_TABLE_PAGES,
    RSS_TABLE_PATTERNS,
    RSS_TABLE_BITMAPS,
    RSS_TABLE_THREE_PARTS,
    RSS_TABLE_COUNT
};
enum { RSS_MAX_COLORS = 256, RSS_VALUE_LIST_SIZE = 16 };

struct RssTableEntry {
    uint32_t offset;   // from the start of the file
    uint32_t count;
};
struct RssHeader {
    RssTableEntry tables[RSS_TABLE_COUNT];
};
static_assert(sizeof(RssHeader) == 72, "UI.rss header");

struct RssTextStyle {
    uint32_t id;
    uint8_t font[20];          // GFX_FontDescriptor
    uint32_t fontSize;         // low byte used
    uint32_t textColor;        // low 16 bits used (1-5-5-5)
    uint32_t lineSpacing;      // low byte used
    uint32_t charSpacing;      // low byte used
    uint32_t effectColor1;     // 0x00RRGGBB
    uint32_t effectColor2;
    uint8_t effect1On;
    uint8_t effect2On;
    uint8_t unused[6];
};
static_assert(sizeof(RssTextStyle) == 56, "text style record");
static_assert(offsetof(RssTextStyle, fontSize) == 24, "text style record");
static_assert(offsetof(RssTextStyle, effectColor1) == 40, "text style record");
static_assert(offsetof(RssTextStyle, effect1On) == 48, "text style record");

struct RssAlign {
    uint32_t id;
    uint32_t vertical;     // 0 top, 1 centre, 2 bottom
    uint32_t horizontal;   // 0 left, 1 centre, 2 right
    int32_t rightMargin;
    int32_t leftMargin;
    int32_t topMargin;
    int32_t bottomMargin;
};
static_assert(sizeof(RssAlign) == 28, "alignment record");
static_assert(offsetof(RssAlign, rightMargin) == 12, "alignment record");

struct RssValueList {
    uint32_t id;
    uint32_t unused;
    uint32_t values[RSS_VALUE_LIST_SIZE];
};
static_assert(sizeof(RssValueList) == 72, "value list record");
static_assert(offsetof(RssValueList, values) == 8, "value list record");

struct RssParam {
    uint32_t id;
    uint8_t data[8];   // two u32 or four i16, as the asking screen reads it
};
static_assert(sizeof(RssParam) == 12, "parameter record");

enum {
    PAGE_STORAGE_SHARED = 0,
    PAGE_STORAGE_OWN = 1,
    PAGE_LOAD_WHOLE = 0,
    PAGE_LOAD_ON_DEMAND = 1,
};
struct RssPage {
    uint32_t placement;      // own index, 0xFFFFFFFF none
    uint32_t cacheAddress;   // run time: pixel reference of the page start
    uint32_t byteSize;       // sum of the bitmaps, or the slot area (on demand)
    int16_t key;             // placement key: order in the shared cache
    uint16_t firstBitmap;
    uint16_t bitmapCount;
    uint16_t slotCount;
    uint16_t nextSlot;       // run time
    uint8_t placed;          // run time
    uint8_t loaded;          // run time
    uint32_t storage;        // PAGE_STORAGE_*; anything else: never preloaded
    uint32_t loadMode;       // PAGE_LOAD_*; anything else: placed, never filled
};
static_assert(sizeof(RssPage) == 32, "page record");
static_assert(offsetof(RssPage, key) == 12, "page record");
static_assert(offsetof(RssPage, nextSlot) == 20, "page record");
static_assert(offsetof(RssPage, placed) == 22, "page record");
static_assert(offsetof(RssPage, storage) == 24, "page record");
static_assert(offsetof(RssPage, loadMode) == 28, "page record");

struct RssPattern {
    uint32_t id;
    uint16_t colorIndex;
    uint16_t param;
    uint8_t flag;
    uint8_t unused[3];
};
static_assert(sizeof(RssPattern) == 12, "pattern record");
static_assert(offsetof(RssPattern, flag) == 8, "pattern record");

struct RssBitmap {
    uint32_t id;              // own index in the bitmap table
    uint16_t width;
    uint16_t height;
    uint16_t bitsPerPixel;    // 16, 24 or 32 (0: empty, filled at run time)
    uint16_t unused;
    uint32_t byteSize;        // ((bpp * width + 7) / 8) * height
    uint32_t fileOffset;      // in UI.pss
    uint32_t pixels;          // run time: pixel reference, 0 while not loaded
};
static_assert(sizeof(RssBitmap) == 24, "bitmap record");
static_assert(offsetof(RssBitmap, byteSize) == 12, "bitmap record");
static_assert(offsetof(RssBitmap, pixels) == 20, "bitmap record");

struct RssThreePart {
    uint32_t id;
    uint32_t orientation;   // 0 horizontal, 1 vertical
    uint32_t top;
    uint32_t left;
    uint32_t middle;
    uint32_t right;
    uint32_t bottom;
};
static_assert(sizeof(RssThreePart) == 28, "three-part record");
static_assert(offsetof(RssThreePart, bottom) == 24, "three-part record");

// Packed row length of a bitmap; 0 for a depth the blits do not know.
inline uint32_t RssPackedSize(uint32_t bitsPerPixel, uint32_t width, uint32_t height) {
    if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return 0;
    return static_cast<uint32_t>((static_cast<uint64_t>(bitsPerPixel) * width + 7) / 8 * height);
}

// ---------------------------------------------------------------------------
// UI.fss: header, form directory, form records with their control records.
// ---------------------------------------------------------------------------
struct FssHeader {
    int32_t x, y, width, height;   // the interface surface
    uint32_t formCount;
    uint32_t directorySize;        // 12 * N
    uint32_t directoryOffset;      // from byte 16: 20
    uint32_t recordsSize;
    uint32_t firstRecordOffset;    // from byte 16: 12 * N + 20
};
static_assert(sizeof(FssHeader) == 36, "UI.fss header");

struct FssDirectoryEntry {
    uint32_t index;
    uint32_t size;     // counted from the record's byte 0
    uint32_t offset;   // from byte 16 of the file
};
static_assert(sizeof(FssDirectoryEntry) == 12, "UI.fss directory entry");

enum : uint32_t { FSS_FORM_TYPE = 0x80000000u };
struct FssFormHead {
    uint32_t formId;
    uint32_t type;              // FSS_FORM_TYPE
    uint32_t sizeFrom4;         // record size counted from byte 4
    uint32_t controlPartSize;   // count word + control records
    uint32_t countOffset;       // offset of the control count from byte 4: 16 + A
};
static_assert(sizeof(FssFormHead) == 20, "form record head");

struct FssControlHead {
    uint32_t attrSize;   // S
    uint32_t id;         // form << 24 | group << 16 | index
    uint32_t type;       // 0..12
    uint16_t order;      // 0xFFFF: not drawn as a child
    uint8_t alpha;
    uint8_t unused;
    uint32_t state;      // 0 swallow, 1 pass through, 2 take
    uint32_t drawMode;
};
static_assert(sizeof(FssControlHead) == 24, "control record head");
static_assert(offsetof(FssControlHead, order) == 12, "control record head");
static_assert(offsetof(FssControlHead, state) == 16, "control record head");

enum {
    CONTROL_BUTTON = 0,
    CONTROL_LABEL = 1,
    CONTROL_IMAGE_BOX = 2,
    CONTROL_PLAIN = 3,
    CONTROL_HANDWRITING_PAD = 4,
    CONTROL_EDIT_BOX = 5,
    CONTROL_LANE = 6,
    CONTROL_SKY_PLOT = 7,
    CONTROL_BMP_IMAGE = 8,
    CONTROL_MULTI_TEXT_BUTTON = 9,
    CONTROL_SCROLL_BAR = 10,
    CONTROL_PICTURE_PANEL = 11,
    CONTROL_BIRD_VIEW_PANEL = 12,
    CONTROL_TYPE_COUNT
};
