// A private program folder and storage card for one test, the UI allocators and the
// engine database started on them; the libraries' single objects are destroyed after
// each test, so every test starts as a fresh program would.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Cell/UIFW.h"
#include "Lib/UILib_Singleton.h"
#include "platform/edbs/EDBS.h"
#include "platform/vkl/VKL.h"

class UILibTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/navi_uilib_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        setenv("NAVI_CARD", m_dir.c_str(), 1);
        setenv("NAVI_HOME", m_dir.c_str(), 1);
        VKL_Config_Reload();
        UIFW_Init();
        StartDatabase();
    }
    void TearDown() override {
        UILib_DestroySingletons();
        StopDatabase();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    static void StartDatabase() {
        ASSERT_EQ(EDBS_Prepare(1), 0);
        ASSERT_EQ(EDBS_StartService(), 0);
    }
    static void StopDatabase() {
        EDBS_Stop();
        EDBS_Finalize();
    }
    // A power cycle: the libraries and the database start again.
    static void Restart() {
        UILib_DestroySingletons();
        StopDatabase();
        StartDatabase();
    }
    void WriteHome(const std::string& name, const std::string& bytes) {
        std::ofstream(m_dir + "/" + name, std::ios::binary) << bytes;
    }
    const std::string& Dir() const { return m_dir; }

private:
    std::string m_dir;
};
