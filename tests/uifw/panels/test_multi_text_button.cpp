// The multi-text button on the composed screen, built-in test font: every
// one-byte character is an 8 x 16 cell whose box covers columns 1 to 6 and
// rows 1 to 14; a two-byte character is 16 wide.
#include "RichFixture.h"
#include "Form/Components/MultiTextButton.h"

using namespace richtest;

namespace {

constexpr int kX = 20, kY = 340, kW = 160, kH = 56;

class MultiTextButtonTest : public RichTest {
protected:
    // A 160 x 56 row at (20, 340): state backgrounds, text 1 from the top left.
    MultiTextButton* MakeRow(const char* text, int32_t backgrounds = -2) {
        Block b(80);
        b.Set<int16_t>(0, kX).Set<int16_t>(2, kY).Set<int16_t>(4, kW).Set<int16_t>(6, kH);
        b.Set<int32_t>(8, SKIN_VL_FixedButtonStyles).Set<int32_t>(12, -1);
        for (uint32_t at : {16u, 20u, 24u}) b.Set<int32_t>(at, SKIN_VL_FixedButtonStyles);
        b.Set<int32_t>(28, backgrounds == -2 ? listStateBackgrounds_ : backgrounds);
        b.Set<int32_t>(32, SKIN_AL_TopLeft);
        b.Set<int16_t>(36, 24).Set<int16_t>(38, 24).Set<int32_t>(40, SKIN_AL_Center);
        b.Set<int32_t>(44, -1).Set<int32_t>(48, SKIN_AL_Center).Set<uint32_t>(52, 0);
        b.bytes[56] = 255;
        b.Set<int32_t>(60, SKIN_AL_Right).Set<int32_t>(64, SKIN_AL_LeftPadded).Set<int32_t>(68, alignBottomLeft_);
        b.bytes[72] = 1;   // visible
        b.bytes[73] = 1;   // pressable
        b.Text(80, text);
        UIComponent* c = Make(CONTROL_MULTI_TEXT_BUTTON, b);
        MultiTextButton* m = c ? c->AsMultiTextButton() : nullptr;
        if (m) m->SetHighlightStyle(SKIN_TS_FixedMark);
        Flush();
        return m;
    }
    // Character cell i of a line drawn at (x, y): its box holds this colour.
    static bool CellIs(int x, int y, int i, uint32_t rgb) { return Near(Pixel(x + 8 * i + 3, y + 8), rgb); }
};

struct StateCase {
    uint8_t pressable, pressed, highlighted, selected;
    int state;
};

}  // namespace

TEST_F(MultiTextButtonTest, FactoryMakesTheType) {
    MultiTextButton* m = MakeRow("");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetType(), 9u);
    EXPECT_EQ(m->AsButton(), nullptr);
}

TEST_F(MultiTextButtonTest, VisualStateChoosesBackgroundAndPicture) {
    MultiTextButton* m = MakeRow("");
    ASSERT_NE(m, nullptr);
    m->SetImageSet(listStatePictures_, 1);
    const StateCase cases[] = {
        {1, 0, 0, 0, 0}, {1, 1, 0, 0, 1}, {1, 0, 0, 1, 2}, {1, 1, 0, 1, 3}, {1, 0, 1, 0, 4},
        {1, 0, 1, 1, 5}, {1, 1, 1, 0, 1},   // pressed wins over highlighted
        {0, 1, 1, 1, 6},                     // not pressable: state 6 even when pressed
        {2, 0, 0, 0, 6}, {1, 2, 0, 0, 0},    // a pressed flag other than 1 is not pressed
        {1, 1, 0, 2, 1}, {1, 0, 2, 0, 0}, {1, 0, 1, 2, 0},
    };
    // Background colour and which arrow (0 none, 1 up, 2 down) per state.
    const uint32_t fill[7] = {kPanel1, kPressed1, kButton1, kAccent1, kDisabled, kPanel1, kPressed1};
    const int arrow[7] = {0, 0, 0, 0, 0, 1, 2};
    for (const StateCase& c : cases) {
        m->SetPressable(c.pressable, 1);
        m->SetPressed(c.pressed, 1);
        m->SetHighlighted(c.highlighted, 1);
        m->SetSelected(c.selected, 1);
        Flush();
        EXPECT_EQ(m->VisualState(), c.state);
        EXPECT_TRUE(Near(Pixel(kX + 6, kY + 6), fill[c.state])) << "state " << c.state;
        // The 48 x 48 arrow centred at (100, 368): the up arrow's head is above the middle.
        if (fill[c.state] == kAccent1) continue;
        EXPECT_EQ(Near(Pixel(86, 365), kAccent1), arrow[c.state] == 1) << "state " << c.state;
        EXPECT_EQ(Near(Pixel(86, 371), kAccent1), arrow[c.state] == 2) << "state " << c.state;
    }
    EXPECT_EQ(m->IsPressable(), 1);
    m->SetPressable(0, 1);
    EXPECT_EQ(m->IsPressable(), 0);
}

