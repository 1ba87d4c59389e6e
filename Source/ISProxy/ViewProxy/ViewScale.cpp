/*
 * Turns a view's stored settings and the pre-configured scale table into the words and bytes of
 * the engine blocks, and works out which blocks a scale change makes stale. Each builder fetches
 * the view's record, looks up the scale value at its scaleIndex and tests that value against fixed
 * or configured ranges. The range tables near the top serve the stale test, while the builders
 * repeat the limits as literals, so both places change together. The state kept here is one row of
 * flags per view, written when a change is noted and read back later. No function here takes
 * ViewLock itself.
 */
#include "Source/ISProxy/ViewProxy/ViewScale.h"

#include <cstring>

#include "Source/ISProxy/ViewProxy/ViewProperty.h"
#include "Source/Library/SF_Assert.h"

namespace {

// One row per view, each byte 0 or 1. A noted change replaces the row instead of adding to it, so
// the flags must be read before the next change is noted.
uint8_t s_changeFlags[VIEW_COUNT][VIEW_CHANGE_FLAG_COUNT];

struct Range {
    uint32_t lower;
    uint32_t upper;
};

// Both limits belong to the range; a range whose lower limit exceeds its upper one holds nothing.
bool Inside(uint32_t v, uint32_t lower, uint32_t upper) { return v >= lower && v <= upper; }
bool Inside(uint32_t v, const Range& r) { return Inside(v, r.lower, r.upper); }
bool Outside(uint32_t v, uint32_t lower, uint32_t upper) { return !Inside(v, lower, upper); }

// A change between a and b crosses the range when exactly one of them lies inside it.
bool Crosses(uint32_t a, uint32_t b, uint32_t lower, uint32_t upper) {
    // For 1000..10000, going from 10000 to 20000 crosses. Going from 500 to 20000 does not, though
    // it jumps over the whole range: both ends are outside, so what is drawn stays the same.
    return Inside(a, lower, upper) != Inside(b, lower, upper);
}

template <size_t N>
bool CrossesAny(uint32_t a, uint32_t b, const Range (&ranges)[N]) {
    for (const Range& r : ranges)
        if (Crosses(a, b, r.lower, r.upper)) return true;
    return false;
}

// Scale ranges at which the display properties change what they draw.
constexpr Range kProperty1Ranges[] = {{1000, 10000},    {1000, 20000},    {1000, 100000},
                                      {1000, 200000},   {1000, 25600000}, {1000, 100000000}};
// Same limits as the test in ViewProp_BuildProperty4; if they part, a stale block goes unnoticed.
constexpr Range kProperty4Ranges[] = {{1000, 20000}};
constexpr Range kProperty8Ranges[] = {{1000, 20000000}};
constexpr Range kProperty16Ranges[] = {{1000, 200000000}};
// The five upper limits are those that ViewProp_BuildProperty32 compares with, one range for each
// step at which its word changes.
constexpr Range kProperty32Ranges[] = {{1000, 20000}, {1000, 100000}, {1000, 20000000}, {1000, 25600000},
                                       {1000, 100000000}};
constexpr Range kMarkRanges[] = {{1000000, 10000000}};
// Shared by the stale test and ViewProp_BuildProperty128, so the two cannot drift apart.
constexpr Range kDeformRange = {1000, 5000};
// ViewProp_BuildProperty128 has bit positions for just this many classes; a larger number needs
// new bits there.
constexpr int32_t kRoadClasses = 14;

const ViewPreConfigBlock* Pre() { return ViewProp_PreConfig(); }

int32_t RoadCount() {
    // The configured count is not trusted as a loop bound: 20 becomes 14 and a negative count
    // becomes 0.
    int32_t n = Pre()->roadDisplayCount;
    return n < kRoadClasses ? (n > 0 ? n : 0) : kRoadClasses;
}

// Copies bytes, so the block needs no alignment; the word lands in the machine's own byte order.
void PutWord(uint8_t* block, size_t offset, uint32_t word) { memcpy(block + offset, &word, sizeof word); }

// The record for a builder; null (with the failed-check trace) for a bad view or block.
ViewPropertyRecord* BuilderRecord(int32_t view, const void* block) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!block) {
        SF_ASSERT_FAIL();
        return nullptr;
    }
    return r;
}

