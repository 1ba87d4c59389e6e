// The start-up picture manager and the style choice through taps, in both skins.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Form/Components/Button.h"
#include "Form/Components/MultiTextButton.h"
#include "Form/Components/PicturePanel.h"
#include "Cell/FormHost.h"
#include "Form/Components/Form.h"
#include "Lib/GpsLog.h"
#include "Lib/UILib_Status.h"
#include "tests/screens/navi/NaviScreens.h"

namespace {

// Rows have consecutive ids, so kRow + n is row n of the page shown. A page holds six: row ids run
// up to 0x6f00000d, and picture 12, counted from 0, lands in the first row of page 3.
constexpr uint32_t kRow = 0x6f000008, kPage = 0x6f00000f, kPages = 0x6f000010, kSave = 0x6f000011,
                   kPageBack = 0x6f020000, kPageFwd = 0x6f020001, kLogoReturn = 0x6f000006;
constexpr uint32_t kStyleB = 0x76000001, kStyleA = 0x76000002, kConfirm = 0x76000003, kStyleReturn = 0x76000005;

// A BMP of 16 x 16 pixels, 24 bits, filled with one grey.
std::string Bmp(uint8_t grey, int side = 16, uint16_t bits = 24) {
    // A BMP pixel row is padded to a multiple of 4 bytes. With the defaults, 16 * 24 / 8 = 48
    // needs no padding, so data is 48 * 16 = 768 and the whole file 822 bytes.
    const uint32_t row = (side * bits / 8 + 3) / 4 * 4, data = row * side;
    // The grey fill covers the 54 header bytes too, so the code below has to write each header
    // field, even those that are zero.
    std::string b(54 + data, static_cast<char>(grey));
    // Writes the low n bytes of v, lowest first, which is the byte order BMP headers use whatever
    // the host's own order.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size()), 4);
    put(6, 0, 4);
    // Pixels start after the 14-byte file header and the 40-byte info header.
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(side), 4);
    put(22, static_cast<uint32_t>(side), 4);
    put(26, 1, 2);
    put(28, bits, 2);
    put(30, 0, 4);
    put(34, data, 4);
    put(38, 2835, 4);
    put(42, 2835, 4);
    put(46, 0, 4);
    put(50, 0, 4);
    return b;
}

// Reads in binary mode so that pictures compare byte for byte. A file that cannot be opened gives
// an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A missing control or one that is not a button gives -1, which matches neither of the icons the
// tests expect.
int32_t Icon(UIComponent* c) { return c && c->AsButton() ? c->AsButton()->GetIcon() : -1; }
// A hidden row counts as not selected, whatever state its button still holds.
bool Selected(UIComponent* c) { return c && c->IsVisible() && c->AsMultiTextButton() && c->AsMultiTextButton()->IsSelected(); }

// A screen below the one under test that opens it, as the settings and the map do.
class Opener : public CellNavi {
public:
    enum : uint32_t { OPEN = 0x2FFF2 };
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        // p1 carries the number of the cell to open. It is pushed on top of this one, so closing
        // it brings this cell back, which the tests check through TopCell().
        if (id == OPEN) return PushCell(static_cast<int32_t>(p1)), 0;
        return CellNavi::OnEvent(id, p1, p2);
    }
};

}  // namespace

