// The traffic-regulation and question-answer pages in both skins: seven questions a
// page, gaps in the numbering, the answer pop-up and its pages, damaged files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/screens/xmlpages/PageScreens.h"

namespace {
// Row i of the list is kRow0 + i. The seven rows take 0x69000003 to 0x69000009, and kHeading
// follows directly at 0x6900000A, so an eighth row would collide with the heading.
constexpr uint32_t kGoToMap = 0x69000001, kReturn = 0x69000002, kRow0 = 0x69000003, kHeading = 0x6900000A,
                   kPage = 0x6900000B, kPages = 0x6900000C, kPagePrev = 0x69020000, kPageNext = 0x69020001;
constexpr uint32_t kAnswerPrev = 0x6A000000, kAnswerNext = 0x6A000001, kAnswerMap = 0x6A000002,
                   kAnswerReturn = 0x6A000003, kAnswer = 0x6A000004, kQuestion = 0x6A000005;

// Makes one Title per id, in the order given and with no check for gaps or repeats. Id 8 gives the
// question 问题8 with two answer pages, 答案8甲 and 答案8乙. The bytes are UTF-8, so what the screen shows
// is compared through Gbk().
std::string Questions(const std::vector<int>& ids) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    for (int id : ids) {
        const std::string n = std::to_string(id);
        s += "<Title id=\"" + n + "\" s=\"问题" + n + "\"><Page><Item s=\"答案" + n + "甲\"/></Page><Page><Item s=\"答案" + n +
             "乙\"/></Page></Title>";
    }
    return s;
}

// The numbers 0 to n - 1 without a gap, so Range(15) ends at 14.
std::vector<int> Range(int n) {
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) ids.push_back(i);
    return ids;
}
}  // namespace

class QuestionPage : public PageScreens {
protected:
    // The file and AnswerPage must both be in place before cell 76 opens. The same kind picks the
    // two, so they agree. A failed ASSERT leaves only this helper: the failure is recorded, but
    // the calling test goes on.
    void Open(int32_t kind, const std::string& bytes) {
        Write(Home() + (kind == 0 ? "/TrafficRegulation.xml" : "/QuestionAnswer.xml"), bytes);
        UILib_Common::Instance().AnswerPage = kind;
        ASSERT_TRUE(OpenCell(76));
        ASSERT_TRUE(FormShown(105));
    }
    // The rows' texts: a question's text, or "" for an empty, disabled row.
    void ExpectRows(const std::vector<std::string>& texts) {
        // Runs over all seven rows even for a shorter list, so ExpectRows({"问题14"}) also demands
        // that rows 1 to 6 are blank, disabled and without a picture.
        for (uint32_t i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            const std::string want = i < texts.size() ? texts[i] : "";
            EXPECT_EQ(Text(kRow0 + i), want.empty() ? "" : Gbk(want));
            EXPECT_EQ(Pressable(kRow0 + i), !want.empty());
            // A filled row's picture depends on its place and not on its question: 388 for row 0
            // up to 394 for row 6, and -1 for an empty row.
            EXPECT_EQ(RowPicture(kRow0 + i), want.empty() ? -1 : static_cast<int32_t>(388 + i));
        }
    }
};

NAVI_BOTH_SKINS(QuestionPage);

TEST_P(QuestionPage, FifteenQuestionsMakeThreePagesTheLastWithOneRow) {
    // Seven rows a page split 15 questions into 7 + 7 + 1, hence three pages with number 14 alone
    // on the last.
    Open(1, Questions(Range(15)));
    EXPECT_EQ(Text(kHeading), Gbk(706));
    EXPECT_EQ(Text(kPage), "1");
    EXPECT_EQ(Text(kPages), "3");
    ExpectRows({"问题0", "问题1", "问题2", "问题3", "问题4", "问题5", "问题6"});
    EXPECT_FALSE(Pressable(kPagePrev));
    EXPECT_TRUE(Pressable(kPageNext));
    ASSERT_TRUE(Tap(kPageNext));
    ASSERT_TRUE(Tap(kPageNext));
    EXPECT_EQ(Text(kPage), "3");
    ExpectRows({"问题14"});
    EXPECT_TRUE(Pressable(kPagePrev));
    EXPECT_FALSE(Pressable(kPageNext));
    // Stepping back from the nearly empty last page shows that the rows it blanked are filled and
    // enabled again.
    ASSERT_TRUE(Tap(kPagePrev));
    EXPECT_EQ(Text(kPage), "2");
    ExpectRows({"问题7", "问题8", "问题9", "问题10", "问题11", "问题12", "问题13"});
}

