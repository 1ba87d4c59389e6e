// The car-insurance pages in both skins: twelve insurers a page, the page keys, the
// page file's encodings and damaged files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/screens/xmlpages/PageScreens.h"

namespace {
// Writes the insurers' page file, opens cell 84 and reads back its twelve rows, the page keys and
// the number of page file reports in the debug lines. The file must be written before the cell
// opens, and the screens are closed before another file is tried. Good files go through Pages(),
// which adds the root element; broken ones are written byte for byte. The report count tells a
// damaged file from a good one, as both can leave rows empty.
const char kWithNul[] = "<CarInsurance><Page><Item value=\"a\0b\"/></Page></CarInsurance>";
// The rows take twelve ids in sequence, 0x70000006 to 0x70000011, and the heading follows
// directly.
constexpr uint32_t kPrev = 0x70000002, kNext = 0x70000003, kGoToMap = 0x70000004, kReturn = 0x70000005,
                   kRow0 = 0x70000006, kHeading = 0x70000012;

// Numbers run from `first`, in the name as well as the telephone: 1 gives 95511 and 13 gives
// 955113.
std::string Insurers(int first, int count) {
    std::string s;
    for (int i = first; i < first + count; ++i)
        s += "<Item value=\"保险" + std::to_string(i) + "\" tel=\"9551" + std::to_string(i) + "\"/>";
    return s;
}
}  // namespace

class InsurancePage : public PageScreens {
protected:
    // The declaration is a label and converts nothing: the caller supplies the body in the
    // encoding it names, or passes "" for none.
    void Pages(const std::string& body, const char* declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>") {
        Write(RescueFolder() + "VehicleInsurance.xml", std::string(declaration) + "<CarInsurance>" + body + "</CarInsurance>");
    }
    void ExpectEmpty() {
        for (uint32_t i = 0; i < 12; ++i) {
            EXPECT_EQ(Text(kRow0 + i), "") << i;
            // -1 is a row without a picture; RowPicture gives -2 when there is no such row, so an
            // absent row fails here.
            EXPECT_EQ(RowPicture(kRow0 + i), -1) << i;
        }
        EXPECT_FALSE(Pressable(kPrev));
        EXPECT_FALSE(Pressable(kNext));
    }
};

NAVI_BOTH_SKINS(InsurancePage);

TEST_P(InsurancePage, ThirteenInsurersShowTheFirstTwelveAndTheNextPageTheRest) {
    // The file's Page elements decide the pages. The thirteenth insurer does not move over to the
    // next page, whose first row is number 20.
    Pages("<Page>" + Insurers(1, 13) + "</Page><Page>" + Insurers(20, 1) + "</Page>");
    ASSERT_TRUE(OpenCell(84));
    ASSERT_TRUE(FormShown(112));
    EXPECT_EQ(Text(kHeading), Gbk(712));
    EXPECT_EQ(Text(kPrev), Gbk(716));
    EXPECT_EQ(Text(kNext), Gbk(717));
    EXPECT_EQ(Text(kGoToMap), Gbk(48));
    EXPECT_EQ(Text(kReturn), Gbk(47));
    for (uint32_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(kRow0 + i), Gbk("保险" + std::to_string(i + 1)));
        EXPECT_EQ(Text2(kRow0 + i), "9551" + std::to_string(i + 1));
        // The picture goes by the row and not by the insurer: number 20 in row 0 of the next page
        // has 388 again.
        EXPECT_EQ(RowPicture(kRow0 + i), static_cast<int32_t>(388 + i));
    }
    EXPECT_FALSE(Pressable(kPrev));
    EXPECT_TRUE(Pressable(kNext));

    ASSERT_TRUE(Tap(kNext));
    EXPECT_EQ(Text(kRow0), Gbk("保险20"));
    EXPECT_EQ(RowPicture(kRow0), 388);
    // These rows held insurers 2 to 12 a moment ago, so the step has to clear them.
    for (uint32_t i = 1; i < 12; ++i) {
        EXPECT_EQ(Text(kRow0 + i), "") << i;
        EXPECT_EQ(Text2(kRow0 + i), "") << i;
        EXPECT_EQ(RowPicture(kRow0 + i), -1) << i;
    }
    EXPECT_TRUE(Pressable(kPrev));
    EXPECT_FALSE(Pressable(kNext));
    ASSERT_TRUE(Tap(kPrev));
    EXPECT_EQ(Text(kRow0 + 11), Gbk("保险12"));
    // One insurer too many on a page is not reported as a fault.
    EXPECT_EQ(Reports(), 0u);
}

