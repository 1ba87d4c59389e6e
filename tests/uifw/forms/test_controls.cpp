// Buttons, labels, image boxes, scroll bars and pictures, checked on the
// composed screen with the built-in test font (8 x 16 a one-byte character).
#include <fstream>

#include "tests/support/FormsFixture.h"
#include "Form/Components/BmpImage.h"
#include "Form/Components/ImageBox.h"
#include "Form/Components/Label.h"
#include "Form/Components/ScrollBar.h"
#include "Form/Components/TextLayout.h"
#include "Form/ResourceManager.h"

using namespace formtest;

namespace {

struct StateCase {
    uint8_t pressable, pressed, selected, highlighted;
    int index;
    uint32_t fill;
};

}  // namespace

TEST_F(FormsTest, ButtonVisualStatesPickTheirBackground) {
    Show(SKIN_FORM_Controls, 301);
    Button* b = Control<UIComponent>(SKIN_FORM_Controls, SKIN_CTRL_Controls_Button)->AsButton();
    ASSERT_NE(b, nullptr);
    const StateCase cases[] = {
        {1, 0, 0, 0, 0, kButton1},  {1, 1, 0, 0, 1, kPressed1}, {1, 0, 1, 0, 2, kButton1},
        {1, 1, 1, 0, 3, kPressed1}, {1, 0, 0, 1, 4, kButton1},  {1, 0, 1, 1, 5, kPressed1},
        {1, 1, 1, 1, 3, kPressed1}, {0, 1, 1, 1, 6, kDisabled}, {0, 0, 0, 0, 6, kDisabled},
    };
    for (const StateCase& c : cases) {
        b->SetPressable(c.pressable, 1);
        b->SetPressed(c.pressed, 1);
        b->SetSelected(c.selected, 1);
        b->SetHighlighted(c.highlighted, 1);
        fm().Flush();
        EXPECT_EQ(b->VisualState(), c.index);
        EXPECT_TRUE(Near(Pixel(26, 48), c.fill)) << "state " << c.index;
    }
}

TEST_F(FormsTest, ButtonIconFollowsTheStateAndAPictureReplacesIt) {
    Show(SKIN_FORM_Controls, 301);
    Button* b = Control<UIComponent>(SKIN_FORM_Controls, SKIN_CTRL_Controls_IconButton)->AsButton();
    ASSERT_NE(b, nullptr);
    // The 48 x 48 arrow centred in 200..360 x 20..76 (256..304 x 24..72): the
    // wide head of the up arrow lies above the middle, that of the down arrow below.
    EXPECT_TRUE(Near(Pixel(266, 45), kAccent1));
    EXPECT_FALSE(Near(Pixel(266, 51), kAccent1));
    b->SetPressed(1, 1);
    fm().Flush();
    EXPECT_FALSE(Near(Pixel(266, 45), kAccent1));
    EXPECT_TRUE(Near(Pixel(266, 51), kAccent1));
    b->SetIcon(-1, 1);
    fm().Flush();
    EXPECT_TRUE(Near(Pixel(266, 51), kPressed1));
}

TEST_F(FormsTest, ButtonTextIsCutWithDotsOrWrapped) {
    Show(SKIN_FORM_Controls, 301);
    // 20 characters in 120 pixels: 13 fit with "..", the last one goes: 12 + ".." = 112 px.
    EXPECT_TRUE(Inked(380, 476, 20, 36, Pixel(383, 70)));
    EXPECT_TRUE(Inked(476, 492, 20, 36, Pixel(383, 70)));   // the two dots
    EXPECT_FALSE(Inked(492, 496, 22, 34, Pixel(383, 70)));
    // Wrapped: 15 characters on the first line, "PQRST" (40 px) on the second.
    const uint16_t ground = Pixel(523, 70);
    EXPECT_TRUE(Inked(520, 640 - 4, 20, 36, ground));
    EXPECT_TRUE(Inked(520, 560, 36, 52, ground));
    EXPECT_FALSE(Inked(560, 636, 38, 52, ground));
}

