/*
 * Turns text into a QR symbol, a pixel image and a BMP file. Encoding packs the text into
 * codewords, appends each block's error correction, places the bits through tables read from the
 * data file and keeps the mask with the lowest penalty. EncodeToPixels stores level, mode and
 * version in the encoder, runs QrCode_Encode and scales the modules up; the BMP writer takes
 * finished pixels. Settings carry over between calls, while the data file is open during one
 * encoding only. Symbols and pixels come from the interface's allocator and belong to the caller.
 */
#include "Lib/QrEncoder.h"

#include <cstring>
#include <vector>

#include "Cell/UICheck.h"
#include "Cell/UIFW.h"
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Files.h"

namespace {

// The sections of "QRData.dat" (level L only).
struct Section {
    int32_t version;
    // Each section starts where the one before ends. Version 5 takes 3 x 1079 placement bytes, 30
    // format coordinates, the error-byte count, 1 block length, 37 x 38 template bytes and 256 x
    // 26 products: 11331, the offset of version 7.
    int32_t offset;
    int32_t bits;          // codewords x 8 + remainder bits
    int32_t blockBytes;    // bytes of the block-length field
};
const Section kSections[] = {
    {5, 0, 1079, 1},
    {7, 11331, 1568, 2},
    {10, 23258, 2768, 4},
};

// Data codewords of versions 1..40 at level L.
const int16_t kDataCodewordsL[40] = {
    19,   34,   55,   80,   108,  136,  156,  194,  232,  274,  324,  370,  428,  461,
    523,  589,  647,  721,  795,  861,  932,  1006, 1094, 1174, 1276, 1370, 1468, 1531,
    1631, 1735, 1843, 1955, 2071, 2191, 2306, 2434, 2566, 2702, 2812, 2956,
};

// The symbol's bits while it is built, most significant first.
class BitBuffer {
public:
    void Put(uint32_t value, int width) {
        for (int i = width - 1; i >= 0; --i) bits_.push_back(static_cast<uint8_t>((value >> i) & 1));
    }
    size_t Size() const { return bits_.size(); }
    std::vector<uint8_t> Codewords() const {
        std::vector<uint8_t> out((bits_.size() + 7) / 8, 0);
        for (size_t i = 0; i < bits_.size(); ++i)
            if (bits_[i]) out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
        return out;
    }

private:
    std::vector<uint8_t> bits_;
};

int AlphanumericValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    static const char kSpecial[] = " $%*+-./:";
    // Without the test for zero, strchr would find the terminator and the value would be 45.
    const char* p = c ? strchr(kSpecial, c) : nullptr;
    return p ? 36 + static_cast<int>(p - kSpecial) : 0;
}

// Width of the count field of a mode at a version.
int CountWidth(char mode, int32_t version) {
    // Digits use 10, 12 or 14 bits and alphanumerics 9, 11 or 13, with steps at versions 10 and
    // 27; bytes use 8, then 16 from version 10.
    if (mode == 'N') return 10 + (version >= 27 ? 4 : version >= 10 ? 2 : 0);
    if (mode == 'A') return 9 + (version >= 27 ? 4 : version >= 10 ? 2 : 0);
    return 8 + (version >= 10 ? 8 : 0);
}

