// A test on the scripted engine: the search module, the proxy thread and one logged-in user.
#pragma once

#include "tests/service/search/SearchServiceEnv.h"
#include "tests/service/search/scripted/ScriptedEngine.h"

#include <gtest/gtest.h>

class ScriptedFixture : public ::testing::Test {
protected:
    void SetUp() override {
        g_script = Script{};
        SearchServiceUp();
        IS_Search_RegisterResultCallback(SP_PutResult, 0);
        IS_Search_Start();
        ASSERT_EQ(SP_AllocUser(&user_), 0);
        ASSERT_EQ(SP_Login(user_), 0);
    }
    void TearDown() override {
        SP_Logout(user_);
        IS_Search_Terminate();
        SearchServiceDown();
    }
    int32_t user_ = -1;
};
