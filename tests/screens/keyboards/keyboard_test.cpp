// The keyboards: text model, edit hand-back, search hand-off, key grids, handwriting.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Cell/Base/Cell_Keyboard.h"
#include "Cell/CellController.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_SearchMgr.h"
#include "Source/Proxy/UserData.h"
#include "tests/screens/keyboards/KeyboardScreens.h"

namespace {

// kHwChar counts digits first and then capitals, so +1 is "1", +11 is "B" and +25 is "P".
// kHwLetter is kHwChar + 10, the place of "A", so an offset from it is the letter's index in the
// alphabet.
constexpr uint32_t kHwDelete = 0x811641, kHwOk = 0x811643, kHwChar = 0x811646, kHwLetter = 0x811650;
// The top byte of a control id is the number of its form: 0x4E is form 78, the bar of a search,
// and 0x53 below is form 83, the bar of an edit.
constexpr uint32_t kSearchEdit = 0x4E000003, kSearch = 0x4E000006, kDelete = 0x4E000005;
constexpr uint32_t kEditBox = 0x53000000, kEditOk = 0x53000002;

}  // namespace

// Tests either call Open for a search or OpenEdit for an edit, then drive the keyboard by taps and
// by hardware key messages. The texts and modes are reset in the base SetUp, so a test sets only
// what differs.
class Keyboards : public KeyboardScreens {
protected:
    // The message goes in without touching an on-screen key, so it also reaches the keyboard when
    // that key is disabled. Pumping here lets the caller check the result at once.
    void Press(uint32_t hardwareKey) {
        PostUI(hardwareKey);
        Pump();
    }
    // The characters of a GBK text as the keyboards split them.
    static std::vector<std::string> Chars(const UIString& text) {
        std::vector<std::string> out;
        // A byte offset, since a GBK character takes one or two bytes. NextChar moves it on, and
        // that is what ends the loop.
        size_t at = 0;
        while (at < text.length()) out.push_back(UILib_KeyBoard::NextChar(text.c_str(), &at).c_str());
        return out;
    }
    // An empty result means either no library or nothing that can follow, so callers assert the
    // library first where the difference matters.
    std::string NextChars(UILib_SearchBase* library) {
        UIString next;
        if (library) library->GetNextLetters(next);
        return next.c_str();
    }
};

NAVI_BOTH_SKINS(Keyboards);

TEST_P(Keyboards, AnEditedTextComesBackOnOkAndIsUntouchedOnBack) {
    for (uint32_t kind = 1; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        for (bool ok : {true, false}) {
            ASSERT_TRUE(OpenEdit(14, kind, "AB"));
            // Title and hint both follow the kind: kind 1 expects texts 213 and 220, kind 4
            // expects 216 and 223.
            EXPECT_EQ(Text(0x0E000003), Gbk(static_cast<int32_t>(212 + kind)));
            EXPECT_EQ(Box(kEditBox)->GetHintText().c_str(), Gbk(static_cast<int32_t>(219 + kind)));
            EXPECT_TRUE(FormShown(83));
            EXPECT_FALSE(FormShown(78));
            EXPECT_EQ(BoxText(kEditBox), "AB");
            Press(kHwChar + 12);   // "C"
            EXPECT_EQ(BoxText(kEditBox), "ABC");
            ASSERT_TRUE(Tap(ok ? kEditOk : 0x0E000001));
            EXPECT_EQ(TopCell(), OPENER);
            // OpenEdit stored "AB" before the keyboard opened. Finding it unchanged after Back
            // shows that typing alone does not write to the shared text; OK does.
            EXPECT_STREQ(UILib_KeyBoard::Instance().GetInputText().c_str(), ok ? "ABC" : "AB");
            UILib_KeyBoard::Instance().SetInputText("");
        }
    }
}

