// A private storage card with the engine database started (as for the stores), plus
// the stand-ins for a few database calls that the user-data tests fail or watch.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/edbs/EDBS.h"
#include "tests/service/stores/StoresTestEnv.h"

// What the stand-ins do; Reset() gives plain forwarding.
struct EdbsSeams {
    // Counts and capacities handed to EDBS_UserData_GetPage, oldest call first.
    std::vector<uint32_t> pageCounts;
    std::vector<uint32_t> pageCapacities;
    int failAddAfter = -1;      // the add call with this number (0 = next) fails; -1 never
    int failDeleteAfter = -1;
    int addCalls = 0;
    int deleteCalls = 0;
    bool fakeTracks = false;    // EDBS_Track_ReadLatest answers `tracks` instead
    int tracksResult = EDBS_OK;
    TrackRecord tracks[5];
    void Reset() { *this = EdbsSeams(); }
};
EdbsSeams& Seams();

class UserDataTest : public StoresTest {
protected:
    void SetUp() override {
        Seams().Reset();
        StoresTest::SetUp();
    }
    void TearDown() override {
        Seams().Reset();
        StoresTest::TearDown();
    }
    std::string CardPath(const char* name) const { return Dir() + "/" + name; }
};

// A record of `size` bytes that differs for every n in name and position alike.
inline std::vector<uint8_t> MakeRecord(uint32_t size, uint32_t n) {
    std::vector<uint8_t> r(size);
    for (uint32_t i = 0; i < size; ++i) r[i] = static_cast<uint8_t>((n * 31 + i * 7 + 1) & 0xFF);
    return r;
}

inline HistoryEntry MakeHistory(uint32_t n) {
    HistoryEntry e;
    memset(&e, 0, sizeof e);
    e.kind = 1;
    e.values[0] = static_cast<int32_t>(1000 + n);
    e.values[1] = static_cast<int32_t>(2000 + n);
    snprintf(e.name, sizeof e.name, "place %u", n);
    return e;
}