TEST_P(QuestionPage, FourteenQuestionsMakeTwoPages) {
    // An exact multiple of seven: 14 / 7 gives two full pages. A count that simply added one page
    // for a remainder would show an empty third one here.
    Open(0, Questions(Range(14)));
    EXPECT_EQ(Text(kHeading), Gbk(159));
    EXPECT_EQ(Text(kPages), "2");
    ASSERT_TRUE(Tap(kPageNext));
    ExpectRows({"问题7", "问题8", "问题9", "问题10", "问题11", "问题12", "问题13"});
    EXPECT_FALSE(Pressable(kPageNext));
}

TEST_P(QuestionPage, AGapInTheNumbersLeavesTheRestOfThePageEmpty) {
    // Number 2 is missing, so the rows end after question 1, and question 3 stays hidden although
    // the file holds it.
    Open(1, Questions({0, 1, 3}));
    ExpectRows({"问题0", "问题1"});
    EXPECT_EQ(Text(kPages), "1");
    Tap(kRow0 + 2);   // disabled: a tap does nothing
    EXPECT_FALSE(FormShown(106));
    EXPECT_EQ(TopCell(), 76);
}

TEST_P(QuestionPage, ARowOpensItsAnswerWhosePagesStepAndReturnKeepsTheList) {
    Open(1, Questions(Range(15)));
    ASSERT_TRUE(Tap(kPageNext));
    // Row 1 on the second page is question 7 + 1 = 8, so the pop-up has to count in the list's
    // page and not just the row.
    ASSERT_TRUE(Tap(kRow0 + 1));
    ASSERT_TRUE(FormShown(106));
    EXPECT_EQ(Text(kQuestion), Gbk("问题8"));
    EXPECT_EQ(Text(kAnswer), Gbk("答案8甲"));
    EXPECT_EQ(Text(kAnswerPrev), Gbk(707));
    EXPECT_EQ(Text(kAnswerNext), Gbk(708));
    EXPECT_EQ(Text(kAnswerReturn), Gbk(47));
    EXPECT_EQ(Text(kAnswerMap), Gbk(48));
    EXPECT_FALSE(Pressable(kAnswerPrev));
    EXPECT_TRUE(Pressable(kAnswerNext));
    ASSERT_TRUE(Tap(kAnswerNext));
    EXPECT_EQ(Text(kAnswer), Gbk("答案8乙"));
    EXPECT_TRUE(Pressable(kAnswerPrev));
    EXPECT_FALSE(Pressable(kAnswerNext));
    ASSERT_TRUE(Tap(kAnswerPrev));
    EXPECT_EQ(Text(kAnswer), Gbk("答案8甲"));

    // Return closes the pop-up alone. The list stays on page 2, which is why row 0 opens question
    // 7 next and not question 0.
    ASSERT_TRUE(Tap(kAnswerReturn));
    EXPECT_FALSE(FormShown(106));
    EXPECT_TRUE(FormShown(105));
    EXPECT_EQ(TopCell(), 76);
    EXPECT_EQ(Text(kPage), "2");

    ASSERT_TRUE(Tap(kRow0));
    ASSERT_TRUE(FormShown(106));
    EXPECT_EQ(Text(kQuestion), Gbk("问题7"));
    // The map button leaves both the pop-up and the list, ending on cell 2.
    ASSERT_TRUE(Tap(kAnswerMap));
    EXPECT_EQ(TopCell(), 2);
    EXPECT_FALSE(FormShown(106));
}