TEST_P(Keyboards, TypingStopsAtTwentyCharactersAndDeleteAtTheStartDoesNothing) {
    ASSERT_TRUE(OpenEdit(14, 1, ""));
    // One press more than the limit: the 21st must be dropped without replacing or shifting
    // anything.
    for (int i = 0; i < 21; ++i) Press(kHwChar + 1);
    EXPECT_EQ(Keyboard()->GetSegmentCount(), 20u);
    EXPECT_EQ(BoxText(kEditBox), std::string(20, '1'));
    // The limit applies to the present length, not to the keys pressed so far: 20 goes down to 19,
    // and the next key is accepted again.
    Press(kHwDelete);
    Press(kHwChar + 2);
    EXPECT_EQ(BoxText(kEditBox), std::string(19, '1') + "2");
    // The caret put at the start of the text: kept there, delete does nothing.
    UIComponent* box = Control(kEditBox);
    // Where a touch puts the caret depends on the drawn glyphs, so the taps move right a pixel at
    // a time until the caret reads 0, for at most 25 tries.
    for (int x = box->GetLeft() + 5; x < box->GetLeft() + 30 && Keyboard()->GetCaret() != 0; ++x)
        TapAt(x, box->GetTop() + box->GetHeight() / 2);
    EXPECT_EQ(Keyboard()->GetCaret(), 0u);
    // Twenty characters are still there, so it is the caret position that disables the button. The
    // hardware key is then pressed because it does not depend on the button's state.
    EXPECT_FALSE(Pressable(0x53000001));
    Press(kHwDelete);
    EXPECT_EQ(Keyboard()->GetSegmentCount(), 20u);
}

TEST_P(Keyboards, AKeyTypedWithTheCaretInsideTheTextGoesThereAndTheCaretStaysAfterIt) {
    ASSERT_TRUE(OpenEdit(14, 1, "AC"));
    UIComponent* box = Control(kEditBox);
    // Between "A" and "C": the caret nearest a touch a little right of the first letter.
    for (int x = box->GetLeft() + 5; x < box->GetLeft() + 60 && Keyboard()->GetCaret() != 1; ++x)
        TapAt(x, box->GetTop() + box->GetHeight() / 2);
    // The search above may run out without reaching position 1, and a letter typed elsewhere would
    // make the checks below meaningless.
    ASSERT_EQ(Keyboard()->GetCaret(), 1u);
    Press(kHwChar + 11);   // "B"
    EXPECT_EQ(BoxText(kEditBox), "ABC");
    // The caret moves from 1 to 2, just behind the new "B", and not to the end of the text at 3.
    EXPECT_EQ(Caret(kEditBox), 2u);
    ASSERT_TRUE(Tap(kEditOk));
    EXPECT_STREQ(UILib_KeyBoard::Instance().GetInputText().c_str(), "ABC");
}

TEST_P(Keyboards, TheDigitPadEditsANumberWithElevenKeys) {
    ASSERT_TRUE(OpenEdit(16, 3, ""));
    EXPECT_EQ(Text(0x0C000002), Gbk(215));
    // The grid has 36 cells, but only the first eleven work here: the digits at 0 to 9 and "-" at
    // 10. A cell beyond them, such as 0x11, must have no label either.
    for (uint32_t i = 0; i < 36; ++i) EXPECT_EQ(Pressable(0x0C020000 + i), i < 11) << i;
    EXPECT_EQ(Text(0x0C02000A), "-");
    EXPECT_EQ(Text(0x0C020011), "");
    EXPECT_TRUE(Pressable(kEditOk));   // a number may be emptied
    ASSERT_TRUE(Tap(0x0C020001));
    ASSERT_TRUE(Tap(0x0C02000A));
    ASSERT_TRUE(Tap(0x0C020009));
    EXPECT_EQ(BoxText(kEditBox), "1-9");
    ASSERT_TRUE(Tap(0x53000001));
    ASSERT_TRUE(Tap(kEditOk));
    // Delete took the "9" from "1-9". OK accepts what is left even though it ends in a dash.
    EXPECT_STREQ(UILib_KeyBoard::Instance().GetInputText().c_str(), "1-");
}