TEST_F(MultiTextButtonTest, FourTextsEachOnItsAlignment) {
    MultiTextButton* m = MakeRow("T1");
    ASSERT_NE(m, nullptr);
    m->SetText2("R2", 1);
    m->SetText3("L3", 1);
    m->SetText4("B4", 1);
    Flush();
    const uint16_t ground = Pixel(kX + 100, kY + 2);
    ASSERT_TRUE(Near(ground, kPanel1));
    // Text 1 top left; text 2 right, 8 from the edge, centred; text 3 12 from the
    // left, centred; text 4 at the bottom left.
    const int mid = kY + (kH - 16) / 2;
    struct Where {
        int x, y;
    } at[] = {{kX, kY}, {kX + kW - 8 - 16, mid}, {kX + 12, mid}, {kX, kY + kH - 16}};
    for (const Where& w : at) {
        EXPECT_TRUE(CellIs(w.x, w.y, 0, kText1)) << w.x << "," << w.y;
        EXPECT_TRUE(CellIs(w.x, w.y, 1, kText1)) << w.x << "," << w.y;
        EXPECT_FALSE(Inked(w.x + 16, w.x + 20, w.y + 2, w.y + 14, ground)) << w.x << "," << w.y;
    }
    EXPECT_EQ(m->GetText1(), UIString("T1"));
}

TEST_F(MultiTextButtonTest, TextLinesAreCutWithDots) {
    // 24 characters in 160 pixels: the 18 that fit with ".." are all kept.
    MultiTextButton* m = MakeRow("ABCDEFGHIJKLMNOPQRSTUVWX\nAB");
    ASSERT_NE(m, nullptr);
    const uint16_t ground = Pixel(kX + 150, kY + 40);
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(CellIs(kX, kY, i, kText1)) << i;
    EXPECT_FALSE(Inked(kX + 20 * 8, kX + kW, kY + 2, kY + 14, ground));
    const int second = kY + 16 + lineSpacing_;
    EXPECT_TRUE(CellIs(kX, second, 1, kText1));
    EXPECT_FALSE(Inked(kX + 16, kX + 40, second + 2, second + 14, ground));
}

struct MarkCase {
    const char* text;
    const char* key;
    const char* marks;   // per character cell: 'x' highlighted, '.' not
};

TEST_F(MultiTextButtonTest, KeyIsMarkedWholeElsePerCharacter) {
    MultiTextButton* m = MakeRow("");
    ASSERT_NE(m, nullptr);
    const MarkCase cases[] = {
        {"ABCDEF", "CD", "..xx.."},
        {"ABCDEF", "AXE", "x...x."},                 // no "AXE": A and E where they occur
        {"ABCABC", "CB", "..x.x."},                  // C, then the B after it
        {"1\xa3\xc1\xa3\xc2", "\xa3\xe1\xa3\xe2", ".xxxx"},   // full-width a b find A B
        {"ABCDEF", "Q", "......"},
        {"ABC", "\xa3", "..."},                      // a lone lead byte is one byte, found nowhere
    };
    for (const MarkCase& c : cases) {
        m->SetText1(c.text, 1);
        m->SetText5(c.key);
        m->Invalidate(1);
        Flush();
        for (size_t i = 0; c.marks[i]; ++i) {
            const bool marked = c.marks[i] == 'x';
            EXPECT_EQ(CellIs(kX, kY, static_cast<int>(i), kAccent1), marked) << c.text << " / " << c.key << " @" << i;
            if (!marked) {
                EXPECT_TRUE(CellIs(kX, kY, static_cast<int>(i), kText1)) << c.text << " @" << i;
            }
        }
    }
    // Only in state 0.
    m->SetText1("ABCDEF", 1);
    m->SetText5("CD");
    m->SetSelected(1, 1);
    Flush();
    EXPECT_TRUE(CellIs(kX, kY, 2, kText1));
}

TEST_F(MultiTextButtonTest, SymbolIconAndPicturePlacedByTheirAlignments) {
    MultiTextButton* m = MakeRow("");
    ASSERT_NE(m, nullptr);
    const int cx = kX + kW / 2, cy = kY + kH / 2;
    EXPECT_TRUE(Near(Pixel(cx, cy), kPanel1));
    m->SetSymbolIcon(5);
    m->Invalidate(1);
    Flush();
    // A framed 24 x 24 box centred on the row.
    const uint16_t inside = Pixel(cx, cy);
    EXPECT_FALSE(Near(inside, kPanel1));
    EXPECT_EQ(Pixel(cx - 11, cy - 11), inside);
    EXPECT_NE(Pixel(cx - 12, cy - 12), inside);
    EXPECT_TRUE(Near(Pixel(cx - 13, cy), kPanel1));
    EXPECT_TRUE(Near(Pixel(cx + 12, cy), kPanel1));
    m->SetSymbolIcon(0);
    // A fixed picture: the 24 x 24 marker circle, centred.
    m->SetPicture(SKIN_IMG_Marker);
    m->Invalidate(1);
    Flush();
    EXPECT_TRUE(Near(Pixel(cx, cy), kAccent1));
    m->SetPicture(-1);
    m->Invalidate(1);
    Flush();
    EXPECT_TRUE(Near(Pixel(cx, cy), kPanel1));
}

