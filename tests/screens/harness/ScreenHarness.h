// Screens under test: the screen session (tests/support/ScreenSession.h) as a test fixture,
// started before each test and stopped after it; what goes wrong in it fails the test.
//
//   class MyScreen : public ScreenHarness {};
//   TEST_F(MyScreen, GoesBack) {
//       OpenCell(59);
//       Tap(0x23000001);
//       EXPECT_EQ(TopCell(), 2);
//   }
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/ScreenSession.h"

template <class Session>
class SessionTest : public ::testing::Test, public Session {
protected:
    void SetUp() override { Session::Start(); }
    void TearDown() override { Session::Stop(); }
    void Report(const std::string& what, bool fatal) override {
        if (fatal) {
            [&] { FAIL() << what; }();
        } else {
            ADD_FAILURE() << what;
        }
    }
};

class ScreenHarness : public SessionTest<ScreenSession> {};
