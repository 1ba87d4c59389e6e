// The point-detail picture decoder: whole pictures that fit are decoded; anything else
// is refused with the output untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/vkl/VKL_Picture.h"

namespace {

// Builds a picture in memory: a 12-byte header (magic, bytes per pixel, version 1, width and
// height low byte first, two zero bytes) and then pixelBytes of pattern. The pixel length is given
// apart from bpp, w and h so that a test can make the data disagree with its header.
std::vector<uint8_t> Picture(uint8_t bpp, uint16_t w, uint16_t h, size_t pixelBytes) {
    std::vector<uint8_t> p = {'N', 'P', 'I', 'C', bpp, 1, static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                              static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), 0, 0};
    for (size_t i = 0; i < pixelBytes; ++i) p.push_back(static_cast<uint8_t>(i * 7 + 1));
    return p;
}

}  // namespace

TEST(VklPicture, AWholePictureIsDecodedAsItIs) {
    const std::vector<uint8_t> pic = Picture(3, 4, 2, 4 * 2 * 3);
    std::vector<uint8_t> out(64, 0xEE);
    uint8_t bpp = 0;
    uint16_t w = 0, h = 0;
    // The capacity passed is exactly 4 * 2 * 3 = 24 although out holds 64 bytes, so a picture that
    // just fits must be accepted and byte 24 must keep its fill.
    ASSERT_EQ(VKL_Fenrik_DecodePicture(pic.data(), static_cast<uint32_t>(pic.size()), out.data(), 24, &bpp, &w, &h), 0);
    EXPECT_EQ(bpp, 3);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 24, pic.begin() + VKL_PICTURE_HEADER_SIZE));
    EXPECT_EQ(out[24], 0xEE);
}

TEST(VklPicture, BadOrTooLargePicturesAreRefusedAndNothingIsWritten) {
    std::vector<uint8_t> wrongMagic = Picture(2, 2, 2, 8);
    wrongMagic[0] = 'X';
    std::vector<uint8_t> wrongVersion = Picture(2, 2, 2, 8);
    wrongVersion[5] = 2;
    // The sizes sit one byte off the limit: 100 * 100 * 4 needs 40000 bytes against a capacity of
    // 39999, and 10 * 10 * 2 needs 200 pixel bytes where 199 or 201 are present.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t capacity;
    } cases[] = {
        {"larger than the buffer", Picture(4, 100, 100, 40000), 39999},
        {"cut short", Picture(2, 10, 10, 199), 1000},
        {"longer than its header says", Picture(2, 10, 10, 201), 1000},
        {"no pixels", Picture(2, 0, 10, 0), 1000},
        {"one byte a pixel", Picture(1, 2, 2, 4), 1000},
        {"another magic", wrongMagic, 1000},
        {"another version", wrongVersion, 1000},
        {"header only, cut", std::vector<uint8_t>{'N', 'P', 'I', 'C'}, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> out(40000, 0xEE);
        // No header in the table carries a 9, so a field stored before the refusal would show.
        uint8_t bpp = 9;
        uint16_t w = 9, h = 9;
        EXPECT_EQ(VKL_Fenrik_DecodePicture(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), out.data(),
                                           c.capacity, &bpp, &w, &h),
                  -1);
        EXPECT_EQ(out[0], 0xEE);
        EXPECT_EQ(bpp, 9);
        EXPECT_EQ(w, 9);
    }
    uint8_t bpp = 0;
    uint16_t w = 0, h = 0;
    EXPECT_EQ(VKL_Fenrik_DecodePicture(nullptr, 100, &bpp, 1, &bpp, &w, &h), -1);
}