TEST_P(Keyboards, TheSymbolPagesFollowTheHardwareKeys) {
    ASSERT_TRUE(OpenEdit(14, 1, ""));
    // Cells 0x18 and 0x19 turn the pages back and forward, so the first is disabled on page 0 and
    // the second on the last page.
    EXPECT_FALSE(Pressable(0x0E020018));
    Press(kHwChar + 25);   // "P" is on page 1
    // A page holds 24 characters. Page 0 takes the ten digits and "A" to "N", so page 1 starts at
    // "O" and, after "Z", runs on to "l".
    EXPECT_EQ(Text(0x0E020000), "O");
    EXPECT_EQ(BoxText(kEditBox), "P");
    ASSERT_TRUE(Tap(0x0E020019));
    EXPECT_EQ(Text(0x0E020000), "m");
    EXPECT_FALSE(Pressable(0x0E020019));
    // The last page has only "m" to "z" left, 14 characters, and its other ten cells must be
    // disabled.
    for (uint32_t i = 0; i < 24; ++i) EXPECT_EQ(Pressable(0x0E020000 + i), i < 14) << i;
    Press(kHwChar + 5);   // "5" goes back to page 0
    EXPECT_EQ(Text(0x0E020000), "0");
    EXPECT_EQ(BoxText(kEditBox), "P5");
}

TEST_P(Keyboards, TheInitialsKeepOnlyTheLettersThatContinueANameAndSearchFromTwo) {
    UILib_KeyBoard::Instance().SetInputMode(3);
    ASSERT_TRUE(Open(15));
    UILib_SearchBase* library = Keyboard()->GetLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->GetLibraryId(), 9);
    // The letters the library can continue with are the reference for the grid: a key must be
    // enabled exactly when its letter occurs in this string.
    const std::string first = NextChars(library);
    ASSERT_FALSE(first.empty()) << "the small map offers initials";
    for (uint32_t i = 0; i < 26; ++i)
        EXPECT_EQ(Pressable(0x0B020000 + i), first.find(static_cast<char>('A' + i)) != std::string::npos) << i;
    const char a = first[0];
    ASSERT_TRUE(Tap(0x0B020000 + static_cast<uint32_t>(a - 'A')));
    EXPECT_EQ(BoxText(kSearchEdit), std::string(1, a));
    // One initial is not enough to search; the button needs two.
    EXPECT_FALSE(Pressable(kSearch));
    const std::string second = NextChars(library);
    for (uint32_t i = 0; i < 26; ++i)
        EXPECT_EQ(Pressable(0x0B020000 + i), second.find(static_cast<char>('A' + i)) != std::string::npos) << i;
    // A hardware letter the filter disables is typed as the key would be; nothing then continues.
    Press(kHwLetter + 25);
    EXPECT_TRUE(Pressable(kSearch));
    Press(kHwDelete);
    EXPECT_EQ(BoxText(kSearchEdit), std::string(1, a));
    // A second key can be tapped only if some name in the map goes on after the first letter.
    if (!second.empty()) {
        ASSERT_TRUE(Tap(0x0B020000 + static_cast<uint32_t>(second[0] - 'A')));
        EXPECT_TRUE(Pressable(kSearch));
        ASSERT_TRUE(Tap(kSearch));
        // Initials have their own result list and their own text: cell 27 and InitialsText, where
        // a name search uses cell 26 and NameText.
        EXPECT_EQ(TopCell(), 27);
        EXPECT_EQ(std::string(UILib_KeyBoard::Instance().InitialsText.c_str()), std::string(1, a) + second[0]);
    }
}

