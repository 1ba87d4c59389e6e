// Each reader's fuzz entry fed with deterministic mutations of a valid file.
#include <random>

#include "ResourceFixture.h"
#include "tools/skinc/FssCheck.h"

int FuzzRss(const uint8_t* data, size_t size);
int FuzzFss(const uint8_t* data, size_t size);
int FuzzPss(const uint8_t* data, size_t size);
int FuzzBmp(const uint8_t* data, size_t size);

using namespace restest;

namespace {

// Bit flips, truncations, size-field changes and byte runs, from a fixed seed.
void Mutations(const std::vector<uint8_t>& valid, int count, uint32_t seed,
               const std::function<void(const std::vector<uint8_t>&)>& feed) {
    std::mt19937 rng(seed);
    for (int n = 0; n < count; ++n) {
        std::vector<uint8_t> m = valid;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits && !m.empty(); ++e) {
            const size_t at = rng() % m.size();
            switch (rng() % 5) {
            case 0: m[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
            case 1: m.resize(rng() % m.size()); break;
            case 2: {   // a 32-bit field, aligned as the headers are
                const size_t a = at & ~size_t{3};
                const uint32_t values[] = {0, 1, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x10000u, static_cast<uint32_t>(rng())};
                const uint32_t v = values[rng() % 6];
                for (size_t i = 0; i < 4 && a + i < m.size(); ++i) m[a + i] = static_cast<uint8_t>(v >> (8 * i));
                break;
            }
            case 3: m[at] = static_cast<uint8_t>(rng()); break;
            default: m.insert(m.begin() + static_cast<long>(at), rng() % 16, static_cast<uint8_t>(rng())); break;
            }
        }
        feed(m);
    }
}

}  // namespace

TEST_F(ResourceTest, FuzzRssMutations) {
    auto valid = ReadFile(SkinDir(1) + "/UI.rss");
    ASSERT_FALSE(valid.empty());
    Mutations(valid, 2000, 1, [](const std::vector<uint8_t>& m) { FuzzRss(m.data(), m.size()); });
    LoadSkin(1);   // a good file is still taken afterwards
}

TEST_F(ResourceTest, FuzzFssMutations) {
    auto valid = ReadFile(SkinDir(1) + "/UI.fss");
    std::string error;
    ASSERT_TRUE(skinc::CheckFss(valid.data(), valid.size(), &error)) << error;
    Mutations(valid, 2000, 2, [](const std::vector<uint8_t>& m) { FuzzFss(m.data(), m.size()); });
}

TEST_F(ResourceTest, FuzzPssMutations) {
    LoadSkin(1);
    auto valid = ReadFile(SkinDir(1) + "/UI.pss");
    // The picture file is large: fewer rounds keep the test fast.
    Mutations(valid, 200, 3, [](const std::vector<uint8_t>& m) { FuzzPss(m.data(), m.size()); });
}

TEST_F(ResourceTest, FuzzBmpMutations) {
    auto valid = ReadFile(SkinDir(1) + "/step.bmp");
    ASSERT_FALSE(valid.empty());
    Mutations(valid, 2000, 4, [](const std::vector<uint8_t>& m) { FuzzBmp(m.data(), m.size()); });
}
