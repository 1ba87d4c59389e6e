// The rescue guides in both skins: the three guides, one or two pictures a page, the
// page text's bound, and damaged or hostile page files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Form/Components/PicturePanel.h"
#include "tests/screens/xmlpages/PageScreens.h"

namespace {
// The right picture of the pair has the lower id, 0x6D000004, and the left one 0x6D000005.
constexpr uint32_t kText = 0x6D000000, kGoToMap = 0x6D000001, kReturn = 0x6D000002, kSingle = 0x6D000003,
                   kPairRight = 0x6D000004, kPairLeft = 0x6D000005, kPrev = 0x6D000006, kNext = 0x6D000007,
                   kHeading = 0x6D000008;
// The index is the RescuePage number, and the heading texts follow the same order: 713 for
// FirstAid, 714 for WheelDirectory, 715 for SaveOil.
const char* const kGuides[] = {"FirstAid", "WheelDirectory", "SaveOil"};

// One page with one item. The screen shows image1 as the single picture or as the left one of a
// pair, and image2 as the right one. The values are pasted in without escaping, so they must not
// contain quotes or markup characters.
std::string Item(const std::string& value, const std::string& cnt, const std::string& image1 = "a.bmp",
                 const std::string& image2 = "b.bmp") {
    return "<Page><Item value=\"" + value + "\" cnt=\"" + cnt + "\" image1=\"" + image1 + "\" image2=\"" + image2 +
           "\"/></Page>";
}
}  // namespace