TEST_P(Keyboards, PinyinLettersBuildASyllableWhoseCharactersGoToTheSearch) {
    ASSERT_TRUE(Open(13));
    // Keys 8, 20 and 21 are "i", "u" and "v", which begin no pinyin syllable, so they are disabled
    // while no letter is typed.
    for (uint32_t i = 0; i < 26; ++i) EXPECT_EQ(Pressable(0x0D020000 + i), i != 8 && i != 20 && i != 21) << i;
    ASSERT_TRUE(Tap(0x0D020000 + ('z' - 'a')));
    ASSERT_TRUE(Tap(0x0D020000 + ('h' - 'a')));
    UIStringList syllables;
    // One call gives both references: the letters that may follow "zh", for the keys, and the
    // syllables, for the candidate bar.
    const UIString after = UILib_KeyBoard::Instance().GetNextLetters("zh", &syllables);
    for (uint32_t i = 0; i < 26; ++i)
        EXPECT_EQ(Pressable(0x0D020000 + i), after.find(std::string(1, static_cast<char>('a' + i)).c_str()) != UIString::npos);
    ASSERT_FALSE(syllables.empty());
    EXPECT_EQ(Text(0x0D010001), syllables[0].c_str());
    EXPECT_TRUE(Pressable(kDelete));   // letters typed, text still empty
    // "zhong": its characters fill the bar, the letter keys start again.
    const std::string zhong = "zhong";
    size_t k = 0;
    while (k < syllables.size() && syllables[k] != zhong.c_str()) ++k;
    // Stops the test if the syllable is not in the list; the index would otherwise point past the
    // end and the paging would go wrong.
    ASSERT_LT(k, syllables.size());
    // The bar shows six candidates a page. With k at 8, one tap on the next-page cell leaves k at
    // 2, the third cell of the second page.
    while (k >= 6) {
        ASSERT_TRUE(Tap(0x0D010007));
        k -= 6;
    }
    ASSERT_TRUE(Tap(0x0D010001 + static_cast<uint32_t>(k)));
    const std::vector<std::string> chars = Chars(UILib_KeyBoard::Instance().GetPinyinCandidates("zhong"));
    ASSERT_FALSE(chars.empty());
    EXPECT_EQ(Text(0x0D010001), chars[0]);
    for (uint32_t i = 0; i < 26; ++i) EXPECT_EQ(Pressable(0x0D020000 + i), i != 8 && i != 20 && i != 21) << i;
    ASSERT_TRUE(Tap(0x0D010001));
    EXPECT_EQ(BoxText(kSearchEdit), chars[0]);
    UILib_SearchBase* library = Keyboard()->GetLibrary();
    ASSERT_NE(library, nullptr);
    UIString keyword;
    // The chosen character must have reached the library as its keyword, since the candidates
    // checked next come from there.
    library->GetKeyword(keyword);
    EXPECT_FALSE(keyword.empty());
    const std::vector<std::string> next = Chars(UIString(NextChars(library).c_str()));
    // After a character is taken, the bar offers what can follow it in the map's names, or an
    // empty cell if nothing does.
    EXPECT_EQ(Text(0x0D010001), next.empty() ? "" : next[0]);
    // A letter, then delete: the library's next characters come back.
    ASSERT_TRUE(Tap(0x0D020000));
    // Delete takes the typed letter first and leaves the character in the text, as NameText still
    // holding chars[0] at the end confirms.
    Press(kHwDelete);
    EXPECT_EQ(Text(0x0D010001), next.empty() ? "" : next[0]);
    ASSERT_TRUE(Tap(kSearch));
    EXPECT_EQ(TopCell(), 26);
    EXPECT_EQ(std::string(UILib_KeyBoard::Instance().NameText.c_str()), chars[0]);
}

TEST_P(Keyboards, PinyinCellsPastTheLastSyllableShowNeitherCandidateNorLetters) {
    ASSERT_TRUE(Open(13));
    for (char c : std::string("zho")) ASSERT_TRUE(Tap(0x0D020000 + static_cast<uint32_t>(c - 'a')));
    UIStringList syllables;
    UILib_KeyBoard::Instance().GetNextLetters("zho", &syllables);
    ASSERT_GT(syllables.size(), 0u);
    ASSERT_LT(syllables.size(), 6u);   // the bar's page has empty cells
    for (uint32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        Button* cell = Control(0x0D010001 + i)->AsButton();
        ASSERT_NE(cell, nullptr);
        const bool candidate = i < syllables.size();
        EXPECT_EQ(Text(0x0D010001 + i), candidate ? syllables[i].c_str() : "");
        // The second text repeats the letters typed so far. An empty cell must lose it as well as
        // its candidate.
        EXPECT_STREQ(cell->GetSecondText().c_str(), candidate ? "zho" : "");
        EXPECT_EQ(Pressable(0x0D010001 + i), candidate);
    }
}

