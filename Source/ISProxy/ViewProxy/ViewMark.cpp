/*
 * Keeps two parts of a view's property record: the bit mask of POI categories and the items of its
 * map marks. The mask functions turn a category code into its index in the sorted code table and
 * work on the bit with that index; the group functions build or read a whole mask through the same
 * lookup. The mark setters all end in StoreMark, which writes into the fixed range one slot owns
 * in a shared item array. ViewProp_BuildMarkBlock later packs the filled part of each range into
 * one gapless list.
 */
#include "Source/ISProxy/ViewProxy/ViewMark.h"

#include <cstring>

#include "Source/ISProxy/ViewProxy/ViewProperty.h"
#include "Source/Library/SF_Assert.h"
#include "platform/vkl/VKL.h"

namespace {

// The mark slots in the order of the mark list.
enum MarkSlot {
    // These values index kSlots and the counts array, so an entry moved here must move in the
    // table too, or the mark takes the room, kind and symbol of another slot.
    SLOT_40 = 0,
    SLOT_2,
    SLOT_80,
    SLOT_100,
    SLOT_200,
    SLOT_400,
    SLOT_800,
    SLOT_1000,
    SLOT_2000,
    SLOT_1,
    SLOT_POINTS,
    SLOT_4000,
    SLOT_8000,
    SLOT_10000,
    SLOT_20000,
    SLOT_40000,
    SLOT_100000,
};

struct SlotInfo {
    // Number of items the slot can hold. The rooms also fix where each slot's range starts, so a
    // change here shifts all later slots.
    int32_t room;
    uint32_t kind;
    uint32_t symbol;   // base symbol code
};
constexpr SlotInfo kSlots[VIEW_MARK_SLOT_COUNT] = {
    {1, 256, 0x3300234},            // 0x40
    {1, 2, 0},                      // 0x2, labelled
    {1, 256, 0xC0400004},           // 0x80, 0xC0400003 when the flag is 1
    {1, 256, 0x2200103},            // 0x100
    {1, 2048, 0xC0400007},          // 0x200
    {1, 256, 0xC0400000},           // 0x400
    {1, 256, 0x2200102},            // 0x800
    {1, 512, 0x2300214},            // 0x1000
    {1, 1024, 0xC0400008},          // 0x2000
    {1, 32, 0x2600001},             // 0x1, plus the value's low byte
    {VIEW_MARK_POINT_ROOM, 128, 0xC0700005},   // mark points, 0xC0700006 when flagged
    {1, 32, 0x870002F},             // 0x4000, plus the value's low byte
    {1, 32, 0x2000301},             // 0x8000
    {4, 4096, 0},                   // 0x10000, by the value
    {6, 8192, 0x2200000},           // 0x20000, or-ed with the value's low 16 bits
    {1, 16384, 0xC0700000},         // 0x40000
    {1, 32768, 0xC0701026},         // 0x100000
};

// Adds up the rooms of the slots before this one. The first ten slots have room 1, so SLOT_POINTS
// starts at 10 and SLOT_4000 at 10 + 16 = 26. Called with the slot count, it gives the total room.
constexpr int32_t FirstItem(int slot) {
    int32_t first = 0;
    for (int i = 0; i < slot; ++i) first += kSlots[i].room;
    return first;
}
// Stops the build when a room changes without the item array, since the last ranges would then run
// past its end or leave items unused.
static_assert(FirstItem(VIEW_MARK_SLOT_COUNT) == VIEW_MARK_ITEM_COUNT, "mark slots fill the item room");

struct MarkInput {
    const uint32_t* values;        // flags or values, one per item
    const uint32_t* secondValues;
    const char* label;
    // When set, a positive count with null values raises the assert. When clear, null values are a
    // normal input and each item takes the value 0.
    bool valuesRequired;
};

// Checks the input, finds the view's record, sets the slot's count and then fills the items from
// the start of the slot's range. The slot decides how the symbol is made: from the table alone,
// from the table plus the value, or from the value alone.
int StoreMark(int32_t view, int slot, int32_t count, const ViewMarkPoint* points, const MarkInput& in) {
    const SlotInfo& info = kSlots[slot];
    bool valid = count >= 0 && count <= info.room;
    if (count > 0 && !points) valid = false;
    if (count > 0 && in.valuesRequired && !in.values) valid = false;
    // Past the assert the code still limits the input itself: a count above the room is cut and
    // missing points end the call.
    if (!valid) SF_ASSERT_FAIL();
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r) return -1;
    // The cut must come before the count is stored and the loop runs, or the items would spill
    // into the next slot's range. With 20 mark points the count becomes 16.
    if (count > info.room) count = info.room;
    if (count > 0 && !points) return -1;   // nothing to store: the slot keeps its items
    // A count of 0 or less empties the slot by its count alone; the old items stay in the array
    // but are no longer read.
    r->marks.counts[slot] = count > 0 ? count : 0;

