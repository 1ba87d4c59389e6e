// A fresh program folder and storage card per test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/vkl/VKL.h"

// Gives a test its own temporary root and points NAVI_HOME and NAVI_CARD at two paths under it, so
// code that reads those variables works on private folders. SetUp makes the program folder but
// only names the card folder. TearDown undoes the process-wide settings before it deletes the
// tree.
class VklTestHome : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/navi-vkl-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        home_ = root_ + "/home";
        card_ = root_ + "/card";
        std::filesystem::create_directories(home_ + "/Data");
        setenv("NAVI_HOME", home_.c_str(), 1);
        setenv("NAVI_CARD", card_.c_str(), 1);
        VKL_Config_Reload();
    }
    void TearDown() override {
        VKL_Config_Reload();
        VKL_Test_UseRealClock();
        unsetenv("NAVI_HOME");
        unsetenv("NAVI_CARD");
        std::error_code ec;
        // TearDown also runs when mkdtemp failed in SetUp; root_ is then empty and there is
        // nothing to remove.
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    void WriteFile(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string ErrorReport() {
        std::ifstream in(card_ + "/ErrorReport.txt", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int ErrorReportLines() {
        std::string r = ErrorReport();
        int n = 0;
        for (char c : r) n += c == '\n';
        return n;
    }

    std::string root_, home_, card_;
};