// Both halves of the byte must be in range: 0x23 passes, 0x14 fails on its low half and 0x70 on
// both.
bool IsStyleCode(uint8_t code) {
    uint8_t high = code >> 4;
    uint8_t low = code & 0x0F;
    return high >= 1 && high <= 6 && low >= 1 && low <= 3;
}

int CopyRange(const VPC_Range& range, int32_t* out4) {
    if (!out4) {
        SF_ASSERT_FAIL();
        return -1;
    }
    out4[0] = range.left;
    out4[1] = range.bottom;
    out4[2] = range.right;
    out4[3] = range.top;
    return 0;
}

}  // namespace

// ---- Scale table ------------------------------------------------------------------------------

int32_t ViewProp_GetScaleCount(void) {
    int32_t n = Pre()->scaleCount;
    // Every loop over the scale table is bounded by this clamped count, never by the raw one.
    return n < 0 ? 0 : (n > VPC_MAX_SCALES ? VPC_MAX_SCALES : n);
}

namespace {
const VPC_ScaleEntry* EntryAt(int32_t index) {
    int32_t count = ViewProp_GetScaleCount();
    if (count == 0) return nullptr;
    // A negative index is treated like one past the end: with 10 entries, both -1 and 12 give
    // entry 9. Only an empty table gives null, which the two callers turn into 0.
    if (index < 0 || index >= count) index = count - 1;
    return &Pre()->scales[index];
}

// One common bit is enough. The index is not checked, so callers keep it below the clamped count.
bool Matches(int32_t index, uint32_t mask) { return (Pre()->scales[index].attribute & mask) != 0; }
}  // namespace

uint32_t ViewProp_ScaleValueAt(int32_t index) {
    const VPC_ScaleEntry* e = EntryAt(index);
    return e ? e->value : 0;
}

uint32_t ViewProp_ScaleZoomAt(int32_t index) {
    const VPC_ScaleEntry* e = EntryAt(index);
    return e ? e->zoom : 0;
}

int16_t ViewProp_GetCourseScaleFirst(void) { return Pre()->courseScaleFirst; }
int16_t ViewProp_GetCourseScaleLast(void) { return Pre()->courseScaleLast; }

int ViewProp_NextScaleWithMask(uint8_t current, uint32_t mask, uint8_t* out) {
    if (!out) {
        SF_ASSERT_FAIL();
        return 0;
    }
    int32_t count = ViewProp_GetScaleCount();
    // The search starts after current, so the entry in use is never returned. The index is 8 bits
    // wide: a current of 255 wraps to 0 and the search begins at the first entry.
    for (uint8_t i = static_cast<uint8_t>(current + 1); i < count; i = static_cast<uint8_t>(i + 1)) {
        if (Matches(i, mask)) {
            *out = i;
            return 1;
        }
    }
    return 0;
}

int ViewProp_PrevScaleWithMask(uint8_t current, uint32_t mask, uint8_t* out) {
    if (!out) {
        SF_ASSERT_FAIL();
        return 0;
    }
    int32_t count = ViewProp_GetScaleCount();
    // A current past the end counts as the last entry: with 10 entries, 200 becomes 9 and the
    // search starts at 8. On an empty table it becomes -1 and the loop does not run.
    int32_t from = current >= count ? count - 1 : current;
    for (int32_t i = from - 1; i >= 0; --i) {
        if (Matches(i, mask)) {
            *out = static_cast<uint8_t>(i);
            return 1;
        }
    }
    return 0;
}

int ViewProp_FindNextScaleIndex(uint8_t current, int32_t direction, int32_t attribute, uint8_t* out) {
    uint32_t mask = attribute == 0 ? VPC_SCALE_NORMAL : VPC_SCALE_FREEZOOM;
    // When nothing matches, *out keeps the caller's value, so the result must be tested before it
    // is used.
    return direction ? ViewProp_NextScaleWithMask(current, mask, out) : ViewProp_PrevScaleWithMask(current, mask, out);
}

