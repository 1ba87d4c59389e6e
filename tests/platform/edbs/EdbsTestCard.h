// A fresh storage card per test with the database started on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/edbs/EDBS.h"
#include "platform/vkl/VKL.h"

// Gives each test its own temporary folder with a card directory in it, and runs the database
// service there. SetUp points the environment at the folder before preparing and starting the
// service; TearDown finalizes the service before deleting the files. Reopen stops and starts the
// service on the same files, for checks of what persists. The static helpers build zero-filled
// records and read or write whole files, so tests can inspect and alter what the database leaves
// on the card.
class EdbsTestCard : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this must be a writable array.
        char pattern[] = "/tmp/navi-edbs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        card_ = root_ + "/card";
        std::filesystem::create_directories(card_);
        setenv("NAVI_HOME", root_.c_str(), 1);
        setenv("NAVI_CARD", card_.c_str(), 1);
        ASSERT_EQ(EDBS_Prepare(1), 0);
        ASSERT_EQ(EDBS_StartService(), 0);
    }
    void TearDown() override {
        EDBS_Finalize();
        unsetenv("NAVI_HOME");
        unsetenv("NAVI_CARD");
        std::error_code ec;
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so root_ may be empty
        // here. The error code keeps a failed removal from throwing.
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    // A failed ASSERT returns only from this method; a caller that must stop too wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    void Reopen() {
        ASSERT_EQ(EDBS_Stop(), 0);
        ASSERT_EQ(EDBS_StartService(), 0);
    }
    std::string DbPath() const { return card_ + "/navi_edbs.db"; }
    std::string CardFile(const char* name) const { return card_ + "/" + name; }
    // A file that cannot be opened reads as an empty string.
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void WriteAll(const std::string& path, const std::string& data) {
        // The temporary stream closes at the end of this statement, so the data has left its
        // buffer before the method returns.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
    }
    std::string ErrorReport() const { return ReadAll(card_ + "/ErrorReport.txt"); }

    static AddrBookEntry Entry(const char* name, int32_t x, int32_t y) {
        AddrBookEntry e;
        memset(&e, 0, sizeof e);
        e.kind = 1;
        e.x = x;
        e.y = y;
        // Copying at most size - 1 bytes into the zeroed record keeps a final null; a longer name
        // is cut.
        strncpy(e.name, name, sizeof e.name - 1);
        return e;
    }
    static HistoryEntry History(const char* name, int32_t x, int32_t y) {
        HistoryEntry e;
        memset(&e, 0, sizeof e);
        e.values[0] = x;
        e.values[1] = y;
        strncpy(e.name, name, sizeof e.name - 1);
        return e;
    }
    static CoursePoint Point(uint32_t kind, int32_t x, int32_t y, const char* name) {
        CoursePoint p;
        memset(&p, 0, sizeof p);
        p.kind = kind;
        p.x = x;
        p.y = y;
        strncpy(p.name, name, sizeof p.name - 1);
        return p;
    }

    std::string root_;
    std::string card_;
};
