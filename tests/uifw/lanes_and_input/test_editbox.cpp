// The edit box with the built-in font (8 x 16 a one-byte character, 16 x 16 a
// two-byte one): box 20..220 x 130..162, margins 4, so the text starts at 24.
#include "RichFixture.h"
#include "Form/Components/EditBox.h"

using namespace formtest;
using namespace richtest;

namespace {

class EditBoxTest : public RichTest {
protected:
    void SetUp() override {
        RichTest::SetUp();
        Show(SKIN_FORM_Rich, 301);
        box = Rich<UIComponent>(SKIN_CTRL_Rich_Edit)->AsEditBox();
        ASSERT_NE(box, nullptr);
    }
    // The caret: 2 x 20 in the accent colour at rows 136..156 (text rows are 138..154).
    bool CaretAt(int x) { return Near(Pixel(x, 137), kAccent1) && Near(Pixel(x + 1, 137), kAccent1); }
    EditBox* box = nullptr;
};

}  // namespace

TEST_F(EditBoxTest, EmptyTextShowsTheHintAndAnyTextReplacesIt) {
    box->SetHintText("Hint");
    box->SetText("", 1);
    fm().Flush();
    const uint16_t ground = Pixel(210, 158);
    EXPECT_TRUE(Near(ground, kPanel1));
    EXPECT_TRUE(Inked(24, 56, 138, 154, ground));
    EXPECT_FALSE(Inked(58, 216, 131, 161, ground));
    EXPECT_TRUE(CaretAt(24));
    box->SetCaretPos(3, 1);   // the hint is no text: the caret stays before it
    fm().Flush();
    EXPECT_TRUE(CaretAt(24));
    box->SetText("AB", 1);
    box->SetCaretPos(2, 1);
    fm().Flush();
    EXPECT_TRUE(Inked(24, 40, 138, 154, ground));
    EXPECT_FALSE(Inked(42, 216, 131, 161, ground));
    EXPECT_TRUE(CaretAt(40));
    EXPECT_EQ(box->GetText(), "AB");
    EXPECT_EQ(box->GetHintText(), "Hint");
}

TEST_F(EditBoxTest, SameTextStillInvalidates) {
    box->SetText("AB", 1);
    fm().Flush();
    EXPECT_EQ(box->GetRedrawMode(), 0u);
    box->SetText("AB", 1);
    EXPECT_NE(box->GetRedrawMode(), 0u);
}

TEST_F(EditBoxTest, WideTextIsShownWholeWithTheOverflowAlignment) {
    // 30 characters, 240 px in a room of 192: aligned right, ending at 216.
    box->SetText(UIString((std::string(29, 'A') + "B").c_str()), 1);
    box->SetCaretPos(30, 1);
    fm().Flush();
    const uint16_t ground = Pixel(218, 158);
    EXPECT_TRUE(Inked(208, 216, 138, 154, ground));
    EXPECT_TRUE(Inked(20, 30, 138, 154, ground));   // the start is cut off at the left
    EXPECT_TRUE(CaretAt(216));                       // the caret at the end stays visible
}

TEST_F(EditBoxTest, TextThatFillsTheRoomKeepsEveryCharacterThatFitsWithTheDots) {
    // 24 characters fill the room of 192 exactly; 22 fit with "..", and all 22 stay:
    // the second dot ends at 216.
    box->SetText(UIString(std::string(24, 'A').c_str()), 1);
    box->SetCaretPos(0, 1);
    fm().Flush();
    const uint16_t ground = Pixel(218, 158);
    EXPECT_TRUE(Inked(24, 32, 138, 154, ground));
    EXPECT_TRUE(Inked(208, 216, 138, 154, ground));
    EXPECT_FALSE(Inked(216, 219, 131, 161, ground));
}

TEST_F(EditBoxTest, CaretIsClampedToTheShownTextAndCharacterBoundaries) {
    struct Case {
        const char* text;
        uint32_t position;
        int x;
    } cases[] = {
        {"AB", 10, 40},                // past the end
        {"A\xb5\xbc", 2, 32},          // inside a two-byte character: before it
        {"A\xb5\xbc", 3, 48},
        {"AB\xb5", 3, 48},             // a lone lead byte at the end is one character
    };
    for (const Case& c : cases) {
        box->SetText(c.text, 1);
        box->SetCaretPos(c.position, 1);
        fm().Flush();
        EXPECT_TRUE(CaretAt(c.x)) << c.text << " " << c.position;
        EXPECT_EQ(box->GetCaretPos(), c.position);   // the stored position is the screen's
    }
}

TEST_F(EditBoxTest, CaretFromATouch) {
    struct Case {
        const char* text;
        uint32_t before;
        int32_t x;
        uint32_t after;
    } cases[] = {
        {"ABC", 1, 24, 1},     // at the start: unchanged
        {"ABC", 1, 10, 1},     // left of the text
        {"ABC", 0, 47, 3},     // right half of the last character: the end
        {"ABC", 0, 43, 2},     // left half: before it
        {"ABC", 0, 100, 3},    // right of the text
        {"ABC", 3, 25, 0},     // left half of the first character
        {"ABC", 3, 29, 1},     // right half of the first character
        {"A\xb5\xbc" "B", 0, 35, 1},   // left half of the two-byte character
        {"A\xb5\xbc" "B", 0, 45, 3},   // right half: after it, never inside
        {"\xb5\x41\xb5\x41", 0, 44, 2},   // trail bytes that look like letters
        {"AB\xb5", 0, 100, 3},
    };
    for (const Case& c : cases) {
        box->SetText(c.text, 1);
        box->SetCaretPos(c.before, 0);
        box->SetCaretFromPoint(c.x);
        EXPECT_EQ(box->GetCaretPos(), c.after) << c.text << " x " << c.x;
    }
    // More than 40 bytes: the end.
    box->SetText(UIString(std::string(41, 'A').c_str()), 1);
    box->SetCaretPos(0, 0);
    box->SetCaretFromPoint(30);
    EXPECT_EQ(box->GetCaretPos(), 41u);
    // A wide text ends at the right margin: the last character is 208..216.
    box->SetText(UIString(std::string(30, 'A').c_str()), 1);
    box->SetCaretFromPoint(210);
    EXPECT_EQ(box->GetCaretPos(), 29u);
    box->SetCaretFromPoint(214);
    EXPECT_EQ(box->GetCaretPos(), 30u);
}

TEST_F(EditBoxTest, HiddenCaretIsNotDrawn) {
    box->SetText("AB", 1);
    box->SetCaretPos(2, 1);
    box->ShowCaret(0, 1);
    fm().Flush();
    EXPECT_FALSE(CaretAt(40));
    EXPECT_EQ(box->IsCaretShown(), 0);
    box->ShowCaret(1, 1);
    fm().Flush();
    EXPECT_TRUE(CaretAt(40));
}
