// The page files shipped beside the program read whole, with every picture they name,
// in both skins.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "Form/Components/PicturePanel.h"
#include "Form/Resources/BmpFile.h"
#include "tests/screens/xmlpages/PageScreens.h"

// Works on copies of the real page files in the test home, where the other suites put their
// made-up ones, so the screens find them in the same places.
class ShippedPages : public PageScreens {
protected:
    void SetUp() override {
        PageScreens::SetUp();
        const std::string root = NAVI_TEST_ROOT;
        // Without options, copy takes the files directly in the folder but does not go down into
        // subfolders.
        std::filesystem::copy(root + "/Res800x480/EmergencyRescue", RescueFolder());
        for (const char* name : {"QuestionAnswer.xml", "TrafficRegulation.xml"})
            std::filesystem::copy_file(root + "/" + name, Home() + "/" + name);
    }
    // Gives "" for a missing panel as well as for one without a picture, so a check against ""
    // catches both.
    std::string Picture(uint32_t id) {
        UIComponent* c = Control(id);
        PicturePanel* p = c ? c->AsPicturePanel() : nullptr;
        return p ? std::string(p->GetImageFile().c_str()) : "";
    }
};

NAVI_BOTH_SKINS(ShippedPages);

// Every page of every section has a picture of its own, of the panel's size (shown as drawn,
// not stretched), with what the page explains written in it and its lines as items.
TEST_P(ShippedPages, EveryHelpSectionHasPagesWithTheirPictures) {
    // Kept across all five sections, so a picture shared by two sections fails just like one
    // repeated within a section.
    std::set<std::string> pictures;
    for (int32_t section = 0; section < 5; ++section) {
        SCOPED_TRACE(section);
        UILib_Common::Instance().HelpPage = section;
        ASSERT_TRUE(OpenCell(74));
        UIComponent* c = Control(0x67000002);
        ASSERT_TRUE(c && c->AsPicturePanel());
        // The number of pages is not fixed here: the loop steps on until the next button,
        // 0x67000004, is disabled.
        for (int page = 0;; ++page) {
            SCOPED_TRACE(page);
            EXPECT_FALSE(c->AsPicturePanel()->GetTexts().empty());
            const std::string picture = Picture(0x67000002);
            BmpFile file(picture.c_str());
            ASSERT_TRUE(file.Load()) << picture;
            EXPECT_EQ(file.GetWidth(), c->GetRelWidth());
            EXPECT_EQ(file.GetHeight(), c->GetRelHeight());
            EXPECT_TRUE(pictures.insert(picture).second) << picture << " shown on two pages";
            // In section 4 the first item has to be selected on each page, also after a step.
            if (section == 4) {
                EXPECT_EQ(c->AsPicturePanel()->GetSelectedText(), 0);
            }
            if (!Pressable(0x67000004)) break;
            ASSERT_TRUE(Tap(0x67000004));
        }
        CloseScreens();
    }
    // Five sections with at least one page each and no picture used twice: seven pictures mean
    // seven pages in all.
    EXPECT_EQ(pictures.size(), 7u);
}

TEST_P(ShippedPages, TheQuestionsAndRegulationsListTheirFirstPage) {
    for (int32_t kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        UILib_Common::Instance().AnswerPage = kind;
        ASSERT_TRUE(OpenCell(76));
        EXPECT_TRUE(Pressable(0x69000003));
        EXPECT_NE(Text(0x69000003), "");
        // At seven questions a page, two pages mean that each file lists 8 to 14 questions.
        EXPECT_EQ(Text(0x6900000C), "2");
        ASSERT_TRUE(Tap(0x69000003));
        EXPECT_NE(Text(0x6A000004), "");
        CloseScreens();
    }
}

TEST_P(ShippedPages, EveryRescueGuideShowsTextAndPictures) {
    for (int32_t kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        UILib_Common::Instance().RescuePage = kind;
        ASSERT_TRUE(OpenCell(82));
        EXPECT_NE(Text(0x6D000000), "");
        // The wheel guide, kind 1, opens with a pair of pictures; the other two open with a single
        // one.
        if (kind == 1) {
            EXPECT_NE(Picture(0x6D000005), "");
            EXPECT_NE(Picture(0x6D000004), "");
        } else {
            EXPECT_NE(Picture(0x6D000003), "");
        }
        // An enabled next button on the first page means that the guide has further pages.
        EXPECT_TRUE(Pressable(0x6D000007));
        CloseScreens();
    }
}

TEST_P(ShippedPages, ThirteenInsurersOnTwoPages) {
    ASSERT_TRUE(OpenCell(84));
    EXPECT_NE(Text(0x70000011), "");
    ASSERT_TRUE(Tap(0x70000003));
    // Text at 0x70000006 and none at 0x70000007 fix where the list ends on the second page.
    EXPECT_NE(Text(0x70000006), "");
    EXPECT_EQ(Text(0x70000007), "");
    EXPECT_EQ(Reports(), 0u);
}
