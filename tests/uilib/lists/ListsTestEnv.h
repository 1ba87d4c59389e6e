// The list libraries over the booted service layer: the interface's allocator, then the
// whole service layer on a fresh storage card for every test. The registry and its
// libraries live for the whole process, as they do in the program.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Cell/UIFW.h"
#include "Lib/UILib_SearchMgr.h"
#include "Source/Proxy/UserData.h"
#include "tests/support/DriverStoryEnv.h"

class ListsTest : public e2e::DriverStory {
protected:
    void SetUp() override {
        static const int uiStarted = UIFW_Init();   // once: the allocator outlives the tests
        (void)uiStarted;
        e2e::DriverStory::SetUp();
        // A child process started by a test works on its parent's storage card.
        if (const char* card = getenv("NAVI_UILIB_CARD")) setenv("NAVI_CARD", card, 1);
        Boot();
    }

public:
    template <class T>
    static T* Library(int32_t id) {
        return static_cast<T*>(UILib_SearchMgr::Instance().GetLibrary(id));
    }

    // A destination-history entry that differs for every n; entry n = 0 is the oldest.
    static HistoryEntry History(uint32_t n) {
        HistoryEntry e;
        memset(&e, 0, sizeof e);
        e.values[0] = static_cast<int32_t>(1000 + n);
        e.values[1] = static_cast<int32_t>(2000 + n);
        e.values[2] = static_cast<int32_t>(3000 + n);
        e.values[3] = static_cast<int32_t>(4000 + n);
        e.value20 = static_cast<uint16_t>(0x100 + n);
        e.opaque22[2] = static_cast<uint8_t>(n);
        snprintf(e.name, sizeof e.name, "place %u", n);
        snprintf(e.text2, sizeof e.text2, "street %u", n);
        return e;
    }
    // Adds n destinations (or start points), oldest first: the history then lists
    // place n-1 first.
    static void AddDestinations(uint32_t n, int (*add)(const HistoryEntry*) = PIF_DestHist_Add) {
        for (uint32_t k = 0; k < n; ++k) {
            HistoryEntry e = History(k);
            ASSERT_EQ(add(&e), 0);
        }
    }
    // What a list screen does when it opens: pager, page size, first page.
    static void Load(UILib_SearchBase* list, int32_t rows) {
        list->SetPager(0);
        list->SetPageSize(rows);
        ASSERT_EQ(list->ResetAndFill(), 0);
    }
    std::string CardFile(const char* name) const { return Card() + "/" + name; }
};
