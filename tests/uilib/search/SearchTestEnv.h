// The search libraries over the booted service layer. The registry lives for the whole
// process, as in the program, while each test boots a fresh service layer: the registry's
// search user is allocated again in each one (the same first id) and logged in.
#pragma once

#include <string>

#include "Lib/UILib_SearchMgr.h"
#include "Source/ISProxy/SearchProxy/UserManager.h"
#include "tests/uilib/lists/ListsTestEnv.h"

class SearchTest : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        static bool built = false;
        if (built) {
            int32_t user = -1;
            ASSERT_EQ(SP_AllocUser(&user), 0);
            ASSERT_EQ(user, UILib_SearchMgr::Instance().GetSearchUser());
        }
        built = true;
        ASSERT_EQ(UILib_SearchMgr::Instance().Login(), 0);
    }
    void TearDown() override {
        UILib_SearchMgr::Instance().Logout();
        ListsTest::TearDown();
    }

    static std::string Keyword(UILib_SearchBase* lib) {
        UIString k;
        lib->GetKeyword(k);
        return k.c_str();
    }
    static std::string Letters(UILib_SearchBase* lib) {
        UIString k;
        lib->GetNextLetters(k);
        return k.c_str();
    }
    // Starts the search and reads the first page when its model event came.
    void Search(UILib_SearchBase* lib, uint32_t event = 365) {
        size_t from = EventCount();
        ASSERT_EQ(lib->ResetAndFill(), 0);
        EXPECT_TRUE(lib->IsDeferredPending());
        ASSERT_GE(WaitEvent(event, from), 0);
        ASSERT_EQ(lib->RecalcPages(), 0);
    }
};
