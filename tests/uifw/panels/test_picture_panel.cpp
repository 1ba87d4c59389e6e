// The picture panel on the composed screen: a picture fitted to the control,
// text items, the selected item's frame and its speech bubble. The panel lies
// at (400, 320), 380 x 150, on a form at the screen's origin, so parent and
// screen coordinates agree.
#include <fstream>

#include "RichFixture.h"
#include "Form/Components/PicturePanel.h"
#include "Form/Resources/TextStyleResource.h"

using namespace richtest;

namespace {

constexpr int kX = 400, kY = 320, kW = 380, kH = 150;
constexpr uint32_t kRed = 0xC82828, kGreen = 0x28C828, kBlue = 0x2828C8, kWhite = 0xF0F0F0;

// A 24-bit bottom-up ".bmp" of rows of 0xRRGGBB colours, top row first.
void WriteBmp(const std::string& path, int width, int height, const std::vector<uint32_t>& colours) {
    const int stride = (width * 3 + 3) / 4 * 4;
    std::vector<uint8_t> f(54 + static_cast<size_t>(stride) * height, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, static_cast<uint32_t>(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    f[26] = 1;
    f[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colours[static_cast<size_t>(y * width + x)];
            uint8_t* p = &f[54 + static_cast<size_t>(height - 1 - y) * stride + x * 3];
            p[0] = static_cast<uint8_t>(c), p[1] = static_cast<uint8_t>(c >> 8), p[2] = static_cast<uint8_t>(c >> 16);
        }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
}

// Raw 24-bit pixels (bytes R, G, B).
std::vector<uint8_t> Raw24(const std::vector<uint32_t>& colours) {
    std::vector<uint8_t> out;
    for (uint32_t c : colours) {
        out.push_back(static_cast<uint8_t>(c >> 16));
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c));
    }
    return out;
}

class PicturePanelTest : public RichTest {
protected:
    PicturePanel* MakePanel(uint8_t wrap = 0) {
        Block b(32);
        b.Set<int16_t>(0, kX).Set<int16_t>(2, kY).Set<int16_t>(4, kW).Set<int16_t>(6, kH);
        b.Set<int32_t>(8, SKIN_VL_ArrowIcons).Set<int32_t>(12, SKIN_TS_Fixed).Set<int32_t>(16, alignBubble_);
        b.Set<int32_t>(20, SKIN_IMG_AccentFill).Set<int32_t>(24, SKIN_IMG_Bubble);
        b.bytes[28] = wrap;
        b.bytes[29] = 1;
        UIComponent* c = Make(CONTROL_PICTURE_PANEL, b);
        PicturePanel* p = c ? c->AsPicturePanel() : nullptr;
        if (!p) return nullptr;
        const std::vector<uint8_t> red = Raw24({kRed});
        EXPECT_EQ(p->SetImage(1, 1, 24, red.data(), 1), 0);
        Flush();
        return p;
    }
    void Select(PicturePanel* p, int x, int y) {
        p->HitText(static_cast<int16_t>(x), static_cast<int16_t>(y), 1);
        Flush();
    }
};

}  // namespace

TEST_F(PicturePanelTest, RawPicturesAreFittedToTheControl) {
    PicturePanel* p = MakePanel();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetType(), 11u);
    EXPECT_TRUE(Near(Pixel(kX, kY), kRed));
    EXPECT_TRUE(Near(Pixel(kX + kW - 1, kY + kH - 1), kRed));
    const std::vector<uint8_t> four = Raw24({kRed, kGreen, kBlue, kWhite});
    ASSERT_EQ(p->SetImage(2, 2, 24, four.data(), 1), 0);
    Flush();
    EXPECT_TRUE(Near(Pixel(kX + 90, kY + 40), kRed));
    EXPECT_TRUE(Near(Pixel(kX + 290, kY + 40), kGreen));
    EXPECT_TRUE(Near(Pixel(kX + 90, kY + 110), kBlue));
    EXPECT_TRUE(Near(Pixel(kX + 290, kY + 110), kWhite));
    EXPECT_EQ(p->SetImage(2, 2, 24, nullptr, 1), 0);   // null pixels: nothing
    Flush();
    EXPECT_TRUE(Near(Pixel(kX + 290, kY + 40), kGreen));
}

