// The location-code search: a map code made from a demo place decodes to a one-row list at
// that place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Lib/UILib_SearchLocationCode.h"
#include "platform/vkl/VKL.h"
#include "tests/uilib/search/SearchTestEnv.h"

namespace {

const int32_t kHotelX = 1072839936, kHotelY = 367800320;   // a hotel of the demo data

class LocationCodeTest : public SearchTest {
protected:
    static std::string Code(int32_t x, int32_t y) {
        char code[15] = {};
        EXPECT_EQ(VKL_SMI_KVT_GPSID_Encode_Location(x, y, code, sizeof code), 0);
        return code;
    }
};

TEST_F(LocationCodeTest, ACodeOfADemoPlaceGivesOneRowThere) {
    auto* lib = Library<UILib_SearchLocationCode>(17);
    std::string code = Code(kHotelX, kHotelY);
    lib->SetCode(code.c_str());
    lib->SetPager(0);
    ASSERT_EQ(lib->ResetAndFill(), 0);
    EXPECT_FALSE(lib->IsDeferredPending());
    EXPECT_EQ(lib->GetTotal(), 1);
    UIListItem row, again;
    ASSERT_EQ(lib->GetItem(0, &row), 0);
    ASSERT_EQ(lib->GetItem(7, &again), 0);   // any index: the same row
    EXPECT_EQ(again.name, row.name);
    EXPECT_EQ(again.x, row.x);
    // The code's cell holds the place (a few metres of 1/2560 arc-second).
    EXPECT_LT(std::abs(row.x - kHotelX), 2560 * 2);
    EXPECT_LT(std::abs(row.y - kHotelY), 2560 * 2);
    EXPECT_EQ(row.x2, row.x);
    EXPECT_EQ(row.y2, row.y);
    EXPECT_FALSE(row.name.empty());
    EXPECT_EQ(row.extraWord, 0u);   // the map view's texts carry no value for it
    // The same code twice is kept once, at the front.
    std::string other = Code(kHotelX + 20000, kHotelY);
    lib->SetCode(other.c_str());
    ASSERT_EQ(lib->GetItem(0, &row), 0);
    lib->SetCode(code.c_str());
    ASSERT_EQ(lib->GetItem(0, &row), 0);
    ASSERT_EQ(UILib_SearchBase::GetStateNameCount(), 2);
    EXPECT_EQ(std::string(UILib_SearchBase::GetStateName(0).c_str()), code);
    EXPECT_EQ(std::string(UILib_SearchBase::GetStateName(1).c_str()), other);
}

TEST_F(LocationCodeTest, BadCodesAreRefusedAndPlacesOffTheRoadsAreUnnamed) {
    auto* lib = Library<UILib_SearchLocationCode>(17);
    for (const char* bad : {"", "ABC", "!!!!!!!!!", "0123456789"}) {
        lib->SetCode(bad);
        UIListItem row;
        EXPECT_EQ(lib->GetItem(0, &row), -1) << bad;
    }
    // Far from every road of the demo map.
    lib->SetCode(Code(kHotelX - 2560 * 3600, kHotelY - 2560 * 3600).c_str());
    UIListItem row;
    ASSERT_EQ(lib->GetItem(0, &row), 0);
    EXPECT_EQ(std::string(row.name.c_str()), "\xCE\xDE\xC3\xFB\xB5\xC0\xC2\xB7");   // 无名道路
}

}  // namespace
