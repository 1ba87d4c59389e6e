// Help bubbles: once each, two seconds after the request, for thirteen seconds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Cell/Base/CellNavi.h"
#include "Form/Components/Form.h"
#include "Form/Components/PicturePanel.h"
#include "Form/FormManager.h"
#include "Lib/UILib_Status.h"
#include "tests/platform/vkl/SpecialFiles.h"
#include "tests/platform/vkl/WithinDeadline.h"
#include "tests/screens/harness/ScreenHarness.h"

namespace {

// Drives the help bubbles through a bare CellNavi screen. NaviPrompt_Load reads the pages from the
// Help folder of the current skin, RequestPrompt names a bubble, and Tick moves the time until
// form 113 opens and closes again. Which bubbles are done is remembered apart from the loaded
// pages, so it outlasts an unload and ends only with ResetPrompts. The skin and the page file
// therefore have to be in place before the load, and each test has to clear the done flags behind
// it.
class Screen : public CellNavi {};

const char kSearch[] = "ID_Form_FuFuncCtrl_Btn_Search";

}  // namespace

class Prompts : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        UseCell(5, [] { return static_cast<Cell*>(new Screen); });
        ASSERT_TRUE(OpenCell(5));
        // At a count of 4 every bubble asked about reads as done, so the tests start from 0.
        UILib_Status::Instance().Block.HelpPromptCount = 0;
        UILib_Status::Instance().Block.Skin = 0;
    }
    void TearDown() override {
        // The done flags survive NaviPrompt_Unload, so without this reset a bubble shown in one
        // test would stay away in the next. It needs the open screen and so comes before the
        // harness tears down.
        screen().ResetPrompts();
        NaviPrompt_Unload();
        ScreenHarness::TearDown();
    }
    CellNavi& screen() { return *static_cast<CellNavi*>(Top()); }
    // The hint is a text item of the picture panel, not the control's own text; the last item is
    // taken, and a panel without items gives an empty string.
    std::string BubbleText() {
        PicturePanel* p = Control(0x71000000)->AsPicturePanel();
        return p->GetTexts().empty() ? std::string() : p->GetTexts().back().text.c_str();
    }
    // Replaces the whole Help folder of a style, pictures included, so nothing of the skin's own
    // pages is left. Call it before NaviPrompt_Load.
    void WriteHelp(const char* style, const std::string& xml) {
        const std::string dir = Home() + "/Res800x480/" + style + "/Help";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/NaviPrompt.xml") << xml;
    }
};

TEST_F(Prompts, ShownAfterTwoSecondsForThirteenAndOnlyOnce) {
    NaviPrompt_Load(Top());
    const std::string picture = Control(0x71000000)->AsPicturePanel()->GetImageFile().c_str();
    EXPECT_EQ(picture, Home() + "/Res800x480/Skin1/Help/Prompt_Bkg_Image.bmp") << "the bubble's picture loads";
    EXPECT_EQ(screen().IsPromptDone(kSearch), 0);
    screen().RequestPrompt(kSearch);
    Tick(1900);
    EXPECT_FALSE(FormShown(113));
    Tick(100);
    ASSERT_TRUE(FormShown(113));
    EXPECT_EQ(TextUtf8(0x71000000), "");   // the panel's texts are items, read below
    EXPECT_FALSE(BubbleText().empty());
    // The lead byte of a two-byte GBK character has its top bit set. The mask keeps just that bit,
    // so the check holds whether char is signed or not.
    EXPECT_EQ(BubbleText()[0] & 0x80, 0x80) << "the skin's texts are GBK";
    Tick(12900);
    EXPECT_TRUE(FormShown(113));
    Tick(100);
    EXPECT_FALSE(FormShown(113));
    EXPECT_EQ(screen().IsPromptDone(kSearch), 1);
    // A request for a bubble already done starts nothing: 3000 ms pass the two-second delay and
    // the form stays away.
    screen().RequestPrompt(kSearch);
    Tick(3000);
    EXPECT_FALSE(FormShown(113));
    // The main map goes and comes back: the flag stays.
    NaviPrompt_Unload();
    NaviPrompt_Load(Top());
    EXPECT_EQ(screen().IsPromptDone(kSearch), 1);
    screen().ResetPrompts();
    EXPECT_EQ(screen().IsPromptDone(kSearch), 0);
}

TEST_F(Prompts, ARequestReplacesThePendingOneAndAnUnknownNameStopsIt) {
    NaviPrompt_Load(Top());
    screen().RequestPrompt(kSearch);
    Tick(1500);
    // The delay starts again with the new request. After the next 1500 ms the first request would
    // be 3000 ms old and due, but the second is only 1500 ms old; 500 ms later it reaches 2000 and
    // opens.
    screen().RequestPrompt("ID_Form_FU_Btn_Show");
    Tick(1500);
    EXPECT_FALSE(FormShown(113));
    Tick(500);
    EXPECT_TRUE(FormShown(113));
    // The replaced bubble was never shown, so it is not used up.
    EXPECT_EQ(screen().IsPromptDone(kSearch), 0);
    // An unknown name closes the bubble that is up at once and leaves nothing waiting, which the
    // 3000 ms after it confirm.
    screen().RequestPrompt("no such bubble");
    EXPECT_FALSE(FormShown(113));
    Tick(3000);
    EXPECT_FALSE(FormShown(113));
}

