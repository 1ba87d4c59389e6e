// POI display masks and map-mark slots of the view property store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Source/ISProxy/ViewProxy/ViewMark.h"
#include "Source/ISProxy/ViewProxy/ViewProperty.h"
#include "Source/ISProxy/ViewProxy/ViewScale.h"
#include "tests/service/view/ViewTestHome.h"

namespace {

// Five categories 0x100 .. 0x500; group 0 {0x100, 0x200}, group 1 {0x900 (not in the
// table), 0x300}, group 6 {0x400}, group 10 {0x500}, group 11 without codes.
const char* const kPOIConfig =
    "<Config><POI value=\"0x01000001,0x02000002,0x03000003,0x04000004,0x05000005\">"
    "<G id=\"0\" value=\"0x100,0x200\"/><G id=\"1\" value=\"0x900,0x300\"/><G id=\"6\" value=\"0x400\"/>"
    "<G id=\"10\" value=\"0x500\"/><G id=\"11\"/></POI><Dealer value=\"0x300\"/>"
    "<Scales><S value=\"5000\" zoom=\"10\"/><S value=\"50000\" zoom=\"10\"/></Scales></Config>";

// Checks how the POI masks follow the configuration, group masks and category lists, and how
// stored map marks come out as one ordered list of items per view. A test begins with Start, or
// with UseProjectConfig and ViewProp_Initialize, because the default masks are set at
// initialisation. Group masks go in through ViewProp_SetPOIMarkMask and are read back with Groups,
// while the bits per table entry are read from ViewProp_Record. Marks go in through the
// ViewProp_StoreMark calls and come back through Block in the store's own slot order, whatever the
// order of the calls. AssertCounter shows which inputs leave a trace.
class ViewMarks : public ViewTestHome {
protected:
    // The configuration has to be on disk before the store initialises from it. The slots are
    // emptied afterwards because initialising does not clear them all, and marks left by an
    // earlier test would be counted in this one.
    void Start(const char* config = kPOIConfig) {
        WriteConfigText(config);
        ViewProp_Initialize();
        EmptyEverySlot();
    }
    static uint32_t Groups(int32_t view) {
        // The odd start value makes a call that succeeds without writing the mask visible.
        uint32_t mask = 0xDEAD;
        EXPECT_EQ(ViewProp_GetPOIMarkMask(view, &mask), 0);
        return mask;
    }
    static std::vector<MapMarkItem> Block(int32_t view) {
        // The buffer has room for the largest block and is then cut to the number returned, which
        // must agree with the count written through the pointer.
        std::vector<MapMarkItem> items(VIEW_MARK_ITEM_COUNT);
        int32_t count = -1;
        int32_t n = ViewProp_BuildMarkBlock(view, &count, items.data());
        EXPECT_EQ(n, count);
        items.resize(static_cast<size_t>(n));
        return items;
    }
};

TEST_F(ViewMarks, DefaultGroupsRoundTrip) {
    Start();
    // Groups 0 and 10 are on by default: 0x1 + 0x400 = 0x401.
    EXPECT_EQ(Groups(0), 0x401u) << "group 11 has no codes and never reads as shown";
    const uint32_t* mask = ViewProp_Record(0)->saved.poiMask;
    EXPECT_EQ(mask[0], 0x13u);   // entries 0, 1 (group 0) and 4 (group 10)
}

TEST_F(ViewMarks, DriverServiceDefault) {
    // Written before Start so that the option is in force when the defaults are set. It adds group
    // 6: 0x401 + 0x40 = 0x441, and its code 0x400 is table entry 3, so the entry mask grows from
    // 0x13 to 0x13 + 0x8 = 0x1B.
    WriteIni("[VIEW]\nPOIMARK_DRIVERSERVICE_DISP_DEF=1\n");
    Start();
    EXPECT_EQ(Groups(0), 0x441u);
    EXPECT_EQ(Groups(2), 0x441u);
    EXPECT_EQ(ViewProp_Record(0)->saved.poiMask[0], 0x1Bu);
}

TEST_F(ViewMarks, ProjectConfigurationDefaults) {
    UseProjectConfig();
    ViewProp_Initialize();
    // Group 11 reads as shown with the project's configuration, unlike with the small one above:
    // 0x401 + 0x800 = 0xC01.
    EXPECT_EQ(Groups(0), 0xC01u);
    WriteIni("[VIEW]\nPOIMARK_DRIVERSERVICE_DISP_DEF=1\n");
    // A second initialisation sets the defaults anew with the option on, which gives 0xC01 + 0x40
    // = 0xC41.
    ViewProp_Initialize();
    EXPECT_EQ(Groups(1), 0xC41u);
}

TEST_F(ViewMarks, GroupMaskZeroAndFirstCodeRule) {
    Start();
    int32_t changed = -1;
    ASSERT_EQ(ViewProp_SetPOIMarkMask(0, 0, &changed), 0);
    EXPECT_EQ(changed, 1);
    for (uint32_t word : ViewProp_Record(0)->saved.poiMask) EXPECT_EQ(word, 0u);
    EXPECT_EQ(Groups(0), 0u);
    // The same mask again is no change, so the result goes from 1 to 0.
    ViewProp_SetPOIMarkMask(0, 0, &changed);
    EXPECT_EQ(changed, 0);

    // Group 1's first code is not in the table: its other code is shown, the group never reads so.
    ViewProp_SetPOIMarkMask(0, 0x2, &changed);
    EXPECT_EQ(changed, 1);
    // Code 0x300 is table entry 2, hence bit 0x4. Reading back looks at the group's first code,
    // 0x900, which has no entry, so a group mask does not always survive the round trip.
    EXPECT_EQ(ViewProp_Record(0)->saved.poiMask[0], 0x4u);
    EXPECT_EQ(Groups(0), 0u);
    ViewProp_SetPOIMarkMask(0, 0x2, nullptr);   // changed may be omitted
}

TEST_F(ViewMarks, CategoryLists) {
    Start();
    uint32_t mask[VIEW_POI_MASK_WORDS] = {};
    // A count of -1 needs no list and turns everything on.
    ViewProp_ApplyCategoryList(mask, -1, nullptr);
    for (uint32_t word : mask) EXPECT_EQ(word, 0xFFFFFFFFu) << "every bit, even those the table does not fill";

    ViewCategoryEntry entries[3] = {{0x200, 0, 0}, {0x777, 0, 0}, {0x500, 0, 0}};
    ViewProp_ApplyCategoryList(mask, 3, entries);
    // The entries have `on` at 0, so their bits are cleared: 0x200 is entry 1 (0x2) and 0x500 is
    // entry 4 (0x10), which leaves 0xFFFFFFED. The unknown 0x777 changes nothing.
    EXPECT_EQ(mask[0], 0xFFFFFFFFu & ~0x2u & ~0x10u);
    // 9 is neither on nor off, so it tells an entry that was written from one that was passed
    // over.
    entries[0].on = 9;
    entries[1].on = 9;
    ViewProp_ReadCategoryList(mask, 3, entries);
    EXPECT_EQ(entries[0].on, 0);
    EXPECT_EQ(entries[1].on, 9) << "a code that is not in the table stays as it was";
    EXPECT_EQ(entries[2].on, 0);

    // A code is looked up shifted into the upper half: 0x300 becomes 0x03000000 and finds the
    // table value 0x03000003 at index 2. The full table value itself is not a valid key.
    EXPECT_EQ(ViewProp_FindPOICode(0x03000000), 2);
    EXPECT_EQ(ViewProp_FindPOICode(0x03000003), -1);
    EXPECT_EQ(ViewProp_FindPOICode(0x06000000), -1);
    EXPECT_EQ(ViewProp_FindPOICode(0), -1);

    uint32_t other[VIEW_POI_MASK_WORDS];
    memcpy(other, mask, sizeof other);
    EXPECT_EQ(ViewProp_CategoryMaskEquals(mask, other), 1);
    // One bit in the twelfth word is enough to make the masks differ, so the comparison has to
    // reach that far.
    other[11] ^= 1;
    EXPECT_EQ(ViewProp_CategoryMaskEquals(mask, other), 0);
    int32_t changed = -1;
    ViewProp_SetCategoryMask(1, other, &changed);
    EXPECT_EQ(changed, 1);
    ViewProp_SetCategoryMask(1, other, &changed);
    EXPECT_EQ(changed, 0);
}

TEST_F(ViewMarks, EmptyCodeTableIsTraced) {
    Start("<Config></Config>");
    // Created after Start, so traces written while the empty configuration was loaded are not
    // counted.
    AssertCounter asserts;
    EXPECT_EQ(ViewProp_FindPOICode(0x01000000), -1);
    EXPECT_EQ(asserts.Count(), 1u);
}

TEST_F(ViewMarks, SlotsKeepListOrder) {
    Start();
    const ViewMarkPoint a = {100, 200}, b = {300, 400};
    const uint32_t flag = 1;
    ASSERT_EQ(ViewProp_StoreMark80(0, 1, &a, &flag), 0);
    ASSERT_EQ(ViewProp_StoreMark800(0, 1, &b), 0);
    std::vector<MapMarkItem> items = Block(0);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, 256u);
    // Flag 1 selects this symbol; a mark stored without a flag gets 0xC0400004.
    EXPECT_EQ(items[0].symbol, 0xC0400003u);
    EXPECT_EQ(items[0].x, 100);
    EXPECT_EQ(items[0].y, 200);
    EXPECT_EQ(items[1].symbol, 0x2200102u);
    EXPECT_EQ(items[1].x, 300);