// Bits of the segments without the count field's widening.
void PutSegment(BitBuffer& out, char mode, const uint8_t* text, int32_t length, int32_t version) {
    if (mode == 'N') {
        out.Put(1, 4);
        out.Put(static_cast<uint32_t>(length), CountWidth(mode, version));
        // 12345 becomes 123 in 10 bits and 45 in 7; a single last digit takes 4.
        for (int32_t i = 0; i < length; i += 3) {
            const int32_t n = length - i < 3 ? length - i : 3;
            uint32_t value = 0;
            for (int32_t k = 0; k < n; ++k) value = value * 10 + static_cast<uint32_t>(text[i + k] - '0');
            out.Put(value, n == 3 ? 10 : n == 2 ? 7 : 4);
        }
    } else if (mode == 'A') {
        out.Put(2, 4);
        out.Put(static_cast<uint32_t>(length), CountWidth(mode, version));
        // A pair is at most 44 x 45 + 44 = 2024, which fits 11 bits. AC gives 10 x 45 + 12 = 462.
        for (int32_t i = 0; i + 1 < length; i += 2)
            out.Put(static_cast<uint32_t>(AlphanumericValue(text[i]) * 45 + AlphanumericValue(text[i + 1])), 11);
        if (length % 2) out.Put(static_cast<uint32_t>(AlphanumericValue(text[length - 1])), 6);
    } else {
        out.Put(4, 4);
        out.Put(static_cast<uint32_t>(length), CountWidth(mode, version));
        for (int32_t i = 0; i < length; ++i) out.Put(text[i], 8);
    }
}

// The results are the codes of the format field, not a ranking by strength.
int LevelIndex(char level) {
    switch (level) {
    case 'L': return 1;
    case 'H': return 2;
    case 'Q': return 3;
    default: return 0;
    }
}

// The 15 format bits of (level index, mask), BCH-coded and masked.
uint32_t FormatBits(int levelIndex, int mask) {
    const uint32_t data = static_cast<uint32_t>(levelIndex << 3 | mask);
    uint32_t rem = data;
    // Ten shifts divide the data by the generator 0x537; rem stays below 1024, so rem >> 9 is 0 or
    // 1. Level index 1 with mask 0 gives data 8, remainder 0x3D6 and, after the last XOR, 0x77C4.
    for (int i = 0; i < 10; ++i) rem = (rem << 1) ^ ((rem >> 9) * 0x537);
    return ((data << 10) | (rem & 0x3FF)) ^ 0x5412;
}

// Penalty of mask k over the matrix (one byte per module, bit k its colour under mask k).
int32_t Penalty(const std::vector<uint8_t>& matrix, int32_t s, int k) {
    auto dark = [&](int32_t x, int32_t y) { return (matrix[y * s + x] >> k) & 1; };
    int32_t score = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t a = 0; a < s; ++a) {
            int32_t run = 0;
            int last = -1;
            uint32_t window = 0;
            for (int32_t b = 0; b < s; ++b) {
                const int c = pass ? dark(a, b) : dark(b, a);
                if (c == last) {
                    ++run;
                } else {
                    // Five alike score 3 and each further module 1, so a run of 7 scores 5. A run
                    // that reaches the edge is scored after the loop.
                    if (run >= 5) score += 3 + run - 5;
                    run = 1;
                    last = c;
                }
                window = ((window << 1) | static_cast<uint32_t>(c)) & 0x7F;
                if (b >= 6 && window == 0x5D) score += 40;   // 1011101
            }
            if (run >= 5) score += 3 + run - 5;
        }
    }
    for (int32_t y = 0; y + 1 < s; ++y)
        for (int32_t x = 0; x + 1 < s; ++x) {
            const int c = dark(x, y);
            if (c == dark(x + 1, y) && c == dark(x, y + 1) && c == dark(x + 1, y + 1)) score += 3;
        }
    int64_t darkCount = 0;
    for (int32_t i = 0; i < s * s; ++i) darkCount += (matrix[i] >> k) & 1;
    const int64_t total = static_cast<int64_t>(s) * s;
    // Each full 5% that the dark share lies away from half costs 10 points: 60% dark makes the
    // deviation 2 x total and adds 20.
    int64_t deviation = 20 * darkCount - 10 * total;
    if (deviation < 0) deviation = -deviation;
    score += static_cast<int32_t>(10 * (deviation / total));
    return score;
}

