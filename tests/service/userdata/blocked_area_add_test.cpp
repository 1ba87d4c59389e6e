// A blocked area the driver marks is added to the list and kept across a restart; the
// caller gets the word under which the list keeps it.
#include <gtest/gtest.h>

#include <cstring>

#include "Source/Proxy/UserData.h"
#include "tests/service/userdata/UserDataTestEnv.h"

TEST_F(UserDataTest, ABlockedAreaIsAddedAndKept) {
    BlockedAreaEntry area;
    std::memset(&area, 0, sizeof area);
    area.bytes[0] = 1;
    std::memcpy(area.bytes + 44, "Bridge", 7);
    uint32_t id = 0xFFFFFFFFu;
    ASSERT_EQ(PIF_BlockedArea_Add(&area, &id), 0);
    EXPECT_NE(id, 0xFFFFFFFFu);
    EXPECT_EQ(PIF_BlockedArea_Add(nullptr, &id), -1);
    EXPECT_EQ(PIF_BlockedArea_Add(&area, nullptr), -1);

    Restart();
    uint32_t count = 0;
    ASSERT_EQ(PIF_BlockedArea_GetCount(&count), 0);
    EXPECT_EQ(count, 1u);
    BlockedAreaEntry stored;
    ASSERT_EQ(PIF_BlockedArea_Get(0, &stored), 0);
    EXPECT_EQ(std::memcmp(&stored, &area, sizeof area), 0);
}
