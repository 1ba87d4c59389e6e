// The handwriting keyboard: strokes on the pad, the recognition half a second after the
// last one, the provisional first candidate and its replacement, the recogniser's lifetime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Cell/Search/Cell_KeyboardHand.h"
#include "Form/FormManager.h"
#include "platform/gfx/GFX.h"
#include "platform/engines/HZRecog.h"
#include "tests/screens/keyboards/KeyboardScreens.h"
#include "tools/skinc/DesignCheck.h"

namespace {

constexpr uint32_t kPad = 0x32000004, kCand = 0x32010001, kBarEdit = 0x4F000003, kBarSearch = 0x4F000006;
const char kTen[] = "\xCA\xAE";   // 十

typedef std::vector<std::pair<int, int>> Polyline;

}  // namespace

class Handwriting : public KeyboardScreens {
protected:
    // A stroke as a finger draws it on the pad, in pad coordinates (0 to 400, 0 to 264).
    void Stroke(const Polyline& s) {
        UIComponent* pad = Control(kPad);
        const int x0 = pad->GetLeft(), y0 = pad->GetTop();
        PenDown(x0 + s[0].first, y0 + s[0].second);
        for (size_t i = 0; i + 1 < s.size(); ++i) {
            const double dx = s[i + 1].first - s[i].first, dy = s[i + 1].second - s[i].second;
            const int steps = std::max(1, static_cast<int>(std::hypot(dx, dy) / 8));
            for (int k = 1; k <= steps; ++k)
                PenMove(x0 + static_cast<int>(s[i].first + dx * k / steps), y0 + static_cast<int>(s[i].second + dy * k / steps));
        }
        PenUp(x0 + s.back().first, y0 + s.back().second);
    }
    void WriteTen() {
        Stroke({{60, 130}, {340, 130}});
        Stroke({{200, 20}, {200, 250}});
    }
    std::vector<std::string> PageCandidates() {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < 10; ++i) out.push_back(Text(kCand + i));
        return out;
    }
    Cell_KeyboardHand* Hand() { return static_cast<Cell_KeyboardHand*>(Top()); }
};

NAVI_BOTH_SKINS(Handwriting);

TEST_P(Handwriting, AWrittenCharacterGoesIntoTheTextAndAnotherCandidateReplacesIt) {
    UILib_KeyBoard::Instance().SetInputMode(0);
    ASSERT_TRUE(Open(12));
    ASSERT_TRUE(UILib_KeyBoard::Instance().RecognizerReady);
    EXPECT_TRUE(FormShown(79));
    EXPECT_EQ(Text(0x32000002), Gbk(224));
    WriteTen();
    Tick(400);
    EXPECT_EQ(BoxText(kBarEdit), "") << "the finger has not rested 500 ms yet";
    Tick(200);
    const std::vector<std::string> page = PageCandidates();
    ASSERT_FALSE(page[0].empty());
    EXPECT_NE(std::find(page.begin(), page.end(), kTen), page.end());
    EXPECT_EQ(BoxText(kBarEdit), page[0]);
    EXPECT_EQ(Hand()->GetProvisional().c_str(), page[0]);
    ASSERT_FALSE(page[2].empty());
    ASSERT_TRUE(Tap(kCand + 2));
    EXPECT_EQ(BoxText(kBarEdit), page[2]);
    EXPECT_EQ(Hand()->GetSegmentCount(), 1u);
    // The next character: a pen down makes the last one final.
    WriteTen();
    Tick(600);
    const std::vector<std::string> second = PageCandidates();
    EXPECT_EQ(BoxText(kBarEdit), page[2] + second[0]);
    ASSERT_TRUE(Tap(kBarSearch));
    EXPECT_EQ(TopCell(), 26);
    EXPECT_EQ(std::string(UILib_KeyBoard::Instance().NameText.c_str()), page[2] + second[0]);
}

