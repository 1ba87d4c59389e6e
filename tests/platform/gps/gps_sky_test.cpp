// The satellites of the receiver's GSV and GSA sentences through the device control,
// the positioning mode and the receiver kind.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/vkl/VKL.h"

namespace {

// A sentence with its checksum.
std::string Nmea(const std::string& body) {
    // The NMEA checksum is the XOR of the characters between "$" and "*", written as two
    // upper-case hex digits.
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X", sum);
    return "$" + body + tail;
}

VKL_GPS_SatelliteInfo Query(uint32_t subCode) {
    VKL_GPS_SatelliteInfo info = {};
    EXPECT_EQ(VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, subCode, nullptr, 0, &info, sizeof info), 0);
    return info;
}

// Request 19 sets the mode when it gets an input buffer and reads it back when it gets an output
// buffer.
void SetMode(uint32_t mode) { ASSERT_EQ(VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, 19, &mode, 4, nullptr, 0), 0); }

class GpsSky : public ::testing::Test {
protected:
    void SetUp() override {
        // Satellites and mode are kept by the device and not by the fixture, so they are reset
        // both before and after each test.
        VKL_VDD_GPS_PutFix(nullptr);
        SetMode(2);
    }
    void TearDown() override {
        VKL_VDD_GPS_PutFix(nullptr);
        SetMode(2);
    }
};

}  // namespace

TEST_F(GpsSky, ACompleteGsvCycleGivesTheSatellitesWithTheirUseFromGsa) {
    VKL_GPS_SatelliteInfo none;
    EXPECT_EQ(VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, 5, nullptr, 0, &none, sizeof none), -1);   // nothing heard yet
    // After the message count, message number and total come groups of number, elevation, azimuth
    // and strength. Satellite 12 has an empty strength.
    ASSERT_EQ(VKL_VDD_Receive_NMEA(Nmea("GPGSV,2,1,05,01,40,083,46,02,17,308,41,12,07,344,,14,22,228,25").c_str()), 0);
    // Half a cycle is not yet an answer.
    EXPECT_EQ(VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, 5, nullptr, 0, &none, sizeof none), -1);
    ASSERT_EQ(VKL_VDD_Receive_NMEA(Nmea("GPGSV,2,2,05,20,90,000,50").c_str()), 0);
    ASSERT_EQ(VKL_VDD_Receive_NMEA(Nmea("GPGSA,A,3,01,20,,,,,,,,,,,2.5,1.3,2.1").c_str()), 0);
    ASSERT_EQ(VKL_VDD_Receive_NMEA(Nmea("BDGSV,1,1,01,201,45,120,33").c_str()), 0);
    const VKL_GPS_SatelliteInfo gps = Query(5);
    EXPECT_EQ(gps.inView, 5u);
    EXPECT_EQ(gps.used, 2u);
    const uint8_t numbers[] = {1, 2, 12, 14, 20};
    // Tracking is 3 for the satellites listed in the GSA sentence (1 and 20), 2 for those with a
    // strength that are not listed (2 and 14), and 1 for number 12, which has no strength.
    const uint32_t tracking[] = {3, 2, 1, 2, 3};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(gps.satellites[i].number, numbers[i]) << i;
        EXPECT_EQ(gps.satellites[i].tracking, tracking[i]) << i;
    }
    EXPECT_EQ(gps.satellites[0].elevation, 40);
    EXPECT_EQ(gps.satellites[0].azimuth, 83);
    EXPECT_EQ(gps.satellites[0].strength, 46);
    // Entries past the five in view stay zero.
    EXPECT_EQ(gps.satellites[5].number, 0);
    const VKL_GPS_SatelliteInfo bd = Query(17);
    EXPECT_EQ(bd.inView, 1u);
    EXPECT_EQ(bd.satellites[0].number, 201);
    // The mode leaves a system out; it is read back as set.
    SetMode(1);
    // No new sentence has arrived, so the mode alone empties the GPS answer while the other system
    // keeps its satellite.
    EXPECT_EQ(Query(5).inView, 0u);
    EXPECT_EQ(Query(17).inView, 1u);
    uint32_t mode = 9;
    ASSERT_EQ(VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, 19, nullptr, 0, &mode, 4), 0);
    EXPECT_EQ(mode, 1u);
    const uint32_t bad = 3;
    EXPECT_EQ(VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, 19, &bad, 4, nullptr, 0), -1);
}

TEST_F(GpsSky, MoreThanTwentySatellitesAreCutAndTheGgaCountsThoseInUse) {
    std::string line = "GPGSV,6,1,24";
    for (int msg = 1; msg <= 6; ++msg) {
        std::string body = "GPGSV,6," + std::to_string(msg) + ",24";
        // The numbers run on across the messages: message 5 with k = 3 gives 4 * 4 + 3 + 1 = 20,
        // the last one that fits.
        for (int k = 0; k < 4; ++k) body += "," + std::to_string((msg - 1) * 4 + k + 1) + ",10,100,30";
        ASSERT_EQ(VKL_VDD_Receive_NMEA(Nmea(body).c_str()), 0);
    }
    ASSERT_EQ(VKL_VDD_Receive_NMEA(Nmea("GPGGA,080000,3954.0000,N,11624.0000,E,1,08,1.0,50.0,M,0.0,M,,").c_str()), 0);
    const VKL_GPS_SatelliteInfo gps = Query(5);
    // inView still reports all 24 although the table ends at index 19. No GSA sentence was sent,
    // so the 8 in use come from the 08 field of the GGA.
    EXPECT_EQ(gps.inView, 24u);
    EXPECT_EQ(gps.used, 8u);
    EXPECT_EQ(gps.satellites[19].number, 20);
}

TEST(GpsReceiverKind, ComesFromThePlatformConfiguration) {
    // Starts at a value other than the expected one, so the call must really write it.
    int32_t kind = -1;
    ASSERT_EQ(VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, 20, nullptr, 0, &kind, 4), 0);
    EXPECT_EQ(kind, 2);
    // Without an output buffer the request fails.
    EXPECT_EQ(VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, 20, nullptr, 0, nullptr, 0), -1);
}