// Indexed [x][y], with one allocation per column. When a column cannot be had, the x columns
// already made are freed.
uint8_t** NewSymbol(int32_t s) {
    VKL_Allocator a = UIFW_GetAllocator();
    auto** rows = static_cast<uint8_t**>(VKL_Malloc(a, sizeof(uint8_t*) * s));
    if (!rows) return nullptr;
    for (int32_t x = 0; x < s; ++x) {
        rows[x] = static_cast<uint8_t*>(VKL_Malloc(a, static_cast<size_t>(s)));
        if (!rows[x]) {
            QrCode_FreeSymbol(rows, x);
            return nullptr;
        }
        memset(rows[x], 0, static_cast<size_t>(s));
    }
    return rows;
}

bool ReadExactly(int32_t file, void* buffer, size_t size) {
    return VKL_Fenrik_File_Read(file, buffer, static_cast<uint32_t>(size)) == static_cast<int32_t>(size);
}

// Closes the data file whichever way an encoding ends.
struct DataFile {
    // Refers to the encoder's own handle, so closing also resets it to 0 there.
    explicit DataFile(int32_t& handle) : handle_(handle) {}
    ~DataFile() {
        if (handle_ > 0) VKL_Fenrik_File_Close(handle_);
        handle_ = 0;
    }
    int32_t& handle_;
};

}  // namespace

QrEncoder& QrEncoder::Instance() {
    static QrEncoder encoder;
    return encoder;
}

QrEncoder::~QrEncoder() = default;

// 0 asks for the smallest version that holds the text; 41 and above leave the earlier setting.
void QrEncoder::SetVersion(int32_t version) {
    if (version < 41) version_ = version;
}

void QrEncoder::SetStructuredAppend(int32_t position, int32_t count, int32_t parity) {
    const uint32_t p = static_cast<uint32_t>(position), c = static_cast<uint32_t>(count),
                   q = static_cast<uint32_t>(parity);
    // The unsigned subtraction turns values below the lower bound into huge ones, so one
    // comparison checks both ends: count 2 to 16, position 1 to 16. If one value fails, all three
    // old ones stay.
    if (c - 2 > 14 || p - 1 > 15 || q > 255) return;
    appendPosition_ = position;
    appendCount_ = count;
    appendParity_ = parity;
}

