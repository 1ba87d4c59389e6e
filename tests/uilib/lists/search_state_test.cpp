// The remembered search inputs, kept in the engine database.
#include "tests/uilib/lists/ListsTestEnv.h"

namespace {

using SearchState = ListsTest;

SearchStateBlock StoredState() {
    SearchStateBlock block;
    memset(&block, 0xEE, sizeof block);
    EXPECT_EQ(PIF_LoadSearchState(&block, sizeof block), 0);
    return block;
}

TEST_F(SearchState, FirstStartStoresTheDefaultsAtOnce) {
    ASSERT_EQ(UILib_SearchBase::InitSearchState(), 0);
    SearchStateBlock s = StoredState();
    EXPECT_EQ(s.areaCount, 16);
    EXPECT_EQ(s.areas[0], 0x11000000u);
    EXPECT_EQ(s.areas[15], 0x22010000u);
    EXPECT_EQ(s.areaCode, 0x11000000u);
    EXPECT_EQ(s.categoryCode, 0x2180);
    EXPECT_EQ(s.dealerCode, 1);
    EXPECT_EQ(s.keywordCount + s.text2Count + s.codeCount + s.categoryCount, 0);
    EXPECT_EQ(UILib_SearchBase::GetStateCodeCount(), 16);
    EXPECT_EQ(UILib_SearchBase::GetStateCode(16), -1);
    EXPECT_EQ(UILib_SearchBase::GetStateCategoryAt(0), 0xFFFF);
    EXPECT_TRUE(UILib_SearchBase::GetStateKeyword(0).empty());
}

TEST_F(SearchState, RecentListsMoveRepeatsToTheFrontAndDropTheOldest) {
    ASSERT_EQ(UILib_SearchBase::InitSearchState(), 0);
    for (const char* word : {"one", "two", "three", "four", "five"})
        ASSERT_EQ(UILib_SearchBase::RememberSearch(nullptr, nullptr, nullptr, word, "", ""), 0);
    // Newest first: "two" is entry 3 of five.
    ASSERT_EQ(UILib_SearchBase::GetStateKeyword(3), UIString("two"));
    ASSERT_EQ(UILib_SearchBase::RememberSearch(nullptr, nullptr, nullptr, "two", "", ""), 0);
    EXPECT_EQ(UILib_SearchBase::GetStateKeywordCount(), 5);
    EXPECT_EQ(UILib_SearchBase::GetStateKeyword(0), UIString("two"));
    EXPECT_EQ(UILib_SearchBase::GetStateKeyword(1), UIString("five"));
    EXPECT_EQ(UILib_SearchBase::GetStateKeyword(4), UIString("one"));
    ASSERT_EQ(UILib_SearchBase::RememberSearch(nullptr, nullptr, nullptr, "six", "", ""), 0);
    EXPECT_EQ(UILib_SearchBase::GetStateKeywordCount(), 5);
    EXPECT_EQ(UILib_SearchBase::GetStateKeyword(0), UIString("six"));
    EXPECT_EQ(UILib_SearchBase::GetStateKeyword(4), UIString("three"));

    // Codes: an area already listed moves to the front without a new entry.
    const uint32_t area = 0x44030000;
    const uint16_t category = 0x3080, dealer = 7;
    ASSERT_EQ(UILib_SearchBase::RememberSearch(&area, &category, &dealer, "", "second road", "ABC123XYZ"), 0);
    EXPECT_EQ(UILib_SearchBase::GetStateCodeCount(), 16);
    EXPECT_EQ(UILib_SearchBase::GetStateCode(0), static_cast<int32_t>(area));
    EXPECT_EQ(UILib_SearchBase::GetStateCode(1), 0x11000000);
    EXPECT_EQ(UILib_SearchBase::GetStateCode(4), 0x50000000);
    EXPECT_EQ(UILib_SearchBase::GetStateAreaCode(), area);
    EXPECT_EQ(UILib_SearchBase::GetStateCategoryAt(0), category);
    EXPECT_EQ(UILib_SearchBase::GetStateDealerCode(), dealer);
    EXPECT_EQ(UILib_SearchBase::GetStateText2(0), UIString("second road"));
    EXPECT_EQ(UILib_SearchBase::GetStateName(0), UIString("ABC123XYZ"));

    // Stored at once, and read back as it was at the next start.
    SearchStateBlock s = StoredState();
    EXPECT_EQ(memcmp(&s, &UILib_SearchBase::GetSearchState(), sizeof s), 0);
}

TEST_F(SearchState, ClearingTheHistoryKeepsAreasAndCategories) {
    ASSERT_EQ(UILib_SearchBase::InitSearchState(), 0);
    const uint16_t category = 0x3080;
    ASSERT_EQ(UILib_SearchBase::RememberSearch(nullptr, &category, nullptr, "word", "road", "CODE00001"), 0);
    ASSERT_EQ(UILib_SearchBase::ClearSearchHistory(), 0);
    SearchStateBlock s = StoredState();
    EXPECT_EQ(s.keywordCount + s.text2Count + s.codeCount, 0);
    EXPECT_EQ(s.keywords[0][0] + s.texts2[0][0] + s.codes[0][0], 0);
    EXPECT_EQ(s.areaCount, 16);
    EXPECT_EQ(s.categoryCount, 1);
    EXPECT_EQ(s.categories[0], category);
}

// A stored block whose counts run past their lists (written by something else) is read
// with the counts cut to the lists' places.
TEST_F(SearchState, CountsPastTheListsAreCut) {
    SearchStateBlock bad;
    memset(&bad, 0, sizeof bad);
    bad.areaCount = 200;
    bad.keywordCount = 9;
    ASSERT_EQ(PIF_SaveSearchState(&bad, sizeof bad), 0);
    ASSERT_EQ(UILib_SearchBase::InitSearchState(), 0);
    EXPECT_EQ(UILib_SearchBase::GetStateCodeCount(), 16);
    EXPECT_EQ(UILib_SearchBase::GetStateKeywordCount(), 5);
    ASSERT_EQ(UILib_SearchBase::RememberSearch(nullptr, nullptr, nullptr, "new", "", ""), 0);
    EXPECT_EQ(UILib_SearchBase::GetStateKeyword(0), UIString("new"));
}

// A place handed to a library stays in its condition for the next screen; a text that fills its
// 100 bytes is ended inside them, before a character that would not fit whole.
TEST_F(SearchState, APlaceHandedToALibraryIsKeptWithItsTextEndedOnACharacter) {
    UILib_SearchBase* library = UILib_SearchMgr::Instance().GetLibrary(14);
    ASSERT_NE(library, nullptr);
    NamedCodeCondition named = {0x44030000, "", 7};
    std::memcpy(named.name, "\xC9\xEE\xDB\xDA", 5);
    library->SetNamedCodeCondition(named);
    WordsTextCondition words = {{1, 2, 3}, ""};
    std::memset(words.text, 'a', 2);
    std::memset(words.text + 2, '\xD6', sizeof words.text - 2);   // two letters, then characters to the end
    library->SetWordsTextCondition(words);

    NamedCodeCondition namedBack = {};
    library->GetNamedCodeCondition(&namedBack);
    EXPECT_EQ(namedBack.code, 0x44030000u);
    EXPECT_STREQ(namedBack.name, "\xC9\xEE\xDB\xDA");
    EXPECT_EQ(namedBack.extra, 7u);
    WordsTextCondition wordsBack = {};
    library->GetWordsTextCondition(&wordsBack);
    EXPECT_EQ(wordsBack.words[0], 1u);
    EXPECT_EQ(wordsBack.words[2], 3u);
    EXPECT_EQ(std::strlen(wordsBack.text), 98u);   // "aa" and 48 characters: the 49th would not fit
    library->GetWordsTextCondition(nullptr);   // nothing to write to: nothing happens
}

}  // namespace
