// The deferred searches on the demo map: the request only is sent, and the page is read when
// the search-done event reaches the interface the way every model event does, through the
// main window's queue. Category, nearby, filter, crossroads and a replaced search.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Cell/UIFW.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_SearchByCate.h"
#include "Lib/UILib_SearchByName.h"
#include "Lib/UILib_SearchDealer.h"
#include "Lib/UILib_SearchIntersection.h"
#include "Lib/UILib_SearchNearby.h"
#include "Lib/UILib_SearchPickup.h"
#include "Lib/UILib_SearchRoad.h"
#include "Lib/UIText.h"
#include "Lib/UILib_Status.h"
#include "platform/wince/wince.h"
#include "shell/ShellState.h"
#include "tests/uilib/search/SearchTestEnv.h"

namespace {

const uint32_t kBeijing = 0x11000000;
const uint16_t kHotel = 0x3020;
const int32_t kHotelX = 1072839936, kHotelY = 367800320;   // a landmark hotel of the demo data

std::vector<uint32_t> g_seen;
void Record(const UIEvent& e) { g_seen.push_back(e.id); }

LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UIFW_USER_MESSAGE) return UIFW_OnUserEvent(wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

// Model events go the interface's way: the framework posts them to the main window, whose
// queue this test pumps; a list screen would run RecalcPages on the search-done event.
class DeferredTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        static bool registered = false;
        if (!registered) {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = u"SearchTestWindow";
            registered = RegisterClassW(&wc) != 0;
        }
        window_ = CreateWindowExW(0, u"SearchTestWindow", u"search", 0, 0, 0, 80, 48, nullptr, nullptr, nullptr,
                                  nullptr);
        ASSERT_NE(window_, nullptr);
        Shell_SetMainWindow(window_);
        UIFW_SetDispatcher(Record);
        VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, UIFW_OnModelEvent);
        g_seen.clear();
    }
    void TearDown() override {
        UIFW_SetDispatcher(nullptr);
        Shell_SetMainWindow(nullptr);
        DestroyWindow(window_);
        SearchTest::TearDown();
    }
    // Pumps the window until the UI event `id` came and `taken` holds when it is handled
    // (true), or the deadline passed; events `taken` refuses are counted in `dropped`.
    bool PumpUntil(uint32_t id, const std::function<bool()>& taken = [] { return true; }, int* dropped = nullptr) {
        SetTimer(window_, 9, 50, nullptr);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        MSG msg;
        size_t handled = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            for (; handled < g_seen.size(); ++handled) {
                if (g_seen[handled] != id) continue;
                if (taken()) return true;
                if (dropped) ++*dropped;
            }
            if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
            DispatchMessageW(&msg);
        }
        return false;
    }
    // The list screen's part: start, then read the first page on the search-done event that
    // answers this request.
    void Run(UILib_SearchBase* lib, uint32_t uiEvent = 0x3016D) {
        g_seen.clear();
        lib->SetPager(0);
        ASSERT_EQ(lib->ResetAndFill(), 0);
        EXPECT_TRUE(lib->IsDeferredPending());
        EXPECT_EQ(lib->GetTotal(), 0);
        ASSERT_TRUE(PumpUntil(uiEvent, [lib] { return lib->AnswersOwnRequest(); }));
        ASSERT_EQ(lib->RecalcPages(), 0);
        EXPECT_FALSE(lib->IsDeferredPending());
    }
    // The name search over every area, its keyword cleared.
    static UILib_SearchByName* NameSearch() {
        auto* name = Library<UILib_SearchByName>(8);
        name->ClearKeyword();
        uint8_t condition[136] = {};
        name->SetCondition(condition);
        return name;
    }
    // Every row found holds the keyword.
    static void ExpectRowsHold(UILib_SearchBase* lib, const char* keyword) {
        ASSERT_GT(lib->GetTotal(), 0);
        for (const UIListItem& row : Rows(lib))
            EXPECT_NE(std::string(row.name.c_str()).find(keyword), std::string::npos) << row.name.c_str();
    }
    static std::vector<UIListItem> Rows(UILib_SearchBase* lib, int32_t most = 30) {
        std::vector<UIListItem> rows;
        for (int32_t i = 0; i < lib->GetTotal() && i < most; ++i) {
            rows.emplace_back();
            EXPECT_EQ(lib->GetItem(i, &rows.back()), 0) << i;
        }
        return rows;
    }

    HWND window_ = nullptr;
};

TEST_F(DeferredTest, CategoryInAnAreaGivesPlacesOfThatCategory) {
    auto* cate = Library<UILib_SearchByCate>(6);
    cate->SetCondition(kHotel, kBeijing, -1);
    Run(cate);
    ASSERT_GT(cate->GetTotal(), 0);
    for (const UIListItem& row : Rows(cate)) {
        EXPECT_EQ(row.kindCode, kHotel);
        EXPECT_EQ(row.extraWord >> 24, 0x11u);
        EXPECT_FALSE(row.name.empty());
    }
    EXPECT_EQ(UILib_SearchBase::GetStateCategory(), kHotel);
    EXPECT_EQ(UILib_SearchBase::GetStateAreaCode(), kBeijing);
    // A group code is sent as the codes of its group; the demo data classes the group's banks
    // and cash machines as its banks (0x7020), never as another category.
    cate->SetCondition(0xF001, 0, -1);
    Run(cate);
    EXPECT_GT(cate->GetTotal(), 0);
    for (const UIListItem& row : Rows(cate)) EXPECT_EQ(row.kindCode, 0x7020) << row.kindCode;
}