namespace {
// Sizes from 47986560 up are all replaced by one larger value: 47986559 stays as it is, 47986560
// becomes 76800001.
uint32_t CapCourseSize(uint32_t size) { return size >= 47986560u ? 76800001u : size; }
}  // namespace

uint32_t ViewProp_CourseScaleValueFor(uint32_t size) {
    int32_t count = ViewProp_GetScaleCount();
    if (count == 0) return 0;
    size = CapCourseSize(size);
    for (int32_t i = 0; i < count; ++i) {
        const VPC_ScaleEntry& e = Pre()->scales[i];
        if (!(e.attribute & VPC_SCALE_COURSEDISPLAY)) continue;
        // The entry's zoom counts in tenths here: size 30000 needs a value of 30000 at zoom 10 and
        // 45000 at zoom 15. With size 76800001 the product wraps from zoom 56 up, so a wider type
        // would pick other entries.
        uint32_t needed = (e.zoom * size) / 10u;   // kept to 32 bits, as the engine counts
        if (e.value >= needed) return e.value;
    }
    // No course entry was large enough: the last entry is used even if it lacks the course
    // attribute.
    return Pre()->scales[count - 1].value;
}

// Compares the entry's value with the size directly, without the zoom factor of
// ViewProp_CourseScaleValueFor, so the two can settle on different entries. For size 30000, an
// entry of value 30000 and zoom 20 fits here, while the other function wants 60000 from it.
uint8_t ViewProp_CourseScaleIndexFor(uint32_t size) {
    int32_t count = ViewProp_GetScaleCount();
    // 255 stands for an empty table, as 0 would be a real index.
    if (count == 0) return 255;
    size = CapCourseSize(size);
    for (int32_t i = 0; i < count; ++i) {
        const VPC_ScaleEntry& e = Pre()->scales[i];
        if ((e.attribute & VPC_SCALE_COURSEDISPLAY) && e.value >= size) return static_cast<uint8_t>(i);
    }
    return static_cast<uint8_t>(count - 1);
}

// ---- Change flags --------------------------------------------------------------------------------

void ViewProp_SetAllChangeFlags(int32_t view) {
    // The record lookup doubles as the range check on view, so it has to come before the flag row
    // is indexed.
    if (!ViewProp_Record(view)) return;
    memset(s_changeFlags[view], 1, sizeof s_changeFlags[view]);
}

void ViewProp_NoteScaleChange(int32_t view, uint32_t oldValue, uint32_t newValue) {
    if (!ViewProp_Record(view)) return;
    uint8_t* flags = s_changeFlags[view];
    // Cleared before the comparison, so noting an unchanged value also wipes flags left by
    // ViewProp_SetAllChangeFlags.
    memset(flags, 0, VIEW_CHANGE_FLAG_COUNT);
    if (oldValue == newValue) return;
    uint32_t a = oldValue;
    uint32_t b = newValue;
    flags[0] = CrossesAny(a, b, kProperty1Ranges);
    flags[1] = CrossesAny(a, b, kProperty4Ranges);
    flags[2] = CrossesAny(a, b, kProperty8Ranges);
    flags[3] = CrossesAny(a, b, kProperty16Ranges);
    flags[4] = CrossesAny(a, b, kProperty32Ranges);
    flags[5] = CrossesAny(a, b, kMarkRanges);
    // The road flag needs one crossing only, so the loop ends at the first. A change from 3000 to
    // 8000 leaves the deform range and sets it before any road class is read.
    bool roads = Crosses(a, b, kDeformRange.lower, kDeformRange.upper);
    for (int32_t k = 0; k < RoadCount() && !roads; ++k) {
        const VPC_RoadDisplay& road = Pre()->roads[k];
        roads = Crosses(a, b, road.roadLower, road.roadUpper) || Crosses(a, b, road.shadowLower, road.shadowUpper);
    }
    flags[6] = roads;
}

int ViewProp_GetChangeFlags(int32_t view, uint8_t* out7) {
    if (!out7) SF_ASSERT_FAIL();
    // On failure out7 is left as it was.
    if (!ViewProp_Record(view) || !out7) return -1;
    memcpy(out7, s_changeFlags[view], VIEW_CHANGE_FLAG_COUNT);
    return 0;
}