TEST_P(QuestionPage, AQuestionWithoutPagesShowsAnEmptyAnswer) {
    // Two ways to have no answer text: question 0 has no page at all, question 1 has a page
    // without an item. Both still count as questions and open the pop-up.
    Open(1, "<Title id=\"0\" s=\"Q\"/><Title id=\"1\" s=\"R\"><Page/></Title>");
    ASSERT_TRUE(Tap(kRow0));
    ASSERT_TRUE(FormShown(106));
    EXPECT_EQ(Text(kQuestion), "Q");
    EXPECT_EQ(Text(kAnswer), "");
    EXPECT_FALSE(Pressable(kAnswerPrev));
    EXPECT_FALSE(Pressable(kAnswerNext));
    ASSERT_TRUE(Tap(kAnswerReturn));
    ASSERT_TRUE(Tap(kRow0 + 1));
    EXPECT_EQ(Text(kAnswer), "");
}

TEST_P(QuestionPage, ReturnLeavesAndTheHelpMenuOpensTheQuestions) {
    Open(1, Questions(Range(3)));
    ASSERT_TRUE(Tap(kReturn));
    EXPECT_EQ(Depth(), 0u);
    // The test home still holds the file written by Open, so the way through the help menu must
    // list the same three questions.
    ASSERT_TRUE(OpenCell(73));
    ASSERT_TRUE(Tap(0x66000008));
    EXPECT_EQ(TopCell(), 76);
    EXPECT_EQ(Text(kHeading), Gbk(706));
    ExpectRows({"问题0", "问题1", "问题2"});
    ASSERT_TRUE(Tap(kGoToMap));
    EXPECT_EQ(TopCell(), 2);
}

TEST_P(QuestionPage, ADamagedOrHostileFileShowsNoQuestion) {
    // Nine questions would fill two pages, so anything kept from a damaged file would show in the
    // rows or the page count.
    const std::string good = Questions(Range(9));
    std::string deep = "<Title id=\"0\" s=\"x\">";
    for (int i = 0; i < 50000; ++i) deep += "<Page>";
    // The last 18 bytes of the good file are its closing quote, slash and tags, so a cut of 20
    // also takes two of the three bytes of the last 乙. The oversized file is well formed, with a
    // comment of 1,126,400 dashes, so its size alone is the reason to refuse it.
    const std::vector<BrokenFile> files = {
        {"missing", ""},
        {"truncated", good.substr(0, good.size() - 20)},
        {"nested deep", deep},
        {"larger than a page file may be", good + "<!--" + std::string(1100 * 1024, '-') + "-->"},
    };
    for (const BrokenFile& f : files) {
        SCOPED_TRACE(f.what);
        // Removes the previous case's file, since a case with empty bytes writes none and must
        // find none.
        std::remove((Home() + "/QuestionAnswer.xml").c_str());
        // Each case has to add exactly one report, whatever the count was before it.
        const size_t before = Reports();
        UILib_Common::Instance().AnswerPage = 1;
        if (!f.bytes.empty()) Write(Home() + "/QuestionAnswer.xml", f.bytes);
        ASSERT_TRUE(OpenCell(76));
        ExpectRows({});
        EXPECT_EQ(Text(kPage), "1");
        EXPECT_EQ(Text(kPages), "0");
        EXPECT_FALSE(Pressable(kPagePrev));
        EXPECT_FALSE(Pressable(kPageNext));
        Tap(kPageNext);
        Tap(kRow0);
        EXPECT_FALSE(FormShown(106));
        EXPECT_EQ(Reports(), before + 1);
        CloseScreens();
    }
}

TEST_P(QuestionPage, OutOfRangeNumbersAreNoQuestionNumber) {
    // Question 0 is listed alone, because no entry has the number 1 and the valid 2 lies behind
    // that gap. An id wrongly read as 0 or 1 would change the rows.
    Open(1, "<Title id=\"0\" s=\"A\"/><Title id=\"99999999999999999999\" s=\"B\"/><Title id=\"x\" s=\"C\"/>"
            "<Title id=\"-1\" s=\"D\"/><Title id=\"2\" s=\"E\"/>");
    EXPECT_EQ(Text(kPages), "1");
    ExpectRows({"A"});
}