TEST_F(DeferredTest, NearbyIsNearestFirstAndTheFilterHoldsUntilTheNextSearch) {
    auto* nearby = Library<UILib_SearchNearby>(7);
    NearbyCondition c;
    memset(&c, 0, sizeof c);
    c.wordA = kHotelX;
    c.wordB = kHotelY;
    c.wordC = 5000;
    c.categoryCode = kHotel;
    nearby->SetNearbyCondition(c, -1);
    Run(nearby);
    ASSERT_GT(nearby->GetTotal(), 0);
    PlaceRecord places[7];
    int32_t n = 0;
    nearby->GetPageItems(places, 7, &n);
    ASSERT_GT(n, 0);
    for (int32_t k = 0; k < n; ++k) {
        EXPECT_EQ(places[k].kindCode, kHotel);
        if (k > 0) {
            EXPECT_LE(places[k - 1].word384, places[k].word384) << "nearest first";
        }
    }
    // A filter by a name text: its pages are read while it holds.
    UIListItem first;
    ASSERT_EQ(nearby->GetItem(0, &first), 0);
    std::string name = first.name.c_str();
    c.categoryCode = 0;
    memcpy(c.text, name.data(), std::min<size_t>(name.size(), 99));
    nearby->SetNearbyCondition(c, -1);
    g_seen.clear();
    ASSERT_EQ(nearby->ResetAndFillB(), 0);
    ASSERT_TRUE(PumpUntil(0x3016F));
    ASSERT_EQ(nearby->RecalcPagesB(), 0);
    EXPECT_TRUE(nearby->IsFiltered());
    ASSERT_GE(nearby->GetTotal(), 1);
    for (const UIListItem& row : Rows(nearby)) EXPECT_EQ(std::string(row.name.c_str()), name);
    // A new search clears the filter; without a category it gives places of every kind.
    memset(c.text, 0, sizeof c.text);
    c.categoryCode = 0;
    nearby->SetNearbyCondition(c, -1);
    Run(nearby);
    EXPECT_FALSE(nearby->IsFiltered());
    bool other = false;
    for (const UIListItem& row : Rows(nearby)) other = other || row.kindCode != kHotel;
    EXPECT_TRUE(other) << "any category";
}

// The second text of a found place names each level of its area once: the map's address
// holds the street part, the libraries put the area's names in front of it (the dealers and
// charging stations the address alone), and a municipality is not named twice.
TEST_F(DeferredTest, FoundPlacesNameEachLevelOfTheirAreaOnce) {
    auto* cate = Library<UILib_SearchByCate>(6);
    auto* nearby = Library<UILib_SearchNearby>(7);
    auto* dealer = Library<UILib_SearchDealer>(15);
    const struct {
        const char* what;
        UILib_SearchBase* lib;
        std::function<void()> condition;
    } cases[] = {
        {"category, Beijing", cate, [&] { cate->SetCondition(kHotel, kBeijing, -1); }},
        {"category, Guangzhou", cate, [&] { cate->SetCondition(kHotel, 0x44010000, -1); }},
        {"nearby", nearby,
         [&] {
             NearbyCondition c;
             memset(&c, 0, sizeof c);
             c.wordA = kHotelX;
             c.wordB = kHotelY;
             c.wordC = 5000;
             nearby->SetNearbyCondition(c, -1);
         }},
        {"dealers", dealer, [&] { dealer->SetCondition(0, 1, kBeijing, 0); }},
    };
    auto count = [](const std::string& text, const std::string& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
        return n;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.condition();
        Run(c.lib);
        ASSERT_GT(c.lib->GetTotal(), 0);
        for (const UIListItem& row : Rows(c.lib)) {
            UIString levels;
            UILib_Common::Instance().GetAreaFullName(levels, row.extraWord, "|");
            const std::string all = levels.c_str(), address = row.address.c_str();
            ASSERT_FALSE(all.empty()) << row.name.c_str();
            for (size_t from = 0; from <= all.size();) {
                const size_t bar = std::min(all.find('|', from), all.size());
                const std::string level = all.substr(from, bar - from);
                EXPECT_LE(count(address, level), 1) << row.name.c_str() << ": " << address;
                from = bar + 1;
            }
        }
    }
}

TEST_F(DeferredTest, APickedPointGivesThePlacesUnderItWithItsOwnEvent) {
    auto* pick = Library<UILib_SearchPickup>(11);
    pick->SetPickCondition(static_cast<uint32_t>(kHotelX), static_cast<uint32_t>(kHotelY), 300);
    Run(pick, 0x30170);
    ASSERT_GT(pick->GetTotal(), 0);
    for (const UIListItem& row : Rows(pick)) {
        EXPECT_FALSE(row.name.empty());
        EXPECT_LT(std::abs(row.x - kHotelX), 2560 * 20);
    }
}