// Runs the picture manager (cell 78) above an Opener standing in as cell 59, with the pictures as
// real files on the test card. The card paths name Skin1 in both skin runs.
class LogoDiy : public NaviScreens {
protected:
    void SetUp() override {
        NaviScreens::SetUp();
        StandIns({2});
        UseCell(59, [] { return static_cast<Cell*>(new Opener); });
        // The status object is a singleton, so the stored name is set to a known value here. Tests
        // that save nothing expect to find "Logo.bmp" again.
        UILib_Status::Instance().SetLogoFileName("Logo.bmp");
    }
    std::string Folder() const { return Card() + "/Res800x480/Skin1/LogoDIY/"; }
    std::string Chosen() const { return Card() + "/Res800x480/Skin1/Logo.bmp"; }
    void Pictures(int n) {
        std::filesystem::create_directories(Folder());
        // Two-digit numbers make name order equal number order, and the grey 10 + i gives each
        // file different bytes, so a comparison of contents tells which picture was copied.
        for (int i = 0; i < n; ++i) {
            char name[16];
            snprintf(name, sizeof name, "p%02d.bmp", i);
            std::ofstream(Folder() + name, std::ios::binary) << Bmp(static_cast<uint8_t>(10 + i));
        }
    }
    // Over a screen below it, so that closing leaves something to look at.
    void Open() {
        ASSERT_TRUE(OpenCell(59));
        Reopen();
    }
    void Reopen() {
        // Needs the Opener on top to receive the event, as it is after Open() has opened cell 59
        // or after the manager has closed.
        PostUI(Opener::OPEN, 78);
        Pump();
        ASSERT_EQ(TopCell(), 78);
    }
    std::string Name() const {
        char name[UISTATUS_LOGO_NAME_SIZE] = {};
        UILib_Status::Instance().GetLogoFileName(name);
        return name;
    }
};

NAVI_BOTH_SKINS(LogoDiy);

// 13 pictures at six to a page split into 6 + 6 + 1, so the last page has p12 in its first row and
// nothing after it.
TEST_P(LogoDiy, ThirteenPicturesMakeThreePages) {
    Pictures(13);
    Open();
    EXPECT_EQ(Text(kPage), "1");
    EXPECT_EQ(Text(kPages), "3");
    EXPECT_FALSE(Pressable(kPageBack));
    EXPECT_TRUE(Pressable(kPageFwd));
    EXPECT_EQ(Text(kRow), "p00.bmp");
    ASSERT_TRUE(Tap(kPageFwd));
    ASSERT_TRUE(Tap(kPageFwd));
    EXPECT_EQ(Text(kPage), "3");
    EXPECT_EQ(Text(kRow), "p12.bmp");
    EXPECT_EQ(Text(kRow + 1), "");
    EXPECT_FALSE(Pressable(kRow + 1));
    EXPECT_FALSE(Pressable(kPageFwd));
    EXPECT_TRUE(Pressable(kPageBack));
}

TEST_P(LogoDiy, SavingCopiesTheTouchedPictureOntoTheCardAndRemembersIt) {
    Pictures(8);
    Open();
    ASSERT_TRUE(Tap(kPageFwd));
    ASSERT_TRUE(Tap(kRow + 1));   // p07.bmp
    EXPECT_TRUE(Selected(Control(kRow + 1)));
    ASSERT_TRUE(Tap(kSave));
    EXPECT_EQ(TopCell(), 59);
    EXPECT_EQ(Slurp(Chosen()), Slurp(Folder() + "p07.bmp"));
    EXPECT_EQ(Name(), "p07.bmp");
    // The stored name is marked on its own page, and only there.
    Reopen();
    // The same row on page 1 holds p01, so a mark kept by row position instead of by name would
    // show up here.
    EXPECT_FALSE(Selected(Control(kRow + 1)));
    ASSERT_TRUE(Tap(kPageFwd));
    EXPECT_TRUE(Selected(Control(kRow + 1)));
    EXPECT_FALSE(Selected(Control(kRow)));
}

// Six pictures fill exactly one page, so neither page button may be pressable.
TEST_P(LogoDiy, SaveWithoutATouchTakesTheFirstAndReturnLeavesAllAlone) {
    Pictures(6);
    Open();
    EXPECT_FALSE(Pressable(kPageFwd));
    EXPECT_FALSE(Pressable(kPageBack));
    ASSERT_TRUE(Tap(kRow + 3));
    ASSERT_TRUE(Tap(kLogoReturn));
    EXPECT_EQ(TopCell(), 59);
    EXPECT_FALSE(std::filesystem::exists(Chosen()));
    EXPECT_EQ(Name(), "Logo.bmp");
    Reopen();
    // The touch on row 3 was dropped with the closed screen and the stored "Logo.bmp" matches no
    // row, so Save falls back to the first picture, p00.
    ASSERT_TRUE(Tap(kSave));
    EXPECT_EQ(Slurp(Chosen()), Slurp(Folder() + "p00.bmp"));
    EXPECT_EQ(Name(), "p00.bmp");
}