    MapMarkItem* items = &r->marks.items[FirstItem(slot)];
    for (int32_t i = 0; i < count; ++i) {
        MapMarkItem& item = items[i];
        uint32_t value = in.values ? in.values[i] : 0;
        item.kind = info.kind;
        item.x = points[i].x;
        item.y = points[i].y;
        switch (slot) {
        case SLOT_2:
            item.symbol = 0;
            if (in.label) VKL_Fenrik_StrCopy(item.label, in.label, sizeof item.label);
            break;
        case SLOT_80:
            // Only the value 1 picks the other symbol here, while the mark points below take any
            // nonzero flag.
            item.symbol = value == 1 ? 0xC0400003 : 0xC0400004;
            break;
        case SLOT_1:
        case SLOT_4000:
            // Only the low byte counts. For SLOT_1 a value of 0x105 adds 5, which gives 0x2600001
            // + 5 = 0x2600006.
            item.symbol = info.symbol + (value & 0xFF);
            break;
        case SLOT_POINTS:
            item.symbol = value ? 0xC0700006 : 0xC0700005;
            break;
        case SLOT_10000:
            switch (value) {
            case 2000: item.symbol = 0xC0300001; break;
            case 4000: item.symbol = 0xC0300003; break;
            case 6000: item.symbol = 0xC0300004; break;
            case 8000: item.symbol = 0xC0300005; break;
            default: SF_ASSERT_FAIL(); break;   // the item keeps the symbol it had
            }
            break;
        case SLOT_20000:
            // The base has no bits in its low half, so the value's low 16 bits come through
            // unchanged: 0x70103 gives 0x2200000 | 0x0103 = 0x2200103.
            item.symbol = info.symbol | (value & 0xFFFF);
            // Without second values this field of the item is not written.
            if (in.secondValues) item.second = in.secondValues[i];
            break;
        default:
            item.symbol = info.symbol;
            break;
        }
    }
    return 0;
}

int StorePlain(int32_t view, int slot, int32_t count, const ViewMarkPoint* points) {
    return StoreMark(view, slot, count, points, MarkInput{nullptr, nullptr, nullptr, false});
}

// Of the callers, only ViewProp_StoreMarkPoints passes false for required, because its flags may
// be null.
int StoreValues(int32_t view, int slot, int32_t count, const ViewMarkPoint* points, const uint32_t* values,
                bool required) {
    return StoreMark(view, slot, count, points, MarkInput{values, nullptr, nullptr, required});
}

// Index 37 is bit 5 of word 1. The index must lie inside the mask, which MaskIndex ensures for its
// callers.
bool BitSet(const uint32_t* mask, int32_t index) { return (mask[index / 32] >> (index % 32)) & 1u; }

void SetBit(uint32_t* mask, int32_t index, bool on) {
    uint32_t bit = 1u << (index % 32);
    if (on)
        mask[index / 32] |= bit;
    else
        mask[index / 32] &= ~bit;
}

// Index of a category code with a bit in the mask, else -1.
int32_t MaskIndex(uint16_t code) {
    // The table compares codes in the upper 16 bits, so code 0x1234 is looked up as 0x12340000.
    int32_t index = ViewProp_FindPOICode(static_cast<uint32_t>(code) << 16);
    // A code found beyond the mask's last bit counts as not found, which keeps BitSet and SetBit
    // inside the mask words.
    return index >= 0 && index < VIEW_POI_MASK_BITS ? index : -1;
}

}  // namespace

// ---- POI categories --------------------------------------------------------------------------

int32_t ViewProp_FindPOICode(uint32_t key) {
    const ViewPreConfigBlock* pre = ViewProp_PreConfig();
    if (pre->poiCodeCount <= 0) {
        SF_ASSERT_FAIL();
        return -1;
    }
    int32_t low = 0;
    int32_t high = pre->poiCodeCount - 1;
    while (low <= high) {
        int32_t middle = low + (high - low) / 2;
        uint32_t code = pre->poiCodes[middle] & 0xFFFF0000u;
        if (key < code)
            high = middle - 1;
        else if (key > code)
            low = middle + 1;
        else
            return middle;
    }
    return -1;
}

