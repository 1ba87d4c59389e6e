// Map-view pre-configuration: the constants of the map views (scale table, POI
// categories and groups, dealer categories, road display ranges, drawing options,
// scroll and neighbourhood ranges, scroll speeds, automatic zoom by road kind),
// read once from the "<Config>" text of data item 2 by a small XML reader of our own.
#pragma once

#include <cstddef>
#include <cstdint>

enum {
    VPC_MAX_POI_CODES = 512,
    VPC_MAX_POI_GROUPS = 32,
    VPC_MAX_GROUP_CODES = 64,
    VPC_MAX_DEALER_CODES = 64,
    VPC_MAX_SCALES = 64,
    VPC_MAX_ROAD_DISPLAY = 16,
    VPC_MAX_SCROLL_SPEEDS = 10,
    VPC_MAX_AUTO_ZOOM = 10,
};

// Scale entry attribute bits.
enum {
    VPC_SCALE_NORMAL = 1,
    VPC_SCALE_FREEZOOM = 2,
    VPC_SCALE_COURSEDISPLAY = 4,
};

// Display options, in the block's order.
enum VPC_DisplayOption {
    VPC_OPT_UseClearTexture = 0,
    VPC_OPT_UseBkgTexture,
    VPC_OPT_UseBkgShadow,
    VPC_OPT_MvTitleBarStyle,
    VPC_OPT_MvUseSpecialFont,
    VPC_OPT_DrawInstitutionName,
    VPC_OPT_DrawPlaceName,
    VPC_OPT_DrawICName,
    VPC_OPT_DrawRoadName,
    VPC_OPT_HistoryLocus,
    VPC_OPT_D3DDeformRoad,
    VPC_OPT_NationalBitmap,
    VPC_OPT_VtsTextCode,
    VPC_OPT_BackgroundFiledSmooth,
    VPC_OPT_COUNT
};

struct VPC_POIGroup {
    uint32_t mask;    // 1 << id for ids 0..31, else 0
    int32_t count;    // 0..64
    uint16_t codes[VPC_MAX_GROUP_CODES];
};
static_assert(sizeof(VPC_POIGroup) == 136, "POI group record");

struct VPC_ScaleEntry {
    uint32_t value;
    uint32_t zoom;
    uint32_t attribute;   // VPC_SCALE_* bits
};
static_assert(sizeof(VPC_ScaleEntry) == 12, "scale entry");

struct VPC_RoadDisplay {
    uint32_t roadLower;
    uint32_t roadUpper;
    uint32_t shadowLower;
    uint32_t shadowUpper;
};
static_assert(sizeof(VPC_RoadDisplay) == 16, "road display entry");

struct VPC_Range {
    int32_t left;
    int32_t bottom;
    int32_t right;
    int32_t top;
};
static_assert(sizeof(VPC_Range) == 16, "range");

struct VPC_ScrollSpeed {
    uint16_t id;
    uint16_t value;
};

struct VPC_AutoZoom {
    uint8_t onRoad;
    uint8_t atCross;
};

struct ViewPreConfigBlock {
    int32_t poiCodeCount;
    uint32_t poiCodes[VPC_MAX_POI_CODES];
    int32_t poiGroupCount;
    VPC_POIGroup poiGroups[VPC_MAX_POI_GROUPS];
    int32_t dealerCodeCount;
    uint16_t dealerCodes[VPC_MAX_DEALER_CODES];
    int32_t scaleCount;
    int16_t courseScaleLast;
    int16_t courseScaleFirst;
    VPC_ScaleEntry scales[VPC_MAX_SCALES];
    int32_t roadDisplayCount;
    VPC_RoadDisplay roads[VPC_MAX_ROAD_DISPLAY];
    VPC_Range scrollRange;
    VPC_Range nbRange500;
    VPC_Range nbRange1000;
    int8_t options[VPC_OPT_COUNT];
    int32_t scrollSpeedCount;
    VPC_ScrollSpeed scrollSpeeds[VPC_MAX_SCROLL_SPEEDS];
    int32_t autoZoomCount;
    VPC_AutoZoom autoZoom[VPC_MAX_AUTO_ZOOM];
};
static_assert(offsetof(ViewPreConfigBlock, poiGroupCount) == 4 + 4 * VPC_MAX_POI_CODES, "block layout");
static_assert(offsetof(ViewPreConfigBlock, scaleCount) == 2056 + 4352 + 4 + 128, "block layout");
static_assert(offsetof(ViewPreConfigBlock, scales) == 6548, "block layout");
static_assert(offsetof(ViewPreConfigBlock, options) == 7624, "block layout");
static_assert(sizeof(ViewPreConfigBlock) == 7708, "block size");