uint8_t** QrCode_Encode(QrEncoder* encoder, const char* text, int32_t length, int32_t* size) {
    if (!encoder || !size || (length > 0 && !text)) return nullptr;
    char dir[128];
    char path[160];
    if (VKL_Get_Input_Data_Dir(dir, sizeof dir) != 0 ||
        VKL_Path_Join(path, sizeof path, dir, "QRData.dat") != 0)
        return nullptr;
    encoder->dataFile_ = VKL_Fenrik_File_Open(path, VKL_FILE_READ | VKL_FILE_BINARY, 0);
    DataFile closer(encoder->dataFile_);
    if (encoder->dataFile_ <= 0) return nullptr;

    // Empty text gives a single light module, but the data file must open even for that.
    if (length < 1) {
        uint8_t** symbol = NewSymbol(1);
        if (symbol) *size = 1;
        return symbol;
    }

    const char mode = encoder->mode_ == 'N' || encoder->mode_ == 'A' ? encoder->mode_ : 'B';
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    // The file holds level L only.
    if (LevelIndex(encoder->level_) != 1) return nullptr;
    auto segmentBits = [&](int32_t version) {
        BitBuffer b;
        // Has the size of the structured-append header, 4 + 4 + 4 + 8 bits; its content does not
        // matter for measuring.
        if (encoder->appendCount_ > 1) b.Put(0, 20);
        PutSegment(b, mode, bytes, length, version);
        return static_cast<int64_t>(b.Size());
    };
    // A count that does not fit its field cannot be encoded at that version.
    auto fits = [&](int32_t version) {
        // Version 5 holds 108 x 8 = 864 bits, so byte mode fits 106 bytes: 4 + 8 + 848 = 860.
        return (static_cast<int64_t>(length) >> CountWidth(mode, version)) == 0 &&
               segmentBits(version) <= kDataCodewordsL[version - 1] * 8;
    };
    int32_t version = encoder->version_;
    if (version == 0) {
        for (int32_t v = 1; v <= 40 && version == 0; ++v)
            if (fits(v)) version = v;
        if (version == 0) return nullptr;
    }
    const Section* section = nullptr;
    for (const Section& s : kSections)
        if (s.version == version) section = &s;
    // Must come before the fits call below: a negative version matches no section and so never
    // indexes the capacity table.
    if (!section) return nullptr;
    // The version found becomes the encoder's setting, so later calls use it until it is set
    // again.
    if (encoder->version_ == 0) encoder->version_ = version;
    if (!fits(version)) return nullptr;

    const int32_t capacityBits = kDataCodewordsL[version - 1] * 8;
    BitBuffer bits;
    if (encoder->appendCount_ > 1) {
        bits.Put(3, 4);
        bits.Put(static_cast<uint32_t>(encoder->appendPosition_ - 1), 4);
        bits.Put(static_cast<uint32_t>(encoder->appendCount_ - 1), 4);
        bits.Put(static_cast<uint32_t>(encoder->appendParity_), 8);
    }
    PutSegment(bits, mode, bytes, length, version);
    const int32_t room = capacityBits - static_cast<int32_t>(bits.Size());
    // The terminator is cut short when fewer than 4 bits are left.
    bits.Put(0, room < 4 ? room : 4);
    std::vector<uint8_t> data = bits.Codewords();
    // Five bytes at version 5 take 52 bits plus the terminator, which is 7 codewords; 101
    // alternating fillers bring them to 108.
    for (uint8_t pad = 0xEC; static_cast<int32_t>(data.size()) < capacityBits / 8; pad ^= 0xEC ^ 0x11)
        data.push_back(pad);

    // The version's section.
    const int32_t s = 4 * version + 17;
    const int32_t n = section->bits;
    std::vector<uint8_t> placeX(n), placeY(n), placeMask(n), formatX(15), formatY(15);
    uint8_t ec = 0;
    uint8_t blockLengths[4] = {0, 0, 0, 0};
    std::vector<uint8_t> templ(static_cast<size_t>(s) * (s + 1));
    // The reads follow the section's layout, and ec must be known before the product table can be
    // sized. A template row has one byte more than the symbol is wide, which the drawing skips.
    if (VKL_Fenrik_File_Seek(encoder->dataFile_, section->offset, VKL_SEEK_SET) < 0 ||
        !ReadExactly(encoder->dataFile_, placeX.data(), n) || !ReadExactly(encoder->dataFile_, placeY.data(), n) ||
        !ReadExactly(encoder->dataFile_, placeMask.data(), n) || !ReadExactly(encoder->dataFile_, formatX.data(), 15) ||
        !ReadExactly(encoder->dataFile_, formatY.data(), 15) || !ReadExactly(encoder->dataFile_, &ec, 1) ||
        !ReadExactly(encoder->dataFile_, blockLengths, static_cast<size_t>(section->blockBytes)) ||
        !ReadExactly(encoder->dataFile_, templ.data(), templ.size()) || ec == 0) {
        UI_CHECK_FAILED();
        return nullptr;
    }
    std::vector<uint8_t> products(256u * ec);
    if (!ReadExactly(encoder->dataFile_, products.data(), products.size())) {
        UI_CHECK_FAILED();
        return nullptr;
    }
    // These coordinates index the matrix below without another check.
    for (int32_t j = 0; j < n; ++j)
        if (placeX[j] >= s || placeY[j] >= s) {
            UI_CHECK_FAILED();
            return nullptr;
        }
    for (int i = 0; i < 15; ++i)
        if (formatX[i] >= s || formatY[i] >= s) {
            UI_CHECK_FAILED();
            return nullptr;
        }

    // Error correction, block by block.
    std::vector<uint8_t> stream(data);
    // The stream holds all data codewords, then the error bytes block after block, without
    // interleaving. Entry j of the placement tables belongs to bit j in this order.
    size_t used = 0;
    for (int b = 0; b < section->blockBytes && (b == 0 || blockLengths[b]); ++b) {
        // A block length counts data and error bytes: 134 with 26 error bytes leaves 108. The data
        // must be longer than ec because the register has dataLength bytes and its first ec are
        // changed.
        const int32_t dataLength = blockLengths[b] - ec;
        if (dataLength <= ec || used + dataLength > data.size()) {
            UI_CHECK_FAILED();
            return nullptr;
        }
        std::vector<uint8_t> reg(data.begin() + static_cast<long>(used),
                                 data.begin() + static_cast<long>(used + dataLength));
        // Long division: each step drops the leading byte and XORs its product row into the next
        // ec bytes. After dataLength steps the first ec bytes are the remainder.
        for (int32_t step = 0; step < dataLength; ++step) {
            const uint8_t c = reg[0];
            reg.erase(reg.begin());
            reg.push_back(0);
            if (c)
                for (int e = 0; e < ec; ++e) reg[e] ^= products[c * ec + e];
        }
        stream.insert(stream.end(), reg.begin(), reg.begin() + ec);
        used += static_cast<size_t>(dataLength);
    }
    // The blocks must use up the data exactly, but the stream may fall short of n: version 5 has
    // 1072 bits for 1079 places.
    if (used != data.size() || static_cast<int32_t>(stream.size()) * 8 > n) {
        UI_CHECK_FAILED();
        return nullptr;
    }

    // Placement of every stream bit under all eight masks at once.
    std::vector<uint8_t> matrix(static_cast<size_t>(s) * s, 0);
    for (int32_t j = 0; j < n; ++j) {
        // Places past the stream count as zero bits. Bit k of placeMask tells whether mask k flips
        // the module, so a one stores the complement.
        const bool one = j / 8 < static_cast<int32_t>(stream.size()) && ((stream[j / 8] >> (7 - j % 8)) & 1);
        matrix[placeY[j] * s + placeX[j]] = one ? static_cast<uint8_t>(~placeMask[j]) : placeMask[j];
    }
    int best = 0;
    int32_t bestScore = 0;
    for (int k = 0; k < 8; ++k) {
        const int32_t score = Penalty(matrix, s, k);
        if (k == 0 || score < bestScore) {
            best = k;
            bestScore = score;
        }
    }
    static const uint8_t kFirstCopy[15][2] = {{0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {7, 8}, {8, 8},
                                              {8, 7}, {8, 5}, {8, 4}, {8, 3}, {8, 2}, {8, 1}, {8, 0}};
    // The format contains the mask number, so it can be made only after the choice. 0xFF or 0x00
    // gives these modules the same colour in all eight planes.
    const uint32_t format = FormatBits(LevelIndex(encoder->level_), best);
    for (int i = 0; i < 15; ++i) {
        const uint8_t value = ((format >> (14 - i)) & 1) ? 0xFF : 0x00;
        matrix[kFirstCopy[i][1] * s + kFirstCopy[i][0]] = value;
        matrix[formatY[i] * s + formatX[i]] = value;
    }

    uint8_t** symbol = NewSymbol(s);
    if (!symbol) return nullptr;
    // Modules without a placed bit are still 0 in the matrix, so the OR lets the template decide
    // them.
    for (int32_t x = 0; x < s; ++x)
        for (int32_t y = 0; y < s; ++y)
            symbol[x][y] = ((matrix[y * s + x] >> best) & 1) || templ[static_cast<size_t>(y) * (s + 1) + x] == '1';
    *size = s;
    return symbol;
}

// size must be the number of columns actually allocated, as each one is freed.
void QrCode_FreeSymbol(uint8_t** modules, int32_t size) {
    if (!modules) return;
    VKL_Allocator a = UIFW_GetAllocator();
    for (int32_t x = 0; x < size; ++x) VKL_Free(a, modules[x]);
    VKL_Free(a, modules);
}

// Width and height are written only when pixels are returned; 37 modules at 4 pixels give 148 for
// both.
uint8_t* QrEncoder::EncodeToPixels(const char* text, int32_t* width, int32_t* height, int32_t version,
                                   char level, char mode, int32_t moduleSize, bool bottomUp) {
    if (!text) return nullptr;
    level_ = level;
    mode_ = mode;
    if (version < 41) version_ = version;
    int32_t s = 0;
    uint8_t** symbol = QrCode_Encode(this, text, static_cast<int32_t>(strlen(text)), &s);
    if (!symbol) return nullptr;
    const int32_t m = moduleSize < 1 ? 1 : moduleSize;
    const int32_t w = s * m;
    const size_t bytes = static_cast<size_t>(w) * w * 4;
    auto* pixels = static_cast<uint8_t*>(VKL_Malloc(UIFW_GetAllocator(), bytes));
    if (pixels) {
        memset(pixels, 255, bytes);
        for (int32_t r = 0; r < w; ++r) {
            // With those sizes, bottom-up row 0 takes index 147 / 4 = 36, the last one.
            const int32_t x = (bottomUp ? w - 1 - r : r) / m;
            uint8_t* row = pixels + static_cast<size_t>(r) * w * 4;
            // Three bytes are cleared and the fourth stays 255, as in the light pixels.
            for (int32_t c = 0; c < w; ++c)
                if (symbol[x][c / m]) memset(row + c * 4, 0, 3);
        }
        if (width) *width = w;
        if (height) *height = w;
    }
    QrCode_FreeSymbol(symbol, s);
    return pixels;
}

void QrEncoder::FreePixels(uint8_t* pixels) {
    if (pixels) VKL_Free(UIFW_GetAllocator(), pixels);
}

namespace {
// BMP fields are little-endian, so the low byte goes first whatever the processor's order.
void PutU16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v) {
    PutU16(p, v & 0xFFFF);
    PutU16(p + 2, v >> 16);
}
}  // namespace

