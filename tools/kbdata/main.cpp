// kbdata hz OUT            writes "HZ.dat": the recogniser's character table (every Chinese
//                          character of GB2312, as UTF-16), padded to the file's fixed size
// kbdata dict READINGS OUT [MAP]
//                          writes "Dictionary.Dat" from a table of per-character readings
//                          (lines "character<TAB>syllable<TAB>weight"): 405 syllable records
//                          grouped by first letter, each syllable's GB2312 characters first by
//                          how often they occur in the place names of the map database MAP (read
//                          as the names' initials say: 重 of 重庆 counts under "chong" only), then
//                          by weight
#include <iconv.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr size_t kHzSize = 3326840;
constexpr size_t kSyllables = 405;

// Interjections and a spoken variant: not syllables of the keyboard. Readings whose characters
// all lie outside the simplified set drop out by themselves.
const std::set<std::string> kLeftOut = {"m", "n", "ng", "tei"};

std::string Convert(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        fprintf(stderr, "kbdata: no conversion from %s to %s\n", from, to);
        exit(1);
    }
    std::string out(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = &out[0];
    size_t dstLeft = out.size();
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || srcLeft) return std::string();
    out.resize(out.size() - dstLeft);
    return out;
}

bool WriteFile(const char* path, const std::vector<uint8_t>& data) {
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    const bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    return fclose(f) == 0 && ok;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

int WriteHz(const char* path) {
    std::vector<uint16_t> table;
    for (int hi = 0xB0; hi <= 0xF7; ++hi)
        for (int lo = 0xA1; lo <= 0xFE; ++lo) {
            const std::string gb = {static_cast<char>(hi), static_cast<char>(lo)};
            const std::string u = Convert("UTF-16LE", "GB2312", gb);
            if (u.size() == 2) table.push_back(static_cast<uint16_t>(static_cast<uint8_t>(u[0]) | static_cast<uint8_t>(u[1]) << 8));
        }
    std::sort(table.begin(), table.end());
    std::vector<uint8_t> out = {'N', 'A', 'V', 'I', 'H', 'Z', '0', '1'};
    PutU32(out, 1);
    PutU32(out, static_cast<uint32_t>(table.size()));
    for (uint16_t c : table) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    out.resize(kHzSize, 0);
    if (!WriteFile(path, out)) {
        fprintf(stderr, "kbdata: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

// How often each character occurs in the map's names, by the initial it is read with there
// ('*' when a name's initials do not line up with its characters).
typedef std::map<std::string, std::map<char, long>> PlaceCounts;

bool CountPlaceNames(const char* mapPath, PlaceCounts* counts) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(mapPath, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, "SELECT gbk, initials FROM name", -1, &st, nullptr) == SQLITE_OK;
    while (ok && sqlite3_step(st) == SQLITE_ROW) {
        const auto* text = static_cast<const char*>(sqlite3_column_blob(st, 0));
        const std::string gbk(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        const char* initials = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        std::vector<std::string> chars;
        for (size_t i = 0; i < gbk.size();) {
            const size_t n = static_cast<uint8_t>(gbk[i]) >= 0x80 && i + 1 < gbk.size() ? 2 : 1;
            chars.push_back(gbk.substr(i, n));
            i += n;
        }
        const std::string read = initials ? initials : "";
        const bool aligned = read.size() == chars.size();
        for (size_t k = 0; k < chars.size(); ++k) {
            if (chars[k].size() != 2) continue;
            const char initial = aligned ? static_cast<char>(tolower(static_cast<unsigned char>(read[k]))) : '*';
            ++(*counts)[chars[k]][initial];
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

// The place count of a character under a syllable: a name's character counts under the
// likeliest of its readings that begin with the initial it has there (家 of a name counts
// under "jia", not "jie"), and without an initial under its likeliest reading.
long PlaceCount(const PlaceCounts& counts, const std::string& gbk, const std::string& syllable,
                const std::map<std::string, long>& readings) {
    auto c = counts.find(gbk);
    if (c == counts.end()) return 0;
    auto likeliest = [&](char initial) {
        std::string best;
        long weight = -1;
        for (const auto& r : readings)
            if ((initial == '*' || r.first[0] == initial) && r.second > weight) {
                best = r.first;
                weight = r.second;
            }
        return best;
    };
    long n = 0;
    for (const auto& e : c->second)
        if (likeliest(e.first) == syllable) n += e.second;
    return n;
}

int WriteDictionary(const char* readingsPath, const char* path, const char* mapPath) {
    PlaceCounts places;
    if (mapPath && !CountPlaceNames(mapPath, &places)) {
        fprintf(stderr, "kbdata: cannot read the names of %s\n", mapPath);
        return 1;
    }
    std::ifstream in(readingsPath);
    if (!in) {
        fprintf(stderr, "kbdata: cannot read %s\n", readingsPath);
        return 1;
    }
    struct Candidate {
        long places;
        long weight;
        size_t order;
        std::string gbk;
    };
    std::map<std::string, std::vector<Candidate>> bySyllable;
    std::map<std::string, std::set<std::string>> seen;
    std::map<std::string, std::map<std::string, long>> readingsOf;   // character: syllable, weight
    std::string line;
    size_t order = 0;
    while (std::getline(in, line)) {
        const size_t a = line.find('\t');
        if (a == std::string::npos || line[0] == '#') continue;
        const size_t b = line.find('\t', a + 1);
        const std::string text = line.substr(0, a);
        const std::string syllable = line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
        const long weight = b == std::string::npos ? 0 : atol(line.c_str() + b + 1);
        if (syllable.empty() || syllable.size() > 7 || kLeftOut.count(syllable)) continue;
        if (syllable.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) continue;
        // One character of the simplified set, two bytes in the system's code page.
        const std::string gbk = Convert("GB2312", "UTF-8", text);
        if (gbk.size() != 2 || static_cast<uint8_t>(gbk[0]) < 0xB0) continue;
        if (!seen[syllable].insert(gbk).second) continue;
        bySyllable[syllable].push_back({0, weight, order++, gbk});
        readingsOf[gbk][syllable] = weight;
    }
    if (bySyllable.size() != kSyllables) {
        fprintf(stderr, "kbdata: %zu syllables in %s, the dictionary holds %zu\n", bySyllable.size(), readingsPath,
                kSyllables);
        return 1;
    }
    std::vector<uint8_t> records;
    std::string text;
    for (auto& entry : bySyllable) {   // std::map: alphabetical, so grouped by first letter
        std::vector<Candidate>& c = entry.second;
        for (Candidate& k : c) k.places = PlaceCount(places, k.gbk, entry.first, readingsOf[k.gbk]);
        std::sort(c.begin(), c.end(), [](const Candidate& x, const Candidate& y) {
            if (x.places != y.places) return x.places > y.places;
            return x.weight != y.weight ? x.weight > y.weight : x.order < y.order;
        });
        char name[8] = {};
        memcpy(name, entry.first.data(), entry.first.size());
        records.insert(records.end(), name, name + 8);
        PutU32(records, static_cast<uint32_t>(text.size()));
        PutU32(records, static_cast<uint32_t>(c.size() * 2));
        for (const Candidate& k : c) text += k.gbk;
    }
    records.insert(records.end(), text.begin(), text.end());
    if (!WriteFile(path, records)) {
        fprintf(stderr, "kbdata: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && !strcmp(argv[1], "hz")) return WriteHz(argv[2]);
    if ((argc == 4 || argc == 5) && !strcmp(argv[1], "dict"))
        return WriteDictionary(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    fprintf(stderr, "usage: kbdata hz OUT | kbdata dict READINGS OUT [MAP]\n");
    return 2;
}