// ---- View state ------------------------------------------------------------------------------------

void ViewProp_GetViewState(int32_t view, ViewStateBlock* block) {
    // Not every field is written on each call: style and direction keep what the caller put in the
    // block when the stored value is not acceptable, so the block should hold defaults beforehand.
    ViewPropertyRecord* r = BuilderRecord(view, block);
    if (!r) return;
    block->viewMode = r->viewMode;
    block->scaleValue = ViewProp_ScaleValueAt(r->scaleIndex);
    // Only the low 8 bits of the zoom fit in the block.
    block->zoom = static_cast<uint8_t>(ViewProp_ScaleZoomAt(r->scaleIndex));
    block->firstCentre = r->firstCentreMode;
    block->secondCentre = r->saved.secondCentre ? r->secondCentreMode : 1;
    block->rotation = r->rotation;
    if (IsStyleCode(r->special.style)) block->style = r->special.style;
    uint8_t direction = r->special.direction;
    // Exactly one of these three values is accepted; a combination such as 3 is passed over.
    if (direction == 1 || direction == 2 || direction == 4) block->direction = direction;
    block->modeWord = r->viewMode == 3 ? 0 : 8192;
    int32_t tilt = r->saved.tilt;
    // Degrees become parts of 65536 to a full turn: 90 gives 16384 and 360 gives 0. A negative
    // tilt wraps to its positive equal, -90 to 49152. The remainder is taken first to keep the
    // product small.
    block->tilt = static_cast<uint16_t>(((tilt % 360) * 65536) / 360);
    block->opt200000 = r->saved.opt200000;
    block->inverted1000 = r->inverted1000;
    block->guideSubView = r->guideSubViewMark;
    block->titleBarStyle = r->optionCopies[VIEW_COPY_MvTitleBarStyle];
    block->opt4000000 = r->saved.opt4000000;
}

// ---- Display properties --------------------------------------------------------------------------------

void ViewProp_BuildProperty1(int32_t view, uint8_t* block) {
    ViewPropertyRecord* r = BuilderRecord(view, block);
    if (!r) return;
    const ViewSavedSettings& s = r->saved;
    const uint8_t* copy = r->optionCopies;
    uint32_t v = ViewProp_ScaleValueAt(r->scaleIndex);
    bool is3D = r->viewMode == 3;
    // Most bits in this word switch something off: they are set when the option is off or the
    // scale is outside its range. These two are set whatever the settings.
    uint32_t word = 0x8000 | 0x40000;
    if (!s.institutionNames || is3D) word |= 0x1;
    if (!s.roadNames) word |= 0x2;
    if (!s.icNames) word |= 0x4;
    if (!s.placeNames) word |= 0x8;
    if (!s.opt10) word |= 0x10;
    if (!s.opt20 || Outside(v, 1000, 25600000)) word |= 0x20;
    if (!s.buildings3D || Outside(v, 1000, 100000)) word |= 0x100;
    // Stays clear only in view mode 3 with a scale of 1000 to 20000.
    if (Outside(v, 1000, 20000) || !is3D) word |= 0x200;
    if (!s.opt80 || Outside(v, 1000, 20000) || !is3D) word |= 0x1000;
    if (Outside(v, 1000, 100000000)) word |= 0x10000;
    if (!s.opt9) word |= 0x20000;
    if (Outside(v, 1000, 10000)) word |= 0x100000;
    if (!s.opt2000) word |= 0x200000;
    if (!s.opt20000 || Outside(v, 1000, 200000)) word |= 0x400000;
    if (!copy[VIEW_COPY_NationalBitmap]) word |= 0x800000;
    if (!copy[VIEW_COPY_UseBkgShadow]) word |= 0x1000000;
    if (!copy[VIEW_COPY_UseBkgTexture]) word |= 0x2000000;
    if (!copy[VIEW_COPY_HistoryLocus]) word |= 0x4000000;
    if (!copy[VIEW_COPY_UseClearTexture]) word |= 0x8000000;
    // Opposite sense to its neighbours: set when the option is on.
    if (copy[VIEW_COPY_VtsTextCode]) word |= 0x10000000;
    if (!s.opt400000 || Outside(v, 1000, 500000)) word |= 0x20000000;
    if (!s.opt800000 || Outside(v, 1000, 500000)) word |= 0x40000000;
    if (!copy[VIEW_COPY_BackgroundFiledSmooth]) word |= 0x80000000u;
    PutWord(block, 0, word);
}

