// The map-view pre-configuration reader: a table of documents and the block each gives,
// numbers and lists, the arena, and the project's own configuration text.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Source/ISProxy/ViewProxy/ViewPreConfig.h"
#include "tests/service/view/ViewTestHome.h"

namespace {

// The comparison covers the raw bytes of the struct, any padding included. The reference block has
// static storage, so its padding is zero as well. A block filled with 0x5A beforehand therefore
// passes only if the loader clears the whole memory, not just the named fields.
bool IsZero(const ViewPreConfigBlock& b) {
    static const ViewPreConfigBlock zero{};
    return memcmp(&b, &zero, sizeof b) == 0;
}

// Entry i gets the value 1000 * (i + 1), so a value tells which entry was read: index 63 must hold
// 64000. The attribute text goes in unchanged and may hold several words separated by blanks.
std::string Scales(int n, const char* attribute = "Normal") {
    std::string s = "<Scales>\n";
    for (int i = 0; i < n; ++i)
        s += "<Scale value=\"" + std::to_string(1000 * (i + 1)) + "\" zoom=\"10\" attribute=\"" + attribute + "\"/>\n";
    return s + "</Scales>\n";
}

// Builds eight scales whatever is marked. A marked index gets "CourseDisplay" in place of
// "Normal", not in addition to it, so its attribute holds that one flag. An index outside 0 to 7
// matches no entry and has no effect.
std::string CourseScales(const std::vector<int>& marked) {
    std::string s = "<Scales>";
    for (int i = 0; i < 8; ++i) {
        bool course = false;
        for (int m : marked) course |= m == i;
        s += std::string("<S value=\"1\" attribute=\"") + (course ? "CourseDisplay" : "Normal") + "\"/>";
    }
    return s + "</Scales>";
}

struct DocCase {
    const char* name;
    std::string text;
    // False stands for a document that the loader refuses: the test then expects one line in the
    // error report instead of none.
    bool readable;
    // Runs on a block whose bytes were all 0x5A before the load, so expecting 0 in a field also
    // proves that the loader wrote it.
    std::function<void(const ViewPreConfigBlock&)> check;
};

// The table is built on the first call and then kept. The parameter range, the test names and the
// test body all index this same vector, so a new row needs no change elsewhere.
const std::vector<DocCase>& Cases() {
    static const std::vector<DocCase> cases = {
        {"NoEndTag", "<Config><Scales><S value=\"5\"/></Scales>", false,
         [](const ViewPreConfigBlock& b) { EXPECT_TRUE(IsZero(b)); }},
        {"NoStartTag", "<Configuration></Config>", false,
         [](const ViewPreConfigBlock& b) { EXPECT_TRUE(IsZero(b)); }},
        {"EndTagBeforeStart", "</Config><Config>", false,
         [](const ViewPreConfigBlock& b) { EXPECT_TRUE(IsZero(b)); }},
        {"DeclarationAndTextAround",
         "<?xml version=\"1.0\"?>\n<!-- not read -->\n<Config>\n" + Scales(2) + "</Config>\ntrailing <junk",
         true, [](const ViewPreConfigBlock& b) { EXPECT_EQ(b.scaleCount, 2); }},
        {"TrailingCommaAddsZero", "<Config><POI value=\"1,2,\"/></Config>", true,
         [](const ViewPreConfigBlock& b) {
             // A comma separates items and does not end them, so "1,2," has an empty third item,
             // which reads as 0 and is counted.
             ASSERT_EQ(b.poiCodeCount, 3);
             EXPECT_EQ(b.poiCodes[0], 1u);
             EXPECT_EQ(b.poiCodes[1], 2u);
             EXPECT_EQ(b.poiCodes[2], 0u);
         }},
        {"HexAndNegative", "<Config><POI value=\"0x10,-3\"/></Config>", true,
         [](const ViewPreConfigBlock& b) {
             ASSERT_EQ(b.poiCodeCount, 2);
             EXPECT_EQ(b.poiCodes[0], 16u);
             // The codes are unsigned, so -3 is kept as 0xFFFFFFFD; the cast brings the sign back
             // for the comparison.
             EXPECT_EQ(static_cast<int32_t>(b.poiCodes[1]), -3);
         }},
        {"SeventyScalesKeepSixtyFour", "<Config>" + Scales(70) + "</Config>", true,
         [](const ViewPreConfigBlock& b) {
             // The block has room for 64 scales. Entries 64 to 69 of the document are dropped
             // without refusing it, and the last one kept is index 63 with 1000 * 64 = 64000.
             EXPECT_EQ(b.scaleCount, 64);
             EXPECT_EQ(b.scales[63].value, 64000u);
             EXPECT_EQ(b.scales[0].zoom, 10u);
         }},
        {"SeveralAttributeWords", "<Config>" + Scales(1, "Normal CourseDisplay") + "</Config>", true,
         [](const ViewPreConfigBlock& b) {
             // The words of one attribute are combined with OR, so neither replaces the other.
             EXPECT_EQ(b.scales[0].attribute, static_cast<uint32_t>(VPC_SCALE_NORMAL | VPC_SCALE_COURSEDISPLAY));
         }},
        {"CourseDisplay3And5", "<Config>" + CourseScales({3, 5}) + "</Config>", true,
         [](const ViewPreConfigBlock& b) {
             // The pair holds the lowest and highest marked index. Index 4 between them is not
             // marked, so the pair is a span and does not say that each scale inside it carries
             // the flag.
             EXPECT_EQ(b.courseScaleFirst, 3);
             EXPECT_EQ(b.courseScaleLast, 5);
         }},
        {"CourseDisplay0And3And5", "<Config>" + CourseScales({0, 3, 5}) + "</Config>", true,
         [](const ViewPreConfigBlock& b) {
             // A mark on index 0 does not count as the start of the span when a later scale is
             // marked: {0, 3, 5} gives the same 3 to 5 as {3, 5}.
             EXPECT_EQ(b.courseScaleFirst, 3);
             EXPECT_EQ(b.courseScaleLast, 5);
         }},
        {"CourseDisplay0Alone", "<Config>" + CourseScales({0}) + "</Config>", true,
         [](const ViewPreConfigBlock& b) {
             // Here 0 and 0 are also what a block without marks would hold. The attribute check
             // below is what shows that the mark on scale 0 was read.
             EXPECT_EQ(b.courseScaleFirst, 0);
             EXPECT_EQ(b.courseScaleLast, 0);
             EXPECT_EQ(b.scales[0].attribute, static_cast<uint32_t>(VPC_SCALE_COURSEDISPLAY));
         }},
        {"OutOfRangeValuesAreCut",
         "<Config><DisplayOption><DrawRoadName value=\"200\"/></DisplayOption>"
         "<AutoZoomRoadKinds><K OnRoadScaleLevel=\"300\" AtCrossScaleLevel=\"-1\"/></AutoZoomRoadKinds>"
         "<ScrollSpeed><S id=\"65537\" value=\"70000\"/></ScrollSpeed></Config>",
         true,
         [](const ViewPreConfigBlock& b) {
             // Values too large for their field lose the upper bits and are not clamped. The
             // option is a signed byte, so 200 becomes 200 - 256 = -56.
             EXPECT_EQ(b.options[VPC_OPT_DrawRoadName], -56);
             EXPECT_EQ(b.autoZoomCount, 1);
             // Unsigned bytes: 300 - 256 = 44, and -1 becomes 255.
             EXPECT_EQ(b.autoZoom[0].onRoad, 44);
             EXPECT_EQ(b.autoZoom[0].atCross, 255);
             // These fields are 16 bits wide: 65537 - 65536 = 1, and 70000 leaves 4464.
             EXPECT_EQ(b.scrollSpeeds[0].id, 1);
             EXPECT_EQ(b.scrollSpeeds[0].value, 70000 - 65536);
         }},
        {"GroupIds",
         "<Config><POI value=\"0x10000\"><G id=\"5\" value=\"1,2\"/><G id=\"40\"/><G id=\"-1\"/></POI></Config>", true,
         [](const ViewPreConfigBlock& b) {
             // A group's id is a bit number: id 5 gives the mask 1 << 5 = 32. The ids 40 and -1
             // have no bit in the mask, so those groups get mask 0, yet they still take a place in
             // the list and are counted.
             ASSERT_EQ(b.poiGroupCount, 3);
             EXPECT_EQ(b.poiGroups[0].mask, 32u);
             EXPECT_EQ(b.poiGroups[0].count, 2);
             EXPECT_EQ(b.poiGroups[0].codes[1], 2);
             EXPECT_EQ(b.poiGroups[1].mask, 0u);
             EXPECT_EQ(b.poiGroups[1].count, 0);
             EXPECT_EQ(b.poiGroups[2].mask, 0u);
         }},
        {"BlanksAroundEquals", "<Config><Scales><S zoom=\"3\" value = \"7\"/></Scales></Config>", true,
         [](const ViewPreConfigBlock& b) {
             // An attribute with blanks around its "=" is not recognised and its field stays 0.
             // The element is still counted, and the zoom written before it is still read.
             ASSERT_EQ(b.scaleCount, 1);
             EXPECT_EQ(b.scales[0].value, 0u);
             EXPECT_EQ(b.scales[0].zoom, 3u);
         }},
        {"OddSpacingTabsAndLines",
         "<Config>\n\t<Scales>\n\t\t<S\tvalue=\"7\"   zoom=\"3\"\tattribute=\"FreeZoom\" />\n\n"
         "\t\t<S value=\"8\"/>\n\t</Scales >\n</Config>",
         true,
         [](const ViewPreConfigBlock& b) {
             // Tabs, runs of blanks and line breaks between attributes and elements are accepted,
             // and so is a blank before the ">" of an end tag.
             ASSERT_EQ(b.scaleCount, 2);
             EXPECT_EQ(b.scales[0].value, 7u);
             EXPECT_EQ(b.scales[0].zoom, 3u);
             EXPECT_EQ(b.scales[0].attribute, static_cast<uint32_t>(VPC_SCALE_FREEZOOM));
             EXPECT_EQ(b.scales[1].value, 8u);
         }},
        {"LeadingBlankOrPlusReadsZero",
         "<Config><Scales><S value=\" 5\" zoom=\"+5\"/><S value=\"0X1f\" zoom=\"12abc\"/></Scales></Config>", true,
         [](const ViewPreConfigBlock& b) {
             // Reading starts at the very first character and stops at the first one that does not
             // fit. A leading blank or plus therefore leaves 0, while "12abc" still gives 12. The
             // hexadecimal prefix may have a capital X.
             EXPECT_EQ(b.scales[0].value, 0u);
             EXPECT_EQ(b.scales[0].zoom, 0u);
             EXPECT_EQ(b.scales[1].value, 31u);
             EXPECT_EQ(b.scales[1].zoom, 12u);
         }},
        {"DuplicateAttributeLastHolds", "<Config><Scales><S value=\"1\" value=\"2\"/></Scales></Config>", true,
         [](const ViewPreConfigBlock& b) { EXPECT_EQ(b.scales[0].value, 2u); }},
        {"ElementOrderDoesNotMatter",
         "<Config><ScrollSpeed><S id=\"1\" value=\"9\"/></ScrollSpeed><Dealer value=\"7,8\"/>"
         "<POI value=\"0x10000\"/>" + Scales(3) + "</Config>",
         true,
         [](const ViewPreConfigBlock& b) {
             // The elements stand in a different order from the one in the other documents, and
             // DisplayOption and RoadDisplay are absent. Each element must be found by its name
             // and not by its place.
             EXPECT_EQ(b.scaleCount, 3);
             EXPECT_EQ(b.poiCodeCount, 1);
             EXPECT_EQ(b.dealerCodeCount, 2);
             EXPECT_EQ(b.dealerCodes[1], 8);
             EXPECT_EQ(b.scrollSpeedCount, 1);
         }},
        {"DuplicateElementTakenBehindCursor",
         "<Config>" + Scales(1) + "<POI value=\"1\"/>" + Scales(5) + "</Config>", true,
         [](const ViewPreConfigBlock& b) { EXPECT_EQ(b.scaleCount, 5); }},
        {"DuplicateElementWrapsToFirst",
         "<Config>" + Scales(2) + "<POI value=\"1\"/><DisplayOption/>" + Scales(6) +
             "<RoadDisplay><R road_lower=\"1\" road_upper=\"2\"/></RoadDisplay></Config>",
         true,
         [](const ViewPreConfigBlock& b) {
             // Two Scales elements stand in the document, with two and six entries. The later one
             // gives the block its scales, and the RoadDisplay behind it is still read.
             EXPECT_EQ(b.scaleCount, 6);
             EXPECT_EQ(b.roadDisplayCount, 1);
             EXPECT_EQ(b.roads[0].roadUpper, 2u);
         }},
        {"CommentDropsLaterChildren",
         "<Config><Scales><S value=\"1\"/><S value=\"2\"/><!-- widest --><S value=\"3\"/></Scales>"
         "<POI value=\"5\"/></Config>",
         true,
         [](const ViewPreConfigBlock& b) {
             EXPECT_EQ(b.scaleCount, 3);   // the comment itself counts as a child
             EXPECT_EQ(b.scales[1].value, 2u);
             // Index 2 is the place taken by the comment, which has no value. The third <S> stands
             // behind the comment and is lost; had it been read, a 3 would show up here or a
             // fourth scale in the count.
             EXPECT_EQ(b.scales[2].value, 0u);
             EXPECT_EQ(b.poiCodeCount, 1);   // the parent's siblings are still read
         }},
        {"MissingElementsStayZero", "<Config><Dealer value=\"\"/></Config>", true,
         [](const ViewPreConfigBlock& b) { EXPECT_TRUE(IsZero(b)); }},
        {"DisplayOptionsAndRanges",
         "<Config><DisplayOption><UseClearTexture value=\"1\"/><BackgroundFiledSmooth value=\"1\"/>"
         "<HistoryLocus value=\"-2\"/><ScrollRange left=\"-10\" bottom=\"20\" right=\"30\" top=\"40\"/>"
         "<NBRange1000KM left=\"1\" top=\"4\"/></DisplayOption></Config>",
         true,
         [](const ViewPreConfigBlock& b) {
             EXPECT_EQ(b.options[VPC_OPT_UseClearTexture], 1);
             EXPECT_EQ(b.options[VPC_OPT_BackgroundFiledSmooth], 1);
             EXPECT_EQ(b.options[VPC_OPT_HistoryLocus], -2);
             EXPECT_EQ(b.options[VPC_OPT_DrawRoadName], 0);
             EXPECT_EQ(b.scrollRange.left, -10);
             EXPECT_EQ(b.scrollRange.top, 40);
             // The document has no 500 km range, so it stays 0. The 1000 km range lacks some of
             // its sides, and those read 0 without spoiling the sides that are given.
             EXPECT_EQ(b.nbRange500.left, 0);
             EXPECT_EQ(b.nbRange1000.left, 1);
             EXPECT_EQ(b.nbRange1000.right, 0);
             EXPECT_EQ(b.nbRange1000.top, 4);
         }},
    };
    return cases;
}

// The parameter is an index into Cases() and not the row itself, so the name generator and the
// test body can both look the row up.
class PreConfigDocument : public ViewTestHome, public ::testing::WithParamInterface<size_t> {};

TEST_P(PreConfigDocument, GivesTheExpectedBlock) {
    const DocCase& c = Cases()[GetParam()];
    WriteConfigText(c.text);
    ViewPreConfigBlock block;
    // The fill makes leftovers visible: a byte that the loader does not write stays 0x5A and fails
    // the zero checks.
    memset(&block, 0x5A, sizeof block);
    VPC_LoadPreConfig(&block);
    c.check(block);
    EXPECT_EQ(ErrorReportLines(), c.readable ? 0 : 1) << ErrorReport();
    // Checked for readable and refused documents alike: each way out of the loader has to give up
    // its use of the arena.
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_SF_IS_VIEW"), 0u) << "arena not given back";
}

// The range excludes its upper end, so the indexes run from 0 to size - 1. GoogleTest accepts only
// letters, digits and underscores in these names and wants them unique, which binds the name of
// each row in Cases().
INSTANTIATE_TEST_SUITE_P(Table, PreConfigDocument, ::testing::Range<size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return Cases()[info.param].name; });