    // The 0x800 mark set again first still comes after 0x80.
    ViewProp_StoreMark800(0, 1, &a);
    // A count of 0 empties the slot, and then the points and flags may be null.
    ViewProp_StoreMark80(0, 0, nullptr, nullptr);
    items = Block(0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].symbol, 0x2200102u);
    EXPECT_TRUE(Block(1).empty()) << "marks are per view";
}

TEST_F(ViewMarks, EighteenPointsKeepSixteen) {
    Start();
    ViewMarkPoint points[18];
    uint32_t flags[18];
    for (int i = 0; i < 18; ++i) {
        points[i] = {i, -i};
        flags[i] = i % 2;
    }
    AssertCounter asserts;
    // Too many points are no failure: the call returns 0, leaves one trace and keeps the first
    // sixteen, so the last x is 15.
    ASSERT_EQ(ViewProp_StoreMarkPoints(0, 18, points, flags), 0);
    EXPECT_EQ(asserts.Count(), 1u);
    std::vector<MapMarkItem> items = Block(0);
    ASSERT_EQ(items.size(), 16u);
    EXPECT_EQ(items[15].x, 15);
    EXPECT_EQ(items[0].kind, 128u);
    // The flags alternate from 0, so even items get the symbol ending in 5 and odd ones the symbol
    // ending in 6. Without flags, as in the second call, item 1 gets the 5 as well.
    EXPECT_EQ(items[0].symbol, 0xC0700005u);
    EXPECT_EQ(items[1].symbol, 0xC0700006u);
    // Storing replaces the slot's list and does not add to it: sixteen items become two.
    ViewProp_StoreMarkPoints(0, 2, points, nullptr);
    items = Block(0);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].symbol, 0xC0700005u);
}

