// The message channels as a driver sees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Cell/Base/CellFW.h"
#include "Lib/UIText.h"
#include "tests/screens/harness/ScreenHarness.h"

namespace {

// Id that makes Screen push cell 60 over itself, so a test can cover an open message by posting
// one event.
constexpr uint32_t kPushOther = 0x20099;

// control takes p1 of event 0x4a801; in the question test that is the id of the tapped button.
struct Click {
    uint32_t id, control;
};
// Shared by the whole test program, because the screen is created by a lambda that captures
// nothing; SetUp clears it so no test sees another's clicks.
std::vector<Click> g_seen;

class Screen : public CellFW {
public:
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id == 0x4a801) g_seen.push_back({id, p1});
        // Handled here alone and answered with 0; the base class does not see it, whereas a
        // recorded click above still goes on to CellFW.
        if (id == kPushOther) return PushCell(60), 0;
        return CellFW::OnEvent(id, p1, p2);
    }
};

class Other : public CellFW {};

// The return value is built as a std::string before t is destroyed, so the characters outlive the
// local text.
std::string TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id).c_str();
}

// The text controls of channels 0, 1 and 2, in that order; a channel counts as open in these tests
// while its control is visible.
constexpr uint32_t kNotice = 0x12660000, kLasting = 0x7C660000, kQuestion = 0x13660000;

}  // namespace

class Channels : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        g_seen.clear();
        // Both cells must be registered before OpenCell, since 59 is created there and 60 later,
        // when kPushOther arrives.
        UseCell(59, [] { return static_cast<Cell*>(new Screen); });
        UseCell(60, [] { return static_cast<Cell*>(new Other); });
        ASSERT_TRUE(OpenCell(59));
    }
    CellFW& screen() { return *static_cast<CellFW*>(Top()); }
};

TEST_F(Channels, ANoticeClosesItselfAfterOneSecond) {
    ASSERT_EQ(screen().ShowMessage(0, 9, 255), 0);
    EXPECT_TRUE(Visible(kNotice));
    EXPECT_EQ(Text(kNotice), TextOf(9));
    EXPECT_FALSE(Text(kNotice).empty());
    Tick(900);
    EXPECT_TRUE(Visible(kNotice));
    // 900 + 100 brings the total to exactly 1000, so the notice must go on that tick and not a
    // step later.
    Tick(100);
    EXPECT_FALSE(Visible(kNotice));
    EXPECT_EQ(CellFW::GetMessageTextId(0), 0u);
}

TEST_F(Channels, AReplacedNoticeGetsItsFullSecond) {
    screen().ShowMessage(0, 9, 255);
    Tick(500);
    screen().ShowMessage(0, 10, 255);
    EXPECT_EQ(Text(kNotice), TextOf(10));
    // Now 500 + 900 = 1400 since the first notice but only 900 since the second: still being
    // visible proves that replacing restarted the time.
    Tick(900);
    EXPECT_TRUE(Visible(kNotice));
    Tick(100);
    EXPECT_FALSE(Visible(kNotice));
}

// Channels 0 and 1 open together: each keeps its own text, and closing one
// leaves the other.
TEST_F(Channels, ALastingAndAShortNoticeAreBothReadable) {
    screen().ShowMessage(1, 105, 255);
    screen().ShowMessage(0, 28, 255);
    EXPECT_TRUE(Visible(kLasting));
    EXPECT_TRUE(Visible(kNotice));
    EXPECT_EQ(Text(kLasting), TextOf(105));
    EXPECT_EQ(Text(kNotice), TextOf(28));
    Tick(1000);
    EXPECT_FALSE(Visible(kNotice));
    EXPECT_TRUE(Visible(kLasting));
    EXPECT_EQ(Text(kLasting), TextOf(105));
    screen().ShowMessage(2, 39, 7);
    EXPECT_TRUE(Visible(kLasting));
    EXPECT_TRUE(Visible(kQuestion));
}

TEST_F(Channels, ClosingByTextKeepsANewerMessage) {
    screen().ShowMessage(1, 105, 255);
    // The channel shows text 105, so asking to close 106 leaves it open, yet the call still
    // returns 0. Text id 0 below closes whatever is shown.
    EXPECT_EQ(screen().CloseMessage(1, 106), 0);
    EXPECT_TRUE(Visible(kLasting));
    EXPECT_EQ(screen().CloseMessage(1, 0), 0);
    EXPECT_FALSE(Visible(kLasting));
}