void ViewProp_BuildProperty2(int32_t view, uint8_t* block) {
    ViewPropertyRecord* r = BuilderRecord(view, block);
    if (!r) return;
    // Copied whole from the start of the block, so the courses member must not outgrow
    // VIEW_DISP_BLOCK_SIZE.
    memcpy(block, &r->courses, sizeof r->courses);
}

void ViewProp_BuildProperty4(int32_t view, uint8_t* block) {
    ViewPropertyRecord* r = BuilderRecord(view, block);
    if (!r) return;
    // Starts at zero and is written in any case, so leaving the scale range clears the engine's
    // mask instead of keeping the last one.
    uint32_t mask[VIEW_POI_MASK_WORDS] = {};
    if (Inside(ViewProp_ScaleValueAt(r->scaleIndex), 1000, 20000)) {
        if (r->saved.poiShown) memcpy(mask, r->saved.poiMask, sizeof mask);
        if (r->saved.dealerShown) {
            const ViewPreConfigBlock* pre = Pre();
            ViewCategoryEntry dealers[VPC_MAX_DEALER_CODES];
            // Bounds both the read of the configured codes and the write to the local array.
            // Dealer codes are applied after the copy, so they work on the user's mask, or on a
            // zero one if POIs are hidden.
            int32_t n = pre->dealerCodeCount < VPC_MAX_DEALER_CODES ? pre->dealerCodeCount : VPC_MAX_DEALER_CODES;
            for (int32_t i = 0; i < n; ++i) dealers[i] = ViewCategoryEntry{pre->dealerCodes[i], 1, 0};
            if (n > 0) ViewProp_ApplyCategoryList(mask, n, dealers);
        }
    }
    memcpy(block, mask, sizeof mask);
}

void ViewProp_BuildProperty8(int32_t view, uint8_t* block) {
    ViewPropertyRecord* r = BuilderRecord(view, block);
    if (!r) return;
    bool rich = r->saved.opt200 && Inside(ViewProp_ScaleValueAt(r->scaleIndex), 1000, 20000000);
    // 31 is 7 with two more bits. Bytes 0 to 47 are left alone.
    PutWord(block, 48, rich ? 31 : 7);
}

void ViewProp_BuildProperty16(int32_t view, uint8_t* block) {
    ViewPropertyRecord* r = BuilderRecord(view, block);
    if (!r) return;
    PutWord(block, 0, Inside(ViewProp_ScaleValueAt(r->scaleIndex), 1000, 200000000) ? 0 : 3);
}

void ViewProp_BuildProperty32(int32_t view, uint8_t* block) {
    ViewPropertyRecord* r = BuilderRecord(view, block);
    if (!r) return;
    uint32_t v = ViewProp_ScaleValueAt(r->scaleIndex);
    uint32_t word = 0;
    // With the option off the word is 0x100 alone; with it on, that bit is never set.
    if (!r->saved.opt16) {
        word = 0x100;
    } else if (v >= 1000) {
        // The limits nest, so a smaller scale value gathers more bits. At 50000 the first test
        // fails and the others give 0x3FC7C; at 30000000 only 0x40 is left; below 1000 the word is
        // 0.
        if (v <= 20000) word |= 0x83;
        if (v <= 100000) word |= 0x1C;
        if (v <= 25600000) word |= 0x400;
        if (v <= 100000000) word |= 0x40;
        if (v <= 20000000) word |= 0x20 | 0x3F800;
    }
    PutWord(block, 52, word);
}