TEST_F(ViewMarks, SymbolsByValue) {
    Start();
    const ViewMarkPoint p[6] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}};
    const uint32_t values[4] = {2000, 4000, 6000, 8000};
    ViewProp_StoreMark10000(0, 4, p, values);
    std::vector<MapMarkItem> items = Block(0);
    ASSERT_EQ(items.size(), 4u);
    // The symbol numbers follow the four values but not evenly: 2000 gives 1, 4000 gives 3, 6000
    // gives 4 and 8000 gives 5.
    EXPECT_EQ(items[0].symbol, 0xC0300001u);
    EXPECT_EQ(items[1].symbol, 0xC0300003u);
    EXPECT_EQ(items[2].symbol, 0xC0300004u);
    EXPECT_EQ(items[3].symbol, 0xC0300005u);

    // 5000 is no known value: traced, and the item keeps the symbol it had.
    const uint32_t odd = 5000;
    AssertCounter asserts;
    // Only the symbol is left over from the earlier call: item 0 moves to x = 6 but still shows
    // the symbol for 2000. Items are thus overwritten in place, not wiped first.
    ViewProp_StoreMark10000(0, 1, p + 5, &odd);
    EXPECT_EQ(asserts.Count(), 1u);
    items = Block(0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].symbol, 0xC0300001u);
    EXPECT_EQ(items[0].x, 6);

    const uint32_t first[6] = {0x10001, 2, 3, 4, 5, 6}, second[6] = {9, 8, 7, 6, 5, 4};
    ViewProp_StoreMark20000(1, 6, p, first, second);
    // Only the low byte counts: 0x1FF adds 0xFF to the base symbol, so 0x2600001 becomes
    // 0x2600100.
    const uint32_t value = 0x1FF;
    ViewProp_StoreMark1(1, 1, p, &value);
    ViewProp_StoreMark4000(1, 1, p, &value);
    items = Block(1);
    // Two single marks and the six of the 0x20000 slot. In those six the 0x10000 part of the first
    // value does not reach the symbol, and the second values 9 to 4 arrive unchanged in items 2 to
    // 7.
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0].symbol, 0x2600001u + 0xFF);
    EXPECT_EQ(items[0].kind, 32u);
    EXPECT_EQ(items[1].symbol, 0x870002Fu + 0xFF);
    EXPECT_EQ(items[2].kind, 8192u);
    EXPECT_EQ(items[2].symbol, 0x2200001u);
    EXPECT_EQ(items[2].second, 9u);
    EXPECT_EQ(items[7].second, 4u);
}