TEST_F(FormsTest, TextCutAndWrapRules) {
    ResourceManager& rm = ResourceManager::GetInstance();
    TextStyleResource style;
    style.Select(rm.GetTextStyle(SKIN_TS_Fixed)->GetRecord());
    struct Case {
        const char* text;
        int32_t width;
        const char* cut;    // the button's cut: the last character taken goes
        const char* kept;   // the richer controls' cut: every character taken stays
        const char* wrapped;
    } cases[] = {
        {"ABCD", 32, "A..", "AB..", "ABCD"},           // fits, but not with "..": still cut
        {"ABCD", 48, "ABCD", "ABCD", "ABCD"},
        {"ABCDEF", 40, "AB..", "ABC..", "ABCDE\nF"},
        {"AB", 8, "..", "..", "A\nB"},                // not even ".." fits
        {"\xb5\xbc\xba\xbd" "A", 32, "..", "\xb5\xbc..", "\xb5\xbc\xba\xbd\nA"},   // two-byte characters stay whole
        {"AB\xb5", 64, "AB\xb5", "AB\xb5", "AB\xb5"},     // a lone lead byte at the end is one byte
        {"ABCDEFGHIJKLM", 80, "ABCDEFG..", "ABCDEFGH..", "ABCDEFGHIJ\nKLM"},   // the longest prefix with ".."
        {"ABCD", 20, "..", "..", "AB\nCD"},          // ".." fits, no character with it
        {"", 8, "", "", ""},                          // nothing to cut, however narrow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextLayout::CutLine(style, UIPlainText(c.text), c.width, TextLayout::kDropLastTaken), UIPlainText(c.cut))
            << c.text;
        EXPECT_EQ(TextLayout::CutLine(style, UIPlainText(c.text), c.width, TextLayout::kKeepTaken), UIPlainText(c.kept))
            << c.text;
        EXPECT_EQ(TextLayout::WrapLine(style, UIPlainText(c.text), c.width), UIPlainText(c.wrapped)) << c.text;
    }
    EXPECT_EQ(TextLayout::FindFolded(UIPlainText("x\xa3\xc1\xa3\xc2y"), UIPlainText("\xa3\xe1\xa3\xe2")), 1u);
    EXPECT_EQ(TextLayout::FindFolded(UIPlainText("abc"), UIPlainText("d")), UIPlainText::npos);
}

TEST_F(FormsTest, LabelsAlignTheirTextOverTheirBackground) {
    Show(SKIN_FORM_Controls, 301);
    const uint16_t bare = Pixel(790, 470);
    EXPECT_TRUE(Inked(20, 60, 100, 116, bare));     // "Hello" from the left
    EXPECT_FALSE(Inked(60, 220, 100, 120, bare));
    const uint16_t ground = Pixel(30, 140);
    EXPECT_TRUE(Near(ground, kPanel1));
    EXPECT_TRUE(Inked(172, 212, 130, 146, ground));   // "Right" ends 8 px from the right
    EXPECT_FALSE(Inked(212, 220, 130, 150, ground));
    EXPECT_FALSE(Inked(20, 172, 130, 150, ground));
}

TEST_F(FormsTest, LabelDropsCarriageReturnsAndBreaksAtLineFeeds) {
    Show(SKIN_FORM_Controls, 301);
    Label* label = Control<UIComponent>(SKIN_FORM_Controls, SKIN_CTRL_Controls_Label)->AsLabel();
    ASSERT_NE(label, nullptr);
    label->SetRelHeight(40);
    label->SetText("AB\r\nCD", 1);
    fm().Flush();
    const uint16_t bare = Pixel(790, 470);
    EXPECT_TRUE(Inked(20, 36, 100, 116, bare));
    EXPECT_TRUE(Inked(20, 36, 116, 132, bare));
    EXPECT_FALSE(Inked(36, 60, 100, 128, bare));
    EXPECT_EQ(label->GetText(), "AB\r\nCD");
}

TEST_F(FormsTest, ImageBoxCentresItsOverlay) {
    Show(SKIN_FORM_Controls, 301);
    EXPECT_TRUE(Near(Pixel(25, 165), kPanel1));
    EXPECT_TRUE(Near(Pixel(68, 208), kAccent1));     // the marker at the centre of 20..116 x 160..256
    ImageBox* box = Control<UIComponent>(SKIN_FORM_Controls, SKIN_CTRL_Controls_Image)->AsImageBox();
    ASSERT_NE(box, nullptr);
    box->SetImage(-1, 1);                            // no image: no overlay either
    fm().Flush();
    EXPECT_EQ(Pixel(68, 208), Pixel(790, 470));
}

