// The result lists of the name search on the whole system: the demo map's places and
// roads through the search service, in both skins, with stand-ins for the screens the
// lists open.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Cell/Base/CellFW.h"
#include "Cell/Search/Cell_ListSrchName.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "tests/GbkText.h"
#include "tests/screens/harness/JourneyHarness.h"
#include "tests/screens/navi/NaviScreens.h"

// The list as it is, with what it was asked to do counted.
class SpyNameList : public Cell_ListSrchName {
public:
    static inline SpyNameList* last = nullptr;
    int searches = 0, answers = 0;
    bool noticeAtAnswer = false;
    SpyNameList() { last = this; }
    ~SpyNameList() override {
        if (last == this) last = nullptr;
    }
    void Reload() override {
        ++searches;
        Cell_ListSrchName::Reload();
    }
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id == 0x3016D) {
            ++answers;
            noticeAtAnswer = CellFW::GetMessageTextId(MSG_CHANNEL_LASTING) == 17;
        }
        return Cell_ListSrchName::OnEvent(id, p1, p2);
    }
    UILib_SearchBase* Lib() { return Library; }
};

class NameSearchFixture : public InBothSkins<JourneyHarness> {
protected:
    enum : uint32_t {
        kRow = 0x3F00001C, kGuide = 0x3F000001, kCross = 0x3F00000C, kDirection = 0x3F000007, kMarker = 0x3F000011,
        kPageUp = 0x3F020000, kPageDown = 0x3F020001, kPoiTab = 0x3F00001A, kRoadTab = 0x3F00001B,
        kArea = 0x3F000018, kPage = 0x3F000022, kPages = 0x3F000023, kCloud = 0x3F000006, kReturn = 0x3F000017,
        kQuestion = 0x13660000, kConfirm = 0x13000001, kCancel = 0x13000002, kNotice = 0x12660000,
        kPhoneClose = 0x16000007, kPhoneMapCode = 0x16000001, kPhoneQr = 0x16000002,
    };
    static constexpr int32_t kBeijing = 0x11000000, kShanghai = 0x31000000, kEverywhere = 0;

    void SetUp() override {
        InBothSkins<JourneyHarness>::SetUp();
        if (HasFatalFailure()) return;
        StandIns({2});
        for (int32_t id : {3, 8, 24, 30, 53}) UseCell(id, [] { return static_cast<Cell*>(new KeyboardStandIn); });
        for (int32_t id : {26, 27}) UseCell(id, [] { return static_cast<Cell*>(new SpyNameList); });
        ASSERT_TRUE(FeedGps(e2e::kHome));
        UILib_Status::Instance().SearchMode = UISTATUS_SEARCH_NONE;
    }
    void TearDown() override {
        UILib_KeyBoard::Instance().NameText = "";
        UILib_KeyBoard::Instance().InitialsText = "";
        JourneyHarness::TearDown();
    }
    // Cell 26 (27 for initials) on `keyword` in `area`, once its first answer is shown.
    SpyNameList& Open(const std::string& keywordUtf8, int32_t area, int32_t cell = 26) {
        UILib_Common::Instance().SetCurrentAreaCode(area);
        if (cell == 27) {
            UILib_KeyBoard::Instance().InitialsText = keywordUtf8.c_str();
        } else {
            UILib_KeyBoard::Instance().NameText = ToGbk(keywordUtf8).c_str();
        }
        EXPECT_TRUE(OpenCell(cell));
        EXPECT_TRUE(WaitAnswers(1));
        return *SpyNameList::last;
    }
    // The screen on top goes back, as after its work.
    void GoBack() {
        PostUI(KeyboardStandIn::GO_BACK);
        Pump();
    }
    bool WaitAnswers(int n) {
        return PumpUntil([&] { return SpyNameList::last && SpyNameList::last->answers >= n; });
    }
    std::string RowName(int i) { return TextUtf8(kRow + static_cast<uint32_t>(i)); }
    int FilledRows() {
        int n = 0;
        for (int i = 0; i < 5; ++i) n += RowName(i).empty() ? 0 : 1;
        return n;
    }
};