TEST_P(InsurancePage, APageFileInTheInterfacesEncodingIsShownAsItStands) {
    // The tags are ASCII and come through the conversion unchanged, so the whole body can be
    // converted at once.
    Pages(Gbk("<Page><Item value=\"中国人民财产保险\" tel=\"95518\"/></Page>"),
          "<?xml version=\"1.0\" encoding=\"GBK\"?>");
    ASSERT_TRUE(OpenCell(84));
    EXPECT_EQ(Text(kRow0), Gbk("中国人民财产保险"));
    EXPECT_EQ(Text2(kRow0), "95518");
    // Without a declaration too, as the reader takes it.
    CloseScreens();
    Pages(Gbk("<Page><Item value=\"平安保险\" tel=\"95511\"/></Page>"), "");
    ASSERT_TRUE(OpenCell(84));
    EXPECT_EQ(Text(kRow0), Gbk("平安保险"));
}

TEST_P(InsurancePage, ReturnAndGoToMapLeaveThePage) {
    Pages("<Page>" + Insurers(1, 2) + "</Page>");
    ASSERT_TRUE(OpenCell(84));
    ASSERT_TRUE(Tap(kGoToMap));
    EXPECT_EQ(TopCell(), 2);
    ASSERT_TRUE(OpenCell(84));
    ASSERT_TRUE(Tap(kReturn));
    EXPECT_EQ(Depth(), 0u);
}

TEST_P(InsurancePage, LongTextsAreCutOnACharacter) {
    // Each character is 3 bytes in UTF-8 and 2 in the interface's encoding, hence the two factors
    // below. A 64th would bring the name from 127 bytes to 129.
    std::string name;
    for (int i = 0; i < 100; ++i) name += "保";
    Pages("<Page><Item value=\"A" + name + "\" tel=\"" + std::string(5000, '9') + "\"/></Page>");
    ASSERT_TRUE(OpenCell(84));
    const std::string shown = Text(kRow0);
    EXPECT_EQ(shown, Gbk("A" + name.substr(0, 63 * 3)));   // 1 + 63 x 2 = 127 bytes
    EXPECT_EQ(Text2(kRow0), std::string(63, '9'));
}

TEST_P(InsurancePage, ADamagedOrHostileFileShowsAnEmptyPageReportedOnce) {
    const std::string good = "<CarInsurance><Page>" + Insurers(1, 3) + "</Page></CarInsurance>";
    // 100000 tags of 6 bytes make about 600 KB, well below the 1100 KB of the oversized case, so
    // the two are different trials.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<Page>";
    // The text with the NUL is built with its length, as a string made from the pointer would end
    // at the NUL; the 1 taken off is the terminator.
    const std::vector<BrokenFile> files = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"not XML", "\x01\x02 garbage <<< >>>"},
        {"empty", ""},
        {"nested deep enough to run the stack out", "<CarInsurance>" + deep},
        {"larger than a page file may be", "<CarInsurance><Page>" + std::string(1100 * 1024, ' ') + "</Page></CarInsurance>"},
        {"an encoding we do not read", "<?xml version=\"1.0\" encoding=\"EBCDIC\"?>" + good},
        {"a NUL inside", std::string(kWithNul, sizeof kWithNul - 1)},
    };
    for (const BrokenFile& f : files) {
        SCOPED_TRACE(f.what);
        Write(RescueFolder() + "VehicleInsurance.xml", f.bytes);
        // Reports() counts from the start of the test, so each file is measured by its increase.
        // The count is read after the tap on the next key, which must not add a second report.
        const size_t before = Reports();
        ASSERT_TRUE(OpenCell(84));
        ASSERT_TRUE(FormShown(112));
        ExpectEmpty();
        Tap(kNext);
        EXPECT_EQ(TopCell(), 84);
        EXPECT_EQ(Reports(), before + 1);
        CloseScreens();
    }
}

TEST_P(InsurancePage, AMissingFileSectionOrPageShowsAnEmptyPage) {
    const std::vector<BrokenFile> files = {
        {"no section", "<Insurance><Page>" + Insurers(1, 2) + "</Page></Insurance>"},
        {"no page", "<CarInsurance>" + Insurers(1, 2) + "</CarInsurance>"},
        {"no item", "<CarInsurance><Page/></CarInsurance>"},
    };
    // Opened before the test has written a page file; this has to stay ahead of the loop, which
    // creates one.
    ASSERT_TRUE(OpenCell(84));
    ExpectEmpty();
    EXPECT_EQ(Reports(), 1u);   // the missing file
    CloseScreens();
    for (const BrokenFile& f : files) {
        SCOPED_TRACE(f.what);
        Write(RescueFolder() + "VehicleInsurance.xml", f.bytes);
        ASSERT_TRUE(OpenCell(84));
        ExpectEmpty();
        CloseScreens();
    }
}