// Changes the mask in place: categories not in the list keep their bits, and when a code is listed
// twice the later entry wins.
void ViewProp_ApplyCategoryList(uint32_t* mask, int32_t count, const ViewCategoryEntry* entries) {
    if (!mask) {
        SF_ASSERT_FAIL();
        return;
    }
    // This case comes before the entries check because it needs no entries. Any other negative
    // count passes both checks and changes nothing.
    if (count == -1) {
        for (int32_t i = 0; i < VIEW_POI_MASK_WORDS; ++i) mask[i] = 0xFFFFFFFFu;
        return;
    }
    if (count > 0 && !entries) {
        SF_ASSERT_FAIL();
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t index = MaskIndex(entries[i].code);
        if (index >= 0) SetBit(mask, index, entries[i].on != 0);
    }
}

void ViewProp_ReadCategoryList(const uint32_t* mask, int32_t count, ViewCategoryEntry* entries) {
    if (count > ViewProp_PreConfig()->poiCodeCount) SF_ASSERT_FAIL();
    if (!mask || (count > 0 && !entries)) {
        SF_ASSERT_FAIL();
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t index = MaskIndex(entries[i].code);
        // The same entry array serves as input and output: the code picks the bit and the on byte
        // receives it.
        if (index >= 0) entries[i].on = BitSet(mask, index) ? 1 : 0;
    }
}

int ViewProp_CategoryMaskEquals(const uint32_t* a, const uint32_t* b) {
    // Two null masks are equal, and a null mask differs from any real one; memcmp must not see a
    // null pointer.
    if (!a || !b) return a == b;
    return memcmp(a, b, VIEW_POI_MASK_WORDS * sizeof(uint32_t)) == 0;
}

// Stores the mask only when it differs from the saved one, so the changed flag tells the caller
// whether there is anything to pass on. The flag is cleared first and therefore reads 0 on the
// failure paths too.
int ViewProp_SetCategoryMask(int32_t view, const uint32_t* mask, int32_t* changed) {
    if (changed) *changed = 0;
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r) return -1;
    if (!mask) {
        SF_ASSERT_FAIL();
        return -1;
    }
    if (ViewProp_CategoryMaskEquals(r->saved.poiMask, mask)) return 0;
    memcpy(r->saved.poiMask, mask, sizeof r->saved.poiMask);
    if (changed) *changed = 1;
    return 0;
}

// Builds the mask from zero, so categories that belong to no chosen group end up off. A category
// shared by two groups is on when either of them is chosen.
int ViewProp_SetPOIMarkMask(int32_t view, uint32_t groupMask, int32_t* changed) {
    const ViewPreConfigBlock* pre = ViewProp_PreConfig();
    uint32_t mask[VIEW_POI_MASK_WORDS] = {};
    // The loop stops at the table's own count or the array size, whichever comes first; the code
    // loop below is limited the same way.
    for (int32_t g = 0; g < pre->poiGroupCount && g < VPC_MAX_POI_GROUPS; ++g) {
        const VPC_POIGroup& group = pre->poiGroups[g];
        if (group.count <= 0 || !(group.mask & groupMask)) continue;
        for (int32_t c = 0; c < group.count && c < VPC_MAX_GROUP_CODES; ++c) {
            int32_t index = MaskIndex(group.codes[c]);
            if (index >= 0) SetBit(mask, index, true);
        }
    }
    return ViewProp_SetCategoryMask(view, mask, changed);
}

int ViewProp_GetPOIMarkMask(int32_t view, uint32_t* groupMask) {
    if (!groupMask) {
        SF_ASSERT_FAIL();
        return -1;
    }
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r) return -1;
    const ViewPreConfigBlock* pre = ViewProp_PreConfig();
    uint32_t result = 0;
    // A group reads as shown when its first category is shown.
    for (int32_t g = 0; g < pre->poiGroupCount && g < VPC_MAX_POI_GROUPS; ++g) {
        const VPC_POIGroup& group = pre->poiGroups[g];
        if (group.count <= 0) continue;
        // Only the first code is tested. A group that was not chosen can thus read back as shown
        // when its first category also belongs to a chosen group, and one whose first code is not
        // in the table reads as hidden.
        int32_t index = MaskIndex(group.codes[0]);
        if (index >= 0 && BitSet(r->saved.poiMask, index)) result |= group.mask;
    }
    *groupMask = result;
    return 0;
}