TEST_F(FormsTest, ScrollBarThumbFromTotalAndPosition) {
    Show(SKIN_FORM_Controls, 301);
    ScrollBar* bar = Control<UIComponent>(SKIN_FORM_Controls, SKIN_CTRL_Controls_Bar)->AsScrollBar();
    ASSERT_NE(bar, nullptr);
    struct Case {
        uint32_t total, position;
        int16_t y, height;
    } cases[] = {
        {4, 2, 20 + 75, 50},   // t = 200 / 4; o = (150 * 100 / 4) * 2 / 100
        {1, 5, 20, 200},       // total 1: at the start
        {400, 0, 20, 10},      // more steps than pixels: the minimum
        {400, 399, 20 + 187, 10},   // o = (190 * 100 / 400) * 399 / 100
    };
    for (const Case& c : cases) {
        bar->SetRange(c.total, c.position, 1);
        int16_t x, y, w, h;
        ASSERT_TRUE(bar->ThumbRect(&x, &y, &w, &h));
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(w, 16);
    }
    bar->SetRange(4, 2, 1);
    fm().Flush();
    EXPECT_TRUE(Near(Pixel(768, 96), kAccent1));
    EXPECT_TRUE(Near(Pixel(768, 144), kAccent1));
    EXPECT_FALSE(Near(Pixel(768, 150), kAccent1));
    bar->SetRange(0, 0, 1);
    fm().Flush();
    EXPECT_FALSE(Near(Pixel(768, 96), kAccent1));
    // Horizontal at position 0: one pixel of thumb.
    ScrollBar* progress = Control<UIComponent>(SKIN_FORM_Controls, SKIN_CTRL_Controls_Progress)->AsScrollBar();
    progress->SetRange(10, 0, 1);
    fm().Flush();
    EXPECT_TRUE(Near(Pixel(300, 308), kAccent1));
    EXPECT_TRUE(Near(Pixel(301, 308), kPanel1));
}

TEST_F(FormsTest, BmpImageShowsAPictureFileWithMagentaTransparent) {
    Show(SKIN_FORM_Controls, 301);
    // A 2 x 2 24-bit file, bottom-up: red, magenta / green, blue.
    std::vector<uint8_t> f(54 + 16, 0);
    auto put32 = [&](size_t at, uint32_t v) { memcpy(&f[at], &v, 4); };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, static_cast<uint32_t>(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 2);
    f[26] = 1;
    f[28] = 24;
    const uint8_t rows[16] = {0, 255, 0, 255, 0, 0, 0, 0,      // bottom row: green, blue (B, G, R)
                              0, 0, 255, 255, 0, 255, 0, 0};   // top row: red, magenta
    memcpy(&f[54], rows, 16);
    const std::string path = Path("p.bmp");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), f.size());
    BmpImage* image = Control<UIComponent>(SKIN_FORM_Controls, SKIN_CTRL_Controls_Picture)->AsBmpImage();
    ASSERT_NE(image, nullptr);
    const uint16_t bare = Pixel(790, 470);
    EXPECT_EQ(image->SetImageFile(path.c_str(), 1), 0);
    fm().Flush();
    EXPECT_TRUE(Near(Pixel(300, 100), 0xFF0000));
    EXPECT_EQ(Pixel(301, 100), bare);
    EXPECT_TRUE(Near(Pixel(300, 101), 0x00FF00));
    EXPECT_TRUE(Near(Pixel(301, 101), 0x0000FF));
    EXPECT_EQ(image->SetImageFile(Path("missing.bmp").c_str(), 1), 0);   // keeps the picture
    fm().Flush();
    EXPECT_TRUE(Near(Pixel(300, 100), 0xFF0000));

    // Pictures of 1, 4 and 8 bits a pixel are taken: the earlier picture goes, though there is
    // no drawing for their depth.
    for (uint16_t bits : {uint16_t(1), uint16_t(4), uint16_t(8)}) {
        ASSERT_EQ(image->SetImageFile(path.c_str(), 1), 0);
        fm().Flush();
        ASSERT_TRUE(Near(Pixel(300, 100), 0xFF0000)) << bits;
        const uint32_t colours = 1u << bits, stride = 4;   // a row of two pixels fits in 4 bytes
        std::vector<uint8_t> p(54 + colours * 4 + 2 * stride, 0);
        auto set32 = [&](size_t at, uint32_t v) { memcpy(&p[at], &v, 4); };
        p[0] = 'B';
        p[1] = 'M';
        set32(2, static_cast<uint32_t>(p.size()));
        set32(10, 54 + colours * 4);
        set32(14, 40);
        set32(18, 2);
        set32(22, 2);
        p[26] = 1;
        p[28] = static_cast<uint8_t>(bits);
        for (uint32_t c = 0; c < colours; ++c) p[54 + c * 4 + 2] = 0xFF;   // every colour red
        const std::string low = Path("low" + std::to_string(bits) + ".bmp");
        std::ofstream(low, std::ios::binary).write(reinterpret_cast<const char*>(p.data()), p.size());
        EXPECT_EQ(image->SetImageFile(low.c_str(), 1), 0);
        fm().Flush();
        EXPECT_EQ(Pixel(300, 100), bare) << bits << " bits: the earlier picture is still shown";
    }
}
