// A private storage card and program folder per test, with the engine database
// started on it; Restart() closes and reopens the database as a power cycle would.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/edbs/EDBS.h"
#include "platform/engines/EngineTrace.h"

class StoresTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A child process started by a test works on its parent's folder.
        const char* card = getenv("NAVI_CARD");
        m_owned = !(getenv("NAVI_STORES_CHILD") && card);
        if (m_owned) {
            char pattern[] = "/tmp/navi_stores_XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_dir = pattern;
            setenv("NAVI_CARD", m_dir.c_str(), 1);
            setenv("NAVI_HOME", m_dir.c_str(), 1);
        } else {
            m_dir = card;
        }
        StartDatabase();
        EngineTrace_Clear();
    }
    void TearDown() override {
        StopDatabase();
        if (!m_owned) return;
        std::string command = "rm -rf '" + m_dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void StartDatabase() {
        ASSERT_EQ(EDBS_Prepare(1), 0);
        ASSERT_EQ(EDBS_StartService(), 0);
    }
    static void StopDatabase() {
        EDBS_Stop();
        EDBS_Finalize();
    }
    static void Restart() {
        StopDatabase();
        StartDatabase();
    }
    const std::string& Dir() const { return m_dir; }

private:
    std::string m_dir;
    bool m_owned = true;
};
