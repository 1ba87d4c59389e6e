// qrdata OUT: writes "QRData.dat", the tables the QR encoder reads for versions 5, 7 and 10
// at error-correction level L, computed from the QR Code symbol rules: function patterns,
// the zigzag module placement with the block interleaving, the eight mask conditions, the
// second copy of the format information and the Reed-Solomon generator products.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// One row of input per symbol version. The rest follows from these numbers: the size from version,
// the data length of a block from its total less ecPerBlock, and the number of data modules from
// the totals and remainderBits.
struct VersionSpec {
    int version;
    int ecPerBlock;
    std::vector<int> blockTotals;   // codewords of each block, data + error correction
    std::vector<int> alignment;     // alignment pattern centre coordinates
    int remainderBits;
};

const VersionSpec kVersions[] = {
    {5, 26, {134}, {6, 30}, 7},
    {7, 20, {98, 98}, {6, 22, 38}, 0},
    {10, 18, {86, 86, 87, 87}, {6, 28, 50}, 0},
};

// GF(256) with the QR polynomial x^8 + x^4 + x^3 + x^2 + 1.
uint8_t GfMul(uint8_t a, uint8_t b) {
    // Multiplies from the highest bit of b down: double r, then add a if the bit is set. r stays
    // below 256, so r >> 7 is 0 or 1 and the XOR with 0x11D removes the bit shifted out. For
    // example 0x80 times 2 gives 0x100 ^ 0x11D = 0x1D.
    unsigned r = 0;
    for (int i = 7; i >= 0; --i) {
        r = (r << 1) ^ ((r >> 7) * 0x11D);
        r ^= ((b >> i) & 1) * a;
    }
    return static_cast<uint8_t>(r);
}

// Generator of degree e with roots 2^0 .. 2^(e-1), without its leading 1, highest degree first.
std::vector<uint8_t> Generator(int e) {
    std::vector<uint8_t> g(e, 0);
    // Starts from the polynomial 1, stored in the last place because the highest degree comes
    // first.
    g[e - 1] = 1;
    uint8_t root = 1;
    for (int i = 0; i < e; ++i) {
        // Multiplies g by (x + root) in place. Going upwards matters, since g[j + 1] must still
        // hold its old value. For e = 2, {0, 1} becomes {1, 1} with root 1 and then {3, 2} with
        // root 2, which is x^2 + 3x + 2; the leading 1 drops off the front.
        for (int j = 0; j < e; ++j) {
            g[j] = GfMul(g[j], root);
            if (j + 1 < e) g[j] ^= g[j + 1];
        }
        root = GfMul(root, 2);
    }
    return g;
}

// Models one symbol version. The constructor draws the function patterns and marks their modules;
// Write then walks the unmarked modules, pairs them with the encoder's bits and appends that
// version's tables to the output. Marking must be complete before Placement runs, as it decides
// which modules carry data.
class Symbol {
public:
    explicit Symbol(const VersionSpec& v) : spec_(v), size_(4 * v.version + 17),
        dark_(size_ * size_, 0), function_(size_ * size_, 0) {
        Build();
    }