// Only what the boot can show is offered, and only a name the settings can hold: a picture
// that could be marked but never saved is left out of the list.
TEST_P(LogoDiy, BadPicturesAndLongNamesAreLeftOut) {
    // The prefixes a to d put the good picture last in name order, so finding it in the first row
    // shows that the three before it were dropped and left no gaps.
    std::filesystem::create_directories(Folder());
    std::ofstream(Folder() + "a_not_a_picture.bmp") << "text";
    std::ofstream(Folder() + "b_far_too_long_a_name.bmp", std::ios::binary) << Bmp(1);
    std::ofstream(Folder() + "c_huge.bmp", std::ios::binary) << Bmp(2, 1024);
    std::ofstream(Folder() + "d_ok.bmp", std::ios::binary) << Bmp(3);
    Open();
    EXPECT_EQ(Text(kRow), "d_ok.bmp");
    EXPECT_EQ(Text(kRow + 1), "");
    EXPECT_FALSE(Pressable(kRow + 1));
    EXPECT_EQ(Text(kPages), "1");
    ASSERT_TRUE(Tap(kRow));
    ASSERT_TRUE(Tap(kSave));
    EXPECT_EQ(TopCell(), 59);
    EXPECT_EQ(Name(), "d_ok.bmp");
    EXPECT_EQ(Slurp(Chosen()), Slurp(Folder() + "d_ok.bmp"));
}

TEST_P(LogoDiy, WithoutAFolderThereIsNothingToChoose) {
    Open();
    EXPECT_EQ(Text(kPage), "0");
    EXPECT_EQ(Text(kPages), "0");
    EXPECT_FALSE(Pressable(kPageFwd));
    EXPECT_FALSE(Pressable(kPageBack));
    EXPECT_FALSE(Pressable(kRow));
    // Save stays pressable on an empty list: it closes the screen and leaves the stored name as it
    // was.
    ASSERT_TRUE(Tap(kSave));
    EXPECT_EQ(TopCell(), 59);
    EXPECT_EQ(Name(), "Logo.bmp");
}

class SelectStyle : public NaviScreens {
protected:
    void SetUp() override {
        NaviScreens::SetUp();
        StandIns({2});
        UseCell(5, [] { return static_cast<Cell*>(new Opener); });
    }
    void Open() {
        // Return leaves cell 5 on top, while Confirm leaves the map there, so the Opener is opened
        // again just when it is not already in front.
        if (TopCell() != 5) {
            ASSERT_TRUE(OpenCell(5));
        }
        PostUI(Opener::OPEN, 88);
        Pump();
        ASSERT_EQ(TopCell(), 88);
    }
    std::string Preview() {
        // Gives an empty string when the control is missing or is no picture panel, so the path
        // searches in the test then fail.
        UIComponent* c = Control(0x76000000);
        return c && c->AsPicturePanel() ? c->AsPicturePanel()->GetImageFile().c_str() : "";
    }
};

NAVI_BOTH_SKINS(SelectStyle);

TEST_P(SelectStyle, TheStoredStyleIsMarkedAndAnUnconfirmedChoiceIsForgotten) {
    const int skin = GetParam();
    Open();
    // Icon 130 marks the chosen style and 131 the other one. Style A belongs to skin 0 and style B
    // to skin 1.
    EXPECT_EQ(Icon(Control(kStyleA)), skin == 0 ? 130 : 131);
    EXPECT_EQ(Icon(Control(kStyleB)), skin == 1 ? 130 : 131);
    // Folder names count from 1: skin 0 previews from Skin1 and skin 1 from Skin2.
    const std::string own = std::string("Res800x480/") + (skin ? "Skin2" : "Skin1") + "/Help/0501.bmp";
    EXPECT_NE(Preview().find(own), std::string::npos) << Preview();
    ASSERT_TRUE(Tap(skin ? kStyleA : kStyleB));
    EXPECT_EQ(Icon(Control(skin ? kStyleA : kStyleB)), 130);
    EXPECT_EQ(Icon(Control(skin ? kStyleB : kStyleA)), 131);
    const std::string other = std::string("Res800x480/") + (skin ? "Skin1" : "Skin2") + "/Help/0501.bmp";
    EXPECT_NE(Preview().find(other), std::string::npos) << Preview();
    ASSERT_TRUE(Tap(kStyleReturn));
    EXPECT_EQ(TopCell(), 5);
    // The tap moved the mark and the preview, but the stored skin changes only on Confirm.
    EXPECT_EQ(UILib_Status::Instance().Block.Skin, skin);
    Open();
    EXPECT_EQ(Icon(Control(skin ? kStyleB : kStyleA)), 130);
}

