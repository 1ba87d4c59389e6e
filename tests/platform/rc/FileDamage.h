// Seeded damage to a file's bytes for the readers' fuzz tests: one to three word changes,
// bit flips or cuts anywhere.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

inline void Patch32(std::string& bytes, size_t at, uint32_t v) {
    if (at + 4 <= bytes.size()) memcpy(&bytes[at], &v, 4);
}

inline std::string Damage(std::string m, std::mt19937& rng) {
    for (int e = 1 + static_cast<int>(rng() % 3); e > 0; --e) {
        const size_t at = rng() % m.size();
        switch (rng() % 4) {
        case 0: m[at] = static_cast<char>(m[at] ^ (1 << (rng() % 8))); break;
        case 1: m.resize(at); break;
        default: {
            const uint32_t values[] = {0, 1, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x10000u, static_cast<uint32_t>(rng())};
            Patch32(m, at & ~size_t{3}, values[rng() % 6]);
            break;
        }
        }
        if (m.empty()) break;
    }
    return m;
}
