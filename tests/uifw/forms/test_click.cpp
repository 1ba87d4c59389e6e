// The real input path: platform input call -> framework stub -> event manager
// -> form manager hit test -> the top screen.
#include "tests/support/FormsFixture.h"

using namespace formtest;

namespace {
// The screen receives these codes with 0x40000 added: 0x2801 arrives as 0x42801 and 0xa801 as
// 0x4a801.
constexpr uint32_t kDown = 0x2801, kMove = 0x2c01, kUp = 0xa801;
constexpr int kFillX = 26, kFillY = 48;   // inside the button's fill, clear of its text
}  // namespace

TEST_F(FormsTest, TouchDownAndUpOnAButtonClicksItAndShowsThePress) {
    Show(SKIN_FORM_Controls, 301);
    EXPECT_TRUE(Near(Pixel(kFillX, kFillY), kButton1));
    Touch(kDown, 100, 40);
    // The colour is read at (26, 48) although the pen is at (100, 40): the press changes the whole
    // fill.
    EXPECT_TRUE(Near(Pixel(kFillX, kFillY), kPressed1));
    Touch(kUp, 100, 40);
    EXPECT_TRUE(Near(Pixel(kFillX, kFillY), kButton1));
    // One event for the down and one for the up. The assertion also guards the indexing below.
    ASSERT_EQ(RecordingCell::seen.size(), 2u);
    EXPECT_EQ(RecordingCell::seen[0].id, 0x42801u);
    EXPECT_EQ(RecordingCell::seen[1].id, 0x4a801u);
    EXPECT_EQ(RecordingCell::seen[1].param1, SKIN_CTRL_Controls_Button);
}

TEST_F(FormsTest, CaptureHoldsWhileThePenMovesOut) {
    Show(SKIN_FORM_Controls, 301);
    Touch(kDown, 100, 40);
    // This point is far outside the button, yet the button stays pressed and gets the up, because
    // the pen down captured it.
    Touch(kMove, 700, 400);
    EXPECT_TRUE(Near(Pixel(kFillX, kFillY), kPressed1));
    Touch(kUp, 700, 400);
    EXPECT_TRUE(Near(Pixel(kFillX, kFillY), kButton1));
    ASSERT_FALSE(RecordingCell::seen.empty());
    // Only the last event is checked, so the test does not depend on whether the move is reported.
    EXPECT_EQ(RecordingCell::seen.back().id, 0x4a801u);
    EXPECT_EQ(RecordingCell::seen.back().param1, SKIN_CTRL_Controls_Button);
    // The pen up has released the capture; -1 means no control holds it.
    EXPECT_EQ(fm().GetCapturedControl(), -1);
}

TEST_F(FormsTest, PassThroughReachesTheControlBelowAndStateZeroSwallows) {
    Show(SKIN_FORM_Controls, 301);
    Show(SKIN_FORM_Overlay, 302);
    Touch(kDown, 100, 40);   // under "Glass" (state 1): the button below
    Touch(kUp, 100, 40);
    ASSERT_EQ(RecordingCell::seen.size(), 2u);
    EXPECT_EQ(RecordingCell::seen[1].param1, SKIN_CTRL_Controls_Button);
    // Cleared so that the check below sees only the events of the second touch.
    RecordingCell::seen.clear();
    Touch(kDown, 280, 40);   // under "Wall" (state 0): nothing
    Touch(kUp, 280, 40);
    EXPECT_TRUE(RecordingCell::seen.empty());
}

TEST_F(FormsTest, AButtonThatIsNotPressableGivesNoEventsAndShowsItsDisabledPicture) {
    Show(SKIN_FORM_Controls, 301);
    Button* b = Control<UIComponent>(SKIN_FORM_Controls, SKIN_CTRL_Controls_Button)->AsButton();
    ASSERT_NE(b, nullptr);
    b->SetPressable(0, 1);
    // The disabled picture is drawn by the flush, so the pixel is read only after it.
    fm().Flush();
    EXPECT_TRUE(Near(Pixel(kFillX, kFillY), kDisabled));
    Touch(kDown, 100, 40);
    Touch(kUp, 100, 40);
    EXPECT_TRUE(RecordingCell::seen.empty());
}

// The button covers x from 20 up to but not including 180, and y up to but not including 76.
TEST_F(FormsTest, HitTestEdgesAndOrder) {
    Show(SKIN_FORM_Controls, 301);
    UIEventRecord move{0x42c01, 0, 0};
    int32_t target = 0;
    struct Case {
        int x, y;
        int32_t id;
    } cases[] = {
        {20, 20, int32_t(SKIN_CTRL_Controls_Button)},   // top-left corner inside
        {179, 75, int32_t(SKIN_CTRL_Controls_Button)},  // last pixel inside
        {180, 40, -1},                                  // right edge outside
        {100, 76, -1},                                  // bottom edge outside
        {410, 110, -1},                                 // order 0xFFFF: never hit
    };
    for (const Case& c : cases)
        EXPECT_EQ(fm().HitTest(c.x, c.y, move.id, move, &target), c.id) << c.x << "," << c.y;
    // The variable began at 0 and the last case is a miss, so this shows that a miss writes -1 to
    // it.
    EXPECT_EQ(target, -1);
}
