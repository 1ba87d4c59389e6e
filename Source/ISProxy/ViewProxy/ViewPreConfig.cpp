/*
 * Turns the map-view pre-configuration, an XML-like text held in a VKL data item, into the numbers
 * of a ViewPreConfigBlock. VPC_LoadPreConfig clears the block and lets a VPC_Document read the
 * text and parse it into a tree of VPC_Element nodes, which VPC_FillPreConfig then walks. Text,
 * names, attributes and nodes share one arena, created by the first allocation and freed as a
 * whole when the last document or element goes, so pointers into the tree must not outlive its
 * document. Lookups by name and child-by-child walks move the same cursor in an element, so each
 * walk begins with a reset.
 */
#include "Source/ISProxy/ViewProxy/ViewPreConfig.h"

#include <cstring>

#include "Source/Library/SF_Assert.h"
#include "Source/Proxy/SF_Common.h"
#include "platform/vkl/VKL.h"

namespace {

// The failure messages in VPC_Document::Load spell this number out, so change them together.
constexpr uint32_t kPreConfigItem = 2;
// The arena's failed-check trace keeps one line number, which field logs are searched for.
constexpr int kArenaTraceLine = 75;
// Error report of an unreadable text: map-view service, warning level.
constexpr uint32_t kReportCategory = 0x10520200;
constexpr int32_t kReportLevel = 4;
// Elements hold pointers and a vtable: keep every block pointer-aligned.
constexpr size_t kArenaAlign = alignof(void*) > 4 ? alignof(void*) : 4;

// A null start means that no arena exists; otherwise start <= next <= end holds, and next is the
// first unused byte.
uint8_t* s_arenaStart;
uint8_t* s_arenaNext;
uint8_t* s_arenaEnd;
// One reference per live VPC_Document and VPC_Element; plain blocks such as names and attributes
// are not counted.
int32_t s_arenaRefs;
bool s_arenaFailed;   // an allocation was refused during this arena's life

// Copies the half-open range [begin, end) and terminates it. An empty range gives a valid ""
// block, so null means only that the arena refused.
char* ArenaCopy(const char* begin, const char* end) {
    size_t n = static_cast<size_t>(end - begin);
    char* copy = static_cast<char*>(VPC_ArenaAlloc(n + 1));
    if (!copy) return nullptr;
    if (n) memcpy(copy, begin, n);
    copy[n] = '\0';
    return copy;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Position i here fills options[i] of the block, so the order must follow the option indices.
const char* const kOptionNames[VPC_OPT_COUNT] = {
    "UseClearTexture",     "UseBkgTexture", "UseBkgShadow", "MvTitleBarStyle", "MvUseSpecialFont",
    "DrawInstitutionName", "DrawPlaceName", "DrawICName",   "DrawRoadName",    "HistoryLocus",
    "D3DDeformRoad",       "NationalBitmap", "VtsTextCode", "BackgroundFiledSmooth",
};

// A missing attribute reads as 0, and a negative one wraps: "-1" becomes 4294967295.
uint32_t Number(const VPC_Element* element, const char* attribute) {
    return static_cast<uint32_t>(VPC_TextToNumber(element->Attribute(attribute)));
}

// Without the named child the range keeps what it held, which is zero after the memset in
// VPC_LoadPreConfig.
void ReadRange(VPC_Element* parent, const char* name, VPC_Range* range) {
    VPC_Element* element = parent->FindChild(name);
    if (!element) return;
    range->left = VPC_TextToNumber(element->Attribute("left"));
    range->bottom = VPC_TextToNumber(element->Attribute("bottom"));
    range->right = VPC_TextToNumber(element->Attribute("right"));
    range->top = VPC_TextToNumber(element->Attribute("top"));
}

}  // namespace

// Node of an element's attribute list, sorted by name. It is raw arena memory with no destructor
// to run.
struct VPC_Attribute {
    char* name;
    char* value;
    VPC_Attribute* next;
};

// ---- Arena ---------------------------------------------------------------------------

void* VPC_ArenaAlloc(size_t size) {
    if (!s_arenaStart) {
        s_arenaStart = static_cast<uint8_t*>(SF_Common_Malloc(SF_ALLOC_IS_VIEW, VPC_ARENA_SIZE));
        if (!s_arenaStart) {
            s_arenaFailed = true;
            return nullptr;
        }
        s_arenaNext = s_arenaStart;
        s_arenaEnd = s_arenaStart + VPC_ARENA_SIZE;
    }
    // Rounds up to the alignment, which must be a power of two for this mask: with 8, a request of
    // 13 gives 20 & ~7 = 16. A size close to the maximum wraps to a small value, which the test
    // for rounded < size catches.
    size_t rounded = (size + kArenaAlign - 1) & ~(kArenaAlign - 1);
    if (rounded < size || rounded > static_cast<size_t>(s_arenaEnd - s_arenaNext)) {
        SF_AssertFail(__FILE__, kArenaTraceLine);
        s_arenaFailed = true;
        return nullptr;
    }
    void* block = s_arenaNext;
    s_arenaNext += rounded;
    return block;
}

void VPC_ArenaAddRef() { ++s_arenaRefs; }

// At zero references every pointer into the arena becomes invalid at once. Clearing the three
// pointers lets the next allocation start a new arena.
void VPC_ArenaRelease() {
    if (s_arenaRefs > 0) --s_arenaRefs;
    if (s_arenaRefs == 0) {
        if (s_arenaStart) SF_Common_Free(SF_ALLOC_IS_VIEW, s_arenaStart);
        s_arenaStart = s_arenaNext = s_arenaEnd = nullptr;
        s_arenaFailed = false;
    }
}

// Single blocks are not handed back. This must not touch the memory either: when an element held
// the last reference, its destructor has already freed the arena before operator delete gets here.
void VPC_ArenaFree(void* /*memory*/) {}

size_t VPC_ArenaUsed() { return s_arenaStart ? static_cast<size_t>(s_arenaNext - s_arenaStart) : 0; }

// ---- Element ---------------------------------------------------------------------------

void* VPC_Element::operator new(size_t size) noexcept { return VPC_ArenaAlloc(size); }
void VPC_Element::operator delete(void* memory) noexcept { VPC_ArenaFree(memory); }

VPC_Element::VPC_Element()
    : name_(nullptr), attributes_(nullptr), firstChild_(nullptr), lastChild_(nullptr),
      nextSibling_(nullptr), cursor_(nullptr) {
    VPC_ArenaAddRef();
}

// Deletes the whole subtree recursively. The element's own reference is dropped last, so the
// sibling links stay readable during the walk.
VPC_Element::~VPC_Element() {
    VPC_Element* child = firstChild_;
    while (child) {
        VPC_Element* next = child->nextSibling_;
        delete child;
        child = next;
    }
    VPC_ArenaRelease();
}

// An empty result marks an element for which Parse found or stored no name; Parse and Load test
// for that.
const char* VPC_Element::GetName() const { return name_ ? name_ : ""; }

bool VPC_Element::SetName(const char* begin, const char* end) {
    name_ = ArenaCopy(begin, end);
    return name_ != nullptr;
}

bool VPC_Element::SetAttribute(const char* nameBegin, const char* nameEnd, const char* valueBegin,
                               const char* valueEnd) {
    char* name = ArenaCopy(nameBegin, nameEnd);
    char* value = name ? ArenaCopy(valueBegin, valueEnd) : nullptr;
    if (!value) return false;
    // Walking the links themselves lets an insertion at the head work like one in the middle. With
    // "attribute" and "value" present, "id" stops at the link to "value" and goes in between.
    VPC_Attribute** link = &attributes_;
    while (*link && strcmp((*link)->name, name) < 0) link = &(*link)->next;
    if (*link && strcmp((*link)->name, name) == 0) {   // a repeated attribute: the last one holds
        (*link)->value = value;
        return true;
    }
    VPC_Attribute* attribute = static_cast<VPC_Attribute*>(VPC_ArenaAlloc(sizeof(VPC_Attribute)));
    if (!attribute) return false;
    attribute->name = name;
    attribute->value = value;
    attribute->next = *link;
    *link = attribute;
    return true;
}

// Returns "" and not null for an unknown name, so callers can look at the first character or
// convert the result without a check.
const char* VPC_Element::Attribute(const char* name) const {
    if (!name) return "";
    for (const VPC_Attribute* a = attributes_; a; a = a->next)
        if (strcmp(a->name, name) == 0) return a->value;
    return "";
}

// Takes ownership, as the destructor deletes all linked children. The first child also sets the
// cursor, so a new tree can be walked at once.
void VPC_Element::AppendChild(VPC_Element* child) {
    if (lastChild_)
        lastChild_->nextSibling_ = child;
    else
        firstChild_ = cursor_ = child;
    lastChild_ = child;
}

// Reads the first element found in text, children included, and returns where the caller should go
// on, or null if the element is incomplete. What was read before a failure stays in the element.
// The text is modified on the way, so it can be parsed only once.
char* VPC_Element::Parse(char* text) {
    char* p = text ? strchr(text, '<') : nullptr;
    if (!p) return nullptr;

    char* q = p + 1;
    while (*q && *q != '>' && *q != '/' && *q != ' ' && *q != '\t') ++q;
    if (!*q) return nullptr;
    if (!SetName(p + 1, q)) return nullptr;

    // name="value" pairs up to the tag's '>' or '/'.
    int state = 0;
    const char* nameBegin = nullptr;
    const char* nameEnd = nullptr;
    const char* valueBegin = nullptr;
    for (; *q && *q != '>' && *q != '/'; ++q) {
        char c = *q;
        // State 0 waits for a name, 1 runs through it, 2 skips to the first value character, and
        // the last state runs to the closing quote. For id="3", 'i' starts the name, '=' ends it,
        // '3' starts the value and the next quote stores the pair.
        switch (state) {
        case 0:
            if (c != ' ' && c != '\t') {
                nameBegin = q;
                state = 1;
            }
            break;
        case 1:
            if (c == '=') {
                nameEnd = q;
                state = 2;
            }
            break;
        case 2:
            if (c != '=' && c != '"') {
                valueBegin = q;
                state = 3;
            }
            break;
        default:
            if (c == '"') {
                if (!SetAttribute(nameBegin, nameEnd, valueBegin, q)) return nullptr;
                state = 0;
            }
            break;
        }
    }
    if (!*q) return nullptr;

    char* close = strchr(q, '>');
    if (!close) return nullptr;
    // Something like <a/> has no content and no end tag. Looking one character back stays inside
    // the text, because '<' comes before.
    if (close[-1] == '/') return close + 1;

    // End tag: "</" followed by the name, whatever comes after it.
    size_t nameLength = strlen(name_);
    char* endTag = close + 1;
    for (;;) {
        endTag = strstr(endTag, "</");
        if (!endTag) return nullptr;
        if (strncmp(endTag + 2, name_, nameLength) == 0) break;
        // Step over this "</", or strstr would find the same one again.
        endTag += 2;
    }
    // Taken before the text is cut, this points past the new terminator, at the '>' in the case of
    // "</POI>". The parent can go on from there, and its search for the next '<' passes over the
    // '>'.
    char* behind = endTag + 2 + nameLength;
    *endTag = '\0';   // the content ends here; the children's scans stop at it

    char* next = close + 1;
    while ((next = strchr(next, '<')) != nullptr) {
        VPC_Element* child = new VPC_Element;
        // The class's operator new is noexcept, so on a full arena the new expression yields null
        // without running the constructor.
        if (!child) return nullptr;
        char* after = child->Parse(next);
        // A child whose tag has a name is kept even if the rest of it was incomplete; a null
        // return then ends the loop after it.
        if (child->GetName()[0])
            AppendChild(child);
        else
            delete child;
        if (!after) break;
        next = after;
    }
    return behind;
}

// Searches from the cursor to the end, then from the first child up to the starting point, and
// leaves the cursor behind the hit. With children A, B, A, repeated calls for "A" give the first,
// the third and then the first again. A miss leaves the cursor alone.
VPC_Element* VPC_Element::FindChild(const char* name) {
    if (!name) return nullptr;
    VPC_Element* start = cursor_;
    for (VPC_Element* c = start; c; c = c->nextSibling_) {
        if (strcmp(c->GetName(), name) == 0) {
            cursor_ = c->nextSibling_;
            return c;
        }
    }
    for (VPC_Element* c = firstChild_; c && c != start; c = c->nextSibling_) {
        if (strcmp(c->GetName(), name) == 0) {
            cursor_ = c->nextSibling_;
            return c;
        }
    }
    return nullptr;
}

// Returns null at the end and keeps doing so until ResetCursor or a successful FindChild moves the
// cursor.
VPC_Element* VPC_Element::NextChild() {
    VPC_Element* c = cursor_;
    if (c) cursor_ = c->nextSibling_;
    return c;
}

void VPC_Element::ResetCursor() { cursor_ = firstChild_; }

// A missing child or attribute counts as 0. Only the low eight bits are kept, so 256 would read as
// 0.
int8_t VPC_Element::ChildFlag(const char* childName, const char* attributeName) {
    VPC_Element* child = FindChild(childName);
    if (!child) return 0;
    return static_cast<int8_t>(VPC_TextToNumber(child->Attribute(attributeName)));
}

// ---- Document --------------------------------------------------------------------------

VPC_Document::VPC_Document() : root_(nullptr), failure_("") { VPC_ArenaAddRef(); }

// The document's own reference keeps the arena alive while the tree is torn down, and is given up
// only afterwards.
VPC_Document::~VPC_Document() {
    delete root_;
    root_ = nullptr;
    VPC_ArenaRelease();
}

// The returned root belongs to the document and is valid until the next Load or the document's
// end. On null, Failure() gives the reason, a string literal that does not depend on the arena.
VPC_Element* VPC_Document::Load() {
    delete root_;
    root_ = nullptr;
    failure_ = "";

    uint32_t size = VKL_Get_Data_Item_Size(kPreConfigItem);
    if (size == 0) {
        failure_ = "data item 2 is missing or empty";
        return nullptr;
    }
    // The extra byte is for the terminator that the string searches below rely on. Widening before
    // adding keeps the sum from wrapping in 32 bits where size_t is larger.
    char* text = static_cast<char*>(VPC_ArenaAlloc(static_cast<size_t>(size) + 1));
    if (!text) {
        failure_ = "no memory for the text";
        return nullptr;
    }
    if (VKL_Read_Data_Item(kPreConfigItem, text) != 0) {
        failure_ = "data item 2 cannot be read";
        return nullptr;
    }
    text[size] = '\0';

    // Anything ahead of the root, such as an XML declaration, is skipped. The tag must match
    // exactly, so a root with attributes is not found.
    char* open = strstr(text, "<Config>");
    char* close = open ? strstr(open, "</Config>") : nullptr;
    if (!open || !close) {
        failure_ = open ? "no \"</Config>\" behind \"<Config>\"" : "no \"<Config>\"";
        return nullptr;
    }
    // Cuts off whatever follows the root. If nothing does, this rewrites the terminator at
    // text[size], so the write stays in the buffer.
    close[strlen("</Config>")] = '\0';

    VPC_Element* root = new VPC_Element;
    if (!root) {
        failure_ = "no memory for the tree";
        return nullptr;
    }
    // The result is ignored because null can mean malformed text as well as a full arena.
    // Malformed text keeps the part already read; only the arena flag below tells the two apart.
    root->Parse(open);
    if (s_arenaFailed) {   // storage ran out somewhere in the tree: use none of it
        delete root;
        failure_ = "text too large for the reader's memory";
        return nullptr;
    }
    if (!root->GetName()[0]) {
        delete root;
        failure_ = "root element without a name";
        return nullptr;
    }
    root_ = root;
    return root_;
}

// ---- Numbers and lists -------------------------------------------------------------------

int32_t VPC_ParseNumber(const char* begin, const char* end) {
    // Parses [begin, end) without needing a terminator, which lets ParseList pass items in place.
    // Leading blanks are not skipped: " 7" gives 0.
    if (!begin || !end || begin >= end) return 0;
    // Unsigned, so that too many digits wrap modulo 2^32 instead of overflowing a signed value;
    // "0xFFFFFFFF" comes back as -1.
    uint32_t value = 0;
    const char* p = begin;
    if (end - begin >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        for (p += 2; p < end; ++p) {
            int digit = HexDigit(*p);
            if (digit < 0) break;
            value = value * 16u + static_cast<uint32_t>(digit);
        }
        return static_cast<int32_t>(value);
    }
    bool negative = *p == '-';
    if (negative) ++p;
    // Stops at the first character that is no digit: "12abc" gives 12, and text without a leading
    // digit gives 0.
    for (; p < end && *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<uint32_t>(*p - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

int32_t VPC_TextToNumber(const char* text) { return text ? VPC_ParseNumber(text, text + strlen(text)) : 0; }

namespace {
// Empty items count as 0, so "5,,7" stores 5, 0, 7, and an empty text still stores a single 0.
// Items beyond maximum are ignored.
template <typename Word>
void ParseList(const char* text, int32_t maximum, Word* array, int32_t* count) {
    if (!array || !count) {
        SF_ASSERT_FAIL();
        return;
    }
    *count = 0;
    if (maximum < 1 || !text) return;
    const char* item = text;
    for (;;) {
        const char* comma = strchr(item, ',');
        const char* end = comma ? comma : item + strlen(item);
        array[(*count)++] = static_cast<Word>(VPC_ParseNumber(item, end));
        if (!comma || *count >= maximum) break;
        item = comma + 1;
    }
}
}  // namespace

// Values are cut to 16 bits: 70000 is stored as 4464.
void VPC_ParseList16(const char* text, int32_t maximum, uint16_t* array, int32_t* count) {
    ParseList(text, maximum, array, count);
}

void VPC_ParseList32(const char* text, int32_t maximum, uint32_t* array, int32_t* count) {
    ParseList(text, maximum, array, count);
}

// ---- Filling the block ---------------------------------------------------------------------

int VPC_FillPreConfig(VPC_Element* root, ViewPreConfigBlock* block) {
    // A null root is an expected case, since VPC_LoadPreConfig passes it on after a failed load.
    // The block must arrive zeroed: its counters serve as the next free index, and sections
    // missing from the text leave their fields untouched.
    if (!root) return 0;
    if (!block) {
        SF_ASSERT_FAIL();
        return 0;
    }
    root->ResetCursor();

    if (VPC_Element* poi = root->FindChild("POI")) {
        const char* codes = poi->Attribute("value");
        // The test for empty text keeps ParseList from recording a code 0 that nobody configured.
        if (*codes) VPC_ParseList32(codes, VPC_MAX_POI_CODES, block->poiCodes, &block->poiCodeCount);
        poi->ResetCursor();
        VPC_Element* child;
        // The limit is tested before NextChild, so the index stays inside the array and surplus
        // children are ignored. Every child counts as a group, whatever its name.
        while (block->poiGroupCount < VPC_MAX_POI_GROUPS && (child = poi->NextChild()) != nullptr) {
            VPC_POIGroup& group = block->poiGroups[block->poiGroupCount++];
            const char* list = child->Attribute("value");
            if (*list) VPC_ParseList16(list, VPC_MAX_GROUP_CODES, group.codes, &group.count);
            int32_t id = VPC_TextToNumber(child->Attribute("id"));
            // Id 5 gives mask 32. Shifting a 32-bit value by 32 or more is undefined, so ids
            // outside 0 to 31 give no bit; a missing id reads as 0 and gives mask 1.
            group.mask = id >= 0 && id <= 31 ? 1u << id : 0u;
        }
    }

    if (VPC_Element* dealer = root->FindChild("Dealer")) {
        const char* codes = dealer->Attribute("value");
        if (*codes) VPC_ParseList16(codes, VPC_MAX_DEALER_CODES, block->dealerCodes, &block->dealerCodeCount);
    }

    if (VPC_Element* scales = root->FindChild("Scales")) {
        scales->ResetCursor();
        VPC_Element* child;
        while (block->scaleCount < VPC_MAX_SCALES && (child = scales->NextChild()) != nullptr) {
            int16_t index = static_cast<int16_t>(block->scaleCount);
            VPC_ScaleEntry& entry = block->scales[block->scaleCount++];
            entry.value = Number(child, "value");
            entry.zoom = Number(child, "zoom");
            const char* attribute = child->Attribute("attribute");
            entry.attribute = 0;
            // Substring tests let one attribute carry several flags with any separator between
            // them.
            if (strstr(attribute, "Normal")) entry.attribute |= VPC_SCALE_NORMAL;
            if (strstr(attribute, "FreeZoom")) entry.attribute |= VPC_SCALE_FREEZOOM;
            if (strstr(attribute, "CourseDisplay")) {
                entry.attribute |= VPC_SCALE_COURSEDISPLAY;
                block->courseScaleLast = index;
                if (block->courseScaleFirst == 0) block->courseScaleFirst = index;
            }
        }
    }

    if (VPC_Element* options = root->FindChild("DisplayOption")) {
        options->ResetCursor();
        // ChildFlag leaves the cursor behind each hit, so children in table order are found at
        // once; any other order still works because the search wraps around.
        for (int i = 0; i < VPC_OPT_COUNT; ++i) block->options[i] = options->ChildFlag(kOptionNames[i], "value");
        ReadRange(options, "ScrollRange", &block->scrollRange);
        ReadRange(options, "NBRange500KM", &block->nbRange500);
        ReadRange(options, "NBRange1000KM", &block->nbRange1000);
    }

    if (VPC_Element* roads = root->FindChild("RoadDisplay")) {
        roads->ResetCursor();
        VPC_Element* child;
        while (block->roadDisplayCount < VPC_MAX_ROAD_DISPLAY && (child = roads->NextChild()) != nullptr) {
            VPC_RoadDisplay& road = block->roads[block->roadDisplayCount++];
            road.roadLower = Number(child, "road_lower");
            road.roadUpper = Number(child, "road_upper");
            road.shadowLower = Number(child, "shadow_lower");
            road.shadowUpper = Number(child, "shadow_upper");
        }
    }

    if (VPC_Element* speeds = root->FindChild("ScrollSpeed")) {
        speeds->ResetCursor();
        VPC_Element* child;
        while (block->scrollSpeedCount < VPC_MAX_SCROLL_SPEEDS && (child = speeds->NextChild()) != nullptr) {
            VPC_ScrollSpeed& speed = block->scrollSpeeds[block->scrollSpeedCount++];
            // Both fields keep only the low 16 bits of the parsed number.
            speed.id = static_cast<uint16_t>(Number(child, "id"));
            speed.value = static_cast<uint16_t>(Number(child, "value"));
        }
    }

    if (VPC_Element* zoom = root->FindChild("AutoZoomRoadKinds")) {
        zoom->ResetCursor();
        VPC_Element* child;
        while (block->autoZoomCount < VPC_MAX_AUTO_ZOOM && (child = zoom->NextChild()) != nullptr) {
            VPC_AutoZoom& level = block->autoZoom[block->autoZoomCount++];
            level.onRoad = static_cast<uint8_t>(Number(child, "OnRoadScaleLevel"));
            level.atCross = static_cast<uint8_t>(Number(child, "AtCrossScaleLevel"));
        }
    }
    // Also returned when no section was found; 1 means only that root and block were usable.
    return 1;
}

void VPC_LoadPreConfig(ViewPreConfigBlock* block) {
    if (!block) return;
    // Gives VPC_FillPreConfig its zeroed counters and leaves a defined, empty block if loading
    // fails.
    memset(block, 0, sizeof *block);
    // Must stay in scope until the block is filled. Its destructor then frees the tree, which is
    // fine because the block receives numbers and no pointers into the arena.
    VPC_Document document;
    VPC_Element* root = document.Load();
    if (!root) {
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, kReportCategory, kReportLevel,
                                       "map-view pre-configuration unreadable (%s); the map views run "
                                       "without scales, POI codes and display options",
                                       document.Failure());
    }
    VPC_FillPreConfig(root, block);
}