TEST_F(ViewMarks, LabelIsCutToItsField) {
    Start();
    const ViewMarkPoint p = {7, 8};
    std::string label(200, 'L');
    ViewProp_StoreMark2(0, 1, &p, label.c_str());
    std::vector<MapMarkItem> items = Block(0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, 2u);
    EXPECT_EQ(items[0].symbol, 0u);
    // The 200 letters are cut to one less than the field size, which leaves the last byte for the
    // terminator.
    EXPECT_EQ(std::string(items[0].label), std::string(VIEW_MARK_LABEL_SIZE - 1, 'L'));
}

TEST_F(ViewMarks, AllSlotsFullGiveFortyItems) {
    Start();
    ViewMarkPoint p[16];
    uint32_t v[16];
    for (int i = 0; i < 16; ++i) {
        p[i] = {i + 1, i + 1};
        v[i] = 2000;
    }
    ViewProp_StoreMark1(2, 1, p, v);
    ViewProp_StoreMark2(2, 1, p, "x");
    ViewProp_StoreMark40(2, 1, p);
    ViewProp_StoreMark80(2, 1, p, v);
    ViewProp_StoreMark100(2, 1, p);
    ViewProp_StoreMark200(2, 1, p);
    ViewProp_StoreMark400(2, 1, p);
    ViewProp_StoreMark800(2, 1, p);
    ViewProp_StoreMark1000(2, 1, p);
    ViewProp_StoreMark2000(2, 1, p);
    ViewProp_StoreMark4000(2, 1, p, v);
    ViewProp_StoreMark8000(2, 1, p);
    ViewProp_StoreMark10000(2, 4, p, v);
    ViewProp_StoreMark20000(2, 6, p, v, nullptr);
    ViewProp_StoreMark40000(2, 1, p);
    ViewProp_StoreMark100000(2, 1, p);
    ViewProp_StoreMarkPoints(2, 16, p, nullptr);
    std::vector<MapMarkItem> items = Block(2);
    // Fourteen slots with one mark each, plus 4, 6 and 16 points, make 40.
    ASSERT_EQ(items.size(), 40u);
    const uint32_t kinds[] = {256, 2, 256, 256, 2048, 256, 256, 512, 1024, 32};
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(items[i].kind, kinds[i]) << i;
    EXPECT_EQ(items[10].kind, 128u);
    // The sixteen points fill items 10 to 25, so this is the first item after them.
    EXPECT_EQ(items[26].kind, 32u);
    EXPECT_EQ(items[38].kind, 16384u);
    EXPECT_EQ(items[39].kind, 32768u);
    EXPECT_EQ(items[39].symbol, 0xC0701026u);

    // The defaults empty only the slot of mask 0x40.
    ViewProp_SetDefaults(2);
    EXPECT_EQ(Block(2).size(), 39u);
}