class PreConfig : public ViewTestHome {};

// The test writes no configuration before the load. The loader must clear the block and report the
// missing item once, so that a caller can go on with zeros.
TEST_F(PreConfig, MissingItemGivesZeroBlockAndOneReportLine) {
    ViewPreConfigBlock block;
    memset(&block, 0x5A, sizeof block);
    VPC_LoadPreConfig(&block);
    EXPECT_TRUE(IsZero(block));
    EXPECT_EQ(ErrorReportLines(), 1);
    EXPECT_NE(ErrorReport().find("data item 2 is missing or empty"), std::string::npos) << ErrorReport();
    VPC_LoadPreConfig(nullptr);   // no block: nothing
}

// The padding value alone is as long as the arena, so the text cannot fit. The three scales in
// front of it are well formed, and the zero block shows that nothing read before the refusal is
// handed out.
TEST_F(PreConfig, TextBeyondTheArenaIsRefusedWhole) {
    std::string text = "<Config>" + Scales(3) + "<Pad value=\"" + std::string(VPC_ARENA_SIZE, 'x') + "\"/></Config>";
    WriteConfigText(text);
    AssertCounter asserts;
    ViewPreConfigBlock block;
    VPC_LoadPreConfig(&block);
    EXPECT_TRUE(IsZero(block));
    EXPECT_GE(asserts.Count(), 1u);
    EXPECT_EQ(ErrorReportLines(), 1);
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_SF_IS_VIEW"), 0u);
}