TEST_F(DeferredTest, CrossroadsOfADemoRoadNameBothRoads) {
    auto* road = Library<UILib_SearchRoad>(12);
    road->ClearKeyword();
    uint8_t condition[136] = {};   // all areas
    road->SetCondition(condition);
    ASSERT_EQ(road->InsertText("\xC8\xCB\xC3\xF1", 0), 0);   // 人民
    Run(road);
    ASSERT_GT(road->GetTotal(), 0);
    PlaceRecord roads[7];
    int32_t n = 0;
    road->GetPageItems(roads, 7, &n);
    ASSERT_GT(n, 0);
    auto* cross = Library<UILib_SearchIntersection>(13);
    UILib_SearchIntersection::Road r{roads[0].word380, UIString(roads[0].name), roads[0].word380, 0};
    cross->SetRoad(r);
    Run(cross);
    ASSERT_GT(cross->GetTotal(), 0);
    UIString with, meet;
    UIText::GetText(with, 450);
    UIText::GetText(meet, 451);
    for (const UIListItem& row : Rows(cross)) {
        std::string text = row.name.c_str();
        std::string tail = std::string(with.c_str()) + roads[0].name + meet.c_str();
        ASSERT_GT(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
        EXPECT_NE(row.x, 0);
        EXPECT_NE(row.y, 0);
    }
    // In English the two names stand around " Cross ".
    UILib_Status::Instance().SetLanguage(2);
    UIListItem row;
    const int got = cross->GetItem(0, &row);
    UILib_Status::Instance().SetLanguage(1);
    ASSERT_EQ(got, 0);
    const std::string text = row.name.c_str(), tail = std::string(" Cross ") + roads[0].name;
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(DeferredTest, ASecondSearchReplacesOneStillFillingItsWindow) {
    auto* name = NameSearch();
    ASSERT_EQ(name->InsertText("\xB9\xFA\xBC\xD2", 0), 0);   // 国家
    name->SetPager(0);
    g_seen.clear();
    ASSERT_EQ(name->ResetAndFill(), 0);
    name->ClearKeyword();
    ASSERT_EQ(name->InsertText("\xB7\xB9\xB5\xEA", 0), 0);   // 饭店
    Run(name);
    ExpectRowsHold(name, "\xB7\xB9\xB5\xEA");
}

// The done event of a search already replaced is not the answer of the one that replaced it:
// the list waits for its own, whose results are then the ones it asked for.
TEST_F(DeferredTest, TheDoneEventOfAReplacedSearchIsNotTakenForTheNewOne) {
    auto* name = NameSearch();
    ASSERT_EQ(name->InsertText("\xB9\xFA\xBC\xD2", 0), 0);   // 国家
    name->SetPager(0);
    g_seen.clear();
    ASSERT_EQ(name->ResetAndFill(), 0);
    const uint32_t first = name->GetRequestSerial();
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(PumpUntil(0x3016D));
    EXPECT_TRUE(name->AnswersOwnRequest());
    // Its event has come, unread, when the driver types on and the list searches again.
    name->ClearKeyword();
    ASSERT_EQ(name->InsertText("\xB7\xB9\xB5\xEA", 0), 0);   // 饭店
    ASSERT_EQ(name->ResetAndFill(), 0);
    EXPECT_NE(name->GetRequestSerial(), first);
    EXPECT_FALSE(UILib_SearchBase::IsAnswer(first)) << "its results are being replaced";
    // The first search's event, handled now, is refused until the second one's answer is in
    // (which may already be, as its thread runs on): the rows are then the second's.
    g_seen.clear();
    g_seen.push_back(0x3016D);
    ASSERT_TRUE(PumpUntil(0x3016D, [name] { return name->AnswersOwnRequest(); }));
    ASSERT_EQ(name->RecalcPages(), 0);
    ExpectRowsHold(name, "\xB7\xB9\xB5\xEA");
}

// A keystroke cancels only its own library's request: the pick-up still running for a tap on
// the map gets its answer.
TEST_F(DeferredTest, AKeystrokeElsewhereLeavesThePickUpItsAnswer) {
    auto* name = NameSearch();
    auto* pick = Library<UILib_SearchPickup>(11);
    pick->SetPickCondition(static_cast<uint32_t>(kHotelX), static_cast<uint32_t>(kHotelY), 300);
    pick->SetPager(0);
    g_seen.clear();
    ASSERT_EQ(pick->ResetAndFill(), 0);
    // Its next letters are refused while the pick-up is out, or read after its answer.
    name->InsertText("\xB7\xB9", 0);   // 饭
    ASSERT_TRUE(PumpUntil(0x30170, [pick] { return pick->AnswersOwnRequest(); })) << "the pick-up was cancelled";
    ASSERT_EQ(pick->RecalcPages(), 0);
    EXPECT_GT(pick->GetTotal(), 0);
}

}  // namespace