TEST_F(ViewMarks, MissingInputsAreTracedAndStoreNothing) {
    Start();
    const ViewMarkPoint p = {1, 2};
    ViewProp_StoreMark100(0, 1, &p);
    AssertCounter asserts;
    EXPECT_EQ(ViewProp_StoreMark100(0, 1, nullptr), -1);
    EXPECT_EQ(Block(0).size(), 1u) << "the slot keeps its item";
    // A missing flag array is traced but the mark is stored all the same, unlike missing points.
    // It comes out as item 0 because the 0x80 slot precedes the 0x100 slot.
    ViewProp_StoreMark80(0, 1, &p, nullptr);   // no flag: the off symbol
    EXPECT_EQ(Block(0)[0].symbol, 0xC0400004u);
    // A negative count is traced and empties the slot: of the two items stored by now only the
    // 0x80 mark remains.
    ViewProp_StoreMark100(0, -3, &p);
    EXPECT_EQ(Block(0).size(), 1u);
    EXPECT_EQ(asserts.Count(), 3u);
    int32_t count = 0;
    // A missing buffer and a view number out of range both give an empty block, and each adds a
    // trace, from 3 to 5.
    EXPECT_EQ(ViewProp_BuildMarkBlock(0, &count, nullptr), 0);
    MapMarkItem buffer[VIEW_MARK_ITEM_COUNT];
    EXPECT_EQ(ViewProp_BuildMarkBlock(3, &count, buffer), 0);
    EXPECT_EQ(asserts.Count(), 5u);
}

TEST_F(ViewMarks, DealerCodesJoinPropertyFourAtStreetScales) {
    Start();
    uint8_t block[VIEW_DISP_BLOCK_SIZE];
    memset(block, 0xEE, sizeof block);
    ViewProp_SetScaleIndex(0, 0);   // 5000: inside [1000, 20000]
    ViewProp_BuildProperty4(0, block);
    // Copied out and not read through a cast, since a byte array need not be aligned for a 32-bit
    // word.
    uint32_t word0;
    memcpy(&word0, block, sizeof word0);
    EXPECT_EQ(word0, 0x13u | 0x4u) << "shown groups plus the dealer code's category";
    EXPECT_EQ(block[48], 0xEE) << "nothing behind the 48 bytes";

    // Switching the POI display off removes the group categories, 0x13, while the dealer's 0x4
    // stays.
    ViewProp_SetDispFlags(0, VIEW_DISP_POI, 0);
    ViewProp_BuildProperty4(0, block);
    memcpy(&word0, block, sizeof word0);
    EXPECT_EQ(word0, 0x4u);

    ViewProp_SetScaleIndex(0, 1);   // 50000: outside, nothing drawn
    ViewProp_BuildProperty4(0, block);
    // The block still held 0x4 from the call before, so zeros throughout prove that it was cleared
    // and not just skipped.
    for (int i = 0; i < 48; ++i) EXPECT_EQ(block[i], 0) << i;
}

}  // namespace
