// The search engine's file beside the map database: missing, cut, from another map or
// damaged anywhere, it is refused with a line in the error report (searches by name then
// find nothing) or read safely, never past its end.
#include "platform/engines/IS_Search.h"
#include "platform/engines/MapData.h"
#include "platform/vkl/VKL.h"
#include "tests/platform/rc/FileDamage.h"
#include "tests/platform/search/SearchTestMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::vector<uint8_t>> g_answers;

int Keep(int32_t, int32_t, const IS_SearchResult* r) {
    const uint8_t* p = static_cast<const uint8_t*>(r->data);
    g_answers.emplace_back(p, p + r->byteSize);
    return 0;
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

int ReportLines(const std::string& needle) {
    char path[1024];
    if (VKL_Error_Report_Get_Path(path, sizeof path) != 0) return -1;
    std::ifstream report(path);
    int n = 0;
    for (std::string line; std::getline(report, line);) n += line.find(needle) != std::string::npos;
    return n;
}

class SearchFile : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(map_.ok()) << map_.error();
        path_ = map_.home() + "/MapData/navi_map.search";
        good_ = Bytes(path_);
        ASSERT_GT(good_.size(), 64u);
    }

    // One search of a kind with its condition (at the frame's condition offset); the records.
    static std::vector<uint8_t> Run(int32_t kind, const uint8_t* cond, size_t size) {
        uint8_t frame[IS_SEARCH_FRAME_SIZE] = {};
        std::memcpy(frame, &kind, 4);
        const uint32_t bits = IS_Search_ListToBits(1);
        std::memcpy(frame + 8, &bits, 4);
        std::memcpy(frame + 28, cond, size);
        int32_t h = -1;
        g_answers.clear();
        if (IS_Search_CreateRequest(&h) != 0 || IS_Search_SetCondition(h, frame) != 0) return {};
        IS_Search_RunRequest(h);
        return g_answers.empty() ? std::vector<uint8_t>() : g_answers.front();
    }

    // Starts the engine, searches places and roads by name and the crossings and records of
    // the roads found; the number of records found in all.
    static size_t StartAndSearch() {
        IS_Search_Initialize(1);
        IS_Search_RegisterResultCallback(Keep, 0);
        IS_Search_Start();
        uint8_t cond[204] = {};
        const std::string places = ToGbk("饭店"), roads = ToGbk("路");
        std::memcpy(cond, places.data(), places.size());
        size_t found = Run(17, cond, sizeof cond).size() / sizeof(IS_SearchIndexRecord);
        std::memset(cond, 0, sizeof cond);
        std::memcpy(cond, roads.data(), roads.size());
        const std::vector<uint8_t> road = Run(10, cond, sizeof cond);
        found += road.size() / sizeof(IS_SearchIndexRecord);
        for (size_t k = 0; k + sizeof(IS_SearchIndexRecord) <= road.size() && k < 8 * sizeof(IS_SearchIndexRecord);
             k += sizeof(IS_SearchIndexRecord)) {
            IS_SearchIndexRecord r;
            std::memcpy(&r, road.data() + k, sizeof r);
            uint8_t crossing[204] = {};
            std::memcpy(crossing + 4, &r.objectId, 4);
            found += Run(11, crossing, sizeof crossing).size() / sizeof(IS_SearchDataRecord);
        }
        IS_Search_Terminate();
        return found;
    }

    SearchTestMap map_;
    std::string path_, good_;
};

TEST_F(SearchFile, MissingCutOrForeignFilesAreRefusedWithAReason) {
    ASSERT_GT(StartAndSearch(), 0u);
    const std::string graph = Bytes(map_.home() + "/MapData/navi_map.graph");
    std::string otherVersion = good_, outside = good_;
    uint32_t number;
    std::memcpy(&number, &good_[12], 4);   // the map version number of the header
    Patch32(otherVersion, 12, number + 1);
    Patch32(outside, 64 + 8, 0x7FFFFFC0);   // the first section's offset
    struct Case {
        const char* name;
        std::function<void()> damage;
        const char* reason;
    } cases[] = {
        {"missing", [&] { fs::remove(path_); }, "missing"},
        {"cut", [&] { Put(path_, good_.substr(0, good_.size() - 64)); }, "truncated"},
        {"header cut", [&] { Put(path_, good_.substr(0, 40)); }, "truncated"},
        {"of another map", [&] { Put(path_, otherVersion); }, "another map version"},
        {"graph file in its place", [&] { Put(path_, graph); }, "not a file of this kind"},
        {"section outside", [&] { Put(path_, outside); }, "outside the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        const int before = ReportLines(c.reason);
        EXPECT_EQ(StartAndSearch(), 0u);
        EXPECT_EQ(ReportLines(c.reason), before + 1);
        EXPECT_GT(ReportLines("navi_map.search"), 0);
        Put(path_, good_);
        EXPECT_GT(StartAndSearch(), 0u);
    }
}

// Damage from a fixed seed, anywhere in the file.
TEST_F(SearchFile, DamagedFilesAreNeverReadPastTheirEnd) {
    std::mt19937 rng(40);
    int refused = 0, taken = 0;
    const int before = ReportLines("navi_map.search");
    for (int round = 0; round < 24; ++round) {
        const std::string m = Damage(good_, rng);
        Put(path_, m);
        const int reported = ReportLines("navi_map.search");
        StartAndSearch();
        (ReportLines("navi_map.search") > reported ? refused : taken) += 1;
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(taken, 0);   // damage to positions and categories reads as other values
    EXPECT_GT(ReportLines("navi_map.search"), before);
    Put(path_, good_);
    EXPECT_GT(StartAndSearch(), 0u);
}

}  // namespace