TEST_P(Keyboards, SwitchingModesCarriesTheNameTextAndKeepsTheInitialsApart) {
    ASSERT_TRUE(Open(14));
    Press(kHwChar + 1);
    Press(kHwChar + 2);
    EXPECT_EQ(BoxText(kSearchEdit), "12");
    ASSERT_TRUE(Tap(0x0E000002));
    ASSERT_TRUE(FormShown(76));
    EXPECT_EQ(Text(0x4C000001), Gbk(55));
    ASSERT_TRUE(Tap(0x4C000002));   // the same mode only closes the menu
    EXPECT_EQ(TopCell(), 14);
    EXPECT_FALSE(FormShown(76));
    ASSERT_TRUE(Tap(0x0E000002));
    ASSERT_TRUE(Tap(0x4C000001));
    ASSERT_EQ(TopCell(), 13);
    EXPECT_EQ(BoxText(kSearchEdit), "12");
    // The opener and one keyboard: switching replaces the keyboard instead of stacking another, so
    // a single Back returns to the opener.
    EXPECT_EQ(Depth(), 2u);
    ASSERT_TRUE(Tap(0x0D000002));
    ASSERT_TRUE(Tap(0x4C000003));
    ASSERT_EQ(TopCell(), 15);
    // The "12" belongs to the name text and must not appear among the initials. It is kept
    // meanwhile and returns with the pinyin keyboard below.
    EXPECT_EQ(BoxText(kSearchEdit), "");
    ASSERT_TRUE(Tap(0x0B000002));
    ASSERT_TRUE(Tap(0x4C000001));
    ASSERT_EQ(TopCell(), 13);
    EXPECT_EQ(BoxText(kSearchEdit), "12");
    EXPECT_EQ(UILib_KeyBoard::Instance().GetInputMode(), 1);
    // Leaving by Back keeps nothing.
    ASSERT_TRUE(Tap(0x0D000001));
    EXPECT_EQ(TopCell(), OPENER);
    EXPECT_TRUE(UILib_KeyBoard::Instance().NameText.empty());
}

// The input-mode menu marks the mode of the keyboard it was opened on, and only that one.
TEST_P(Keyboards, TheModeMenuFillsTheRadioOfTheModeInUse) {
    struct Case {
        int32_t cell;
        uint32_t modeButton, mode;
    };
    // Mode 0 belongs to none of these keyboards, so its radio must be empty in every round.
    const Case cases[] = {{13, 0x0D000002, 1}, {14, 0x0E000002, 2}, {15, 0x0B000002, 3}};
    const int32_t filled = ListImage(130, 0), empty = ListImage(131, 0);
    // If both images were the same, the comparisons below would pass whatever the menu marked.
    ASSERT_NE(filled, empty);
    for (const Case& c : cases) {
        ASSERT_TRUE(Open(c.cell)) << c.cell;
        ASSERT_TRUE(Tap(c.modeButton));
        ASSERT_TRUE(FormShown(76));
        for (uint32_t m = 0; m < 4; ++m)
            EXPECT_EQ(ShownIcon(0x4C000000 + m), m == c.mode ? filled : empty) << "keyboard " << c.cell << ", mode " << m;
        CloseScreens();
    }
}

TEST_P(Keyboards, TheSearchButtonOpensTheResultListOfTheSearchMode) {
    // Each row gives a search mode, the keyboard opened for it, the list that Search must open and
    // the library id expected behind the keyboard.
    struct Case {
        int32_t searchMode, keyboard, list, library;
    } cases[] = {{0, 14, 26, 8}, {3, 14, 26, 8}, {18, 14, 33, 18}, {19, 14, 33, 18}, {20, 19, 35, 20}, {25, 14, 86, 26},
                 {26, 14, 86, 26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.searchMode);
        UILib_Status::Instance().SearchMode = c.searchMode;
        ASSERT_TRUE(Open(c.keyboard));
        ASSERT_NE(Keyboard()->GetLibrary(), nullptr);
        EXPECT_EQ(Keyboard()->GetLibrary()->GetLibraryId(), c.library);
        EXPECT_FALSE(Pressable(kSearch));
        Press(kHwOk);   // nothing with an empty text
        EXPECT_EQ(TopCell(), c.keyboard);
        Press(kHwChar + 1);
        ASSERT_TRUE(Tap(kSearch));
        EXPECT_EQ(TopCell(), c.list);
        EXPECT_STREQ(UILib_KeyBoard::Instance().NameText.c_str(), "1");
        const bool others = c.searchMode < 18;
        CloseScreens();
        // Set again because the program may change the value: 26 ends up as 25.
        UILib_Status::Instance().SearchMode = c.searchMode;
        ASSERT_TRUE(Open(c.keyboard));
        EXPECT_EQ(Visible(0x4E000007), others);
        EXPECT_EQ(Visible(0x4E000000), others);
        // In mode 20 this control stays on the bar but is disabled and shows a fixed text.
        EXPECT_EQ(Pressable(0x4E000001), c.searchMode != 20);
        if (c.searchMode == 20) {
            EXPECT_EQ(Text(0x4E000001), Gbk(200));
        }
        CloseScreens();
    }
    EXPECT_EQ(UILib_Status::Instance().SearchMode, 25);   // 26 is kept normalised
}

