// Shared helpers of the resource tests: a temporary folder, the compiled skins
// of the build, captured debug lines and small in-memory skin images.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Form/ResourceManager.h"
#include "Form/Resources/SkinRecords.h"
#include "platform/gfx/GFX.h"

namespace restest {

// Gives the resource tests a private folder per test and one process-wide list of debug lines,
// filled through Sink and searched by SawLine. Tables reach the resource manager either from a
// built skin through LoadSkin or from bytes that RssImage puts together. SetUp has to point
// NAVI_HOME and NAVI_CARD at the folder before UIFW_Init runs, and TearDown detaches the sink
// before deleting the folder.
inline std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}
inline void Sink(const char* text) { Lines().push_back(text ? text : ""); }
inline bool SawLine(const std::string& part) {
    for (const auto& l : Lines())
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// A file that cannot be opened gives an empty vector, which LoadSkin checks for.
inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline std::string SkinDir(int style) {
    return std::string(NAVI_TEST_ROOT) + "/Res800x480/Skin" + std::to_string(style);
}

// An in-memory UI.rss of the given tables (records as byte blocks).
struct RssImage {
    std::vector<uint8_t> tables[RSS_TABLE_COUNT];
    uint32_t counts[RSS_TABLE_COUNT] = {};
    // The record's memory is copied as it stands, so R must be trivially copyable and laid out as
    // in the file.
    template <typename R>
    void Add(int table, const R& record) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
        tables[table].insert(tables[table].end(), p, p + sizeof(R));
        ++counts[table];
    }
    std::vector<uint8_t> Build() const {
        // Room for the header comes first, so out.size() is already each table's offset from the
        // image start. With two 8-byte records in table 0, table 1 starts 16 bytes after it; an
        // empty table gets count 0 and shares its offset with the next.
        std::vector<uint8_t> out(sizeof(RssHeader));
        RssHeader h{};
        for (int t = 0; t < RSS_TABLE_COUNT; ++t) {
            h.tables[t] = RssTableEntry{static_cast<uint32_t>(out.size()), counts[t]};
            out.insert(out.end(), tables[t].begin(), tables[t].end());
        }
        std::memcpy(out.data(), &h, sizeof(h));
        return out;
    }
};

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/navi-res-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("NAVI_HOME", dir_.c_str(), 1);
        setenv("NAVI_CARD", dir_.c_str(), 1);
        UIFW_Init();
        Lines().clear();
        VKL_Test_SetDebugSink(Sink);
    }
    void TearDown() override {
        VKL_Test_SetDebugSink(nullptr);
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Loads a compiled skin of the build into the resource manager.
    void LoadSkin(int style) {
        ResourceManager& rm = ResourceManager::GetInstance();
        auto rss = ReadFile(SkinDir(style) + "/UI.rss");
        // A failed ASSERT leaves only LoadSkin; the calling test carries on.
        ASSERT_FALSE(rss.empty());
        ASSERT_EQ(rm.ParseRss(rss.data(), static_cast<uint32_t>(rss.size())), 1);
        const int32_t pss = VKL_Fenrik_File_Open((SkinDir(style) + "/UI.pss").c_str(), VKL_FILE_READ, VKL_FILE_BINARY);
        ASSERT_GT(pss, 0);
        ASSERT_EQ(rm.ReplacePssFile(pss), 1);
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
};

}  // namespace restest