// The loop stops at about half the arena size, so the text by itself would fit and it is the
// elements built from it that run out of room. The outcome has to be the same as for a text that
// is too long: a zero block and one report line. The block is not filled beforehand, so the loader
// has to clear it.
TEST_F(PreConfig, TreeThatOutgrowsTheArenaIsRefusedWhole) {
    // A small text whose elements together need more than the arena holds.
    std::string text = "<Config><Scales>";
    while (text.size() < VPC_ARENA_SIZE / 2) text += "<S value=\"1\"/>";
    text += "</Scales></Config>";
    WriteConfigText(text);
    ViewPreConfigBlock block;
    VPC_LoadPreConfig(&block);
    EXPECT_TRUE(IsZero(block));
    EXPECT_EQ(ErrorReportLines(), 1);
}

TEST_F(PreConfig, ArenaIsFreedWithItsLastUserOnly) {
    VPC_ArenaAddRef();
    void* a = VPC_ArenaAlloc(3);
    void* b = VPC_ArenaAlloc(1);
    ASSERT_NE(a, nullptr);
    // Sizes are rounded up to pointer alignment: after a request for 3 bytes the next block starts
    // 8 bytes further on where pointers take 8 bytes.
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), static_cast<ptrdiff_t>(alignof(void*)));
    // The arena is taken from the allocator in one piece, so the two small requests do not show
    // here: the full size is in use from the start.
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_SF_IS_VIEW"), static_cast<size_t>(VPC_ARENA_SIZE));
    AssertCounter asserts;
    // A request for the full size cannot fit behind the two blocks. It gives null and one assert,
    // and the arena stays usable.
    EXPECT_EQ(VPC_ArenaAlloc(VPC_ARENA_SIZE), nullptr);
    EXPECT_EQ(asserts.Count(), 1u);
    // This makes two users. The first release leaves one, so the contents must survive; the second
    // brings the count to 0 and hands the memory back.
    VPC_ArenaAddRef();
    VPC_ArenaRelease();
    EXPECT_NE(VPC_ArenaUsed(), 0u);
    VPC_ArenaRelease();
    EXPECT_EQ(VPC_ArenaUsed(), 0u);
    EXPECT_EQ(VKL_Allocator_BytesInUse("MODULE_ID_SF_IS_VIEW"), 0u);
}