TEST_F(MultiTextButtonTest, SameTextDoesNotRedraw) {
    MultiTextButton* m = MakeRow("Same");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->SetText1("Same", 1), 0);
    EXPECT_EQ(m->GetRedrawMode(), 0u);
    m->SetText1("Other", 1);
    EXPECT_EQ(m->GetRedrawMode(), 1u);
    Flush();
    m->SetText5("Key");   // neither locked nor redrawn
    m->SetHighlightStyle(SKIN_TS_Fixed);
    m->SetSymbolIcon(3);
    EXPECT_EQ(m->GetRedrawMode(), 0u);
}

TEST_F(MultiTextButtonTest, AttributesRoundTrip) {
    MultiTextButton* m = MakeRow("Row text");
    ASSERT_NE(m, nullptr);
    const uint32_t size = m->Save(nullptr);
    EXPECT_EQ(size, (8u + 4u) / 4u * 4u + 80u);
    std::vector<uint8_t> out(size);
    ASSERT_EQ(m->Save(out.data()), size);
    MultiTextButton copy;
    EXPECT_EQ(copy.Load(out.data(), size), 1);
    std::vector<uint8_t> again(size);
    ASSERT_EQ(copy.Save(again.data()), size);
    EXPECT_EQ(out, again);
    EXPECT_EQ(ReadField<int32_t>(out.data(), 68), alignBottomLeft_);
    EXPECT_EQ(out[73], 1);
    EXPECT_EQ(copy.GetText1(), UIString("Row text"));
    // A short block is refused without a read past it.
    MultiTextButton bad;
    EXPECT_EQ(bad.Load(out.data(), 40), 0);
    EXPECT_EQ(bad.Load(nullptr, 0), 0);
}

TEST_F(MultiTextButtonTest, NotPressableGivesThePenDownButNoCaptureSoNoClick) {
    MultiTextButton* m = MakeRow("");
    ASSERT_NE(m, nullptr);
    m->SetPressable(0, 1);
    Flush();
    RecordingCell::seen.clear();
    Touch(0x2801, kX + 10, kY + 10);
    ASSERT_EQ(RecordingCell::seen.size(), 1u);
    EXPECT_EQ(RecordingCell::seen[0].id, 0x42801u);
    EXPECT_EQ(RecordingCell::seen[0].param1, m->GetID());
    EXPECT_EQ(fm().GetCapturedControl(), -1);
    EXPECT_EQ(m->IsPressed(), 0);
    Touch(0xa801, kX + 10, kY + 10);
    EXPECT_EQ(RecordingCell::seen.size(), 1u);
}

// Two rows on the same place: the touch goes to the one of higher order, unless it is
// hidden; hidden ones are passed over.
TEST_F(MultiTextButtonTest, OverlappingControlsTheHigherOrderTakesTheTouch) {
    MultiTextButton* low = MakeRow("");
    MultiTextButton* high = MakeRow("");
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    ASSERT_GT(high->GetOrder(), low->GetOrder());
    struct Case {
        uint8_t lowVisible, highVisible;
        int32_t hit;
    } cases[] = {{1, 1, int32_t(high->GetID())},
                 {1, 0, int32_t(low->GetID())},
                 {0, 1, int32_t(high->GetID())},
                 {0, 0, -1}};
    UIEventRecord move{0x42c01, 0, 0};
    for (const Case& c : cases) {
        low->SetVisible(c.lowVisible, 0);
        high->SetVisible(c.highVisible, 0);
        int32_t target = 0;
        EXPECT_EQ(fm().HitTest(kX + 10, kY + 10, move.id, move, &target), c.hit)
            << int(c.lowVisible) << int(c.highVisible);
    }
}

TEST_F(MultiTextButtonTest, InvalidatingWithModeTwoMakesTheWholeFormDirty) {
    MultiTextButton* m = MakeRow("");
    ASSERT_NE(m, nullptr);
    Form* f = form(SKIN_FORM_Controls);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->GetRedrawMode(), 0u);
    m->Invalidate(2, 0);
    EXPECT_EQ(f->GetRedrawMode(), 2u);
    const UIRect whole = f->GetAbsoluteRect();
    ASSERT_EQ(f->GetDirtyList().size(), 1u);
    EXPECT_TRUE(f->GetDirtyList()[0] == whole);
    Flush();
    EXPECT_EQ(f->GetRedrawMode(), 0u);
    EXPECT_TRUE(f->GetDirtyList().empty());
}