// ---- Map marks ------------------------------------------------------------------------------------

int ViewProp_StoreMark1(int32_t view, int32_t count, const ViewMarkPoint* points, const uint32_t* values) {
    return StoreValues(view, SLOT_1, count, points, values, true);
}

int ViewProp_StoreMark2(int32_t view, int32_t count, const ViewMarkPoint* points, const char* label) {
    return StoreMark(view, SLOT_2, count, points, MarkInput{nullptr, nullptr, label, false});
}

int ViewProp_StoreMark40(int32_t view, int32_t count, const ViewMarkPoint* points) {
    return StorePlain(view, SLOT_40, count, points);
}

int ViewProp_StoreMark80(int32_t view, int32_t count, const ViewMarkPoint* points, const uint32_t* flags) {
    return StoreValues(view, SLOT_80, count, points, flags, true);
}

int ViewProp_StoreMark100(int32_t view, int32_t count, const ViewMarkPoint* points) {
    return StorePlain(view, SLOT_100, count, points);
}

int ViewProp_StoreMark200(int32_t view, int32_t count, const ViewMarkPoint* points) {
    return StorePlain(view, SLOT_200, count, points);
}

int ViewProp_StoreMark400(int32_t view, int32_t count, const ViewMarkPoint* points) {
    return StorePlain(view, SLOT_400, count, points);
}

int ViewProp_StoreMark800(int32_t view, int32_t count, const ViewMarkPoint* points) {
    return StorePlain(view, SLOT_800, count, points);
}

int ViewProp_StoreMark1000(int32_t view, int32_t count, const ViewMarkPoint* points) {
    return StorePlain(view, SLOT_1000, count, points);
}

int ViewProp_StoreMark2000(int32_t view, int32_t count, const ViewMarkPoint* points) {
    return StorePlain(view, SLOT_2000, count, points);
}

int ViewProp_StoreMark4000(int32_t view, int32_t count, const ViewMarkPoint* points, const uint32_t* values) {
    return StoreValues(view, SLOT_4000, count, points, values, true);
}

int ViewProp_StoreMark8000(int32_t view, int32_t count, const ViewMarkPoint* points) {
    return StorePlain(view, SLOT_8000, count, points);
}

int ViewProp_StoreMark10000(int32_t view, int32_t count, const ViewMarkPoint* points, const uint32_t* values) {
    return StoreValues(view, SLOT_10000, count, points, values, true);
}

int ViewProp_StoreMark20000(int32_t view, int32_t count, const ViewMarkPoint* points,
                            const uint32_t* firstValues, const uint32_t* secondValues) {
    return StoreMark(view, SLOT_20000, count, points, MarkInput{firstValues, secondValues, nullptr, true});
}

int ViewProp_StoreMark40000(int32_t view, int32_t count, const ViewMarkPoint* points) {
    return StorePlain(view, SLOT_40000, count, points);
}

int ViewProp_StoreMark100000(int32_t view, int32_t count, const ViewMarkPoint* points) {
    return StorePlain(view, SLOT_100000, count, points);
}

int ViewProp_StoreMarkPoints(int32_t view, int32_t count, const ViewMarkPoint* points, const uint32_t* flags) {
    return StoreValues(view, SLOT_POINTS, count, points, flags, false);
}

// Packs the slots without gaps. With one item in SLOT_40 and three mark points, buffer[0] holds
// the first and buffer[1] to buffer[3] hold the points. The count is set to 0 before the view is
// looked up, so a bad view gives an empty list.
int32_t ViewProp_BuildMarkBlock(int32_t view, int32_t* count, MapMarkItem* buffer) {
    if (!count || !buffer) {
        SF_ASSERT_FAIL();
        return 0;
    }
    *count = 0;
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r) return 0;
    int32_t n = 0;
    for (int slot = 0; slot < VIEW_MARK_SLOT_COUNT; ++slot) {
        int32_t filled = r->marks.counts[slot];
        if (filled > kSlots[slot].room) filled = kSlots[slot].room;
        const MapMarkItem* items = &r->marks.items[FirstItem(slot)];
        for (int32_t i = 0; i < filled; ++i) buffer[n++] = items[i];
    }
    *count = n;
    return n;
}