    // Appends the tables back to back with no header or length, so a reader must know the sizes
    // and order. Version 5 takes 3 * 1079 bytes for x, y and masks, 30 for the format positions, 2
    // for block data, 37 * 38 for the drawing and 256 * 26 for the products, 11331 in all.
    void Write(std::vector<uint8_t>& out) const {
        const int total = TotalCodewords();
        const int n = total * 8 + spec_.remainderBits;
        std::vector<int> order = Placement();
        // Cross-checks the drawn patterns against the version table: a missing or extra function
        // module changes the count. Version 5 must have 134 * 8 + 7 = 1079. Exiting here happens
        // before main opens the output file.
        if (static_cast<int>(order.size()) != n) {
            fprintf(stderr, "qrdata: version %d has %zu data modules, expected %d\n", spec_.version,
                    order.size(), n);
            exit(1);
        }
        // Stream bit j of the encoder (data of all blocks in order, then each block's
        // error correction) sits at the interleaved position of its codeword.
        std::vector<int> moduleOfBit(n);
        std::vector<int> interleaved = InterleavedPositions();
        for (int c = 0; c < total; ++c)
            for (int b = 0; b < 8; ++b) moduleOfBit[c * 8 + b] = order[interleaved[c] * 8 + b];
        // Remainder bits belong to no codeword, so they aren't interleaved and keep the last
        // places of the zigzag.
        for (int j = total * 8; j < n; ++j) moduleOfBit[j] = order[j];

        // All x values come first, then all y values. The largest symbol here is 57 modules wide,
        // so a coordinate fits in a byte.
        for (int j = 0; j < n; ++j) out.push_back(static_cast<uint8_t>(moduleOfBit[j] % size_));
        for (int j = 0; j < n; ++j) out.push_back(static_cast<uint8_t>(moduleOfBit[j] / size_));
        for (int j = 0; j < n; ++j) {
            const int x = moduleOfBit[j] % size_, y = moduleOfBit[j] / size_;
            // Bit k tells whether mask k's condition holds at this module, so one byte covers all
            // eight masks.
            uint8_t bits = 0;
            for (int k = 0; k < 8; ++k)
                if (MaskHolds(k, x, y)) bits |= static_cast<uint8_t>(1 << k);
            out.push_back(bits);
        }
        // Second copy of the format information, most significant bit first.
        int fx[15], fy[15];
        for (int i = 0; i < 15; ++i) {
            const int bit = 14 - i;
            // Bits 14 to 8 run up column 8 from the bottom edge, y = size - 1 to size - 7; bits 7
            // to 0 run along row 8 to the right edge, x = size - 8 to size - 1.
            if (bit < 8) {
                fx[i] = size_ - 1 - bit;
                fy[i] = 8;
            } else {
                fx[i] = 8;
                fy[i] = size_ - 15 + bit;
            }
        }
        for (int i = 0; i < 15; ++i) out.push_back(static_cast<uint8_t>(fx[i]));
        for (int i = 0; i < 15; ++i) out.push_back(static_cast<uint8_t>(fy[i]));
        out.push_back(static_cast<uint8_t>(spec_.ecPerBlock));
        // The list of block totals takes 1, 2 or 4 bytes, so versions 5, 7 and 10 write 1, 2 and
        // 4; a list of three would be padded with a zero.
        const size_t lengthBytes = spec_.blockTotals.size() <= 2 ? spec_.blockTotals.size() : 4;
        for (size_t i = 0; i < lengthBytes; ++i)
            out.push_back(i < spec_.blockTotals.size() ? static_cast<uint8_t>(spec_.blockTotals[i]) : 0);
        for (int y = 0; y < size_; ++y) {
            for (int x = 0; x < size_; ++x) out.push_back(dark_[y * size_ + x] ? '1' : '0');
            out.push_back('\n');
        }
        const std::vector<uint8_t> g = Generator(spec_.ecPerBlock);
        // Row c holds c times each generator coefficient, highest degree first, so row 0 is all
        // zeros.
        for (int c = 0; c < 256; ++c)
            for (uint8_t coefficient : g) out.push_back(GfMul(static_cast<uint8_t>(c), coefficient));
    }

private:
    int TotalCodewords() const {
        int t = 0;
        for (int b : spec_.blockTotals) t += b;
        return t;
    }

    // For each codeword in the encoder's order, its position in the interleaved sequence.
    std::vector<int> InterleavedPositions() const {
        const int blocks = static_cast<int>(spec_.blockTotals.size());
        const int e = spec_.ecPerBlock;
        std::vector<int> dataStart(blocks), dataLength(blocks);
        int start = 0, maxData = 0;
        for (int b = 0; b < blocks; ++b) {
            dataStart[b] = start;
            dataLength[b] = spec_.blockTotals[b] - e;
            start += dataLength[b];
            if (dataLength[b] > maxData) maxData = dataLength[b];
        }
        const int dataTotal = start;
        std::vector<int> position(TotalCodewords());
        int q = 0;
        // Takes one codeword from each block in turn. Version 10 has data lengths 68, 68, 69, 69:
        // the second codeword of block 0 goes to position 4, and at i = 68 only the two longer
        // blocks still contribute, at 272 and 273.
        for (int i = 0; i < maxData; ++i)
            for (int b = 0; b < blocks; ++b)
                if (i < dataLength[b]) position[dataStart[b] + i] = q++;
        // Error correction follows all the data, again one codeword per block in turn; blocks have
        // equal counts here, so no length test is needed.
        for (int i = 0; i < e; ++i)
            for (int b = 0; b < blocks; ++b) position[dataTotal + b * e + i] = q++;
        return position;
    }

    static bool MaskHolds(int k, int x, int y) {
        // The conditions are written with i as the row and j as the column, the reverse of the x,
        // y argument order.
        const int i = y, j = x;
        switch (k) {
        case 0: return (i + j) % 2 == 0;
        case 1: return i % 2 == 0;
        case 2: return j % 3 == 0;
        case 3: return (i + j) % 3 == 0;
        case 4: return (i / 2 + j / 3) % 2 == 0;
        case 5: return (i * j) % 2 + (i * j) % 3 == 0;
        case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
        default: return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
        }
    }