// Zeroes the block, reads data item 2 and fills the block from it. An unreadable text
// leaves the block zero and writes one line to the error report. Null block: nothing.
void VPC_LoadPreConfig(ViewPreConfigBlock* block);

// ---- The reader ---------------------------------------------------------------------
// Every element, string and list of one load lives in one arena block taken from the
// view service's allocator and given back whole when its last user is destroyed.

struct VPC_Attribute;

class VPC_Element {
public:
    VPC_Element();
    virtual ~VPC_Element();
    VPC_Element(const VPC_Element&) = delete;
    VPC_Element& operator=(const VPC_Element&) = delete;

    // Parses the element that starts at the next '<' from `text`; the text is the
    // load's zero-terminated buffer, which the parse cuts at end tags. Returns the
    // position behind the element, or null.
    char* Parse(char* text);

    VPC_Element* FindChild(const char* name);
    VPC_Element* NextChild();
    void ResetCursor();
    const char* GetName() const;
    // The attribute's text; "" when absent.
    const char* Attribute(const char* name) const;
    // The named child's attribute as a number cut to 8 bits; 0 when the child is missing.
    int8_t ChildFlag(const char* childName, const char* attributeName);

    // Operator new/delete of the arena; a null result from new leaves the element unmade.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* memory) noexcept;

private:
    bool SetName(const char* begin, const char* end);
    bool SetAttribute(const char* nameBegin, const char* nameEnd, const char* valueBegin,
                      const char* valueEnd);
    void AppendChild(VPC_Element* child);

    char* name_;
    VPC_Attribute* attributes_;   // ordered by name
    VPC_Element* firstChild_;
    VPC_Element* lastChild_;
    VPC_Element* nextSibling_;
    VPC_Element* cursor_;         // null = behind the last child
};

class VPC_Document {
public:
    VPC_Document();
    ~VPC_Document();
    VPC_Document(const VPC_Document&) = delete;
    VPC_Document& operator=(const VPC_Document&) = delete;

    // Reads data item 2 and builds the tree; null when the text cannot be read.
    VPC_Element* Load();
    VPC_Element* Root() const { return root_; }
    // Why the last load gave no root ("" when it gave one).
    const char* Failure() const { return failure_; }

private:
    VPC_Element* root_;
    const char* failure_;
};

// 1 when a root was given and the block filled, 0 when there is no root (block untouched).
int VPC_FillPreConfig(VPC_Element* root, ViewPreConfigBlock* block);

int32_t VPC_ParseNumber(const char* begin, const char* end);
int32_t VPC_TextToNumber(const char* text);
void VPC_ParseList16(const char* text, int32_t maximum, uint16_t* array, int32_t* count);
void VPC_ParseList32(const char* text, int32_t maximum, uint32_t* array, int32_t* count);

enum { VPC_ARENA_SIZE = 0x1E000 };
void* VPC_ArenaAlloc(size_t size);
void VPC_ArenaAddRef();
void VPC_ArenaRelease();
void VPC_ArenaFree(void* memory);
// Bytes handed out by the current arena (0 when none). For tests.
size_t VPC_ArenaUsed();