TEST_F(PicturePanelTest, FilePicturesAreScaledAndTheSamePathIsNotReloaded) {
    PicturePanel* p = MakePanel();
    ASSERT_NE(p, nullptr);
    const std::string a = Path("a.bmp"), b = Path("b.bmp");
    WriteBmp(a, 2, 1, {kGreen, kBlue});
    ASSERT_EQ(p->SetImageFile(a.c_str(), 1), 0);
    Flush();
    EXPECT_TRUE(Near(Pixel(kX + 10, kY + 75), kGreen));
    EXPECT_TRUE(Near(Pixel(kX + 370, kY + 75), kBlue));
    WriteBmp(a, 2, 1, {kWhite, kWhite});
    ASSERT_EQ(p->SetImageFile(a.c_str(), 1), 0);
    Flush();
    EXPECT_TRUE(Near(Pixel(kX + 10, kY + 75), kGreen));
    // A file that does not load leaves the picture.
    ASSERT_EQ(p->SetImageFile(Path("missing.bmp").c_str(), 1), 0);
    Flush();
    EXPECT_TRUE(Near(Pixel(kX + 10, kY + 75), kGreen));
    // A file of the control's own size is copied as it is.
    std::vector<uint32_t> exact(static_cast<size_t>(kW) * kH, kBlue);
    exact[0] = kWhite;
    WriteBmp(b, kW, kH, exact);
    ASSERT_EQ(p->SetImageFile(b.c_str(), 1), 0);
    Flush();
    EXPECT_TRUE(Near(Pixel(kX, kY), kWhite));
    EXPECT_TRUE(Near(Pixel(kX + 1, kY), kBlue));
}

TEST_F(PicturePanelTest, HitTextIsStrictOnBorders) {
    PicturePanel* p = MakePanel();
    ASSERT_NE(p, nullptr);
    // Items at (410, 330) and (430, 330), 40 x 20 each: offsets within the panel.
    p->AppendText(10, 10, 40, 20, 0, "first");
    p->AppendText(30, 10, 40, 20, 0, "second");
    ASSERT_EQ(p->GetTexts().size(), 2u);
    EXPECT_EQ(p->GetTexts()[1].x, 430);
    struct Case {
        int x, y, selected;
    } cases[] = {
        {410, 340, -1}, {411, 340, 0}, {440, 340, 0},   // the first holding the point wins
        {450, 340, 1},  {470, 340, -1}, {469, 340, 1},  {420, 330, -1},
        {420, 331, 0},  {420, 350, -1}, {420, 349, 0},  {100, 100, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(p->HitText(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), 0), c.selected)
            << c.x << "," << c.y;
        EXPECT_EQ(p->GetSelectedText(), c.selected);
    }
    // Only a changed selection redraws.
    Flush();
    p->HitText(420, 340, 1);
    EXPECT_EQ(p->GetRedrawMode(), 1u);
    Flush();
    p->HitText(425, 345, 1);
    EXPECT_EQ(p->GetRedrawMode(), 0u);
    p->HitText(100, 100, 1);
    EXPECT_EQ(p->GetRedrawMode(), 1u);
}

TEST_F(PicturePanelTest, SelectedItemGetsFrameArrowAndBubbleKeptInside) {
    PicturePanel* p = MakePanel();
    ASSERT_NE(p, nullptr);
    // (730, 340), 30 x 20, bubble below, near the panel's right edge (780).
    p->AppendText(330, 20, 30, 20, PicturePanel::kBelow, "Hi");
    EXPECT_TRUE(Near(Pixel(745, 341), kRed));
    Select(p, 745, 350);
    ASSERT_EQ(p->GetSelectedText(), 0);
    // The 2-pixel frame about the item; the picture inside.
    for (auto at : {std::pair<int, int>{745, 341}, {745, 360}, {731, 350}, {761, 350}})
        EXPECT_TRUE(Near(Pixel(at.first, at.second), kAccent1)) << at.first << "," << at.second;
    EXPECT_TRUE(Near(Pixel(745, 350), kRed));
    EXPECT_TRUE(Near(Pixel(745, 343), kRed));
    // The down arrow under the item: (721, 360), 48 x 48.
    EXPECT_TRUE(HasColor(721, 769, 380, 408, kAccent1));
    // The 160-wide bubble would start at 730; it is moved left to end at 780.
    // Its ends are 12 wide, its middle is the blue button picture; it is 28
    // high (one line of 16 and margins of 6), from y 407.
    EXPECT_TRUE(Near(Pixel(625, 427), kPanel1));
    EXPECT_TRUE(Near(Pixel(775, 427), kPanel1));
    EXPECT_TRUE(Near(Pixel(735, 440), kButton1));
    EXPECT_TRUE(Near(Pixel(615, 427), kRed));
    EXPECT_FALSE(Near(Pixel(782, 427), kPanel1));
    // "Hi" centred in it: x 692, y 407 + 6.
    EXPECT_TRUE(Near(Pixel(695, 421), kText1));
    EXPECT_TRUE(Near(Pixel(703, 421), kText1));
    EXPECT_TRUE(Near(Pixel(688, 421), kButton1));
    EXPECT_TRUE(Near(Pixel(711, 421), kButton1));
    // Nothing selected: the picture alone again.
    Select(p, 100, 100);
    EXPECT_TRUE(Near(Pixel(745, 341), kRed));
    EXPECT_TRUE(Near(Pixel(735, 440), kRed));
}