void ViewProp_BuildProperty128(int32_t view, uint8_t* block) {
    ViewPropertyRecord* r = BuilderRecord(view, block);
    if (!r) return;
    uint32_t v = ViewProp_ScaleValueAt(r->scaleIndex);
    uint32_t word = 0;
    for (int32_t k = 0; k < RoadCount(); ++k) {
        const VPC_RoadDisplay& road = Pre()->roads[k];
        bool drawn = Inside(v, road.roadLower, road.roadUpper);
        bool shadow = Inside(v, road.shadowLower, road.shadowUpper);
        // Classes 0 to 11 use bits 0 to 11 for the road and 12 to 23 for its shadow: class 5 gives
        // 0x20 and 0x20000. Bits 24 and 25 belong to the options below, so classes 12 and 13
        // continue at bits 26 to 29.
        if (k < 12) {
            if (drawn) word |= 1u << k;
            if (shadow) word |= 1u << (12 + k);
        } else {
            if (drawn) word |= k == 12 ? 0x4000000u : 0x8000000u;
            if (shadow) word |= k == 12 ? 0x10000000u : 0x20000000u;
        }
    }
    // Unlike the road bits, these two are set when the feature is off or out of its scale range.
    if (!r->saved.opt100000 || Outside(v, 1000, 20000)) word |= 0x1000000;
    if (!r->optionCopies[VIEW_COPY_D3DDeformRoad] || !Inside(v, kDeformRange)) word |= 0x2000000;
    PutWord(block, 0, word);
}

// ---- Pre-configuration accessors ---------------------------------------------------------------------------

int ViewProp_GetScrollRange(int32_t* out4) { return CopyRange(Pre()->scrollRange, out4); }
int ViewProp_GetNBRange500(int32_t* out4) { return CopyRange(Pre()->nbRange500, out4); }
int ViewProp_GetNBRange1000(int32_t* out4) { return CopyRange(Pre()->nbRange1000, out4); }

// Hands out the address of the configured table, not a copy, and the count as configured, without
// a clamp. Callers must treat the table as read-only.
int ViewProp_GetPOICodeTable(const uint32_t** address, int32_t* count) {
    if (!address || !count) {
        SF_ASSERT_FAIL();
        return -1;
    }
    *address = Pre()->poiCodes;
    *count = Pre()->poiCodeCount;
    return 0;
}

int ViewProp_GetParamTag(uint32_t* word) {
    if (!word) {
        SF_ASSERT_FAIL();
        return -1;
    }
    *word = 4;
    return 0;
}

// An unknown id is no error: it gets the first entry's speed, or 0 from an empty table, and the
// result is still 0. With duplicate ids the first one wins.
int ViewProp_GetScrollSpeed(uint16_t id, uint16_t* speed) {
    if (!speed) {
        SF_ASSERT_FAIL();
        return -1;
    }
    const ViewPreConfigBlock* pre = Pre();
    int32_t n = pre->scrollSpeedCount < VPC_MAX_SCROLL_SPEEDS ? pre->scrollSpeedCount : VPC_MAX_SCROLL_SPEEDS;
    *speed = n > 0 ? pre->scrollSpeeds[0].value : 0;
    for (int32_t i = 0; i < n; ++i) {
        if (pre->scrollSpeeds[i].id == id) {
            *speed = pre->scrollSpeeds[i].value;
            break;
        }
    }
    return 0;
}

uint8_t ViewProp_GetOnRoadScaleLevel(uint32_t roadKind) {
    const ViewPreConfigBlock* pre = Pre();
    // A negative count turns into a huge unsigned number and passes the first test; the second one
    // then keeps the index inside the array.
    return roadKind < static_cast<uint32_t>(pre->autoZoomCount) && roadKind < VPC_MAX_AUTO_ZOOM
               ? pre->autoZoom[roadKind].onRoad
               : 0;
}

uint8_t ViewProp_GetAtCrossScaleLevel(uint32_t roadKind) {
    const ViewPreConfigBlock* pre = Pre();
    return roadKind < static_cast<uint32_t>(pre->autoZoomCount) && roadKind < VPC_MAX_AUTO_ZOOM
               ? pre->autoZoom[roadKind].atCross
               : 0;
}
