// Keyword searches: the keyword edited at a cursor, its candidates, the cache of one
// library id, and the places of the demo map found by a keyword typed character by character.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Lib/UILib_SearchByName.h"
#include "Lib/UILib_SearchByPoiR.h"
#include "Lib/UILib_SearchByRoadR.h"
#include "tests/uilib/search/SearchTestEnv.h"

namespace {

const char kFan[] = "\xB7\xB9";              // 饭
const char kFandian[] = "\xB7\xB9\xB5\xEA";  // 饭店
const uint32_t kBeijing = 0x11000000;

class KeywordTest : public SearchTest {
protected:
    template <class T>
    T* Fresh(int32_t id) {
        T* lib = Library<T>(id);
        lib->ClearKeyword();
        return lib;
    }
};

TEST_F(KeywordTest, KeywordIsEditedAtTheCursorInItsForm) {
    auto* name = Fresh<UILib_SearchByName>(8);
    name->SetCandidateArea(kBeijing);
    EXPECT_EQ(name->InsertTextEach("A", 0), 0);
    EXPECT_EQ(name->InsertTextEach("B", 1), 0);
    EXPECT_EQ(Keyword(name), "\xA3\xC1\xA3\xC2");
    EXPECT_EQ(name->InsertText(kFan, 1), 0);
    EXPECT_EQ(Keyword(name), std::string("\xA3\xC1") + kFan + "\xA3\xC2");
    EXPECT_EQ(name->DeleteChar(0), 0);
    EXPECT_EQ(Keyword(name), std::string(kFan) + "\xA3\xC2");
    // A text whose last byte starts a two-byte character keeps the characters before it.
    auto* poi = Fresh<UILib_SearchByPoiR>(9);
    EXPECT_EQ(poi->InsertText("ab\xB7", 0), -1);
    EXPECT_EQ(Keyword(poi), "ab");
    EXPECT_EQ(poi->DeleteChar(5), -1);
}

TEST_F(KeywordTest, TypedCharacterByCharacterTheDemoPlacesAreFound) {
    auto* name = Fresh<UILib_SearchByName>(8);
    uint8_t condition[136] = {};
    memcpy(condition, &kBeijing, 4);
    name->SetCondition(condition);
    name->SetCandidateArea(kBeijing);
    ASSERT_EQ(name->InsertTextEach(kFan, 0), 0);
    std::string letters = Letters(name);
    EXPECT_NE(letters.find("\xB5\xEA"), std::string::npos) << "店 can follow 饭";
    ASSERT_EQ(name->InsertTextEach("\xB5\xEA", 1), 0);
    name->SetPager(0);
    Search(name);
    ASSERT_GT(name->GetTotal(), 0);
    bool hotel = false;
    for (int32_t i = 0; i < name->GetTotal() && i < 20; ++i) {
        UIListItem row;
        ASSERT_EQ(name->GetItem(i, &row), 0);
        EXPECT_NE(std::string(row.name.c_str()).find(kFandian), std::string::npos) << i;
        EXPECT_EQ(row.itemKind, 2u);
        EXPECT_NE(row.x, 0);
        if (std::string(row.name.c_str()) == "\xB1\xB1\xBE\xA9\xB7\xB9\xB5\xEA") hotel = true;
    }
    EXPECT_TRUE(hotel) << "北京饭店";
    EXPECT_EQ(std::string(UILib_SearchBase::GetStateKeyword(0).c_str()), "\xB7\xB9\xB5\xEA");
}

TEST_F(KeywordTest, PinyinInitialsFindTheSamePlaces) {
    auto* poi = Fresh<UILib_SearchByPoiR>(9);
    ASSERT_EQ(poi->InsertTextEach("bjfd", 0), 0);
    poi->SetPager(0);
    Search(poi);
    ASSERT_GT(poi->GetTotal(), 0);
    UIListItem row;
    ASSERT_EQ(poi->GetItem(0, &row), 0);
    EXPECT_NE(std::string(row.name.c_str()).find(kFandian), std::string::npos);
    // The area search by initials finds areas: "gz", Guangzhou.
    auto* area = Fresh<UILib_SearchByPoiR>(21);
    ASSERT_EQ(area->InsertTextEach("gz", 0), 0);
    area->SetPager(0);
    Search(area);
    ASSERT_GT(area->GetTotal(), 0);
    ASSERT_EQ(area->GetItem(0, &row), 0);
    EXPECT_NE(std::string(row.name.c_str()).find("\xB9\xE3\xD6\xDD"), std::string::npos) << "广州";
}

// The cache answers a keyword of the same area and length without asking the service (here
// unable to answer: its user is logged out), and only for the library id that stored it.
TEST_F(KeywordTest, CacheAnswersOnlyItsOwnLibraryAndArea) {
    auto* name = Fresh<UILib_SearchByName>(8);
    auto* other = Fresh<UILib_SearchByName>(20);
    ASSERT_NE(other, name);
    name->SetCandidateArea(kBeijing);
    other->SetCandidateArea(kBeijing);
    ASSERT_EQ(name->InsertText(kFan, 0), 0);
    std::string first = Letters(name);
    uint16_t code = name->GetFirstCandidateCode();
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(name->InsertText("\xB5\xEA", 1), 0);
    ASSERT_EQ(UILib_SearchMgr::Instance().Logout(), 0);
    EXPECT_EQ(name->DeleteChar(1), 0);
    EXPECT_EQ(Letters(name), first);
    EXPECT_EQ(name->GetFirstCandidateCode(), code);
    // Another variant of the name search has a cache of its own: it has to ask.
    EXPECT_EQ(other->InsertText(kFan, 0), -1);
    // A changed area empties the cache.
    name->SetCandidateArea(0x31000000);
    EXPECT_EQ(name->InsertText("\xB5\xEA", 1), -1);
    EXPECT_EQ(name->DeleteChar(1), -1);
    ASSERT_EQ(UILib_SearchMgr::Instance().Login(), 0);
}

TEST_F(KeywordTest, DeletingTheLastCharacterFetchesTheFirstLettersAgain) {
    auto* road = Fresh<UILib_SearchByRoadR>(10);
    road->SetCandidateArea(kBeijing);
    std::string initial = Letters(road);
    ASSERT_EQ(road->InsertText("\xC8\xCB", 0), 0);   // 人
    ASSERT_EQ(road->DeleteChar(0), 0);
    EXPECT_EQ(Letters(road), initial);
    EXPECT_TRUE(road->IsKeywordEmpty());
}

// A refinement search that records the condition of each candidate request it sends.
template <class Library>
class Recorded : public Library {
public:
    explicit Recorded(int32_t id) : Library(id) {
        ops = *this->ops_;
        forward = ops.recordSearch;
        ops.recordSearch = Record;
        this->SetOps(ops);
    }
    static int Record(int32_t user, uint32_t uiValue, const void* condition, void* out52) {
        memcpy(sent, condition, sizeof sent);
        return forward(user, uiValue, condition, out52);
    }
    typename Library::Ops ops;
    static UILib_KeywordSearch::RecordSearchOp forward;
    static uint8_t sent[UILib_KeywordSearch::CONDITION_SIZE];
};
template <class Library>
UILib_KeywordSearch::RecordSearchOp Recorded<Library>::forward = nullptr;
template <class Library>
uint8_t Recorded<Library>::sent[UILib_KeywordSearch::CONDITION_SIZE];

// The first letters of an area are asked with the area alone: the refinement values of the
// search's condition stay out of it, at the start and after the last character is deleted.
template <class Library>
void ExpectAreaAloneForFirstLetters(int32_t id) {
    Recorded<Library> lib(id);
    uint8_t condition[UILib_KeywordSearch::CONDITION_SIZE] = {};
    const uint32_t refine[2] = {0x1234, 0x5678};
    memcpy(condition, &kBeijing, 4);
    memcpy(condition + 28, refine, sizeof refine);
    lib.SetCondition(condition);
    for (int step = 0; step < 2; ++step) {
        memset(Recorded<Library>::sent, 0xAA, sizeof Recorded<Library>::sent);
        if (step == 0) {
            ASSERT_EQ(lib.SetCandidateArea(kBeijing), 0) << id;
        } else {
            ASSERT_EQ(lib.InsertText("a", 0), 0) << id;
            ASSERT_EQ(lib.DeleteChar(0), 0) << id;
        }
        uint32_t words[3];
        memcpy(words, Recorded<Library>::sent, sizeof words);
        EXPECT_EQ(words[0], 0u) << id << " step " << step;
        EXPECT_EQ(words[1], 0u) << id << " step " << step;
        EXPECT_EQ(words[2], kBeijing) << id << " step " << step;
        EXPECT_EQ(Recorded<Library>::sent[12], 0) << "no keyword";
    }
}

TEST_F(KeywordTest, TheFirstLettersOfAnAreaAreAskedWithTheAreaAlone) {
    ExpectAreaAloneForFirstLetters<UILib_SearchByPoiR>(9);
    ExpectAreaAloneForFirstLetters<UILib_SearchByRoadR>(10);
}

}  // namespace