TEST_F(PicturePanelTest, WrapLayoutOfThreeLinesMakesAThreeLineBubble) {
    TextStyleResource style;
    style.Select(ResourceManager::GetInstance().TextStyleRecordAt(SKIN_TS_Fixed));
    int32_t n = -1;
    EXPECT_EQ(PicturePanel::LayoutText(style, "AB\r\nCD\nEF", 152, true, &n), UIPlainText("AB\nCD\nEF"));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(PicturePanel::LayoutText(style, "", 152, true, &n), UIPlainText(""));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(PicturePanel::LayoutText(style, "ABCDEFGHIJKLMNOPQRSTU", 152, true, &n),
              UIPlainText("ABCDEFGHIJKLMNOPQRS\nTU"));
    EXPECT_EQ(n, 2);

    // Bubble to the right of (420, 380) 30 x 20 beside the 48 x 48 up arrow at
    // (450, 366): x 497; 3 x 16 + 2 spacings + 12 high, centred on the item.
    // The cut layout counts its lines the same way.
    for (uint8_t wrap : {uint8_t(1), uint8_t(0)}) {
        PicturePanel* p = MakePanel(wrap);
        ASSERT_NE(p, nullptr);
        p->AppendText(20, 60, 30, 20, PicturePanel::kRight, "AB\nCD\nEF");
        Select(p, 430, 390);
        const int bh = 48 + 2 * lineSpacing_ + 12;
        const int top = 380 - (bh - 20) / 2 + 6;
        for (int line = 0; line < 3; ++line) {
            const int y = top + line * (16 + lineSpacing_);
            EXPECT_TRUE(Near(Pixel(572, y + 8), kText1)) << "wrap " << int(wrap) << " line " << line;
            EXPECT_TRUE(Near(Pixel(580, y + 8), kText1)) << "wrap " << int(wrap) << " line " << line;
        }
        EXPECT_FALSE(Near(Pixel(572, top - 2), kText1));
        EXPECT_FALSE(Near(Pixel(572, top + 3 * (16 + lineSpacing_) + 1), kText1));
        delete made_.back();
        made_.pop_back();
        Flush();
    }
}

TEST_F(PicturePanelTest, WrappedLineThatFillsTheBubbleIsNotCutAgain) {
    PicturePanel* p = MakePanel(1);
    ASSERT_NE(p, nullptr);
    p->AppendText(20, 60, 30, 20, PicturePanel::kRight, "ABCDEFGHIJKLMNOPQRSTU");
    Select(p, 430, 390);
    // Two lines; the first, 19 characters (152 pixels), from x 497 + 4.
    const int bh = 32 + lineSpacing_ + 12;
    const int top = 380 - (bh - 20) / 2 + 6;
    for (int i = 0; i < 19; ++i) EXPECT_TRUE(Near(Pixel(501 + 8 * i + 3, top + 8), kText1)) << i;
}

TEST_F(PicturePanelTest, BadPlacementsAndStaleSelectionsDrawSafely) {
    PicturePanel* p = MakePanel();
    ASSERT_NE(p, nullptr);
    p->AppendText(100, 40, 40, 20, 20, "far");   // a placement past the arrow list's 16 positions
    p->AppendText(100, 40, 40, 20, -3, "negative");
    Select(p, 520, 370);
    EXPECT_EQ(p->GetSelectedText(), 0);
    // No arrow; the bubble at (0, 0), kept inside the panel: its top left corner.
    EXPECT_TRUE(Near(Pixel(kX + 6, kY + 20), kPanel1));
    p->GetTexts().clear();   // as screens do, without a new selection
    p->Invalidate(1);
    Flush();
    EXPECT_TRUE(Near(Pixel(kX + 6, kY + 20), kRed));
    EXPECT_EQ(p->HitText(520, 370, 1), -1);
    p->AppendText(10, 10, 40, 20, 0, "again");
    Select(p, 420, 340);
    EXPECT_EQ(p->GetSelectedText(), 0);
    p->ClearTexts();
    EXPECT_EQ(p->GetSelectedText(), -1);
    EXPECT_TRUE(p->GetTexts().empty());
}

TEST_F(PicturePanelTest, AttributesRoundTrip) {
    PicturePanel* p = MakePanel(1);
    ASSERT_NE(p, nullptr);
    uint8_t out[32];
    ASSERT_EQ(p->Save(out), 32u);
    EXPECT_EQ(ReadField<int16_t>(out, 0), kX);
    EXPECT_EQ(ReadField<int32_t>(out, 8), static_cast<int32_t>(SKIN_VL_ArrowIcons));
    EXPECT_EQ(ReadField<int32_t>(out, 16), alignBubble_);
    EXPECT_EQ(out[28], 1);
    EXPECT_EQ(out[29], 1);
    PicturePanel copy;
    EXPECT_EQ(copy.Load(out, 32), 1);
    uint8_t again[32];
    ASSERT_EQ(copy.Save(again), 32u);
    EXPECT_EQ(0, memcmp(out, again, 32));
    EXPECT_EQ(copy.Load(out, 31), 0);
    // Setup clears the selection.
    p->AppendText(10, 10, 40, 20, 0, "x");
    p->HitText(420, 340, 0);
    p->Setup(kX, kY, kW, kH, SKIN_TS_Fixed, alignBubble_, -1, -1, -1, 1);
    EXPECT_EQ(p->GetSelectedText(), -1);
}
