// Scale table steps and fits, change flags, the view-state block and the display
// property blocks built from a view's record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Source/ISProxy/ViewProxy/ViewProperty.h"
#include "Source/ISProxy/ViewProxy/ViewScale.h"
#include "tests/service/view/ViewTestHome.h"

namespace {

std::string Scale(uint32_t value, uint32_t zoom, const char* attribute) {
    return "<S value=\"" + std::to_string(value) + "\" zoom=\"" + std::to_string(zoom) + "\" attribute=\"" +
           attribute + "\"/>";
}

// Index: 0 15000, 1 30000, 2 30000, 3 4000, 4 2,000,000, 5 10000, 6 0, 7 500, 8 50000.
// Road classes: 0 road [1000, 12000] shadow [1000, 5000]; 12 road [1000, 50000];
// 13 shadow [1000, 50000]; the others never drawn.
std::string StoreConfig() {
    // Indexes 1 and 2 both hold 30000 but differ in zoom and attribute, so a test can change the
    // index without changing the scale value. The 0, 500 and 2,000,000 entries lie outside the
    // road ranges below that start at 1000, which gives the property tests values beyond either
    // end.
    std::string s = "<Config><Scales>" + Scale(15000, 10, "Normal") + Scale(30000, 10, "Normal") +
                    Scale(30000, 7, "FreeZoom") + Scale(4000, 10, "Normal") + Scale(2000000, 10, "Normal") +
                    Scale(10000, 10, "Normal") + Scale(0, 10, "Normal") + Scale(500, 10, "Normal") +
                    Scale(50000, 10, "Normal") + "</Scales><RoadDisplay>";
    // Sixteen rows are written although only 14 classes are read. Row 14 covers 1000 to 100000, so
    // if it were taken in, it would be drawn at 30000 and 50000 and could disturb the expected
    // words.
    for (int k = 0; k < 16; ++k) {
        uint32_t road[2] = {0, 0}, shadow[2] = {0, 0};
        if (k == 0) {
            road[0] = shadow[0] = 1000;
            road[1] = 12000;
            shadow[1] = 5000;
        }
        if (k == 12) road[0] = 1000, road[1] = 50000;
        if (k == 13) shadow[0] = 1000, shadow[1] = 50000;
        if (k == 14) road[0] = 1000, road[1] = 100000;   // beyond the 14 classes: never used
        s += "<R road_lower=\"" + std::to_string(road[0]) + "\" road_upper=\"" + std::to_string(road[1]) +
             "\" shadow_lower=\"" + std::to_string(shadow[0]) + "\" shadow_upper=\"" + std::to_string(shadow[1]) +
             "\"/>";
    }
    // The scroll speeds are listed with id 3 before id 1 on purpose of the fallback check: an
    // unknown id must give 30, the first entry in file order, and not 10, the entry with the
    // lowest id. NBRange1000KM has no element here, so its accessor is tested on absent data.
    s += "</RoadDisplay><ScrollSpeed><S id=\"3\" value=\"30\"/><S id=\"1\" value=\"10\"/></ScrollSpeed>"
         "<AutoZoomRoadKinds><K OnRoadScaleLevel=\"17\" AtCrossScaleLevel=\"12\"/>"
         "<K OnRoadScaleLevel=\"39\" AtCrossScaleLevel=\"8\"/></AutoZoomRoadKinds>"
         "<DisplayOption><ScrollRange left=\"1\" bottom=\"2\" right=\"3\" top=\"4\"/>"
         "<NBRange500KM left=\"-5\" bottom=\"-6\" right=\"5\" top=\"6\"/></DisplayOption>"
         "<POI value=\"0x10000,0x20000\"/></Config>";
    return s;
}

class ViewScale : public ViewTestHome {
protected:
    // The text must be on disk before ViewProp_Initialize runs, because the table, the ranges and
    // the options are taken from it there. A test calls this once, before any other ViewProp call.
    void Start(const std::string& config) {
        WriteConfigText(config);
        ViewProp_Initialize();
    }
    // Turns the change flags of one view into a string with flag 0 at the left, so a mismatch
    // shows the whole set at once. The result depends on what was set before the call, so adding
    // or moving a call between two scale changes can alter later expectations.
    static std::string Flags(int32_t view) {
        uint8_t f[VIEW_CHANGE_FLAG_COUNT];
        EXPECT_EQ(ViewProp_GetChangeFlags(view, f), 0);
        std::string s;
        for (uint8_t b : f) s += b ? '1' : '0';
        return s;
    }
    // The offset counts bytes, not words. Copying with memcpy avoids reading a uint32_t through a
    // byte pointer, which would break the alignment and aliasing rules.
    static uint32_t Word(const uint8_t* block, size_t offset) {
        uint32_t w;
        memcpy(&w, block + offset, sizeof w);
        return w;
    }
};

// The second argument gives the direction, 1 towards higher indexes and 0 towards lower ones; the
// third chooses normal steps (0) or free steps (1). The return value is 1 when a step exists and 0
// at the end of the table, as at index 39 going up.
TEST_F(ViewScale, StepsOverTheProjectTable) {
    UseProjectConfig();
    ViewProp_Initialize();
    ASSERT_EQ(ViewProp_GetScaleCount(), 40);
    uint8_t out = 0;
    EXPECT_EQ(ViewProp_FindNextScaleIndex(39, 1, 0, &out), 0);
    EXPECT_EQ(ViewProp_FindNextScaleIndex(39, 1, 1, &out), 0);
    EXPECT_EQ(ViewProp_FindNextScaleIndex(45, 0, 0, &out), 1);
    EXPECT_EQ(out, 38) << "an index beyond the table counts as the last";
    // Normal steps go over the labelled levels only; FreeZoom steps over every level.
    EXPECT_EQ(ViewProp_FindNextScaleIndex(8, 1, 0, &out), 1);
    EXPECT_EQ(out, 10);
    EXPECT_EQ(ViewProp_FindNextScaleIndex(8, 1, 1, &out), 1);
    EXPECT_EQ(out, 9);
    EXPECT_EQ(ViewProp_FindNextScaleIndex(10, 0, 0, &out), 1);
    EXPECT_EQ(out, 8);
    EXPECT_EQ(ViewProp_FindNextScaleIndex(2, 0, 0, &out), 0) << "25m is the finest labelled level";
    EXPECT_EQ(ViewProp_FindNextScaleIndex(2, 0, 1, &out), 1);
    EXPECT_EQ(out, 1);
    // The masked search looks strictly beyond the given index: from 5 upwards it finds 6, but from
    // 6 downwards it finds nothing, since 6 itself does not count. That agrees with 6 being the
    // first course level.
    EXPECT_EQ(ViewProp_NextScaleWithMask(5, VPC_SCALE_COURSEDISPLAY, &out), 1);
    EXPECT_EQ(out, 6);
    EXPECT_EQ(ViewProp_PrevScaleWithMask(6, VPC_SCALE_COURSEDISPLAY, &out), 0);
    EXPECT_EQ(ViewProp_GetCourseScaleFirst(), 6);
    EXPECT_EQ(ViewProp_GetCourseScaleLast(), 39);
    EXPECT_EQ(ViewProp_GetScaleValue(0), 5000u) << "the main view opens at 50 m";
}

// Only the CourseDisplay entries at 1 to 3 are candidates for a fit; the Normal entry at 4 is
// reached solely as the fallback. The value fit compares an entry's value with size x zoom / 10,
// while the index fit compares it with the size alone, so the two can name different entries.
TEST_F(ViewScale, CourseFits) {
    Start("<Config><Scales>" + Scale(1000, 10, "Normal") + Scale(5000, 10, "CourseDisplay") +
          Scale(20000, 20, "CourseDisplay") + Scale(50000000, 10, "CourseDisplay") +
          Scale(200000000, 10, "Normal") + "</Scales></Config>");
    // For size 15000 the value fit needs 20 x 15000 / 10 = 30000 at index 2, which holds only
    // 20000, so it moves on to 50,000,000; the index fit sees 20000 >= 15000 and stays at 2. The
    // last two rows sit on either side of the limit: 47,986,559 still fits 50,000,000, while one
    // more counts as 76,800,001 and falls through to the last entry.
    struct {
        uint32_t size;
        uint32_t value;
        uint8_t index;
    } cases[] = {
        {4000, 5000, 1},
        {6000, 20000, 2},               // 20000 >= 20 x 6000 / 10
        {15000, 50000000, 2},           // the index fit ignores the zoom factor
        {49000000, 200000000, 4},       // nothing reaches it: the last entry
        {47986560, 200000000, 4},       // counted as 76,800,001
        {47986559, 50000000, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ViewProp_CourseScaleValueFor(c.size), c.value) << c.size;
        EXPECT_EQ(ViewProp_CourseScaleIndexFor(c.size), c.index) << c.size;
    }
}

TEST_F(ViewScale, EmptyTable) {
    Start("<Config></Config>");
    // A start value that no lookup would return, so the later check proves that a refused step
    // leaves the output alone.
    uint8_t out = 77;
    EXPECT_EQ(ViewProp_GetScaleCount(), 0);
    EXPECT_EQ(ViewProp_FindNextScaleIndex(0, 1, 0, &out), 0);
    EXPECT_EQ(ViewProp_FindNextScaleIndex(5, 0, 0, &out), 0);
    EXPECT_EQ(out, 77);
    EXPECT_EQ(ViewProp_CourseScaleValueFor(100), 0u);
    // 255 is the answer for "no entry". It cannot be used as an index, so a caller has to test for
    // it first.
    EXPECT_EQ(ViewProp_CourseScaleIndexFor(100), 255);
    EXPECT_EQ(ViewProp_ScaleValueAt(3), 0u);
    uint8_t block[VIEW_DISP_BLOCK_SIZE] = {};
    ViewProp_BuildProperty16(0, block);
    EXPECT_EQ(Word(block, 0), 3u) << "v = 0 lies outside every range";
    uint16_t speed = 9;
    // An empty speed list is not an error: the call returns 0 and overwrites the 9 with 0.
    EXPECT_EQ(ViewProp_GetScrollSpeed(1, &speed), 0);
    EXPECT_EQ(speed, 0);
}

// The steps form one chain, each starting from the scale the step before left, and the expected
// strings hold only for this order of sets and reads. View 1 is never touched, so it must still
// show its initial flags at the end.
TEST_F(ViewScale, ChangeFlags) {
    Start(StoreConfig());
    EXPECT_EQ(Flags(0), "1111111") << "all set after the initialisation";
    ViewProp_SetScaleIndex(0, 0);   // from the default index 4 (2,000,000) to 15000
    ViewProp_SetScaleIndex(0, 1);   // 15000 -> 30000
    EXPECT_EQ(Flags(0), "1100100");
    // The comparison is made on the scale value and not on the index, so moving between the two
    // 30000 entries reports nothing.
    ViewProp_SetScaleIndex(0, 2);   // 30000 -> 30000 at another index
    EXPECT_EQ(Flags(0), "0000000");
    ViewProp_SetScaleIndex(0, 3);   // 30000 -> 4000: road class 0 and [1000, 5000]
    EXPECT_EQ(Flags(0), "1100101");
    ViewProp_SetScaleIndex(0, 4);   // 4000 -> 2,000,000: the marks' range too
    EXPECT_EQ(Flags(0), "1100111");
    EXPECT_EQ(Flags(1), "1111111") << "flags are per view";

    // The counter is created only now, so it covers just the out-of-range set. The nine entries
    // end at index 8; the stored index stays 12, but reads through it resolve to entry 8, which
    // gives 50000 and zoom 10.
    AssertCounter asserts;
    ViewProp_SetScaleIndex(0, 12);   // beyond the table: traced, stored, read as the last entry
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_EQ(ViewProp_GetScaleIndex(0), 12);
    EXPECT_EQ(ViewProp_GetScaleValue(0), 50000u);
    EXPECT_EQ(ViewProp_ScaleZoomAt(12), 10u);
}

TEST_F(ViewScale, ViewStateBlock) {
    Start(StoreConfig());
    ViewStateBlock state;
    // A pattern other than zero makes untouched bytes recognisable, which the spare byte checks
    // below rely on.
    memset(&state, 0xAB, sizeof state);
    ViewProp_SetScaleIndex(0, 2);
    ViewProp_SetRotation(0, 16384);
    ViewProp_GetViewState(0, &state);
    EXPECT_EQ(state.viewMode, 1);
    EXPECT_EQ(state.scaleValue, 30000u);
    EXPECT_EQ(state.zoom, 7);
    EXPECT_EQ(state.firstCentre, 2);
    EXPECT_EQ(state.secondCentre, 2);
    EXPECT_EQ(state.rotation, 16384);
    EXPECT_EQ(state.style, 0x21);
    EXPECT_EQ(state.direction, 2);
    EXPECT_EQ(state.modeWord, 8192u);
    // A full turn is 65536 units: 76 x 65536 / 360 = 13835.4, cut to 13835.
    EXPECT_EQ(state.tilt, 13835) << "76 degrees";
    EXPECT_EQ(state.opt200000, 0);
    EXPECT_EQ(state.inverted1000, 0);
    EXPECT_EQ(state.guideSubView, 0);
    EXPECT_EQ(state.spare1[0], 0xAB) << "bytes not listed are not written";
    EXPECT_EQ(state.spare11, 0xAB);

    // The special view is read, changed and written back, so its other members keep their values.
    ViewSpecialView special;
    ViewProp_GetSpecialView(0, &special);
    special.style = 0x24;
    special.direction = 3;
    ViewProp_SetSpecialView(0, &special);
    // Tilt is taken modulo a full turn: 436 - 360 = 76, so the block must carry the same 13835 as
    // before.
    ViewProp_SetTilt(0, 436);
    ViewProp_SetViewMode(0, 3);
    ViewProp_SetSecondCentreOption(0, 0);
    ViewProp_SetGuideSubViewMark(0, 1);
    // A second fill value tells a member left unwritten by this call from one that still holds the
    // first call's bytes. With an unknown style neither the style nor the direction is written,
    // although direction was set to 3.
    memset(&state, 0xCD, sizeof state);
    ViewProp_GetViewState(0, &state);
    EXPECT_EQ(state.style, 0xCD) << "0x24 is no style code";
    EXPECT_EQ(state.direction, 0xCD);
    EXPECT_EQ(state.tilt, 13835) << "436 degrees is 76";
    EXPECT_EQ(state.modeWord, 0u);
    EXPECT_EQ(state.secondCentre, 1);
    EXPECT_EQ(state.guideSubView, 1);

    AssertCounter asserts;
    // A null block and a view number out of range are each refused with one trace, hence the count
    // of 2.
    ViewProp_GetViewState(0, nullptr);
    ViewProp_GetViewState(3, &state);
    EXPECT_EQ(asserts.Count(), 2u);
}

// Modes 3 and 1 are built with the same scale and flags, so the difference in bits 0x200 and
// 0x1000 comes from the view mode alone.
TEST_F(ViewScale, Property1In3DAndNorthUp) {
    Start(StoreConfig());
    uint8_t block[VIEW_DISP_BLOCK_SIZE] = {};
    ViewProp_SetScaleIndex(0, 5);   // 10000
    ViewProp_SetDispFlags(0, 0x80, 1);
    ViewProp_SetViewMode(0, 3);
    ViewProp_BuildProperty1(0, block);
    uint32_t in3D = Word(block, 0);
    EXPECT_FALSE(in3D & 0x200);
    EXPECT_FALSE(in3D & 0x1000);
    EXPECT_TRUE(in3D & 0x1) << "institution names are off in 3D";
    ViewProp_SetViewMode(0, 1);
    ViewProp_BuildProperty1(0, block);
    uint32_t flat = Word(block, 0);
    EXPECT_TRUE(flat & 0x200);
    EXPECT_TRUE(flat & 0x1000);

    // All options of this configuration are 0; at 10000 the scale-bound bits are clear.
    EXPECT_EQ(flat, 0x1u | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x100 | 0x200 | 0x1000 | 0x8000 | 0x20000 | 0x40000 |
                        0x800000 | 0x1000000 | 0x2000000 | 0x4000000 | 0x8000000 | 0x20000000 | 0x40000000 |
                        0x80000000u);
    // The word for 10000 serves as the base: moving to value 0 must add exactly 0x10000, 0x100000
    // and 0x400000 and change no other bit.
    ViewProp_SetScaleIndex(0, 6);   // 0: every scale-bound bit set
    ViewProp_BuildProperty1(0, block);
    EXPECT_EQ(Word(block, 0), flat | 0x10000 | 0x100000 | 0x400000);
}

TEST_F(ViewScale, Properties8To128) {
    Start(StoreConfig());
    // The rows use the values 4000, 15000, 50000, 2,000,000 and 500. As the value grows, word 32
    // loses 0x83 after 15000 and 0x1C after 50000, and word 128 drops 0x1 and 0x1000 after 4000.
    // At 500 the scale-bound bits of word 32 are all gone, because the lower bounds count as well.
    struct {
        int index;
        uint32_t p8, p16, p32, p128;
    } cases[] = {
        // 128: 0x1000000 (offset 10 off) and 0x2000000 ("D3DDeformRoad" off) always.
        {3, 31, 0, 0x83 | 0x1C | 0x400 | 0x40 | 0x20 | 0x3F800, 0x1 | 0x1000 | 0x4000000 | 0x20000000 | 0x3000000},
        {0, 31, 0, 0x83 | 0x1C | 0x400 | 0x40 | 0x20 | 0x3F800, 0x4000000 | 0x20000000 | 0x3000000},
        {8, 31, 0, 0x1C | 0x400 | 0x40 | 0x20 | 0x3F800, 0x4000000 | 0x20000000 | 0x3000000},
        {4, 31, 0, 0x400 | 0x40 | 0x20 | 0x3F800, 0x3000000},
        {7, 7, 3, 0, 0x3000000},   // 500: below every range
    };
    for (const auto& c : cases) {
        ViewProp_SetScaleIndex(1, c.index);
        uint8_t block[VIEW_DISP_BLOCK_SIZE];
        memset(block, 0, sizeof block);
        ViewProp_BuildProperty8(1, block);
        ViewProp_BuildProperty32(1, block);
        EXPECT_EQ(Word(block, 48), c.p8) << c.index;
        EXPECT_EQ(Word(block, 52), c.p32) << c.index;
        // Properties 16 and 128 both use the word at offset 0, while 8 and 32 have their own at 48
        // and 52. So the result of 16 must be read before 128 is built. Building 128 replaces the
        // word instead of adding to it: at 500 the 3 from property 16 is gone afterwards.
        ViewProp_BuildProperty16(1, block);
        EXPECT_EQ(Word(block, 0), c.p16) << c.index;
        ViewProp_BuildProperty128(1, block);
        EXPECT_EQ(Word(block, 0), c.p128) << c.index;
    }
    uint8_t block[VIEW_DISP_BLOCK_SIZE] = {};
    ViewProp_SetScaleIndex(1, 3);
    ViewProp_SetDispFlags(1, 0x100000 | 0x200, 0);
    // This writes straight into the view's record, so the next build sees it without a setter.
    // Together with the two cleared flags it takes word 8 from 31 to 7 at the same scale, and word
    // 32 down to the single bit 0x100.
    ViewProp_Record(1)->saved.opt16 = 0;
    ViewProp_BuildProperty8(1, block);
    ViewProp_BuildProperty32(1, block);
    EXPECT_EQ(Word(block, 48), 7u);
    EXPECT_EQ(Word(block, 52), 0x100u);
    // Only flag 0x100000 is switched back on. Compared with the row for index 3 above, 0x1000000
    // disappears and 0x2000000 stays.
    ViewProp_SetDispFlags(1, 0x100000, 1);
    ViewProp_BuildProperty128(1, block);
    EXPECT_EQ(Word(block, 0), 0x1u | 0x1000 | 0x4000000 | 0x20000000 | 0x2000000) << "0x1000000 clears at 4000";
}

TEST_F(ViewScale, PreConfigurationAccessors) {
    Start(StoreConfig());
    uint16_t speed = 0;
    ViewProp_GetScrollSpeed(1, &speed);
    EXPECT_EQ(speed, 10);
    ViewProp_GetScrollSpeed(7, &speed);
    EXPECT_EQ(speed, 30) << "an unknown id gets the first entry's speed";
    EXPECT_EQ(ViewProp_GetScrollSpeed(1, nullptr), -1);
    EXPECT_EQ(ViewProp_GetOnRoadScaleLevel(0), 17);
    EXPECT_EQ(ViewProp_GetAtCrossScaleLevel(1), 8);
    // Two K entries are configured, so index 2 is past the end and reads as 0 instead of failing.
    EXPECT_EQ(ViewProp_GetOnRoadScaleLevel(2), 0);
    int32_t range[4];
    ViewProp_GetScrollRange(range);
    EXPECT_EQ(range[0], 1);
    EXPECT_EQ(range[3], 4);
    ViewProp_GetNBRange500(range);
    EXPECT_EQ(range[1], -6);
    // The array still holds 5 in this place from the 500 km range, so the 0 shows that an absent
    // range is written out as zeros and not skipped.
    ViewProp_GetNBRange1000(range);
    EXPECT_EQ(range[2], 0);
    const uint32_t* table = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ViewProp_GetPOICodeTable(&table, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(table[1], 0x20000u);
    EXPECT_EQ(ViewProp_GetPOICodeTable(&table, nullptr), -1);
    uint32_t tag = 0;
    ViewProp_GetParamTag(&tag);
    EXPECT_EQ(tag, 4u);
}

}  // namespace
