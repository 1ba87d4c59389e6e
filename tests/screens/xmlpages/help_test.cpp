// The help pages in both skins: the five sections, pictures with text items, page
// stepping, the quick manual's selection, and damaged or hostile page files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Form/Components/PicturePanel.h"
#include "tests/screens/xmlpages/PageScreens.h"

namespace {
// Writes a help page file for each case, opens cell 74 on a chosen section and reads back the
// heading, the page keys and the picture panel. Open() has to put the file and the section number
// in place before the cell opens, and a test that opens the cell again closes the screens first.
// The panel's picture is checked by its file path, its items by their converted text, position and
// size. The last test comes in through the help menu, cell 73, instead.
constexpr uint32_t kGoToMap = 0x67000000, kReturn = 0x67000001, kPanel = 0x67000002, kPrev = 0x67000003,
                   kNext = 0x67000004, kHeading = 0x67000005;
// The index is the section number given to HelpPage, the name is the section's element in the page
// file, and the heading's text id is 701 plus the index: "Guide" is 1 and has heading 702.
const char* const kSections[] = {"Map", "Guide", "Basic", "Service", "Quick"};
}  // namespace

class HelpPage : public PageScreens {
protected:
    void SetUp() override {
        PageScreens::SetUp();
        // The skin's help folder is the build's: this test's pages go into a folder of its own.
        for (const char* style : {"Skin1", "Skin2"}) {
            const std::string help = Res() + style + "/Help";
            // Takes away a link itself and not what it points to, and throws on a folder that
            // still has contents.
            std::filesystem::remove(help);
            std::filesystem::create_directories(help + "/pics");
            // One bitmap serves under both names, since the tests compare file paths and not
            // pixels.
            const std::string picture = std::string(NAVI_TEST_ROOT) + "/Res800x480/" + style + "/StylePreview.bmp";
            std::filesystem::copy_file(picture, help + "/one.bmp");
            std::filesystem::copy_file(picture, help + "/pics/two.bmp");
        }
        // A picture outside the help folder that no page may name.
        std::filesystem::copy_file(std::string(NAVI_TEST_ROOT) + "/Res800x480/Skin1/StylePreview.bmp", Home() + "/secret.bmp");
    }
    // Ends in a slash, so a picture's name from the page file can be appended as it is.
    std::string Folder() const { return Res() + (GetParam() ? "Skin2" : "Skin1") + "/Help/"; }
    // The body follows the XML declaration directly, with no root element put around it. The
    // section is passed on unchecked, which lets a test ask for -1 or 1000. A failed ASSERT here
    // returns to the caller, which carries on.
    void Open(int32_t section, const std::string& body) {
        Write(Folder() + "NaviHelp.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body);
        UILib_Common::Instance().HelpPage = section;
        ASSERT_TRUE(OpenCell(74));
        ASSERT_TRUE(FormShown(103));
    }
    PicturePanel* Panel() {
        UIComponent* c = Control(kPanel);
        return c ? c->AsPicturePanel() : nullptr;
    }
    // The marker for an absent panel keeps it apart from a panel without a picture, which gives an
    // empty string.
    std::string Picture() { return Panel() ? std::string(Panel()->GetImageFile().c_str()) : "<no panel>"; }
    std::vector<std::string> Items() {
        std::vector<std::string> out;
        if (Panel())
            for (const PictureText& t : Panel()->GetTexts()) out.push_back(t.text.c_str());
        return out;
    }
};

NAVI_BOTH_SKINS(HelpPage);

TEST_P(HelpPage, EachSectionOpensOnItsFirstPageUnderItsHeading) {
    std::string body = "<Help>";
    for (const char* s : kSections)
        body += std::string("<") + s + "><Page image=\"one.bmp\"><Item x=\"10\" y=\"20\" w=\"100\" h=\"40\" d=\"1\" s=\"" +
                s + "甲\"/></Page><Page image=\"pics/two.bmp\"/></" + s + ">";
    // The wrapper is 6 characters in front and 7 behind, so 13 come off the length below.
    body += "</Help>";
    // The sections are elements directly under the document.
    body = body.substr(6, body.size() - 13);
    for (int32_t section = 0; section < 5; ++section) {
        SCOPED_TRACE(section);
        Open(section, body);
        EXPECT_EQ(Text(kHeading), Gbk(701 + section));
        EXPECT_EQ(Text(kPrev), Gbk(707));
        EXPECT_EQ(Text(kNext), Gbk(708));
        EXPECT_EQ(Text(kReturn), Gbk(47));
        EXPECT_EQ(Text(kGoToMap), Gbk(48));
        EXPECT_EQ(Picture(), Folder() + "one.bmp");
        // The section's name in the text proves that the right section was read, and the character
        // after it that UTF-8 was converted to the interface's encoding.
        ASSERT_EQ(Items(), std::vector<std::string>{Gbk(std::string(kSections[section]) + "甲")});
        const PictureText& item = Panel()->GetTexts()[0];
        // The file counts from the panel's corner, while the stored item has the panel's offset
        // added: x="10" in a panel at 20 gives 30.
        EXPECT_EQ(item.x, Panel()->GetRelLeft() + 10);
        EXPECT_EQ(item.y, Panel()->GetRelTop() + 20);
        EXPECT_EQ(item.width, 100);
        EXPECT_EQ(item.height, 40);
        EXPECT_EQ(item.placement, 1);
        EXPECT_FALSE(Pressable(kPrev));
        EXPECT_TRUE(Pressable(kNext));
        ASSERT_TRUE(Tap(kNext));
        EXPECT_EQ(Picture(), Folder() + "pics/two.bmp");
        EXPECT_TRUE(Items().empty());
        EXPECT_TRUE(Pressable(kPrev));
        EXPECT_FALSE(Pressable(kNext));
        ASSERT_TRUE(Tap(kPrev));
        EXPECT_EQ(Items().size(), 1u);
        // The next round opens the same cell again, so this one has to be closed.
        CloseScreens();
    }
}

TEST_P(HelpPage, AnItemWithoutANumberKeepsTheOneOfTheItemBefore) {
    // The first item has nothing before it and gets zeros. The third gives y alone, so it becomes
    // 5, 70, 50, 60 with placement 2, the rest coming from the second.
    Open(0, "<Map><Page><Item s=\"a\"/><Item x=\"5\" y=\"6\" w=\"50\" h=\"60\" d=\"2\" s=\"b\"/><Item y=\"70\" s=\"c\"/>"
            "<Item x=\"99999999\" w=\"-5\" d=\"9\" s=\"d\"/></Page></Map>");
    ASSERT_EQ(Items(), (std::vector<std::string>{"a", "b", "c", "d"}));
    const std::vector<PictureText>& t = Panel()->GetTexts();
    ASSERT_EQ(t.size(), 4u);
    const int16_t l = Panel()->GetRelLeft(), top = Panel()->GetRelTop();
    EXPECT_EQ(t[0].x, l);
    EXPECT_EQ(t[0].width, 0);
    EXPECT_EQ(t[2].x, l + 5);
    EXPECT_EQ(t[2].y, top + 70);
    EXPECT_EQ(t[2].width, 50);
    EXPECT_EQ(t[2].height, 60);
    EXPECT_EQ(t[2].placement, 2);
    // Out-of-range numbers are held to the panel's neighbourhood and the four sides.
    EXPECT_EQ(t[3].x, l + 4000);
    EXPECT_EQ(t[3].width, 0);
    EXPECT_EQ(t[3].placement, 3);
    EXPECT_EQ(t[3].text.c_str(), std::string("d"));
}

TEST_P(HelpPage, TheQuickManualSelectsItsFirstItemAndATouchSelectsAnother) {
    const std::string page = "<Page image=\"one.bmp\"><Item x=\"10\" y=\"10\" w=\"100\" h=\"60\" s=\"first\"/>"
                             "<Item x=\"300\" y=\"100\" w=\"200\" h=\"100\" s=\"second\"/></Page>";
    // Both quick pages are alike, so a selection of 0 after stepping shows that the new page
    // selected afresh. The map section holds the same page for the check at the end.
    Open(4, "<Quick>" + page + page + "</Quick><Map>" + page + "</Map>");
    EXPECT_EQ(Panel()->GetSelectedText(), 0);
    // Inside the second item, which covers 300 to 500 across and 100 to 200 down.
    TapAt(Panel()->GetLeft() + 400, Panel()->GetTop() + 150);
    EXPECT_EQ(Panel()->GetSelectedText(), 1);
    // Outside both items, which clears the selection.
    TapAt(Panel()->GetLeft() + 700, Panel()->GetTop() + 300);
    EXPECT_EQ(Panel()->GetSelectedText(), -1);
    ASSERT_TRUE(Tap(kNext));
    EXPECT_EQ(Panel()->GetSelectedText(), 0);
    CloseScreens();
    // Elsewhere the panel takes no touch.
    UILib_Common::Instance().HelpPage = 0;
    // The page file is still in place; HelpPage alone has changed. The same items lie under the
    // touch, so -1 comes from the section and not from an empty spot.
    ASSERT_TRUE(OpenCell(74));
    EXPECT_EQ(Panel()->GetSelectedText(), -1);
    TapAt(Panel()->GetLeft() + 400, Panel()->GetTop() + 150);
    EXPECT_EQ(Panel()->GetSelectedText(), -1);
}

TEST_P(HelpPage, APictureNameLeavingTheHelpFolderIsNotShown) {
    // Three steps up from the help folder lead past the skin and Res800x480 to Home(), where
    // secret.bmp does exist. A blank picture is thus a refusal and not a file that could not be
    // found.
    for (const char* name : {"../../../secret.bmp", "/etc/passwd", "..\\..\\..\\secret.bmp", "pics/../../../../secret.bmp",
                             "C:\\secret.bmp", "", "missing.bmp"}) {
        SCOPED_TRACE(name);
        Open(0, std::string("<Map><Page image=\"") + name + "\"><Item s=\"x\"/></Page></Map>");
        EXPECT_EQ(Picture(), "");
        // Losing its picture does not cost the page its items.
        EXPECT_EQ(Items().size(), 1u);
        CloseScreens();
    }
    // A separator of the device is taken as ours.
    Open(0, "<Map><Page image=\"pics\\two.bmp\"/></Map>");
    EXPECT_EQ(Picture(), Folder() + "pics/two.bmp");
}

TEST_P(HelpPage, ADamagedFileOrAnUnknownSectionShowsAnEmptyPage) {
    // The first 30 characters end in "<It", so the truncated case breaks off inside the item's
    // tag.
    const std::string good = "<Map><Page image=\"one.bmp\"><Item s=\"x\"/></Page><Page/></Map>";
    const std::vector<BrokenFile> files = {
        {"truncated", good.substr(0, 30)},
        {"no page", "<Map><Item s=\"x\"/></Map>"},
        {"no section", "<Guide><Page><Item s=\"x\"/></Page></Guide>"},
        {"only a comment", "<!-- nothing -->"},
    };
    for (const BrokenFile& f : files) {
        SCOPED_TRACE(f.what);
        Open(0, f.bytes);
        EXPECT_TRUE(Items().empty());
        EXPECT_EQ(Picture(), "");
        EXPECT_FALSE(Pressable(kPrev));
        EXPECT_FALSE(Pressable(kNext));
        // The result is ignored because the key is not pressable; what counts is that the cell
        // stays.
        Tap(kNext);
        EXPECT_EQ(TopCell(), 74);
        CloseScreens();
    }
    // The sections run from 0 to 4. The file is good here, so the empty page comes from the
    // number, and the heading is blank where a valid section would have its text.
    for (int32_t section : {5, -1, 1000}) {
        SCOPED_TRACE(section);
        Open(section, good);
        EXPECT_EQ(Text(kHeading), "");
        EXPECT_TRUE(Items().empty());
        EXPECT_FALSE(Pressable(kNext));
        CloseScreens();
    }
}

TEST_P(HelpPage, TheHelpMenuOpensASectionAndReturnGoesBackToIt) {
    // Serves to write the file; HelpPage stays 0. Heading 702 further down therefore shows that
    // the menu's key chose section 1 itself.
    Open(0, "<Guide><Page image=\"one.bmp\"><Item s=\"g\"/></Page></Guide>");
    CloseScreens();
    ASSERT_TRUE(OpenCell(73));
    ASSERT_TRUE(Tap(0x66000004));
    EXPECT_EQ(TopCell(), 74);
    EXPECT_EQ(Text(kHeading), Gbk(702));
    EXPECT_EQ(Items(), std::vector<std::string>{"g"});
    ASSERT_TRUE(Tap(kReturn));
    EXPECT_EQ(TopCell(), 73);
    ASSERT_TRUE(Tap(0x66000004));
    ASSERT_TRUE(Tap(kGoToMap));
    EXPECT_EQ(TopCell(), 2);
}