TEST_P(Keyboards, OkOfAnEditOpenedForANearbyKeywordOpensTheNearbyList) {
    // The first three values and savedRoute are the state before OK; top is the screen expected
    // after it. A below of -1 leaves the depth unchecked. Rows two and four share the return cell
    // 29 but differ in keywordState, 1 against 2, and only the former opens the list.
    struct Case {
        uint8_t succor;
        int32_t nearbyReturn, keywordState;
        uint8_t savedRoute;
        int32_t top, below;
    } cases[] = {{1, 92, 0, 0, 29, 83}, {0, 29, 1, 0, 29, 23}, {0, 92, 2, 1, 47, -1}, {0, 29, 2, 0, OPENER, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        UILib_Common& common = UILib_Common::Instance();
        common.TrafficSuccor = c.succor;
        common.KeyboardReturn = c.nearbyReturn;
        common.NearbyMode = c.keywordState;
        UILib_Status::Instance().SavedRouteEdit = c.savedRoute;
        ASSERT_TRUE(OpenEdit(16, 4, "7"));
        ASSERT_TRUE(Tap(kEditOk));
        EXPECT_EQ(TopCell(), c.top);
        if (c.below >= 0) {
            ASSERT_EQ(Depth(), 2u);
        }
        CloseScreens();
        common.TrafficSuccor = 0;
        UILib_Status::Instance().SavedRouteEdit = 0;
    }
}

TEST_P(Keyboards, TheListPopupOffersRecentWordsAndAreasAndMoreOpensTheAreaSelection) {
    const uint32_t area = 0x11010000;
    // The remembered searches outlast the test, so the whole block is copied before a word is
    // added.
    const SearchStateBlock saved = UILib_SearchBase::GetSearchState();
    ASSERT_EQ(UILib_SearchBase::RememberSearch(&area, nullptr, nullptr, UIString("\xB7\xB9\xB5\xEA"), UIString(),
                                               UIString()),
              0);
    ASSERT_TRUE(Open(14));
    ASSERT_TRUE(Pressable(0x4E000004));
    ASSERT_TRUE(Tap(0x4E000004));
    ASSERT_TRUE(FormShown(75));
    EXPECT_EQ(Text(0x4B000000), "\xB7\xB9\xB5\xEA");
    // The single remembered word fills the first row, and rows without a word must not be
    // pressable.
    EXPECT_FALSE(Pressable(0x4B000001));
    ASSERT_TRUE(Tap(0x4B000000));
    EXPECT_FALSE(FormShown(75));
    EXPECT_EQ(BoxText(kSearchEdit), "\xB7\xB9\xB5\xEA");
    // The word is four bytes long but counts as two characters, so a picked word is split just
    // like typed text.
    EXPECT_EQ(Keyboard()->GetSegmentCount(), 2u);
    // The same form 75 serves both popups; this button fills it with areas instead of recent
    // words.
    ASSERT_TRUE(Tap(0x4E000002));
    ASSERT_TRUE(FormShown(75));
    EXPECT_EQ(Text(0x4B000004), Gbk(232));
    EXPECT_EQ(Pressable(0x4B000000), !Text(0x4B000000).empty());   // a code without a name is not offered
    ASSERT_TRUE(Tap(0x4B000004));
    EXPECT_EQ(TopCell(), 8);
    // The area selection is opened with the keyboard's cell noted as the one to return to.
    EXPECT_EQ(UILib_Common::Instance().GetReturnCell(), 14);
    // The recent inputs as they were, for the next test.
    ASSERT_EQ(PIF_SaveSearchState(&saved, sizeof saved), 0);
    UILib_SearchBase::InitSearchState();
}