class RescuePage : public PageScreens {
protected:
    // copy_file throws when the target exists, so each test needs a home folder without these
    // pictures. The copy named secret.bmp lies directly in the home folder, for the test whose
    // page names it through parent folders.
    void SetUp() override {
        PageScreens::SetUp();
        std::filesystem::create_directories(RescueFolder());
        const std::string picture = std::string(NAVI_TEST_ROOT) + "/Res800x480/Skin1/StylePreview.bmp";
        for (const char* name : {"a.bmp", "b.bmp"}) std::filesystem::copy_file(picture, RescueFolder() + name);
        std::filesystem::copy_file(picture, Home() + "/secret.bmp");
    }
    // Writes the page file and sets the guide before the cell opens. The kind and the body are
    // independent, so a test can ask for a guide that the file does not hold or that does not
    // exist.
    void Open(int32_t kind, const std::string& body) {
        Write(RescueFolder() + "EmergencyRescue.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body);
        UILib_Common::Instance().RescuePage = kind;
        ASSERT_TRUE(OpenCell(82));
        ASSERT_TRUE(FormShown(109));
    }
    std::string Picture(uint32_t id) {
        // A missing control or one that is no picture panel gives a marker text instead of "", so
        // a wrong id cannot pass for a panel without a picture.
        UIComponent* c = Control(id);
        PicturePanel* p = c ? c->AsPicturePanel() : nullptr;
        return p ? std::string(p->GetImageFile().c_str()) : "<no panel>";
    }
    // Which pictures show: the single one, or the pair.
    void ExpectPictures(bool single, bool pair) {
        EXPECT_EQ(Visible(kSingle), single);
        EXPECT_EQ(Visible(kPairLeft), pair);
        EXPECT_EQ(Visible(kPairRight), pair);
    }
};

NAVI_BOTH_SKINS(RescuePage);

TEST_P(RescuePage, TwoPicturesHideTheSingleOneAndOnePictureThePair) {
    for (int32_t kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        std::string body;
        // The file holds all three guides for every kind, and each text begins with its guide's
        // name, so reading the wrong section shows the wrong text. Each guide has three pages: a
        // pair, a single picture, and a page without an item.
        for (const char* g : kGuides)
            body += std::string("<") + g + ">" + Item(std::string(g) + "一", "2") + Item(std::string(g) + "二", "1", "b.bmp") +
                    "<Page/></" + g + ">";
        Open(kind, body);
        EXPECT_EQ(Text(kHeading), Gbk(713 + kind));
        EXPECT_EQ(Text(kPrev), Gbk(716));
        EXPECT_EQ(Text(kNext), Gbk(717));
        EXPECT_EQ(Text(kReturn), Gbk(47));
        EXPECT_EQ(Text(kGoToMap), Gbk(48));
        EXPECT_EQ(Text(kText), Gbk(std::string(kGuides[kind]) + "一"));
        ExpectPictures(false, true);
        EXPECT_EQ(Picture(kPairLeft), RescueFolder() + "a.bmp");
        EXPECT_EQ(Picture(kPairRight), RescueFolder() + "b.bmp");
        EXPECT_FALSE(Pressable(kPrev));
        EXPECT_TRUE(Pressable(kNext));
        ASSERT_TRUE(Tap(kNext));
        EXPECT_EQ(Text(kText), Gbk(std::string(kGuides[kind]) + "二"));
        ExpectPictures(true, false);
        // The second page names b.bmp as its first picture, so a single panel still fed with the
        // first page's a.bmp would be noticed.
        EXPECT_EQ(Picture(kSingle), RescueFolder() + "b.bmp");
        // A page without an item: an empty text, the pictures as they were.
        ASSERT_TRUE(Tap(kNext));
        EXPECT_EQ(Text(kText), "");
        ExpectPictures(true, false);
        EXPECT_FALSE(Pressable(kNext));
        // Two steps back, from page 3 to page 1, must bring the pair back and hide the single
        // picture.
        ASSERT_TRUE(Tap(kPrev));
        ASSERT_TRUE(Tap(kPrev));
        ExpectPictures(false, true);
        CloseScreens();
    }
}

TEST_P(RescuePage, TheEmergencyMenuOpensTheSpareWheelGuide) {
    // Open leaves RescuePage at 0, and this file has no FirstAid section. The heading 713 + 1 =
    // 714 and the text "W" therefore appear only if the menu's button chooses guide 1 itself.
    Open(0, "<WheelDirectory>" + Item("W", "1") + "</WheelDirectory>");
    CloseScreens();
    ASSERT_TRUE(OpenCell(81));
    ASSERT_TRUE(Tap(0x6C000005));
    EXPECT_EQ(TopCell(), 82);
    EXPECT_EQ(Text(kHeading), Gbk(714));
    EXPECT_EQ(Text(kText), "W");
    // Opened from the menu, the guide returns to the menu's cell 81.
    ASSERT_TRUE(Tap(kReturn));
    EXPECT_EQ(TopCell(), 81);
    ASSERT_TRUE(Tap(0x6C000005));
    ASSERT_TRUE(Tap(kGoToMap));
    EXPECT_EQ(TopCell(), 2);
}

TEST_P(RescuePage, TheTextIsCutAt1023BytesOnACharacter) {
    // In the shown encoding the whole value takes 1 + 2000 * 2 = 4001 bytes, far over the bound.
    // In UTF-8 the same characters take three bytes each, so the expected text is the first 1 +
    // 511 * 3 = 1534 bytes of the value, converted afterwards.
    std::string value = "A";
    for (int i = 0; i < 2000; ++i) value += "救";
    Open(0, "<FirstAid>" + Item(value, "1") + "</FirstAid>");
    const std::string shown = Text(kText);
    EXPECT_EQ(shown.size(), 1023u);   // "A" and 511 characters of two bytes
    EXPECT_EQ(shown, Gbk(value.substr(0, 1 + 511 * 3)));
}

TEST_P(RescuePage, AnotherCountKeepsThePicturesAndABadNameShowsNone) {
    // Four pages in turn: a count of 3, an empty count, a count of 1 with a path through parent
    // folders, and a count of 2 with an absolute path and a file that does not exist. Counts of 1
    // and 2 choose between the single picture and the pair; the other two leave what is visible as
    // it was.
    Open(0, "<FirstAid>" + Item("x", "3") + Item("y", "") + Item("z", "1", "../../../secret.bmp") +
                Item("w", "2", "/etc/passwd", "missing.bmp") + "</FirstAid>");
    // A fresh screen shows no picture of an earlier one.
    ExpectPictures(false, false);
    ASSERT_TRUE(Tap(kNext));
    ExpectPictures(false, false);
    ASSERT_TRUE(Tap(kNext));
    // The count still makes the panel visible, but the refused name leaves it without a file.
    ExpectPictures(true, false);
    EXPECT_EQ(Picture(kSingle), "");
    ASSERT_TRUE(Tap(kNext));
    ExpectPictures(false, true);
    EXPECT_EQ(Picture(kPairLeft), "");
    EXPECT_EQ(Picture(kPairRight), "");
}

TEST_P(RescuePage, ADamagedFileOrAnUnknownGuideShowsAnEmptyPage) {
    // The last closing tag has 11 bytes, so a cut of 9 leaves just its first two. Both pages
    // before it are complete, yet none of their content may show. The same holds for the stray
    // tag, which comes after a complete guide.
    const std::string good = "<FirstAid>" + Item("x", "1") + Item("y", "2") + "</FirstAid>";
    const std::vector<BrokenFile> files = {
        {"truncated", good.substr(0, good.size() - 9)},
        {"no guide", "<Other>" + Item("x", "1") + "</Other>"},
        {"no page", "<FirstAid><Item value=\"x\" cnt=\"1\"/></FirstAid>"},
        {"a stray closing tag", good + "</FirstAid>"},
    };
    for (const BrokenFile& f : files) {
        SCOPED_TRACE(f.what);
        Open(0, f.bytes);
        EXPECT_EQ(Text(kText), "");
        ExpectPictures(false, false);
        EXPECT_FALSE(Pressable(kPrev));
        EXPECT_FALSE(Pressable(kNext));
        CloseScreens();
    }
    // The numbers just outside 0 to 2, with a good file in place: the heading stays empty too, so
    // there is no falling back to the first guide.
    for (int32_t kind : {3, -1}) {
        SCOPED_TRACE(kind);
        Open(kind, good);
        EXPECT_EQ(Text(kHeading), "");
        EXPECT_EQ(Text(kText), "");
        EXPECT_FALSE(Pressable(kNext));
        CloseScreens();
    }
}