TEST_P(SelectStyle, ConfirmSwitchesTheSkinAndReplacesTheScreenByTheMap) {
    const int skin = GetParam();
    UILib_Status& status = UILib_Status::Instance();
    // Mode 3 is one of the modes a switch to the second style resets, so the run from skin 0 must
    // end with 0 and the run from skin 1 must keep 3.
    status.SetMapLayoutMode(3);
    Open();
    ASSERT_TRUE(Tap(kConfirm));   // unchanged
    EXPECT_EQ(TopCell(), 2);
    EXPECT_EQ(status.Block.Skin, skin);
    EXPECT_EQ(status.Block.MapLayoutMode, 3);
    Open();
    ASSERT_TRUE(Tap(skin ? kStyleA : kStyleB));
    ASSERT_TRUE(Tap(kConfirm));
    EXPECT_EQ(TopCell(), 2);
    EXPECT_EQ(Depth(), 2u);   // the menu stays below the map, the style screen is gone
    EXPECT_EQ(status.Block.Skin, 1 - skin);
    // Only going to the second style resets the layout mode 1 or 3.
    EXPECT_EQ(status.Block.MapLayoutMode, skin == 0 ? 0 : 3);
    // The forms of the other skin are laid out now: its style screen opens.
    Open();
    EXPECT_EQ(Icon(Control(skin ? kStyleA : kStyleB)), 130);
    // The layout mode lives in the shared status object and would otherwise carry over into later
    // tests.
    status.SetMapLayoutMode(0);
}

// Confirm gives the diagnostics page's switched-on snapshot buttons (form 46) their labels
// again, with or without a change of style; buttons switched off keep what they show.
TEST_P(SelectStyle, ConfirmRelabelsTheSwitchedOnSnapshotButtons) {
    GpsLog& log = GpsLog::Instance();
    const struct {
        uint8_t snapShot, everyScale;
    } cases[] = {{1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : cases) {
        // Names the failing case by its two flags: 10, 11 or 1.
        SCOPED_TRACE(c.snapShot * 10 + c.everyScale);
        Form* hotSpots = FormHost::Get()->GetForm(46);
        ASSERT_NE(hotSpots, nullptr);
        Button* shot = hotSpots->FindChild(0x2E640001)->AsButton();
        Button* every = hotSpots->FindChild(0x2E640000)->AsButton();
        ASSERT_TRUE(shot && every);
        // Both labels are blanked first, so a text found after Confirm was put there by it, and a
        // button switched off must still be blank.
        shot->SetText(UIString(""), 0);
        every->SetText(UIString(""), 0);
        log.SnapShotButton = c.snapShot;
        log.EveryScaleButton = c.everyScale;
        Open();
        ASSERT_TRUE(Tap(kConfirm));   // the stored style: no change
        EXPECT_EQ(TopCell(), 2);
        EXPECT_EQ(std::string(shot->GetText().c_str()), c.snapShot ? Gbk(569) : "");
        EXPECT_EQ(std::string(every->GetText().c_str()), c.everyScale ? Gbk(570) : "");
    }
    // The log is a singleton as well, so both switches are turned off again for the tests that
    // follow.
    log.SnapShotButton = log.EveryScaleButton = 0;
}