int32_t QrCode_WriteBmp(QrEncoder* /*encoder*/, const char* path, const uint8_t* pixels, int32_t width,
                        int32_t height, int32_t bitsPerPixel) {
    // Depths without a palette only; a deeper one would read past the caller's pixels.
    if (!pixels || !path || width <= 0 || height <= 0 ||
        (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32))
        return 0;
    // BMP rows are padded to 4 bytes: 5 pixels at 24 bits are 15 bytes and take 16. The pixels are
    // written in one piece, so they must already have this padding.
    const uint64_t rowLength = (static_cast<uint64_t>(width) * bitsPerPixel / 8 + 3) / 4 * 4;
    const uint64_t image = rowLength * static_cast<uint64_t>(height);
    if (image + 54 > 0x7FFFFFFF) return 0;
    uint8_t header[54] = {'B', 'M'};
    PutU32(header + 2, static_cast<uint32_t>(54 + image));
    PutU32(header + 10, 54);
    PutU32(header + 14, 40);
    PutU32(header + 18, static_cast<uint32_t>(width));
    // A positive height means that the bottom row comes first in the pixels.
    PutU32(header + 22, static_cast<uint32_t>(height));
    PutU16(header + 26, 1);
    PutU16(header + 28, static_cast<uint32_t>(bitsPerPixel));
    PutU32(header + 34, static_cast<uint32_t>(image));
    VKL_OwnedFile file;
    return file.Open(path) && file.Write(header, sizeof header) && file.Write(pixels, static_cast<size_t>(image)) &&
                   file.Commit()
               ? 1
               : 0;
}

// The XOR lies in 0 to 255, the range SetStructuredAppend takes, while -1 is refused there. Bytes
// 0x41 and 0x42 give 3.
int32_t QrCode_Parity(const uint8_t* data, int32_t length) {
    if (!data || length < 2) return -1;
    uint8_t parity = 0;
    for (int32_t i = 0; i < length; ++i) parity ^= data[i];
    return parity;
}
