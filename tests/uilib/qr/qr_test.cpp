/*
 * Encodes texts through the shared QrEncoder instance and reads the symbols back with an
 * independent decoder, so encoder and data file are checked by what a scanner would see. Most of
 * the checks take module arrays into a Symbol, which Decode paints as a grey image; others look at
 * the RGBA pictures of EncodeToPixels. Level, mode and version live in the single encoder and
 * outlast a call, so the helpers set them before encoding. The remaining tests cover the data
 * file's layout, refused input, the structured-append header, parity and the BMP writer.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "Cell/UIFW.h"
#include "Lib/QrEncoder.h"
#include "tests/QrDecode.h"

namespace {

class QrTest : public ::testing::Test {
protected:
    // Runs before each test, which also undoes the temporary NAVI_HOME that NoDataFileNoSymbol
    // leaves in the environment.
    void SetUp() override {
        setenv("NAVI_HOME", NAVI_TEST_ROOT, 1);
        UIFW_Init();
    }
};

// The modules are indexed column first; nonzero is dark. Swapping the two indices mirrors the
// symbol, so each copy and comparison below has to keep this order.
struct Symbol {
    std::vector<std::vector<uint8_t>> columns;   // columns[x][y]
    int32_t Size() const { return static_cast<int32_t>(columns.size()); }
};

// Encodes in byte mode at level L; version 0 asks for the automatic choice. On refusal it returns
// false and leaves `out` as it was. The settings stay in the shared encoder afterwards.
bool Encode(const std::string& text, int32_t version, Symbol* out) {
    QrEncoder& qr = QrEncoder::Instance();
    qr.SetLevel('L');
    qr.SetMode('B');
    qr.SetVersion(version);
    int32_t size = 0;
    uint8_t** modules = QrCode_Encode(&qr, text.data(), static_cast<int32_t>(text.size()), &size);
    if (!modules) return false;
    out->columns.assign(size, std::vector<uint8_t>(size));
    for (int32_t x = 0; x < size; ++x)
        for (int32_t y = 0; y < size; ++y) out->columns[x][y] = modules[x][y];
    // The modules belong to the encoder's allocator and need the same size back, so they are
    // copied out first.
    QrCode_FreeSymbol(modules, size);
    return true;
}

// Decodes a symbol with zbar, the raw bytes of its data; "" when nothing decodes.
std::string Decode(const Symbol& symbol, bool* found) {
    // Four light modules around the symbol are the quiet zone the QR standard asks for. Version 5
    // gives (37 + 2 * 4) * 4 = 180 pixels a side, and module (0, 0) starts at pixel (16, 16).
    const int32_t scale = 4, quiet = 4;
    const int32_t s = symbol.Size();
    const int32_t w = (s + 2 * quiet) * scale;
    std::vector<uint8_t> grey(static_cast<size_t>(w) * w, 255);
    for (int32_t x = 0; x < s; ++x)
        for (int32_t y = 0; y < s; ++y)
            if (symbol.columns[x][y])
                for (int32_t dy = 0; dy < scale; ++dy)
                    for (int32_t dx = 0; dx < scale; ++dx)
                        grey[static_cast<size_t>((y + quiet) * scale + dy) * w + (x + quiet) * scale + dx] = 0;
    std::string text;
    *found = QrDecode_Grey(grey, w, w, &text);
    return text;
}

// A text of `length` bytes mixing GBK characters ("导航中文") and ASCII, no NUL.
std::string MixedText(size_t length) {
    // The pattern has 14 bytes, eight of GBK and six of ASCII; sizeof also counts the terminator,
    // hence the - 1. A length may cut a character in half: length 1 gives the lone byte 0xB5, so
    // the tests compare bytes, not characters.
    static const char kPattern[] = "\xB5\xBC\xBA\xBD\xD6\xD0\xCE\xC4 navi-";
    std::string t;
    while (t.size() < length) t += kPattern[t.size() % (sizeof kPattern - 1)];
    return t;
}

TEST_F(QrTest, DataFileHasTheSectionsAtTheirOffsets) {
    FILE* f = fopen(NAVI_TEST_ROOT "/InputData/QRData.dat", "rb");
    ASSERT_NE(f, nullptr);
    // The buffer is larger than the expected file, so a file that has grown fails the size check
    // instead of being cut to fit.
    std::vector<uint8_t> data(50000);
    data.resize(fread(data.data(), 1, data.size(), f));
    fclose(f);
    ASSERT_EQ(data.size(), 39511u);
    // Each section's EcCount and block lengths follow its three N-byte tables and 30 format bytes.
    struct { size_t offset, n; uint8_t ec; std::vector<uint8_t> blocks; } sections[] = {
        {0, 1079, 26, {134}}, {11331, 1568, 20, {98, 98}}, {23258, 2768, 18, {86, 86, 87, 87}}};
    for (const auto& s : sections) {
        // For the second section this is 11331 + 3 * 1568 + 30 = 16065: the EcCount byte, with the
        // block lengths from 16066 on.
        const size_t at = s.offset + 3 * s.n + 30;
        EXPECT_EQ(data[at], s.ec) << s.offset;
        for (size_t i = 0; i < s.blocks.size(); ++i) EXPECT_EQ(data[at + 1 + i], s.blocks[i]) << s.offset;
    }
}

TEST_F(QrTest, CapacityEdgesDecodeToTheSameBytes) {
    // Byte-mode capacities at level L. Version 5 has 108 data bytes, 864 bits; less 4 for the mode
    // and 8 for the length, 852 remain, which is 106 whole bytes. Version 10 spends 16 bits on the
    // length. The side is 17 + 4 * version.
    struct { int32_t version, capacity, size; } versions[] = {{5, 106, 37}, {7, 154, 45}, {10, 271, 57}};
    for (const auto& v : versions) {
        // One byte makes nearly all of the data padding, one below capacity leaves a little, and
        // the full capacity leaves none.
        for (int32_t length : {1, v.capacity - 1, v.capacity}) {
            const std::string text = MixedText(static_cast<size_t>(length));
            Symbol symbol;
            ASSERT_TRUE(Encode(text, v.version, &symbol)) << v.version << " " << length;
            EXPECT_EQ(symbol.Size(), v.size);
            bool found = false;
            EXPECT_EQ(Decode(symbol, &found), text) << "version " << v.version << " length " << length;
            EXPECT_TRUE(found);
        }
        Symbol symbol;
        EXPECT_FALSE(Encode(MixedText(static_cast<size_t>(v.capacity + 1)), v.version, &symbol)) << v.version;
    }
}

TEST_F(QrTest, VersionsAndLevelsOutsideTheFileAreRefused) {
    Symbol symbol;
    EXPECT_FALSE(Encode("abc", 4, &symbol));
    EXPECT_FALSE(Encode("abc", 0, &symbol));   // the automatic choice lands on version 1
    // A refused automatic choice is not stored: the version is still 0, unlike after the
    // successful choice below.
    EXPECT_EQ(QrEncoder::Instance().GetVersion(), 0);
    int32_t w = 0, h = 0;
    EXPECT_EQ(QrEncoder::Instance().EncodeToPixels("abc", &w, &h, 5, 'M', 'B', 4, true), nullptr);
    // A text that needs version 5 at least is encoded there and the choice stays.
    ASSERT_TRUE(Encode(MixedText(90), 0, &symbol));
    // Version 4 holds 78 bytes at this level, too few for 90, so 5 is the smallest that fits.
    EXPECT_EQ(symbol.Size(), 37);
    EXPECT_EQ(QrEncoder::Instance().GetVersion(), 5);
}

TEST_F(QrTest, NumericAndAlphanumericSegmentsDecode) {
    QrEncoder& qr = QrEncoder::Instance();
    // Numeric mode packs three digits at a time: 16 digits leave one over and 11 leave two, so
    // both short endings are covered. The alphanumeric text has all nine punctuation characters of
    // that mode, space included.
    struct { char mode; std::string text; } cases[] = {
        {'N', "0123456789012345"}, {'N', "31415926535"}, {'A', "HTTP://NAVI.EXAMPLE/$%*+-.: 42"}};
    for (const auto& c : cases) {
        // Encode() is not used here because it forces byte mode.
        qr.SetLevel('L');
        qr.SetMode(c.mode);
        qr.SetVersion(5);
        int32_t size = 0;
        uint8_t** modules = QrCode_Encode(&qr, c.text.data(), static_cast<int32_t>(c.text.size()), &size);
        ASSERT_NE(modules, nullptr);
        Symbol symbol;
        symbol.columns.assign(size, std::vector<uint8_t>(size));
        for (int32_t x = 0; x < size; ++x)
            for (int32_t y = 0; y < size; ++y) symbol.columns[x][y] = modules[x][y];
        QrCode_FreeSymbol(modules, size);
        bool found = false;
        EXPECT_EQ(Decode(symbol, &found), c.text) << c.mode;
    }
}

TEST_F(QrTest, PictureIsTheSymbolTurnedAndScaled) {
    const std::string text = "lon=116.37819 lat=39.90469";
    Symbol symbol;
    ASSERT_TRUE(Encode(text, 5, &symbol));
    int32_t w = 0, h = 0;
    for (bool bottomUp : {false, true}) {
        uint8_t* pixels = QrEncoder::Instance().EncodeToPixels(text.c_str(), &w, &h, 5, 'L', 'B', 4, bottomUp);
        ASSERT_NE(pixels, nullptr);
        // The picture has no quiet zone: 37 modules at 4 pixels each, 148 in all.
        ASSERT_EQ(w, 37 * 4);
        ASSERT_EQ(h, 37 * 4);
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c) {
                const uint8_t* p = pixels + (static_cast<size_t>(r) * w + c) * 4;
                // Picture rows run along the symbol's x and picture columns along its y.
                // Bottom-up, memory row 0 maps to (148 - 1) / 4 = 36, the last x.
                const int32_t x = (bottomUp ? h - 1 - r : r) / 4;
                const uint8_t expected = symbol.columns[x][c / 4] ? 0 : 255;
                ASSERT_EQ(p[0], expected);
                ASSERT_EQ(p[1], expected);
                ASSERT_EQ(p[2], expected);
                ASSERT_EQ(p[3], 255);
            }
        QrEncoder::Instance().FreePixels(pixels);
    }
    QrEncoder::Instance().FreePixels(nullptr);
}

// The screens' path: the text's bytes without its terminator, so a text of the full capacity
// fits and a scanner reads no trailing NUL; the picture turned a quarter still scans.
TEST_F(QrTest, PictureOfAFullTextScansToTheTextWithoutTerminator) {
    // Exactly the capacity of version 5: counting the terminator would make 107 bytes and the
    // encoding would fail.
    const std::string text = MixedText(106);
    int32_t w = 0, h = 0;
    uint8_t* pixels = QrEncoder::Instance().EncodeToPixels(text.c_str(), &w, &h, 5, 'L', 'B', 4, true);
    ASSERT_NE(pixels, nullptr);
    Symbol shown;   // the picture as a screen shows it, read back into modules
    shown.columns.assign(37, std::vector<uint8_t>(37));
    // Samples the top left pixel of each 4 x 4 block. Row r and column c of this bottom-up picture
    // hold symbol x = 36 - r, y = c, a quarter turn and not a mirror image.
    for (int32_t r = 0; r < 37; ++r)
        for (int32_t c = 0; c < 37; ++c) shown.columns[c][r] = pixels[(static_cast<size_t>(r * 4) * w + c * 4) * 4] == 0;
    QrEncoder::Instance().FreePixels(pixels);
    bool found = false;
    EXPECT_EQ(Decode(shown, &found), text);
    EXPECT_TRUE(found);
}

TEST_F(QrTest, EmptyTextAndVersionKeptAbove40) {
    QrEncoder& qr = QrEncoder::Instance();
    int32_t w = -1, h = -1;
    EXPECT_EQ(qr.EncodeToPixels(nullptr, &w, &h, 5, 'L', 'B', 4, true), nullptr);
    // A null text is refused before the sizes are written.
    EXPECT_EQ(w, -1);
    // An empty text is no failure: it gives one white square of the scale's side, 3 x 3 pixels or
    // 36 bytes, and still stores the version.
    uint8_t* pixels = qr.EncodeToPixels("", &w, &h, 7, 'L', 'B', 3, true);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 3);
    for (int i = 0; i < 36; ++i) EXPECT_EQ(pixels[i], 255);
    qr.FreePixels(pixels);
    EXPECT_EQ(qr.GetVersion(), 7);
    // A version above 40 is ignored and the stored 7 applies, hence a side of 45 at scale 1.
    pixels = qr.EncodeToPixels("abc", &w, &h, 41, 'L', 'B', 1, false);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 45);
    EXPECT_EQ(qr.GetVersion(), 7);
    qr.FreePixels(pixels);
    qr.SetVersion(99);
    EXPECT_EQ(qr.GetVersion(), 7);
}

TEST_F(QrTest, NoDataFileNoSymbol) {
    char dir[] = "/tmp/navi_qr_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // The directory is empty, so the encoder finds no QRData.dat below it.
    setenv("NAVI_HOME", dir, 1);
    int32_t w = -1, h = -1;
    EXPECT_EQ(QrEncoder::Instance().EncodeToPixels("abc", &w, &h, 5, 'L', 'B', 4, true), nullptr);
    EXPECT_EQ(w, -1);
    rmdir(dir);
}

TEST_F(QrTest, StructuredAppendHeaderOnlyForTwoSymbolsOrMore) {
    QrEncoder& qr = QrEncoder::Instance();
    Symbol symbol;
    qr.SetStructuredAppend(3, 1, 0);    // count below 2: nothing changes
    qr.SetStructuredAppend(0, 2, 0);    // position 0
    qr.SetStructuredAppend(1, 2, 256);  // parity too big
    qr.SetStructuredAppend(-1, 2, 0);
    // A full 106 bytes still fit, which shows that none of the four calls above switched the
    // header on.
    EXPECT_TRUE(Encode(MixedText(106), 5, &symbol));
    const std::string text = MixedText(100);
    qr.SetStructuredAppend(1, 2, QrCode_Parity(reinterpret_cast<const uint8_t*>(text.data()), 100));
    // The 20-bit header takes the room of the last bytes.
    EXPECT_FALSE(Encode(MixedText(106), 5, &symbol));
    // The header cuts 852 bits to 832, room for 104 bytes.
    EXPECT_TRUE(Encode(MixedText(103), 5, &symbol));
}

TEST_F(QrTest, ParityIsTheXorOfTwoBytesOrMore) {
    const uint8_t data[] = {0x12, 0x34, 0xFF};
    EXPECT_EQ(QrCode_Parity(data, 3), 0x12 ^ 0x34 ^ 0xFF);
    // -1 lies outside 0..255, so it cannot be taken for a parity.
    EXPECT_EQ(QrCode_Parity(data, 1), -1);
    EXPECT_EQ(QrCode_Parity(data, 0), -1);
}

TEST_F(QrTest, BmpFileHeaderAndRefusals) {
    char path[] = "/tmp/navi_qr_bmp_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Just the unique name is wanted; the writer opens the path itself.
    close(fd);
    std::vector<uint8_t> pixels(5 * 3 * 4, 0x7F);
    QrEncoder* qr = &QrEncoder::Instance();
    EXPECT_EQ(QrCode_WriteBmp(qr, path, nullptr, 5, 3, 32), 0);
    EXPECT_EQ(QrCode_WriteBmp(qr, path, pixels.data(), 5, 3, 8), 0);
    EXPECT_EQ(QrCode_WriteBmp(qr, path, pixels.data(), 5, 3, 48), 0);   // would read past the pixels
    ASSERT_EQ(QrCode_WriteBmp(qr, path, pixels.data(), 5, 3, 24), 1);
    FILE* f = fopen(path, "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> file(200);
    file.resize(fread(file.data(), 1, file.size(), f));
    fclose(f);
    unlink(path);
    // BMP fields are little-endian. The top byte is widened to unsigned before its shift, as 24
    // places could overflow an int.
    auto u32 = [&](size_t at) { return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t(file[at + 3]) << 24; };
    auto u16 = [&](size_t at) { return file[at] | file[at + 1] << 8; };
    const uint32_t row = 16;   // 5 x 3 bytes rounded up to 4
    ASSERT_EQ(file.size(), 54 + row * 3);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(u32(2), 54 + row * 3);
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 5u);
    EXPECT_EQ(u32(22), 3u);
    EXPECT_EQ(u16(26), 1u);
    EXPECT_EQ(u16(28), 24u);
    EXPECT_EQ(u32(30), 0u);
    EXPECT_EQ(u32(34), row * 3);
    // All the source bytes are 0x7F, so this holds whatever the order of rows and channels.
    EXPECT_EQ(file[54], 0x7F);
}

}  // namespace
