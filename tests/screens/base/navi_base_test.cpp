// The navigation base's shared answers: the question's buttons and going back.
#include <gtest/gtest.h>

#include <vector>

#include "Cell/Base/CellNavi.h"
#include "tests/screens/harness/ScreenHarness.h"

namespace {

// Checks how a CellNavi screen answers its question's two buttons and how it goes back. Asking
// writes the tag of message channel 2 into g_answers before handing each answer to the base class,
// as it stands for confirm and negated for cancel, so one list shows both the order and the kind
// of the answers.
std::vector<int> g_answers;

class Asking : public CellNavi {
public:
    int OnMessageConfirm(uint32_t id, uint32_t p1, uint32_t p2) override {
        g_answers.push_back(GetMessageTag(2));
        return CellNavi::OnMessageConfirm(id, p1, p2);
    }
    int OnMessageCancel(uint32_t id, uint32_t p1, uint32_t p2) override {
        g_answers.push_back(-GetMessageTag(2));
        return CellNavi::OnMessageCancel(id, p1, p2);
    }
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        // Pushing screen 60 over 52 gives the going-back test a screen to leave.
        if (id == 0x20098) return PushCell(60), 0;
        return CellNavi::OnEvent(id, p1, p2);
    }
};

class Plain : public CellNavi {};

}  // namespace

class NaviBase : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        // The list is global and would otherwise carry answers from one test into the next.
        g_answers.clear();
        UseCell(52, [] { return static_cast<Cell*>(new Asking); });
        UseCell(60, [] { return static_cast<Cell*>(new Plain); });
        ASSERT_TRUE(OpenCell(52));
    }
    CellNavi& screen() { return *static_cast<CellNavi*>(Top()); }
};

TEST_F(NaviBase, TheQuestionsButtonsConfirmAndCancelWithTheTag) {
    screen().ShowMessage(2, 38, 14);
    ASSERT_TRUE(Tap(0x13000001));
    EXPECT_FALSE(Visible(0x13660000));
    screen().ShowMessage(2, 38, 12);
    ASSERT_TRUE(Tap(0x13000002));
    EXPECT_FALSE(Visible(0x13660000));
    // The confirmed tag 14 stays positive, the cancelled tag 12 is stored as -12.
    EXPECT_EQ(g_answers, (std::vector<int>{14, -12}));
}

TEST_F(NaviBase, TheBackKeyAndTheBackNoticeGoBack) {
    PostUI(0x20098);
    ASSERT_EQ(TopCell(), 60);
    PostUI(0x811642);
    EXPECT_EQ(TopCell(), 52);
    PostUI(0x20098);
    PostUI(0x38003);
    EXPECT_EQ(TopCell(), 52);
}