// The ink of a stroke stands out of the pad it is written on, by day and by night.
TEST_P(Handwriting, TheInkStandsOutOfThePad) {
    UILib_KeyBoard::Instance().SetInputMode(0);
    ASSERT_TRUE(Open(12));
    UIComponent* pad = Control(kPad);
    ASSERT_NE(pad, nullptr);
    const int x = pad->GetLeft() + 200, y = pad->GetTop() + 130;
    auto rgb = [this](int px, int py) {
        EXPECT_TRUE(Capture(Home() + "/pad.png"));   // the screen put together
        uint16_t p = 0;
        GFX_ReadScreenPixel(px, py, &p);
        const uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
        return (r * 255 / 31) << 16 | (g * 255 / 63) << 8 | (b * 255 / 31);
    };
    const uint32_t paper = rgb(x, y);
    // The finger still on the pad, past the point.
    PenDown(x - 140, y);
    for (int k = 1; k <= 35; ++k) PenMove(x - 140 + 8 * k, y);
    FormManager::GetInstance().RedrawAll();   // the stroke drawn onto the pad with the screen
    const uint32_t ink = rgb(x, y);
    PenUp(x + 140, y);
    EXPECT_GE(skinc::ContrastRatio(ink, paper), 3.0) << std::hex << "ink 0x" << ink << " on 0x" << paper;
}

TEST_P(Handwriting, TheRecogniserIsReleasedWhenTheScreenGoesUnlessStartUpLoadedIt) {
    UILib_KeyBoard::Instance().SetInputMode(0);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Open(12));
        EXPECT_TRUE(UILib_KeyBoard::Instance().RecognizerReady);
        ASSERT_TRUE(Tap(0x32000001));
        EXPECT_EQ(TopCell(), OPENER);
        EXPECT_FALSE(UILib_KeyBoard::Instance().RecognizerReady) << round;
        EXPECT_EQ(UILib_KeyBoard::Instance().ModelData, nullptr);
    }
}

TEST_P(Handwriting, TheTextAndCaretOfTheLetterKeyboardsComeAlong) {
    ASSERT_TRUE(OpenEdit(14, 1, "AB"));
    ASSERT_TRUE(Tap(0x0E000002));
    ASSERT_TRUE(Tap(0x4C000000));
    ASSERT_EQ(TopCell(), 12);
    EXPECT_TRUE(FormShown(84));
    EXPECT_EQ(BoxText(0x54000000), "AB");
    EXPECT_EQ(Caret(0x54000000), 2u);
    EXPECT_FALSE(Pressable(0x4C000003));   // no initials for an edit
    ASSERT_TRUE(Tap(0x32000002));
    EXPECT_FALSE(Pressable(0x4C000003));
    ASSERT_TRUE(Tap(0x4C000009));
    WriteTen();
    Tick(600);
    ASSERT_TRUE(Tap(0x54000002));
    EXPECT_EQ(TopCell(), OPENER);
    const std::string text = UILib_KeyBoard::Instance().GetInputText().c_str();
    EXPECT_EQ(text.substr(0, 2), "AB");
    EXPECT_GT(text.size(), 2u);
}

namespace {

// Answers in the recogniser's place: 大 and 人 for two strokes or more, nothing for one, so
// that the screen's handling is seen apart from what zinnia makes of the ink.
int32_t TwoCandidates(const uint16_t* strokes, uint16_t* result) {
    int ends = 0;
    for (int i = 0; i + 1 < 2000 && !(strokes[i] == 0xFFFF && strokes[i + 1] == 0xFFFF); i += 2)
        ends += strokes[i] == 0xFFFF;
    if (ends < 2) return 0;
    result[0] = 0x5927;   // 大
    result[1] = 0x4EBA;   // 人
    return 2;
}

struct AnswerInstead {
    explicit AnswerInstead(HZRecog_TestRecognizer r) { HZRecog_Test_SetRecognizer(r); }
    ~AnswerInstead() { HZRecog_Test_SetRecognizer(nullptr); }
};

const char kBig[] = "\xB4\xF3", kPerson[] = "\xC8\xCB";   // 大, 人

}  // namespace