    // Overwrites whatever was drawn before, so the order of calls in Build decides which pattern
    // wins where they overlap.
    void Set(int x, int y, bool dark) {
        dark_[y * size_ + x] = dark;
        function_[y * size_ + x] = 1;
    }

    void Build() {
        for (int i = 0; i < size_; ++i) {
            // The timing lines run the full width and height, and the finders drawn next replace
            // their ends.
            Set(6, i, i % 2 == 0);
            Set(i, 6, i % 2 == 0);
        }
        Finder(3, 3);
        Finder(size_ - 4, 3);
        Finder(3, size_ - 4);
        const std::vector<int>& a = spec_.alignment;
        const int count = static_cast<int>(a.size());
        for (int i = 0; i < count; ++i)
            for (int j = 0; j < count; ++j) {
                // These three corner combinations would fall on the finder patterns.
                if ((i == 0 && j == 0) || (i == 0 && j == count - 1) || (i == count - 1 && j == 0)) continue;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        // d is the squared ring distance: 0 is the dark centre, 1 the light ring
                        // and 4 the dark outer ring.
                        const int d = dx * dx > dy * dy ? dx * dx : dy * dy;
                        Set(a[i] + dx, a[j] + dy, d != 1);
                    }
            }
        // Format areas are reserved here; the encoder writes them.
        for (int i = 0; i < 9; ++i) {
            Set(8, i, false);
            Set(i, 8, false);
        }
        for (int i = 0; i < 8; ++i) {
            Set(size_ - 1 - i, 8, false);
            Set(8, size_ - 1 - i, false);
        }
        // This module was just cleared by the loop above, so it has to be set dark afterwards.
        Set(8, size_ - 8, true);
        if (spec_.version >= 7) {
            int rem = spec_.version;
            // Long division by 0x1F25, one bit per round, leaves a 12-bit remainder that goes
            // below the version number. Version 7 leaves 0xC94, giving 0x7C94.
            for (int i = 0; i < 12; ++i) rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
            const long bits = static_cast<long>(spec_.version) << 12 | rem;
            for (int i = 0; i < 18; ++i) {
                const bool bit = (bits >> i) & 1;
                // Spreads the 18 bits, lowest first, over a block 3 wide and 6 high beside the top
                // right finder; swapping p and q gives the mirrored copy at the bottom left.
                const int p = size_ - 11 + i % 3, q = i / 3;
                Set(p, q, bit);
                Set(q, p, bit);
            }
        }
    }

    void Finder(int cx, int cy) {
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const int x = cx + dx, y = cy + dy;
                if (x < 0 || y < 0 || x >= size_ || y >= size_) continue;
                // d is the ring distance from the centre: rings 0, 1 and 3 are dark, ring 2 is
                // light, and ring 4 is the light separator, whose parts outside the symbol are
                // skipped above.
                const int d = dx * dx > dy * dy ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
                Set(x, y, d != 2 && d != 4);
            }
    }

    // Module indexes (y * size + x) of the non-function modules in placement order.
    std::vector<int> Placement() const {
        std::vector<int> order;
        for (int right = size_ - 1; right >= 1; right -= 2) {
            // Column 6 is a timing line, so the pairs shift left by one there and continue with 5
            // and 4.
            if (right == 6) right = 5;
            // Alternates from pair to pair and stays right across the shift: for size 37 the pair
            // at 36 goes up, 34 down, and later 8 up and 5 down.
            const bool upward = ((right + 1) & 2) == 0;
            for (int v = 0; v < size_; ++v)
                for (int j = 0; j < 2; ++j) {
                    const int x = right - j;
                    const int y = upward ? size_ - 1 - v : v;
                    if (!function_[y * size_ + x]) order.push_back(y * size_ + x);
                }
        }
        return order;
    }

    // Held by reference, so the spec must outlive the symbol; main passes entries of the static
    // table.
    const VersionSpec& spec_;
    // Must stay declared before the two vectors, because members are initialised in declaration
    // order and their lengths use it.
    int size_;
    std::vector<uint8_t> dark_;
    std::vector<uint8_t> function_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: qrdata OUT\n");
        return 2;
    }
    std::vector<uint8_t> out;
    // All versions are built in memory before the file is opened, in table order, which is also
    // their order in the file.
    for (const VersionSpec& v : kVersions) Symbol(v).Write(out);
    FILE* f = fopen(argv[1], "wb");
    // fclose is part of the test because buffered data may only reach the disk then, and a full
    // disk would show up there.
    if (!f || fwrite(out.data(), 1, out.size(), f) != out.size() || fclose(f) != 0) {
        fprintf(stderr, "qrdata: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