TEST_F(Channels, AQuestionAnswersByTapAndKeepsItsTag) {
    screen().ShowMessage(2, 39, 14);
    EXPECT_EQ(Text(0x13000001), TextOf(45));
    EXPECT_EQ(Text(0x13000002), TextOf(46));
    EXPECT_EQ(screen().GetMessageTag(2), 14);
    ASSERT_TRUE(Tap(0x13000001));
    ASSERT_TRUE(Tap(0x13000002));
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].control, 0x13000001u);
    EXPECT_EQ(g_seen[1].control, 0x13000002u);
    // Both buttons could be tapped in turn for the same reason: an answer is only reported, and
    // the screen has to call CloseMessage.
    EXPECT_TRUE(Visible(kQuestion));   // the channel does not close itself
    screen().CloseMessage(2, 0);
    // 255 is what a closed channel gives as its tag, and also what a refused channel number gives.
    EXPECT_EQ(screen().GetMessageTag(2), 255);
}

TEST_F(Channels, AMessageOfPartsJoinsThemAndClosesAsOne) {
    MessageParts parts(3);
    parts[0].textId = 45;
    parts[1].text = " 12 ";
    parts[2].textId = 46;
    ASSERT_EQ(screen().ShowMessageParts(3, parts, 3), 0);
    EXPECT_EQ(Text(0x14660000), TextOf(45) + " 12 " + TextOf(46));
    EXPECT_EQ(Text(0x14000003), TextOf(53));
    // A message of parts has no single text id and reports 1 instead, which is why CloseMessage
    // with 1 matches it below.
    EXPECT_EQ(CellFW::GetMessageTextId(3), 1u);
    screen().CloseMessage(3, 1);
    EXPECT_FALSE(Visible(0x14660000));
    // An empty list of parts still opens channel 4 with its button; only the text stays empty.
    screen().ShowMessageParts(4, MessageParts(), 255);
    EXPECT_TRUE(Visible(0x15000001));
    EXPECT_EQ(Text(0x15660000), "");
}

TEST_F(Channels, AnotherScreenOverTheMessageClosesIt) {
    screen().ShowMessage(1, 105, 255);
    screen().ShowMessage(2, 39, 1);
    PostUI(kPushOther);
    EXPECT_EQ(TopCell(), 60);
    EXPECT_FALSE(Visible(kLasting));
    EXPECT_FALSE(Visible(kQuestion));
    EXPECT_EQ(CellFW::GetMessageTextId(1), 0u);
}

TEST_F(Channels, ChannelsBeyondFourAreRefused) {
    EXPECT_EQ(screen().ShowMessage(5, 9, 255), -1);
    EXPECT_EQ(screen().ShowMessageParts(7, MessageParts(), 255), -1);
    EXPECT_EQ(screen().CloseMessage(5, 0), -1);
    EXPECT_EQ(screen().GetMessageTag(5), 255);
    // The logged lines are compared as literal text, line numbers included, so rewording or
    // renumbering them in the log makes this test fail.
    EXPECT_TRUE(SawLine("CHECK VALID FAILED @ ..\\Cell\\CellFW.cpp line161"));
    EXPECT_TRUE(SawLine("line313"));
}

TEST_F(Channels, OnlyAGpsConnectionErrorIsShown) {
    PostUI(0x38000, 0);
    // The second argument carries the state: 0 and 1 leave channel 0 closed, and only 2 brings up
    // text 9.
    PostUI(0x38000, 1);
    EXPECT_FALSE(Visible(kNotice));
    PostUI(0x38000, 2);
    EXPECT_TRUE(Visible(kNotice));
    EXPECT_EQ(Text(kNotice), TextOf(9));
}

TEST_F(Channels, AFullCardIsShown) {
    PostModel(308);
    EXPECT_EQ(Text(kNotice), TextOf(10));
}

// Without its card the program stops the way a quit stops it.
TEST_F(Channels, ARemovedCardStopsTheProgramThroughTheQuit) {
    PostUI(0x38001);
    EXPECT_TRUE(QuitRequested());
}