TEST_P(Handwriting, WithTwentyCharactersARecognitionOffersCandidatesButTakesNone) {
    AnswerInstead answer(TwoCandidates);
    std::string full;
    for (int i = 0; i < 20; ++i) full += "\xD6\xD0";   // 中
    ASSERT_TRUE(OpenEdit(12, 1, full.c_str()));
    WriteTen();
    Tick(600);
    EXPECT_EQ(Text(kCand), kBig);
    EXPECT_EQ(Text(kCand + 1), kPerson);
    EXPECT_EQ(Hand()->GetProvisional().c_str(), std::string(kBig));
    EXPECT_EQ(BoxText(0x54000000), full);
    ASSERT_TRUE(Tap(kCand + 1));
    EXPECT_EQ(BoxText(0x54000000), full);
    EXPECT_EQ(Hand()->GetSegmentCount(), 20u);
}

TEST_P(Handwriting, AnEmptyRecognitionLeavesTextAndCandidatesAsTheyWere) {
    AnswerInstead answer(TwoCandidates);
    UILib_KeyBoard::Instance().SetInputMode(0);
    ASSERT_TRUE(OpenEdit(12, 1, ""));
    WriteTen();
    Tick(600);
    ASSERT_EQ(BoxText(0x54000000), kBig);
    Stroke({{60, 130}, {340, 130}});
    Tick(600);
    EXPECT_EQ(BoxText(0x54000000), kBig);
    EXPECT_EQ(Text(kCand), kBig);
    EXPECT_EQ(Text(kCand + 1), kPerson);
}

// A character written just before the text is handed on (search, OK, another keyboard) goes
// with it; one still being written when the screen goes is dropped with its strokes and
// never lands in the hidden keyboard's text.
TEST_P(Handwriting, TheCharacterWrittenLastIsFinishedBeforeTheTextIsHandedOn) {
    AnswerInstead answer(TwoCandidates);
    UILib_KeyBoard& kb = UILib_KeyBoard::Instance();
    kb.SetInputMode(0);
    UseCell(26, [] { return static_cast<Cell*>(new KeyboardStandIn); });
    ASSERT_TRUE(Open(12));
    WriteTen();
    Tick(600);
    ASSERT_EQ(BoxText(kBarEdit), kBig);
    // The second character, Search tapped before the finger has rested.
    WriteTen();
    ASSERT_TRUE(Tap(kBarSearch));
    ASSERT_EQ(TopCell(), 26);
    const std::string both = std::string(kBig) + kBig;
    EXPECT_EQ(std::string(kb.NameText.c_str()), both);
    Tick(600);
    PostUI(KeyboardStandIn::GO_BACK);
    Pump();
    ASSERT_EQ(TopCell(), 12);
    EXPECT_EQ(BoxText(kBarEdit), both) << "once, not again from a late recognition";

    // OK of an edit, and a switch to the pinyin keyboard, take the text with it.
    ASSERT_TRUE(OpenEdit(12, 1, kPerson));
    WriteTen();
    ASSERT_TRUE(Tap(0x54000002));
    EXPECT_EQ(TopCell(), OPENER);
    EXPECT_EQ(std::string(kb.GetInputText().c_str()), std::string(kPerson) + kBig);
    ASSERT_TRUE(OpenEdit(12, 1, kPerson));
    WriteTen();
    ASSERT_TRUE(Tap(0x32000002));
    ASSERT_TRUE(Tap(0x4C000001));
    ASSERT_EQ(TopCell(), 13);
    EXPECT_EQ(BoxText(0x53000000), std::string(kPerson) + kBig);

    // Back while writing: the strokes go with the screen; the next keyboard starts clean.
    UILib_Status::Instance().EditMode = 0;
    kb.SetInputMode(0);
    ASSERT_TRUE(Open(12));
    WriteTen();
    ASSERT_TRUE(Tap(0x32000001));
    ASSERT_EQ(TopCell(), OPENER);
    Tick(600);
    EXPECT_EQ(kb.StrokeCount, 0);
    ASSERT_TRUE(Open(12));
    Stroke({{60, 130}, {340, 130}});
    Tick(600);
    EXPECT_EQ(BoxText(kBarEdit), "") << "one stroke of its own, none left over";
}