TEST_F(Prompts, FourStartsEndThemAll) {
    NaviPrompt_Load(Top());
    UILib_Status::Instance().Block.HelpPromptCount = 4;
    EXPECT_EQ(screen().IsPromptDone(kSearch), 1);
    screen().RequestPrompt(kSearch);
    Tick(2500);
    EXPECT_FALSE(FormShown(113));
}

TEST_F(Prompts, TheNightSkinHasItsOwnPagesAndTheFirstOfTwoNamesHolds) {
    WriteHelp("Skin2",
              "<NaviPrompt><Pos><Item id=\"A\" x=\"1\" y=\"2\" w=\"30\" h=\"20\" d=\"0\" s=\"first\"/>"
              "<Item id=\"A\" x=\"1\" y=\"2\" w=\"30\" h=\"20\" d=\"0\" s=\"second\"/></Pos></NaviPrompt>");
    // Skin value 1 selects the folder Skin2, as 0 selects Skin1.
    UILib_Status::Instance().Block.Skin = 1;
    NaviPrompt_Load(Top());
    // A name missing from the loaded pages reads as done, so a caller need not tell it from a
    // bubble already shown.
    EXPECT_EQ(screen().IsPromptDone(kSearch), 1);   // not in the night pages
    screen().RequestPrompt("A");
    Tick(2000);
    EXPECT_EQ(BubbleText(), "first");
}

// A hint longer than the bubble's 63 bytes keeps only whole characters.
TEST_F(Prompts, ALongHintIsCutBetweenCharacters) {
    // One two-byte GBK character; 31 of them make 62 bytes, which the prefixes bring to 64 and 63.
    const std::string pair = "\xD6\xD0";
    std::string pairs;
    for (int i = 0; i < 31; ++i) pairs += pair;
    const struct {
        const char* name;
        std::string hint, shown;
    } cases[] = {
        {"Even", "ab" + pairs, "ab" + pairs.substr(0, 60)},   // the 31st character would end at byte 64
        {"Odd", "a" + pairs, "a" + pairs},                    // 63 bytes: all of it
    };
    std::string xml = "<NaviPrompt><Pos>";
    for (const auto& c : cases)
        xml += std::string("<Item id=\"") + c.name + "\" x=\"1\" y=\"2\" w=\"30\" h=\"20\" d=\"0\" s=\"" + c.hint + "\"/>";
    WriteHelp("Skin2", xml + "</Pos></NaviPrompt>");
    UILib_Status::Instance().Block.Skin = 1;
    NaviPrompt_Load(Top());
    for (const auto& c : cases) {
        screen().RequestPrompt(c.name);
        Tick(2000);
        ASSERT_TRUE(FormShown(113)) << c.name;
        EXPECT_EQ(BubbleText(), c.shown) << c.name;
        // Lets the bubble run out its time, so the next case begins with none on the screen.
        Tick(13000);
    }
}

TEST_F(Prompts, AMalformedFileShowsNoneAndReportsOnce) {
    // The Item is never closed, so the end tag of Pos does not match and the file is not
    // well-formed.
    WriteHelp("Skin1", "<NaviPrompt><Pos><Item id=\"A\" s=\"x\"></Pos>");
    NaviPrompt_Load(Top());
    int reports = 0;
    for (const std::string& line : Lines()) reports += line.find("NaviPrompt.xml") != std::string::npos;
    EXPECT_EQ(reports, 1);
    screen().RequestPrompt("A");
    screen().RequestPrompt(kSearch);
    Tick(2500);
    EXPECT_FALSE(FormShown(113));
}

// A file nested far deeper than any page of ours, or no regular file at all, is refused
// whole at once: no crash, no wait, no bubble, one line.
TEST_F(Prompts, DeepOrSpecialFilesAreRefusedWholeAtOnce) {
    const std::string path = Home() + "/Res800x480/Skin1/Help/NaviPrompt.xml";
    std::vector<SpecialFile> cases = SpecialFiles();
    cases.push_back({"100,000 levels deep", [](const std::string& p) {
                         // The item A stands complete before the nesting begins, so a reader that
                         // kept what it had parsed up to the failure would show it.
                         std::string text = "<NaviPrompt><Pos><Item id=\"A\" s=\"x\"/></Pos>";
                         for (int i = 0; i < 100000; ++i) text += "<a>";
                         std::ofstream(p) << text;
                     }});
    for (const SpecialFile& s : cases) {
        // Recreating the folder clears away what the case before put at this path.
        WriteHelp("Skin1", "");
        PlaceSpecialFile(path, s);
        // Both sizes are taken before the load, so only the lines and the report text added by
        // this case are counted.
        const size_t before = Lines().size();
        const size_t reported = FileBytes(Card() + "/ErrorReport.txt").size();
        WithinDeadline(std::string("NaviPrompt.xml as ") + s.what, [&] {
            NaviPrompt_Unload();
            NaviPrompt_Load(Top());
        });
        int reports = 0;
        for (size_t i = before; i < Lines().size(); ++i) reports += Lines()[i].find("NaviPrompt.xml") != std::string::npos;
        EXPECT_EQ(reports, 1) << s.what;
        const std::string report = FileBytes(Card() + "/ErrorReport.txt").substr(reported);
        EXPECT_NE(report.find(path), std::string::npos) << s.what << ": no line in the error report";
        screen().RequestPrompt("A");
        // Longer than the two-second delay, so a bubble that was accepted would be up by now.
        Tick(2500);
        EXPECT_FALSE(FormShown(113)) << s.what;
    }
}