// Rules behind the table: one minus sign is allowed, and "0x" counts only at the very start, so
// "-0x10" stops at the x and gives 0. Overflow wraps at 32 bits: 4294967297 is 2^32 + 1 and gives
// 1, and 0xFFFFFFFF gives -1.
TEST(PreConfigNumbers, ParseNumber) {
    struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"", 0},       {"0", 0},         {"42", 42},        {"-42", -42},          {"0x", 0},
        {"0x1F", 31},  {"0XfF", 255},    {"0xg", 0},        {"12abc", 12},         {"+5", 0},
        {" 5", 0},     {"--5", 0},       {"4294967297", 1}, {"0xFFFFFFFF", -1},   {"-0x10", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(VPC_TextToNumber(c.text), c.value) << '"' << c.text << '"';
    const char* range = "123456";
    // The end pointer is exclusive and no terminator stands there: the next character is "4", and
    // reading it would give 1234.
    EXPECT_EQ(VPC_ParseNumber(range, range + 3), 123);
    // Begin and end are equal, so the "4" under the pointer must not be read.
    EXPECT_EQ(VPC_ParseNumber(range + 3, range + 3), 0);
}

TEST(PreConfigNumbers, ListsStopAtTheirMaximum) {
    uint16_t list16[4] = {9, 9, 9, 9};
    int32_t count = -1;
    // Six items meet a maximum of four. The empty third item takes a place as 0, so "3" is the
    // last one kept and "4" and "5" are dropped. The nines and the count of -1 show that the
    // results were really written.
    VPC_ParseList16("1,70000,,3,4,5", 4, list16, &count);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(list16[0], 1);
    EXPECT_EQ(list16[1], 70000 - 65536);
    EXPECT_EQ(list16[2], 0);
    EXPECT_EQ(list16[3], 3);

    uint32_t list32[2] = {7, 7};
    // With a maximum of 0 the count is still set, but the list must not be touched, so the 7
    // stays.
    VPC_ParseList32("5,6", 0, list32, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list32[0], 7u);
    VPC_ParseList32("", 2, list32, &count);
    EXPECT_EQ(count, 1);   // one empty item
    EXPECT_EQ(list32[0], 0u);
}

TEST_F(PreConfig, ProjectConfigurationReadsWhole) {
    UseProjectConfig();
    ViewPreConfigBlock b;
    VPC_LoadPreConfig(&b);
    EXPECT_EQ(ErrorReportLines(), 0) << ErrorReport();

    // Indexes 2 to 39 are the labelled levels "25m" to "1000km" (value = centimetres).
    ASSERT_EQ(b.scaleCount, 40);
    // In centimetres, 2500 is 25 m, 100000 is 1 km, 10000000 is 100 km and 100000000 is 1000 km.
    // These points tie an index to its distance, so inserting or removing a scale in the
    // configuration breaks them.
    EXPECT_EQ(b.scales[2].value, 2500u);
    EXPECT_EQ(b.scales[4].value, 5000u);
    EXPECT_EQ(b.scales[15].value, 100000u);
    EXPECT_EQ(b.scales[24].value, 1000000u);
    EXPECT_EQ(b.scales[34].value, 10000000u);
    EXPECT_EQ(b.scales[39].value, 100000000u);
    const int labelled[] = {2,  3,  4,  5,  6,  7,  8,  10, 12, 13, 15, 16, 17, 20,
                            21, 23, 24, 26, 27, 29, 31, 32, 34, 35, 36, 37, 38, 39};
    uint32_t normal = 0;
    for (int i = 0; i < b.scaleCount; ++i) {
        // Values must rise strictly, so two scales may not share one. Index 0 has no predecessor
        // and is left out.
        if (i > 0) {
            EXPECT_GT(b.scales[i].value, b.scales[i - 1].value) << i;
        }
        EXPECT_EQ(b.scales[i].zoom, 10u) << i;
        EXPECT_TRUE(b.scales[i].attribute & VPC_SCALE_FREEZOOM) << i;
        if (b.scales[i].attribute & VPC_SCALE_NORMAL) ++normal;
    }
    // Equal counts here, together with the loop below that finds the flag on each listed level,
    // prove that the NORMAL scales are exactly the 28 in the list and no others.
    EXPECT_EQ(normal, sizeof labelled / sizeof labelled[0]);
    for (int level : labelled) EXPECT_TRUE(b.scales[level].attribute & VPC_SCALE_NORMAL) << level;
    EXPECT_EQ(b.courseScaleFirst, 6);
    EXPECT_EQ(b.courseScaleLast, 39);

    // POI codes ascending by category, every group code in the table.
    ASSERT_GT(b.poiCodeCount, 0);
    // The category is the upper half of a code: 0x10000 >> 16 is 1. The strict comparison also
    // rules out two codes of the same category.
    for (int i = 1; i < b.poiCodeCount; ++i) EXPECT_LT(b.poiCodes[i - 1] >> 16, b.poiCodes[i] >> 16) << i;
    uint32_t groups = 0;
    for (int g = 0; g < b.poiGroupCount; ++g) {
        groups |= b.poiGroups[g].mask;
        for (int c = 0; c < b.poiGroups[g].count; ++c) {
            bool found = false;
            // Group codes are 16 bits wide and are matched against the upper half of the table's
            // codes. A group code without a match would name a category that the table does not
            // have.
            for (int i = 0; i < b.poiCodeCount; ++i) found |= (b.poiCodes[i] >> 16) == b.poiGroups[g].codes[c];
            EXPECT_TRUE(found) << "group " << g << " code " << b.poiGroups[g].codes[c];
        }
    }
    // 0xC41 has bits 0, 6, 10 and 11, so groups with these ids must exist. Further groups are
    // allowed.
    EXPECT_EQ(groups & 0xC41u, 0xC41u);
    // The property tests build on this single code and on the road name option checked at the end:
    // they expect the dealer and road name settings to start as 1.
    EXPECT_EQ(b.dealerCodeCount, 1);
    EXPECT_EQ(b.roadDisplayCount, 14);
    EXPECT_EQ(b.autoZoomCount, 10);
    EXPECT_GT(b.scrollSpeedCount, 0);
    EXPECT_LT(b.scrollRange.left, b.scrollRange.right);
    EXPECT_LT(b.scrollRange.bottom, b.scrollRange.top);
    EXPECT_EQ(b.options[VPC_OPT_DrawRoadName], 1);
}

}  // namespace
