// Demo map generator. Every city is a jittered street grid: a toll ring highway on the border
// (joined to the grid only at arterials), a city expressway every 24 lines, arterials every 6,
// secondary roads every 3 and one-way local streets in between, alternating in direction so
// that the network stays strongly connected. Random choices come from a hash of the grid
// position, so the output never depends on the order of work.
#include "tools/mapgen/MapGen.h"

#include "platform/engines/MapData/MapDataBuild.h"

#include <sqlite3.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace {

// Reads CSV and text tables, turns each listed city into nodes, links, names, places and guidance
// records held in memory, and writes them to an SQLite file. Builder owns these vectors, and a
// row's position in its vector fixes its id in the file, so steps that append must keep their
// order for ids to stay the same. Problems are thrown as Failure and become an error text in
// MapGen_Generate. The database is filled under a temporary name, renamed once complete, and then
// handed to MapData_BuildFiles.
constexpr double kUnitsPerDegree = 9216000.0;   // 1/2560 arc-second
constexpr double kMetresPerDegree = 111195.0;   // mean Earth radius
// Distance between neighbouring grid lines. In map units this is 180 / 111195 * 9216000, about
// 14,919 from south to north.
constexpr double kSpacingMetres = 180.0;
constexpr double kPi = 3.14159265358979323846;
constexpr const char* kVersionText = "DEMO-2026.12";
constexpr int kVersionNumber = 202612;
constexpr int kFormat = 1;

// The kind is stored with each name row and is part of the key that Builder::Name looks up, so a
// road and a place with the same text get separate ids.
enum NameKind { kNameRoad = 1, kNamePoi = 2, kNameArea = 3 };

// Thrown for bad input tables and for failed conversions or SQL. MapGen_Generate catches it as
// std::exception, so its text is what the caller gets to see.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Mixes up to four values into 64 well-spread bits without keeping state. Callers pass the city
// code, a grid position and a letter, so that different decisions at one crossing ('J' for jitter,
// 'P' for places) draw different numbers, and then use separate bit ranges of one result for
// separate choices. Changing a constant, a letter or a shift changes the generated map.
uint64_t Hash(uint64_t a, uint64_t b = 0, uint64_t c = 0, uint64_t d = 0) {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (uint64_t v : {a, b, c, d}) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h ^= h >> 30;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 27;
        h *= 0x94D049BB133111EBull;
        h ^= h >> 31;
    }
    return h;
}

// A position in map units of 1/9216000 degree: x grows to the east, y to the north. 180 degrees
// are 1,658,880,000 units, which fits an int32_t, but the sum of two such values may not.
struct Pt {
    int32_t x, y;
};

// Adds in 64 bits because two int32_t coordinates can overflow when summed, as 1,200,000,000 +
// 1,200,000,000 would.
int32_t Mid(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) + b) / 2); }

// An administrative area with its bounding rectangle. The rectangle starts inside out, so the
// first Add sets all four sides, Contains is false until then, and minX == INT64_MAX serves as the
// mark of an area that got no extent.
struct AreaRow {
    uint32_t code, parent;
    std::string name;
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    // The level is read from the trailing zeros of the code: 440000 gives 1 (province), 440300
    // gives 2 (city) and 440305 gives 3 (district).
    int level() const { return code % 10000 == 0 ? 1 : code % 100 == 0 ? 2 : 3; }
    void Add(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
        minX = std::min(minX, x0);
        minY = std::min(minY, y0);
        maxX = std::max(maxX, x1);
        maxY = std::max(maxY, y1);
    }
    // The edges count as inside, so a point on the border between two districts lies in both; the
    // searches that use this take the first match in code order.
    bool Contains(const Pt& p) const { return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY; }
};

// One row of cities.csv. `lines` is the number of grid lines in each direction, border included,
// and `telephone` is the prefix put in front of generated phone numbers.
struct City {
    uint32_t code;
    std::string shortName, telephone;
    Pt centre;
    int lines;
};

// A prepared trip. BuildCity moves a crossing onto each end, and the destination's name also
// becomes the name of the road through it and the start of its car parks' names.
struct Preset {
    uint32_t city;
    Pt start, dest;
    std::string destName;
};

struct Landmark {
    uint32_t city;
    Pt pos;
    std::string name;
};

// A service place at a fixed spot (services.csv): dealers and charging stations.
struct ServicePlace {
    uint32_t city, category, brand;
    Pt pos;
    std::string address, telephone, name;
};

// What a point detail page shows of a service place beyond its record (details.csv): a
// description and a picture drawn here, `width` x `height` at 2 bytes a pixel, two colours.
struct PlaceDetail {
    // The name ties the row to the service place with the same name. A width of 0 means that there
    // is no picture.
    std::string name, description;
    int width = 0, height = 0;
    uint32_t colour1 = 0, colour2 = 0;
};

// The picture of a detail: colour 1 with a frame and a diagonal band of colour 2.
std::vector<unsigned char> DetailPicture(const PlaceDetail& d) {
    // The result is a 12-byte header followed by two bytes a pixel, row by row from the top, so a
    // picture of 320 x 200 takes 12 + 128,000 bytes.
    std::vector<unsigned char> out;
    if (d.width == 0) return out;
    // 2-byte pixels are 1555 with the top bit set, as the graphics library draws every
    // 16-bit picture (the skin's too); 565 pixels read so come out with red and green shifted.
    auto opaque1555 = [](uint32_t c) {
        // Keeps the top five bits of each 8-bit part of an RRGGBB colour. FF8000 gives red 31,
        // green 16 and blue 0, which pack to 0xFE00 with the top bit set.
        return static_cast<uint16_t>(0x8000 | ((c >> 19) & 0x1F) << 10 | ((c >> 11) & 0x1F) << 5 | ((c >> 3) & 0x1F));
    };
    const uint16_t a = opaque1555(d.colour1), b = opaque1555(d.colour2);
    const unsigned char header[12] = {'N', 'P', 'I', 'C', 2, 1,
                                      static_cast<unsigned char>(d.width & 0xFF), static_cast<unsigned char>(d.width >> 8),
                                      static_cast<unsigned char>(d.height & 0xFF), static_cast<unsigned char>(d.height >> 8),
                                      0, 0};
    out.assign(header, header + 12);
    // Both widths follow the picture size but have a lower limit, so that tiny pictures still show
    // them. For 320 x 200 the frame is 200 / 16 = 12 pixels and the band reaches 40 rows to either
    // side of the diagonal.
    const int frame = std::max(2, std::min(d.width, d.height) / 16), band = std::max(4, d.height / 5);
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            const bool edge = x < frame || y < frame || x >= d.width - frame || y >= d.height - frame;
            // The height of the diagonal at column x, less the row. It is 0 on the line from the
            // top left to the bottom right corner. With 320 x 200, column 160 gives 100 - y, so
            // rows 61 to 139 get colour 2 there.
            const int diag = x * d.height / d.width - y;
            const uint16_t c = edge || (diag > -band && diag < band) ? b : a;
            out.push_back(static_cast<unsigned char>(c & 0xFF));
            out.push_back(static_cast<unsigned char>(c >> 8));
        }
    return out;
}

struct Brand {
    uint32_t code, category;
    std::string name;
};

// A road or ferry link. `from` and `to` index Builder::nodes_, and a one-way link runs from `from`
// to `to`, so its direction is changed by swapping the ends. `closedFrom` and `closedTo` are
// minutes of the day, with -1 for a link that never closes. A `name` of 0 means unnamed.
struct Link {
    uint32_t from, to;
    int cls, speed;
    bool oneway = false, toll = false, ferry = false;
    int closedFrom = -1, closedTo = -1;
    uint32_t name = 0, area = 0;
    std::vector<Pt> shape;   // points between the end nodes
};

// `name` is an id from Builder::Name and `area` is a district code, or the city's code where no
// district contains the position. A `brand` of 0 means none.
struct Poi {
    uint32_t category, brand, name, area;
    std::string address, telephone;
    Pt pos;
};

// `heading` is in degrees clockwise from north and `link` indexes Builder::links_.
struct Camera {
    Pt pos;
    int heading, kind, speedLimit;
    uint32_t link;
};

// Guidance records: the lanes of a junction approach, road signs and zones along roads.
// Lane bits: 0x1 straight, 0x2 left, 0x4 right, 0x8 U-turn.
struct LaneSet {
    // The approach is named by the junction node and the link that traffic arrives on. This pair
    // is the primary key of the lane table, so an approach may be recorded once only.
    uint32_t node, fromLink;
    std::vector<uint8_t> lanes;   // leftmost first
};

struct Sign {
    // The position is stored beside the link and offset although it follows from them; both are
    // computed from the same polyline, so a change to one must be made to the other.
    uint32_t link;
    bool reverse;      // for traffic from the to node to the from node
    int offset;        // metres from where that traffic enters the link
    int code;
    Pt pos;
};

struct Zone {
    int kind, picture, speedLimit;
    Pt pos;
    std::vector<uint32_t> links;
};

// ---------------------------------------------------------------------------
// Source tables
// ---------------------------------------------------------------------------

std::vector<std::vector<std::string>> ReadTable(const std::string& path, size_t columns) {
    // Reads a comma-separated table without any quoting, so a cell can't hold a comma. A row with
    // another number of cells than `columns` is an error that names the file and line, which lets
    // callers index the cells without checking.
    std::ifstream in(path);
    if (!in) throw Failure("cannot read " + path);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines and # comments are skipped, so the number in an error is the
        // line's real place in the file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, ',')) cells.push_back(cell);
        if (cells.size() != columns)
            throw Failure(path + ":" + std::to_string(number) + ": expected " + std::to_string(columns) + " columns");
        rows.push_back(cells);
    }
    return rows;
}

// Takes the whole cell or fails. Text left over after the digits, an empty cell and a value out of
// range for long are all refused. Category codes are passed with base 16, so "1020" in such a
// column means 0x1020.
long Number(const std::string& text, int base = 10) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise make a good number fail.
    errno = 0;
    long v = std::strtol(text.c_str(), &end, base);
    if (text.empty() || *end || errno) throw Failure("not a number: \"" + text + "\"");
    return v;
}

// Splits UTF-8 text into code points.
std::vector<uint32_t> CodePoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        // The lead byte tells the length of the sequence; 0 marks a byte that can't start one. For
        // 重 (E9 87 8D), E9 >> 4 is 14, so n is 3, the mask 0x7F >> 3 keeps 9, and the two
        // following bytes add six bits each to give 0x91CD.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) throw Failure("bad UTF-8 in \"" + s + "\"");
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// The reverse of CodePoints for one code point. For example, 0x8DEF (路) lies below 0x10000 and
// becomes the three bytes E8 B7 AF.
std::string Utf8(uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// Converts UTF-8 to GBK with one iconv descriptor that is opened once and reused for each call. It
// can't be copied, because two objects would then close the same descriptor.
class GbkEncoder {
public:
    GbkEncoder() : cd_(iconv_open("GBK", "UTF-8")) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw Failure("no UTF-8 to GBK converter");
    }
    ~GbkEncoder() { iconv_close(cd_); }
    GbkEncoder(const GbkEncoder&) = delete;
    GbkEncoder& operator=(const GbkEncoder&) = delete;

    std::string operator()(const std::string& utf8) {
        // Puts the converter back in its initial state, so that nothing from an earlier call
        // carries over into this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // Large enough for any input: a GBK character takes at most two bytes and its UTF-8 form
        // at least one. The unused rest is cut off after the conversion.
        std::string out(utf8.size() * 2 + 4, '\0');
        char* in = const_cast<char*>(utf8.data());
        size_t inLeft = utf8.size();
        char* dst = &out[0];
        size_t outLeft = out.size();
        if (iconv(cd_, &in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1))
            throw Failure("\"" + utf8 + "\" has no GBK form");
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    iconv_t cd_;
};

// ---------------------------------------------------------------------------
// The map being built
// ---------------------------------------------------------------------------

struct NameRow {
    int kind;
    std::string utf8, initials;
};

// Holds the map while it is built and runs the phases in Run. Node and link ids are plain vector
// indexes starting at 0, while names, places, cameras, signs and zones are written with index + 1.
// Nothing is removed from these vectors, since that would shift the ids already stored in other
// rows.
class Builder {
public:
    explicit Builder(const MapGenOptions& options) : options_(options) {}

    // The order matters: BuildCity needs the loaded tables, FinishAreas needs the extents of the
    // cities and districts from all cities, and Write needs the area codes that FinishAreas gives
    // to the links.
    void Run() {
        Load();
        for (size_t c = 0; c < cities_.size(); ++c) BuildCity(c);
        FinishAreas();
        Write();
    }
    const std::string& Summary() const { return summary_; }

private:
    std::string summary_;
    // A reference, so the options passed to the constructor must outlive the Builder.
    const MapGenOptions& options_;
    // An ordered map, so walks over the areas go by ascending code and the output stays
    // repeatable. Adding entries does not move existing ones, so pointers and references to rows
    // stay valid.
    std::map<uint32_t, AreaRow> areas_;
    std::vector<City> cities_;
    std::vector<Preset> presets_;
    std::vector<Landmark> landmarks_;
    std::vector<ServicePlace> services_;
    std::vector<PlaceDetail> placeDetails_;
    // The pointers lead into placeDetails_, which must therefore not grow after Load.
    std::vector<std::pair<uint32_t, const PlaceDetail*>> poiDetails_;   // poi id, its detail
    std::vector<std::pair<uint32_t, std::string>> categories_;
    std::vector<Brand> brands_;
    std::vector<std::string> words_;
    std::unordered_map<uint32_t, char> initials_;

    std::vector<Pt> nodes_;
    std::vector<Link> links_;
    std::vector<std::array<uint32_t, 3>> restrictions_;
    // Ids start at 1 because a link with name 0 has no name.
    std::vector<NameRow> names_;   // id = index + 1
    std::unordered_map<std::string, uint32_t> nameIds_;
    std::vector<Poi> pois_;
    std::vector<Camera> cameras_;
    std::vector<LaneSet> laneSets_;
    std::vector<Sign> signs_;
    std::vector<Zone> zones_;

    std::string Path(const char* file) const { return options_.dataDir + "/" + file; }

    // Reads the source tables in an order that lets later ones be checked against earlier ones:
    // cities need their area. Cell positions here are the file formats, so a column added to a
    // table must be matched by the count given to ReadTable.
    void Load() {
        for (auto& r : ReadTable(Path("areas.csv"), 3)) {
            AreaRow a;
            a.code = static_cast<uint32_t>(Number(r[0]));
            a.parent = static_cast<uint32_t>(Number(r[1]));
            a.name = r[2];
            areas_[a.code] = a;
        }
        // Checked after the whole table is read, so a child may stand before its parent in the
        // file. A parent of 0 means none.
        for (auto& a : areas_)
            if (a.second.parent && !areas_.count(a.second.parent))
                throw Failure("area " + std::to_string(a.first) + " has an unknown parent");
        for (auto& r : ReadTable(Path("cities.csv"), 6)) {
            City c{static_cast<uint32_t>(Number(r[0])), r[1], r[5],
                   {static_cast<int32_t>(Number(r[2])), static_cast<int32_t>(Number(r[3]))},
                   static_cast<int>(Number(r[4]))};
            if (options_.gridLines > 0) c.lines = options_.gridLines;
            if (options_.scale > 1) {
                // The nodes grow with the square of the lines; the lines stay 3k+1.
                const int k = static_cast<int>(std::lround((c.lines * std::sqrt(options_.scale) - 1) / 3));
                // Rounds to the nearest permitted line count. With 61 lines and a scale of 4, the
                // wish is 122 lines, k becomes lround(121 / 3) = 40 and the grid gets 121 lines,
                // which is 3.93 times as many crossings.
                c.lines = 3 * k + 1;
            }
            // Applied after the option override and the scaling, so it checks the number of lines
            // that will really be used.
            if (c.lines < 7 || c.lines % 3 != 1) throw Failure("grid lines must be 3k+1 and at least 7");
            if (!areas_.count(c.code)) throw Failure("city " + r[0] + " is not in areas.csv");
            cities_.push_back(c);
        }
        for (auto& r : ReadTable(Path("presets.csv"), 6))
            presets_.push_back({static_cast<uint32_t>(Number(r[0])),
                                {static_cast<int32_t>(Number(r[1])), static_cast<int32_t>(Number(r[2]))},
                                {static_cast<int32_t>(Number(r[3])), static_cast<int32_t>(Number(r[4]))},
                                r[5]});
        for (auto& r : ReadTable(Path("landmarks.csv"), 4))
            landmarks_.push_back({static_cast<uint32_t>(Number(r[0])),
                                  {static_cast<int32_t>(Number(r[1])), static_cast<int32_t>(Number(r[2]))},
                                  r[3]});
        for (auto& r : ReadTable(Path("services.csv"), 8))
            services_.push_back({static_cast<uint32_t>(Number(r[0])), static_cast<uint32_t>(Number(r[1], 16)),
                                 static_cast<uint32_t>(Number(r[2])),
                                 {static_cast<int32_t>(Number(r[3])), static_cast<int32_t>(Number(r[4]))}, r[5], r[6],
                                 r[7]});
        // name,picture (WIDTHxHEIGHT:RRGGBB:RRGGBB or empty),description (may be empty)
        for (auto& r : ReadTable(Path("details.csv"), 3)) {
            PlaceDetail d;
            d.name = r[0];
            d.description = r[2];
            if (!r[1].empty()) {
                unsigned w = 0, h = 0, c1 = 0, c2 = 0;
                // All four fields must be present and both sides must be 1 to 1024 pixels. A side
                // of 0 can't get through here, which keeps a width of 0 free to mean no picture.
                if (std::sscanf(r[1].c_str(), "%ux%u:%6x:%6x", &w, &h, &c1, &c2) != 4 || w == 0 || h == 0 ||
                    w > 1024 || h > 1024)
                    throw Failure("details.csv: bad picture for " + r[0]);
                d.width = static_cast<int>(w);
                d.height = static_cast<int>(h);
                d.colour1 = c1;
                d.colour2 = c2;
            }
            placeDetails_.push_back(d);
        }
        for (auto& r : ReadTable(Path("categories.csv"), 2))
            categories_.emplace_back(static_cast<uint32_t>(Number(r[0], 16)), r[1]);
        for (auto& r : ReadTable(Path("brands.csv"), 3))
            brands_.push_back({static_cast<uint32_t>(Number(r[0])), static_cast<uint32_t>(Number(r[1], 16)), r[2]});
        for (auto& r : ReadTable(Path("words.txt"), 1)) words_.push_back(r[0]);
        if (words_.size() < 8) throw Failure("words.txt needs at least 8 words");
        for (auto& r : ReadTable(Path("pinyin.txt"), 2)) {
            auto cps = CodePoints(r[0]);
            // Exactly one character and a one-byte initial. If a character is listed twice, the
            // later line replaces the earlier one.
            if (cps.size() != 1 || r[1].size() != 1) throw Failure("pinyin.txt: bad line for " + r[0]);
            initials_[cps[0]] = r[1][0];
        }
    }

    // Builds the search initials of a name. ASCII letters and digits are kept in upper case, other
    // ASCII characters are dropped, and the rest go through the pinyin table. A character that is
    // not in the table stops the generation, so a new word in any source table may need a new line
    // in pinyin.txt.
    std::string Initials(const std::string& utf8) const {
        std::string out;
        for (uint32_t cp : CodePoints(utf8)) {
            if (cp < 0x80) {
                if (isalnum(static_cast<int>(cp))) out += static_cast<char>(toupper(static_cast<int>(cp)));
                continue;
            }
            auto it = initials_.find(cp);
            if (it == initials_.end()) throw Failure("pinyin.txt has no initial for " + Utf8(cp) + " in \"" + utf8 + "\"");
            out += it->second;
        }
        return out;
    }

    // Gives a name its id, adding a row on first use and returning the old id afterwards. A row
    // added once the name table has been written would be missing from the file, so new names must
    // be registered before that point.
    uint32_t Name(int kind, const std::string& utf8) {
        std::string key = std::to_string(kind) + ":" + utf8;
        auto it = nameIds_.find(key);
        if (it != nameIds_.end()) return it->second;
        names_.push_back({kind, utf8, Initials(utf8)});
        uint32_t id = static_cast<uint32_t>(names_.size());
        nameIds_[key] = id;
        return id;
    }

    const std::string& Word(uint64_t k) const { return words_[k % words_.size()]; }

    // Picks one of the category's brands by `h`, in file order. The result refers into brands_. A
    // category without brands is an error, so brands.csv must cover each category that AddPoi asks
    // for.
    const Brand& BrandOf(uint32_t category, uint64_t h) const {
        std::vector<const Brand*> list;
        for (auto& b : brands_)
            if (b.category == category) list.push_back(&b);
        if (list.empty()) throw Failure("brands.csv has no brand of category " + std::to_string(category));
        return *list[h % list.size()];
    }

    // The direct children of a city in ascending code order. BuildCity lays the districts out by
    // their place in this list.
    std::vector<const AreaRow*> Districts(uint32_t city) const {
        std::vector<const AreaRow*> out;
        for (auto& a : areas_)
            if (a.second.parent == city) out.push_back(&a.second);
        return out;
    }

    static int LineClass(int k, int n) {
        if (k == 0 || k == n - 1) return 0;
        if (k % 24 == 12) return 1;
        if (k % 6 == 0) return 2;
        if (k % 3 == 0) return 3;
        return 4;
    }
    static int Speed(int cls) {
        static const int kSpeeds[] = {100, 80, 60, 50, 30};
        return kSpeeds[cls];
    }

    // Builds one city in steps that depend on each other: positions, preset crossings, nodes,
    // streets, preset roads, ring, ferry, restrictions and cameras, guidance, areas and places.
    // Grid positions must be final before nodes are created, because a node takes a copy.
    // Districts must have their rectangles before places look up their area.
    void BuildCity(size_t cityIndex) {
        const City& city = cities_[cityIndex];
        const int n = city.lines;
        const double lat = city.centre.y / kUnitsPerDegree * kPi / 180.0;
        const double dy = kSpacingMetres / kMetresPerDegree * kUnitsPerDegree;
        // A degree of longitude shrinks with the cosine of the latitude, so more units are needed
        // for the same distance. At 30 degrees north 180 m are about 14,919 units in y but 17,227
        // in x.
        const double dx = dy / std::cos(lat);
        // The index of the middle line, which is put on the city centre: 30 for 61 lines. It ends
        // in .5 when the number of lines is even.
        const double half = (n - 1) / 2.0;

        // Grid positions, jittered inside; the border stays straight.
        std::vector<Pt> grid(static_cast<size_t>(n) * n);
        // Row by row, with j counting northwards and i eastwards. hLink, vLink and ids use the
        // same index, so `here - 1` is the western neighbour and `here - n` the southern one.
        auto at = [&](int i, int j) -> Pt& { return grid[static_cast<size_t>(j) * n + i]; };
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                double x = city.centre.x + (i - half) * dx, y = city.centre.y + (j - half) * dy;
                if (i > 0 && j > 0 && i < n - 1 && j < n - 1) {
                    uint64_t h = Hash(city.code, i, j, 'J');
                    // Shifts by up to 15 % of the spacing either way, 27 m of 180 m, so two
                    // neighbouring crossings keep their order on both axes.
                    x += ((h & 0xFFFF) / 65535.0 - 0.5) * 0.3 * dx;
                    y += (((h >> 16) & 0xFFFF) / 65535.0 - 0.5) * 0.3 * dy;
                }
                at(i, j) = {static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
            }

        // The preset points sit exactly on a crossing: move the nearest inner one there.
        auto cell = [&](const Pt& p, int& i, int& j) {
            // The reverse of the position formula above, rounded to the nearest line. The clamp to
            // 1..n-2 keeps the border out, so a preset near the edge still moves an inner crossing
            // and the ring stays straight.
            i = std::clamp(static_cast<int>(std::lround((p.x - city.centre.x) / dx + half)), 1, n - 2);
            j = std::clamp(static_cast<int>(std::lround((p.y - city.centre.y) / dy + half)), 1, n - 2);
        };
        struct Named {
            int i, j;
            std::string name;
        };
        std::vector<Named> namedRows;
        std::vector<std::pair<int, int>> presetCells;
        for (auto& p : presets_) {
            if (p.city != city.code) continue;
            int i, j;
            cell(p.start, i, j);
            at(i, j) = p.start;
            presetCells.push_back({i, j});
            cell(p.dest, i, j);
            at(i, j) = p.dest;
            presetCells.push_back({i, j});
            namedRows.push_back({i, j, p.destName});
        }

        // Node ids are given to grid positions on first use.
        std::vector<int64_t> ids(grid.size(), -1);
        // Returns the node of a grid position and creates it from the present value of the grid if
        // needed. Moving a grid position afterwards would no longer move the node.
        auto node = [&](int i, int j) -> uint32_t {
            int64_t& id = ids[static_cast<size_t>(j) * n + i];
            if (id < 0) {
                id = static_cast<int64_t>(nodes_.size());
                nodes_.push_back(at(i, j));
            }
            return static_cast<uint32_t>(id);
        };
        // Creates the inner nodes first, so each inner crossing has an id whether or not a link
        // uses it. Border positions get a node only when a link ends there.
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                if (i > 0 && j > 0 && i < n - 1 && j < n - 1) node(i, j);

        // Multiples of 6 cover the arterials and also the expressway lines (12, 36 and so on).
        // Other streets end at the last inner crossing.
        auto joinsRing = [&](int k) { return k % 6 == 0; };
        auto rowName = [&](int j) {
            static const char* kSuffix[] = {"路", "大道", "一路", "二路", "三路", "四路"};
            const std::string& w = Word(j * 7 + cityIndex * 13);
            return LineClass(j, n) == 1 ? w + "快速路" : w + kSuffix[(j / 40) % 6];
        };
        auto colName = [&](int i) {
            static const char* kSuffix[] = {"街", "大街", "横街", "二街", "三街", "四街"};
            const std::string& w = Word(i * 11 + cityIndex * 17);
            return LineClass(i, n) == 1 ? w + "高架路" : w + kSuffix[(i / 40) % 6];
        };

        // The link ids by grid position: hLink holds the link from (i, j) to its eastern neighbour
        // and vLink the one to its northern neighbour. -1 means that there is none.
        std::vector<int64_t> hLink(grid.size(), -1), vLink(grid.size(), -1);
        // Appends one street link and returns its id. Classes 0 to 3 are two-way and keep the
        // given end order. Class 4 is one-way, and `forward` false turns it round by swapping the
        // ends.
        auto addLink = [&](int i0, int j0, int i1, int j1, int cls, uint32_t name, bool forward) {
            Link l;
            l.from = node(i0, j0);
            l.to = node(i1, j1);
            l.cls = cls;
            l.speed = Speed(cls);
            l.name = name;
            if (cls == 4) {
                l.oneway = true;
                if (!forward) std::swap(l.from, l.to);
                // 2 * i0 + i1 tells the two links that start at one crossing apart. From (5, 7)
                // the link to the east gives 16 and 21, the one to the north 15 and 22, so they
                // draw different numbers.
                uint64_t h = Hash(city.code, i0 * 2 + i1, j0 * 2 + j1, 'C') % 100;
                // Values 0 and 1 of 100 close the street from 420 to 540 minutes, 7 to 9 o'clock,
                // and value 2 from 17 to 19 o'clock. The other 97 leave it open all day.
                if (h < 2) {
                    l.closedFrom = 7 * 60;
                    l.closedTo = 9 * 60;
                } else if (h < 3) {
                    l.closedFrom = 17 * 60;
                    l.closedTo = 19 * 60;
                }
            } else if (cls == 2 || cls == 3) {
                uint64_t h = Hash(city.code, i0 * 2 + i1, j0 * 2 + j1, 'S');
                if (h % 3 == 0) {
                    // A slight bend halfway, sideways to the link.
                    const Pt& a = nodes_[l.from];
                    const Pt& b = nodes_[l.to];
                    // Whole metres from -10 to 10. A positive value moves the middle point to the
                    // left of the direction from a to b, because (-uy, ux) is that direction
                    // turned by 90 degrees to the left.
                    double off = static_cast<double>((h >> 8) % 21) - 10.0;   // metres
                    double ux = b.x - a.x, uy = b.y - a.y, len = std::hypot(ux, uy);
                    if (len > 0) {
                        double units = off / kMetresPerDegree * kUnitsPerDegree;
                        l.shape.push_back({static_cast<int32_t>(std::lround((static_cast<double>(a.x) + b.x) / 2.0 - uy / len * units)),
                                           static_cast<int32_t>(std::lround((static_cast<double>(a.y) + b.y) / 2.0 + ux / len * units))});
                    }
                }
            }
            links_.push_back(std::move(l));
            return static_cast<int64_t>(links_.size() - 1);
        };

        // Streets of the grid.
        for (int j = 1; j < n - 1; ++j) {
            int cls = LineClass(j, n);
            uint32_t name = Name(kNameRoad, rowName(j));
            for (int i = 0; i < n - 1; ++i) {
                // The first and last link of a line touch the border, so they exist only on lines
                // that join the ring. The entry in hLink stays -1 for the others.
                if ((i == 0 || i + 1 == n - 1) && !joinsRing(j)) continue;
                // For local streets, even rows run east and odd rows west; the columns below
                // alternate between north and south in the same way.
                hLink[static_cast<size_t>(j) * n + i] = addLink(i, j, i + 1, j, cls, name, j % 2 == 0);
            }
        }
        for (int i = 1; i < n - 1; ++i) {
            int cls = LineClass(i, n);
            uint32_t name = Name(kNameRoad, colName(i));
            for (int j = 0; j < n - 1; ++j) {
                if ((j == 0 || j + 1 == n - 1) && !joinsRing(i)) continue;
                vLink[static_cast<size_t>(j) * n + i] = addLink(i, j, i, j + 1, cls, name, i % 2 == 0);
            }
        }

        // The preset destination roads: a named two-way arterial through the destination.
        for (auto& r : namedRows) {
            uint32_t name = Name(kNameRoad, r.name);
            for (int i = std::max(1, r.i - 4); i <= std::min(n - 3, r.i + 3); ++i) {
                int64_t id = hLink[static_cast<size_t>(r.j) * n + i];
                if (id < 0) continue;
                Link& l = links_[id];
                // Lifts smaller roads to arterials but leaves an expressway as it is.
                if (l.cls > 2) {
                    l.cls = 2;
                    l.speed = Speed(2);
                }
                // A local street may have been one-way or closed at times, either of which could
                // keep a preset trip from reaching its destination along this road.
                l.oneway = false;
                l.closedFrom = l.closedTo = -1;
                l.name = name;
                // Local links of odd rows were stored from east to west. Now that the road is
                // two-way they are turned to run west to east; local links carry no shape points,
                // so there are none to reverse with them.
                if (nodes_[l.from].x > nodes_[l.to].x) std::swap(l.from, l.to);
            }
        }

        // Unnamed stretches: about one local-street link in twelve, and always the first one
        // of the first row, has no name, as lanes and unsurveyed stretches have none on real
        // maps. None ends at a preset trip's start or destination.
        auto atPreset = [&](int i, int j) {
            return std::find(presetCells.begin(), presetCells.end(), std::make_pair(i, j)) != presetCells.end();
        };
        // Takes the name from a link by setting it to 0. Missing links, roads above class 4 and
        // links that touch a preset crossing are left alone. Since the preset roads were lifted to
        // class 2 above, they keep their names too.
        auto unname = [&](int64_t id, int i0, int j0, int i1, int j1, bool always, uint64_t h) {
            if (id < 0 || links_[id].cls != 4 || links_[id].ferry || atPreset(i0, j0) || atPreset(i1, j1)) return;
            if (always || h % 12 == 0) links_[id].name = 0;
        };
        for (int j = 1; j < n - 1; ++j)
            for (int i = 0; i < n - 1; ++i)
                unname(hLink[static_cast<size_t>(j) * n + i], i, j, i + 1, j, i == 1 && j == 1, Hash(city.code, i, j, 'U'));
        for (int i = 1; i < n - 1; ++i)
            for (int j = 0; j < n - 1; ++j)
                unname(vLink[static_cast<size_t>(j) * n + i], i, j, i, j + 1, false, Hash(city.code, i, j, 'V'));

        // The ring highway: links between the places where arterials join it.
        std::vector<std::pair<int, int>> ring;
        // Lists the border positions once each, starting at the south-west corner and going east,
        // north, west and south again. That makes 4 * (n - 1) entries, 240 for 61 lines. Each side
        // leaves out its last corner, which the next side begins with.
        for (int i = 0; i < n - 1; ++i) ring.push_back({i, 0});
        for (int j = 0; j < n - 1; ++j) ring.push_back({n - 1, j});
        for (int i = n - 1; i > 0; --i) ring.push_back({i, n - 1});
        for (int j = n - 1; j > 0; --j) ring.push_back({0, j});
        auto isJoint = [&](int i, int j) {
            bool corner = (i == 0 || i == n - 1) && (j == 0 || j == n - 1);
            return corner || ((j == 0 || j == n - 1) ? joinsRing(i) : joinsRing(j));
        };
        uint32_t ringName = Name(kNameRoad, city.shortName + "绕城高速");
        size_t start = 0;
        // Walks the ring from joint to joint. ring[0] is a corner and so a joint, and k runs one
        // step past the end, where the modulo brings it back to ring[0] and the last link closes
        // the loop.
        for (size_t k = 1; k <= ring.size(); ++k) {
            auto [i, j] = ring[k % ring.size()];
            if (!isJoint(i, j)) continue;
            auto [i0, j0] = ring[start];
            Link l;
            l.from = node(i0, j0);
            l.to = node(i, j);
            l.cls = 0;
            l.speed = Speed(0);
            l.toll = true;
            l.name = ringName;
            for (size_t m = start + 1; m < k; ++m) l.shape.push_back(at(ring[m].first, ring[m].second));
            links_.push_back(std::move(l));
            if (Hash(city.code, k, 0, 'R') % 10 == 0) {
                const Link& r = links_.back();
                // The camera sits halfway along the first straight piece of the link, which ends
                // at the first shape point or, if there is none, at the far node. Its heading
                // follows that piece.
                Pt a = nodes_[r.from], b = r.shape.empty() ? nodes_[r.to] : r.shape[0];
                AddCamera({Mid(a.x, b.x), Mid(a.y, b.y)}, a, b, 1, 100, static_cast<uint32_t>(links_.size() - 1));
            }
            start = k % ring.size();
        }

        // A ferry north-east of the centre.
        {
            // The ferry runs from one inner crossing to another three columns and two rows
            // further, so both ends already have nodes. In a grid of 61 lines it goes from (20,
            // 30) to (23, 32).
            int i0 = n / 3, j0 = n / 2, i1 = std::min(n - 2, i0 + 3), j1 = std::min(n - 2, j0 + 2);
            Link l;
            l.from = node(i0, j0);
            l.to = node(i1, j1);
            l.cls = 4;
            l.speed = 10;
            l.ferry = true;
            l.name = Name(kNameRoad, city.shortName + "轮渡");
            Pt a = at(i0, j0), b = at(i1, j1);
            // Shape points at one and two thirds of the way, both moved north by a third of the
            // line spacing, so the crossing bows out. The ferry is not entered in hLink or vLink,
            // so the turn, lane and zone steps don't see it.
            l.shape.push_back({a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3 + static_cast<int32_t>(dy / 3)});
            l.shape.push_back({a.x + 2 * (b.x - a.x) / 3, a.y + 2 * (b.y - a.y) / 3 + static_cast<int32_t>(dy / 3)});
            links_.push_back(std::move(l));
        }

        // No left turns at some crossings of main roads; cameras on main roads.
        for (int j = 2; j < n - 2; ++j)
            for (int i = 2; i < n - 2; ++i) {
                int rowCls = LineClass(j, n), colCls = LineClass(i, n);
                size_t here = static_cast<size_t>(j) * n + i;
                // Needs the links west and south of the crossing, which is why the loops start at
                // 2. They stop early on the far side too, so no arm here reaches the border.
                int64_t west = hLink[here - 1], north = vLink[here], south = vLink[here - n];
                uint64_t h = Hash(city.code, i, j, 'T');
                if (rowCls <= 2 && colCls <= 2 && west >= 0 && north >= 0 && south >= 0) {
                    if (h % 4 == 0)
                        restrictions_.push_back({static_cast<uint32_t>(west), node(i, j), static_cast<uint32_t>(north)});
                    else if (h % 4 == 1)
                        restrictions_.push_back({static_cast<uint32_t>(south), node(i, j), static_cast<uint32_t>(west)});
                }
                // Uses other bits of the same hash, so cameras don't depend on the turn choice.
                // About one crossing in 25 gets one.
                if ((rowCls == 1 || rowCls == 2) && west >= 0 && (h >> 8) % 25 == 0) {
                    const Link& l = links_[west];
                    Pt a = nodes_[l.from], b = nodes_[l.to];
                    // Orders the ends from west to east whatever the link's own direction, so the
                    // point three quarters along lies shortly before the crossing and the camera's
                    // heading is eastward.
                    if (a.x > b.x) std::swap(a, b);
                    Pt p{a.x + (b.x - a.x) * 3 / 4, a.y + (b.y - a.y) * 3 / 4};
                    AddCamera(p, a, b, (h >> 16) % 2 ? 2 : 1, l.speed, static_cast<uint32_t>(west));
                }
            }

        // Must follow the turn restrictions, since banned turns are left off the lanes, and the
        // preset roads, whose changed classes decide which crossings get lanes.
        AddGuideRecords(city, n, hLink, vLink, ids);

        // City and district rectangles: the districts tile the city in two rows.
        AreaRow& cityArea = areas_[city.code];
        for (int k = 0; k < n; ++k) {
            // The border lines span the city, so their positions are enough for its rectangle.
            for (const Pt& p : {at(k, 0), at(k, n - 1), at(0, k), at(n - 1, k)}) cityArea.Add(p.x, p.y, p.x, p.y);
        }
        auto districts = Districts(city.code);
        if (districts.empty()) throw Failure("city " + std::to_string(city.code) + " has no districts");
        // Two districts per column, rounded up. Five districts give three columns, and the fifth
        // is alone in the last one, where `tall` lets it fill both rows.
        size_t cols = (districts.size() + 1) / 2;
        int64_t w = cityArea.maxX - cityArea.minX, hgt = cityArea.maxY - cityArea.minY;
        for (size_t d = 0; d < districts.size(); ++d) {
            AreaRow& a = areas_[districts[d]->code];
            size_t c = d / 2, r = d % 2;
            bool tall = d + 1 == districts.size() && districts.size() % 2 == 1;
            // Multiplies before dividing, so the right side of one column and the left side of the
            // next come from the same expression and leave no gap between them.
            int64_t x0 = cityArea.minX + w * static_cast<int64_t>(c) / static_cast<int64_t>(cols);
            int64_t x1 = cityArea.minX + w * static_cast<int64_t>(c + 1) / static_cast<int64_t>(cols);
            int64_t y0 = tall || r == 0 ? cityArea.minY : cityArea.minY + hgt / 2;
            int64_t y1 = tall || r == 1 ? cityArea.maxY : cityArea.minY + hgt / 2;
            a.Add(x0, y0, x1, y1);
        }

        // Points of interest beside the streets.
        for (int j = 1; j < n - 1; ++j)
            for (int i = 1; i < n - 1; ++i) {
                uint64_t h = Hash(city.code, i, j, 'P');
                // One inner crossing in four gets a place. The low two bits are then 0, so the
                // later choices must use higher bits of `h`.
                if (h % 4 != 0) continue;
                Pt base = at(i, j);
                double mx = dx / kSpacingMetres, my = dy / kSpacingMetres;   // units per metre
                // Up to 30 m to the west or 29 m to the east of the crossing, and 20 m north of
                // it.
                Pt pos{base.x + static_cast<int32_t>((static_cast<double>((h >> 8) % 60) - 30.0) * mx),
                       base.y + static_cast<int32_t>(20.0 * my)};
                AddPoi(city, pos, rowName(j), h);
            }
        // The area names come with a place's area code: the lists and details put them in
        // front of the address, so an address holds the street part alone.
        for (auto& lm : landmarks_) {
            if (lm.city != city.code) continue;
            const AreaRow* district = DistrictAt(city.code, lm.pos);
            // Landmarks have no brand, address or telephone. If no district contains the position,
            // the city's own code is used, here and for the other kinds of places.
            Poi p{0x8020, 0, Name(kNamePoi, lm.name), district ? district->code : city.code, "", "", lm.pos};
            pois_.push_back(p);
        }
        for (auto& sp : services_) {
            if (sp.city != city.code) continue;
            if (const AreaRow* named = AreaNamedAtStart(sp.address))
                throw Failure("services.csv: the address of " + sp.name + " starts with the area name " + named->name +
                              " (the area comes from the place's position)");
            const AreaRow* district = DistrictAt(city.code, sp.pos);
            pois_.push_back({sp.category, sp.brand, Name(kNamePoi, sp.name), district ? district->code : city.code,
                             sp.address, sp.telephone, sp.pos});
            for (const PlaceDetail& d : placeDetails_)
                if (d.name == sp.name) poiDetails_.emplace_back(static_cast<uint32_t>(pois_.size()), &d);
        }
        for (auto& p : presets_)
            if (p.city == city.code) AddDestinationParks(city, p);
    }

    // The car parks that the parking offer near a destination finds: three within a few
    // hundred metres of every preset destination, on its road.
    void AddDestinationParks(const City& city, const Preset& preset) {
        // Offsets from the destination in metres, turned into units with a wider step in x as in
        // BuildCity. The three parks get the house numbers 10, 22 and 34 of the destination's
        // road.
        static const struct {
            double east, north;   // metres from the destination
            const char* suffix;
        } kParks[] = {{60, 25, "地下车库"}, {-150, 30, "停车楼"}, {40, -260, "立体车库"}};
        const double lat = preset.dest.y / kUnitsPerDegree * kPi / 180.0;
        const double perMetreY = kUnitsPerDegree / kMetresPerDegree, perMetreX = perMetreY / std::cos(lat);
        for (size_t k = 0; k < std::size(kParks); ++k) {
            const Pt pos{preset.dest.x + static_cast<int32_t>(std::lround(kParks[k].east * perMetreX)),
                         preset.dest.y + static_cast<int32_t>(std::lround(kParks[k].north * perMetreY))};
            const AreaRow* district = DistrictAt(city.code, pos);
            char phone[32];
            snprintf(phone, sizeof phone, "%s-%d%07d", city.telephone.c_str(), 6, static_cast<int>(Hash(city.code, k, 'K') % 10000000));
            pois_.push_back({0x4040, 0, Name(kNamePoi, preset.destName + kParks[k].suffix),
                             district ? district->code : city.code,
                             preset.destName + std::to_string(10 + 12 * k) + "号", phone, pos});
        }
    }

    // The area whose name an address starts with, or none.
    const AreaRow* AreaNamedAtStart(const std::string& address) const {
        // An empty name is skipped because comparing zero characters would match any address.
        for (auto& a : areas_)
            if (!a.second.name.empty() && address.compare(0, a.second.name.size(), a.second.name) == 0) return &a.second;
        return nullptr;
    }

    // -----------------------------------------------------------------------
    // Guidance records. They come from a random stream of their own and read the roads
    // only, so that every other table stays as it was without them.
    // -----------------------------------------------------------------------
    static constexpr uint8_t kLaneStraight = 0x1, kLaneLeft = 0x2, kLaneRight = 0x4, kLaneUturn = 0x8;
    enum { kZoneSpeedCheck = 1, kZoneSchool = 2, kZoneAccidents = 3 };
    enum { kSignCrossroads = 14, kSignPedestrians = 23, kSignChildren = 28 };

    // The full course of a link with both end nodes, in the direction of travel: `reverse` gives
    // it as seen by traffic that enters at the `to` node.
    std::vector<Pt> Polyline(uint32_t id, bool reverse) const {
        const Link& l = links_[id];
        std::vector<Pt> pts{nodes_[l.from]};
        pts.insert(pts.end(), l.shape.begin(), l.shape.end());
        pts.push_back(nodes_[l.to]);
        if (reverse) std::reverse(pts.begin(), pts.end());
        return pts;
    }

    // The point `metres` along a polyline (its end when it is shorter).
    static Pt PointAlong(const std::vector<Pt>& pts, double metres) {
        // Walks the pieces and subtracts each length until the rest falls inside one, then
        // interpolates there. Pieces of length 0 are passed over, which also avoids a division by
        // zero.
        for (size_t k = 1; k < pts.size(); ++k) {
            double step = Length({pts[k - 1], pts[k]});
            if (step > 0 && metres <= step) {
                double t = metres / step;
                return {static_cast<int32_t>(std::lround(pts[k - 1].x + (pts[k].x - pts[k - 1].x) * t)),
                        static_cast<int32_t>(std::lround(pts[k - 1].y + (pts[k].y - pts[k - 1].y) * t))};
            }
            metres -= step;
        }
        return pts.back();
    }

    // Lanes at the junctions of the bigger roads (every approach of a secondary road or
    // above at a crossing with an arterial or above), a road sign before some of them, and
    // zones over two links of some arterial and secondary roads.
    void AddGuideRecords(const City& city, int n, const std::vector<int64_t>& hLink, const std::vector<int64_t>& vLink,
                         const std::vector<int64_t>& ids) {
        // A set for quick lookups. It also holds the restrictions of earlier cities, which do no
        // harm because node and link ids are unique across the map.
        std::set<std::array<uint32_t, 3>> restricted(restrictions_.begin(), restrictions_.end());
        for (int j = 1; j < n - 1; ++j)
            for (int i = 1; i < n - 1; ++i) {
                const size_t here = static_cast<size_t>(j) * n + i;
                const uint32_t node = static_cast<uint32_t>(ids[here]);
                // Arms: west, east, south, north.
                const int64_t arm[4] = {hLink[here - 1], hLink[here], vLink[here - n], vLink[here]};
                // `best` is the most important class among the arms and `worst` the least. Only
                // crossings with at least one road of class 2 or better and no local street pass.
                // The classes come from the links themselves, so a preset road counts as lifted.
                int best = 9, worst = 0;
                for (int64_t a : arm) {
                    if (a < 0) continue;
                    best = std::min(best, links_[a].cls);
                    worst = std::max(worst, links_[a].cls);
                }
                if (best > 2 || worst > 3) continue;
                // Traffic can arrive on an arm if it is two-way or ends at this node, and can
                // leave on it if it is two-way or starts here and the turn is not banned.
                auto enters = [&](int k) { return arm[k] >= 0 && (!links_[arm[k]].oneway || links_[arm[k]].to == node); };
                auto leaves = [&](int from, int k) {
                    if (arm[k] < 0 || (links_[arm[k]].oneway && links_[arm[k]].from != node)) return false;
                    return !restricted.count({static_cast<uint32_t>(arm[from]), node, static_cast<uint32_t>(arm[k])});
                };
                // From arm k: the arms straight on, to the left and to the right.
                static const int kStraight[4] = {1, 0, 3, 2}, kLeft[4] = {3, 2, 0, 1}, kRight[4] = {2, 3, 1, 0};
                for (int k = 0; k < 4; ++k) {
                    if (!enters(k)) continue;
                    const Link& in = links_[arm[k]];
                    const bool s = leaves(k, kStraight[k]), left = leaves(k, kLeft[k]), right = leaves(k, kRight[k]);
                    if (!s && !left && !right) continue;
                    // 'L' * 16 + k gives each of the four approaches a key of its own, 1216 to
                    // 1219, beyond the range of the single letters used elsewhere.
                    const uint64_t h = Hash(city.code, i, j, 'L' * 16 + k);
                    const bool uturn = in.cls <= 2 && !in.oneway && h % 4 == 0;
                    const int count = in.cls <= 1 ? 4 : in.cls == 2 ? 3 : 2;
                    std::vector<uint8_t> lanes(count, 0);
                    // The movement for lanes that would otherwise have none. The check above made
                    // sure that at least one of the three is possible.
                    const uint8_t any = s ? kLaneStraight : left ? kLaneLeft : kLaneRight;
                    // With two lanes each also serves straight on. If all movements are possible
                    // the lanes are 0x3 and 0x5; if only a left turn is, the second starts as 0
                    // and is filled with 0x2 below.
                    if (count == 2) {
                        lanes[0] = (left ? kLaneLeft : 0) | (s ? kLaneStraight : 0);
                        lanes[1] = (s ? kLaneStraight : 0) | (right ? kLaneRight : 0);
                    } else {
                        lanes[0] = left ? kLaneLeft : any;
                        for (int m = 1; m + 1 < count; ++m) lanes[m] = s ? kLaneStraight : any;
                        // The rightmost lane turns right and, in two cases out of three, may also
                        // go straight on. An arterial with all movements gets 0x2, 0x1 and then
                        // 0x5 or 0x4.
                        lanes[count - 1] = right ? kLaneRight | ((h >> 8) % 3 && s ? kLaneStraight : 0) : any;
                    }
                    for (uint8_t& lane : lanes)
                        if (!lane) lane = any;
                    if (uturn && left) lanes[0] |= kLaneUturn;
                    laneSets_.push_back({node, static_cast<uint32_t>(arm[k]), lanes});

                    // A sign on the approach of a main road, 60 % of the way in.
                    if (in.cls <= 2 && (h >> 16) % 4 == 0) {
                        // Traffic towards this node runs against the stored direction when the
                        // link does not end here. The polyline is turned the same way, so the
                        // offset counts from where that traffic enters: 108 m on a link of 180 m.
                        const bool reverse = in.to != node;
                        const std::vector<Pt> pts = Polyline(static_cast<uint32_t>(arm[k]), reverse);
                        const int offset = static_cast<int>(std::lround(Length(pts) * 0.6));
                        const int code = (h >> 20) % 3 == 0 ? kSignPedestrians : kSignCrossroads;
                        signs_.push_back({static_cast<uint32_t>(arm[k]), reverse, offset, code, PointAlong(pts, offset)});
                    }
                }
            }

        // Zones: two links in a row of an arterial or secondary road, both directions.
        std::set<uint32_t> used;
        // Makes a zone of two neighbouring links if both exist, have the same class of 2 or 3 and
        // are not yet in a zone. `used` keeps a link from belonging to two zones, so the order of
        // the calls decides which zone gets it.
        auto zoneAlong = [&](int64_t a, int64_t b, uint64_t h) {
            if (a < 0 || b < 0 || used.count(a) || used.count(b)) return;
            const Link& l = links_[a];
            if (l.cls < 2 || l.cls > 3 || links_[b].cls != l.cls || l.ferry) return;
            Zone z;
            // Half of the zones on secondary roads are school zones. Of the rest, about one in
            // five marks accidents, with a speed limit of 0, and the others are speed checks with
            // the road's own limit.
            if (l.cls == 3 && (h >> 8) % 2 == 0) {
                z = {kZoneSchool, 3, 30, nodes_[l.from], {}};
            } else if ((h >> 8) % 5 == 1) {
                z = {kZoneAccidents, 4, 0, nodes_[l.from], {}};
            } else {
                z = {kZoneSpeedCheck, 2, l.speed, nodes_[l.from], {}};
            }
            z.links = {static_cast<uint32_t>(a), static_cast<uint32_t>(b)};
            const Link& m = links_[b];
            z.pos = nodes_[l.from == m.from || l.from == m.to ? l.from : l.to];   // where the two links meet
            used.insert(a);
            used.insert(b);
            zones_.push_back(z);
            // Children crossing: a sign at both ends of a school zone, for the traffic entering it.
            if (z.kind == kZoneSchool) {
                for (int64_t first : {a, b}) {
                    const Link& f = links_[first];
                    const Link& other = links_[first == a ? b : a];
                    // The node shared by the two links. Traffic enters the zone at the other end
                    // of `f`, so it runs against the stored direction when `f` starts at the
                    // shared node.
                    const uint32_t join = f.from == other.from || f.from == other.to ? f.from : f.to;
                    const bool reverse = f.from == join;   // entered at its to node
                    if (f.oneway && reverse) continue;
                    signs_.push_back({static_cast<uint32_t>(first), reverse, 20, kSignChildren,
                                      PointAlong(Polyline(static_cast<uint32_t>(first), reverse), 20)});
                }
            }
        };
        for (int j = 1; j < n - 1; ++j)
            for (int i = 1; i + 2 < n - 1; ++i) {
                const uint64_t h = Hash(city.code, i, j, 'Z');
                if (h % 7 == 0) zoneAlong(hLink[static_cast<size_t>(j) * n + i], hLink[static_cast<size_t>(j) * n + i + 1], h);
            }
        for (int i = 1; i < n - 1; ++i)
            for (int j = 1; j + 2 < n - 1; ++j) {
                const uint64_t h = Hash(city.code, i, j, 'Y');
                if (h % 7 == 0) zoneAlong(vLink[static_cast<size_t>(j) * n + i], vLink[static_cast<size_t>(j + 1) * n + i], h);
            }
    }

    // Returns the first district of the city that contains the point, or null when it lies outside
    // them all; callers then fall back to the city's code.
    const AreaRow* DistrictAt(uint32_t city, const Pt& p) const {
        for (auto* d : Districts(city))
            if (d->Contains(p)) return d;
        return nullptr;
    }

    // Searches the districts of all cities and gives 0 when none matches. The rectangles are
    // complete only after each BuildCity has run.
    uint32_t AreaOf(const Pt& p) const {
        for (auto& a : areas_)
            if (a.second.level() == 3 && a.second.Contains(p)) return a.first;
        return 0;
    }

    // Works out the heading from a to b, east over north, with the east part shrunk by the
    // latitude. Due west gives -90 degrees, and adding 360 before the modulo turns that into 270.
    void AddCamera(Pt pos, Pt a, Pt b, int kind, int speedLimit, uint32_t link) {
        double lat = pos.y / kUnitsPerDegree * kPi / 180.0;
        double deg = std::atan2((b.x - a.x) * std::cos(lat), static_cast<double>(b.y - a.y)) * 180.0 / kPi;
        int heading = static_cast<int>(std::lround(deg + 360.0)) % 360;
        cameras_.push_back({pos, heading, kind, speedLimit, link});
    }

    // Makes up a place from bit ranges of one hash: category, word, name variant, brand, house
    // number from 1 to 300 and telephone number. Moving a shift changes the places throughout the
    // map.
    void AddPoi(const City& city, Pt pos, const std::string& street, uint64_t h) {
        static const uint32_t kCats[] = {0x1020, 0x1040, 0x2020, 0x2040, 0x3020, 0x4040,
                                         0x4020, 0x4060, 0x5020, 0x5040, 0x6020, 0x7020};
        // Running totals in percent, matched with kCats by position. A roll of 55 passes 20, 30,
        // 40 and 50 and stops at 60, the hotels. The last entry must stay 100, since it is what
        // ends the search.
        static const int kUpTo[] = {20, 30, 40, 50, 60, 72, 77, 82, 86, 90, 93, 100};
        int roll = static_cast<int>((h >> 16) % 100), k = 0;
        while (roll >= kUpTo[k]) ++k;
        uint32_t cat = kCats[k];
        const std::string& w = Word(h >> 24);
        bool alt = (h >> 40) & 1;
        uint32_t brand = 0;
        std::string name;
        switch (cat) {
        case 0x1020: name = w + ((h >> 41) % 3 == 0 ? "酒家" : (h >> 41) % 3 == 1 ? "饭店" : "菜馆"); break;
        case 0x1040: name = w + "快餐"; break;
        case 0x2020: name = w + (alt ? "商场" : "购物中心"); break;
        case 0x2040: name = w + (alt ? "超市" : "便利店"); break;
        case 0x3020:
            name = w + (alt ? "宾馆" : "大酒店");
            brand = BrandOf(cat, h >> 44).code;   // hotels belong to a hotel brand
            break;
        case 0x4040: name = street + "停车场"; break;
        case 0x5040: name = w + "汽车维修"; break;
        case 0x6020: name = w + "医院"; break;
        case 0x7020: name = w + "银行"; break;
        default: {
            // Reached by 0x4020, 0x4060 and 0x5020, whose names start with the brand. A category
            // added to kCats without a case of its own also ends here, and would then need a brand
            // in brands.csv.
            const Brand& b = BrandOf(cat, h >> 44);
            brand = b.code;
            name = b.name + street + (cat == 0x4020 ? "加油站" : cat == 0x4060 ? "充电站" : "4S店");
        }
        }
        const AreaRow* district = DistrictAt(city.code, pos);
        std::string address = street + std::to_string(1 + (h >> 48) % 300) + "号";
        char phone[32];
        snprintf(phone, sizeof phone, "%s-%d%07d", city.telephone.c_str(), static_cast<int>(2 + (h >> 52) % 7),
                 static_cast<int>(Hash(h) % 10000000));
        pois_.push_back({cat, brand, Name(kNamePoi, name), district ? district->code : city.code, address, phone, pos});
    }

    // Runs after the last city. It widens the provinces, then refuses areas that still have no
    // rectangle, so areas.csv may list only areas that the cities in cities.csv fill.
    void FinishAreas() {
        // Provinces cover their cities; every area name is searchable.
        for (auto& a : areas_)
            if (a.second.level() == 2 && a.second.minX != INT64_MAX)
                areas_[a.second.parent].Add(a.second.minX, a.second.minY, a.second.maxX, a.second.maxY);
        for (auto& a : areas_)
            if (a.second.minX == INT64_MAX) throw Failure("area " + std::to_string(a.first) + " has no roads");
        for (auto& l : links_) {
            const Pt& a = nodes_[l.from];
            const Pt& b = nodes_[l.to];
            // A link belongs to the district that holds the middle between its two end nodes;
            // shape points are not looked at. Ring links on the border still match, since the
            // edges count as inside.
            l.area = AreaOf({Mid(a.x, b.x), Mid(a.y, b.y)});
        }
    }

    // Length in metres of a polyline (flat Earth at the first point's latitude).
    static double Length(const std::vector<Pt>& pts) {
        if (pts.size() < 2) return 0;
        // Shrinks east-west distances by the cosine of the first point's latitude, so x and y can
        // be added as equal units, then converts to metres.
        double c = std::cos(pts[0].y / kUnitsPerDegree * kPi / 180.0), len = 0;
        for (size_t k = 1; k < pts.size(); ++k)
            len += std::hypot((pts[k].x - pts[k - 1].x) * c, static_cast<double>(pts[k].y - pts[k - 1].y));
        return len / kUnitsPerDegree * kMetresPerDegree;
    }

    // -----------------------------------------------------------------------
    // Output
    // -----------------------------------------------------------------------
    class Db {
    public:
        // Owns the database connection. It can't be copied, since the destructor closes the
        // handle.
        explicit Db(const std::string& path) {
            if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw Failure("cannot create " + path);
        }
        ~Db() { sqlite3_close(db_); }
        Db(const Db&) = delete;
        Db& operator=(const Db&) = delete;
        void Exec(const char* sql) {
            char* err = nullptr;
            if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
                // Copied before the message is freed, as SQLite allocated it and the exception
                // needs its own text.
                std::string msg = err ? err : "?";
                sqlite3_free(err);
                throw Failure(std::string("SQL failed: ") + msg);
            }
        }
        sqlite3* get() { return db_; }

    private:
        sqlite3* db_ = nullptr;
    };

    // A prepared statement whose bind calls return the object, so a row can be written as one
    // chain that ends in Run. Statements must be gone before their Db, because SQLite won't close
    // a connection that still has some; in Write they are declared after it, so they go first.
    class Stmt {
    public:
        Stmt(Db& db, const char* sql) : db_(db.get()) {
            if (sqlite3_prepare_v2(db_, sql, -1, &st_, nullptr) != SQLITE_OK)
                throw Failure(std::string("SQL failed: ") + sqlite3_errmsg(db_));
        }
        ~Stmt() { sqlite3_finalize(st_); }
        Stmt(const Stmt&) = delete;
        Stmt& operator=(const Stmt&) = delete;
        Stmt& Int(int k, int64_t v) {
            sqlite3_bind_int64(st_, k, v);
            return *this;
        }
        Stmt& Null(int k) {
            sqlite3_bind_null(st_, k);
            return *this;
        }
        Stmt& Text(int k, const std::string& v) {
            // SQLITE_TRANSIENT makes SQLite take its own copy, so callers may pass temporaries
            // such as the result of Spaced.
            sqlite3_bind_text(st_, k, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
            return *this;
        }
        Stmt& Blob(int k, const void* p, size_t n) {
            sqlite3_bind_blob(st_, k, p, static_cast<int>(n), SQLITE_TRANSIENT);
            return *this;
        }
        void Run() {
            if (sqlite3_step(st_) != SQLITE_DONE) throw Failure(std::string("SQL failed: ") + sqlite3_errmsg(db_));
            // Makes the statement ready for the next row. Clearing the bindings turns a parameter
            // that is not set again into NULL instead of the previous row's value.
            sqlite3_reset(st_);
            sqlite3_clear_bindings(st_);
        }

    private:
        sqlite3* db_;
        sqlite3_stmt* st_ = nullptr;
    };

    // Puts a space between the characters. The default FTS5 tokenizer takes an unbroken run of
    // Chinese characters as one word, so 中山路 could not be found by 山; written as "中 山 路" it is
    // indexed as three.
    static std::string Spaced(const std::string& s) {
        std::string out;
        for (uint32_t cp : CodePoints(s)) {
            if (!out.empty()) out += ' ';
            out += Utf8(cp);
        }
        return out;
    }

    // Writes the whole map to a temporary file and moves it to its final name only once it is
    // complete, so a failure while filling the tables leaves an existing map untouched.
    void Write() {
        namespace fs = std::filesystem;
        fs::path out(options_.outPath);
        if (out.has_parent_path()) fs::create_directories(out.parent_path());
        std::string tmp = options_.outPath + ".tmp";
        // A file left by an interrupted run would already contain the tables, and creating them
        // again would fail.
        fs::remove(tmp);
        {
            Db db(tmp);
            GbkEncoder gbk;
            // The page size has to be set before the first table is made. Without a journal a
            // failed run can't be rolled back, which is acceptable for a file that is thrown away
            // on failure. One transaction spans the inserts.
            db.Exec("PRAGMA page_size=4096; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;");
            // name_fts has no content of its own, so a search yields rowids that lead to the name
            // table. poi_rtree is the integer kind, as the ordinary one stores 32-bit floats,
            // which can't hold coordinates of this size exactly.
            db.Exec(
                "CREATE TABLE version(id INTEGER PRIMARY KEY CHECK(id=1), text TEXT NOT NULL,"
                " number INTEGER NOT NULL, format INTEGER NOT NULL);"
                "CREATE TABLE node(id INTEGER PRIMARY KEY, x INTEGER NOT NULL, y INTEGER NOT NULL);"
                "CREATE TABLE link(id INTEGER PRIMARY KEY, from_node INTEGER NOT NULL, to_node INTEGER NOT NULL,"
                " class INTEGER NOT NULL, speed INTEGER NOT NULL, length INTEGER NOT NULL,"
                " oneway INTEGER NOT NULL, toll INTEGER NOT NULL, ferry INTEGER NOT NULL,"
                " closed_from INTEGER, closed_to INTEGER, name_id INTEGER NOT NULL, area_code INTEGER NOT NULL,"
                " shape BLOB);"
                "CREATE TABLE turn_restriction(from_link INTEGER NOT NULL, via_node INTEGER NOT NULL,"
                " to_link INTEGER NOT NULL, PRIMARY KEY(from_link, via_node, to_link)) WITHOUT ROWID;"
                "CREATE TABLE name(id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, gbk BLOB NOT NULL,"
                " initials TEXT NOT NULL);"
                "CREATE VIRTUAL TABLE name_fts USING fts5(text, initials, content='');"
                "CREATE TABLE area(code INTEGER PRIMARY KEY, parent INTEGER NOT NULL, level INTEGER NOT NULL,"
                " name_id INTEGER NOT NULL, min_x INTEGER NOT NULL, min_y INTEGER NOT NULL,"
                " max_x INTEGER NOT NULL, max_y INTEGER NOT NULL);"
                "CREATE TABLE category(code INTEGER PRIMARY KEY, gbk BLOB NOT NULL);"
                "CREATE TABLE brand(code INTEGER PRIMARY KEY, category INTEGER NOT NULL, gbk BLOB NOT NULL);"
                "CREATE TABLE poi(id INTEGER PRIMARY KEY, category INTEGER NOT NULL, brand INTEGER NOT NULL,"
                " name_id INTEGER NOT NULL, address BLOB NOT NULL, telephone TEXT NOT NULL,"
                " area_code INTEGER NOT NULL, x INTEGER NOT NULL, y INTEGER NOT NULL);"
                "CREATE VIRTUAL TABLE poi_rtree USING rtree_i32(id, min_x, max_x, min_y, max_y);"
                "CREATE TABLE camera(id INTEGER PRIMARY KEY, x INTEGER NOT NULL, y INTEGER NOT NULL,"
                " heading INTEGER NOT NULL, kind INTEGER NOT NULL, speed_limit INTEGER NOT NULL,"
                " link_id INTEGER NOT NULL);");
            {
                Stmt s(db, "INSERT INTO version VALUES(1,?,?,?)");
                s.Text(1, kVersionText).Int(2, kVersionNumber).Int(3, kFormat).Run();
            }
            {
                Stmt s(db, "INSERT INTO node VALUES(?,?,?)");
                // The id is the vector index, starting at 0, which is what `from` and `to` of the
                // links and the via node of the restrictions hold.
                for (size_t k = 0; k < nodes_.size(); ++k) s.Int(1, k).Int(2, nodes_[k].x).Int(3, nodes_[k].y).Run();
            }
            {
                Stmt s(db, "INSERT INTO link VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
                std::vector<Pt> pts;
                std::vector<unsigned char> blob;
                for (size_t k = 0; k < links_.size(); ++k) {
                    const Link& l = links_[k];
                    pts.assign(1, nodes_[l.from]);
                    pts.insert(pts.end(), l.shape.begin(), l.shape.end());
                    pts.push_back(nodes_[l.to]);
                    // The length covers the bends as well as the ends, and is at least 1 so that
                    // no link gets a length of 0 metres by rounding.
                    int64_t length = std::max<int64_t>(1, std::llround(Length(pts)));
                    s.Int(1, k).Int(2, l.from).Int(3, l.to).Int(4, l.cls).Int(5, l.speed).Int(6, length);
                    s.Int(7, l.oneway).Int(8, l.toll).Int(9, l.ferry);
                    if (l.closedFrom >= 0)
                        s.Int(10, l.closedFrom).Int(11, l.closedTo);
                    else
                        s.Null(10).Null(11);
                    s.Int(12, l.name).Int(13, l.area);
                    if (l.shape.empty()) {
                        s.Null(14);
                    } else {
                        // Little-endian i32 pairs, the points between the end nodes.
                        blob.clear();
                        // Eight bytes a point, x before y. The cast to unsigned keeps the shifts
                        // well defined for negative values: -2 is stored as FE FF FF FF.
                        for (const Pt& p : l.shape)
                            for (int32_t v : {p.x, p.y})
                                for (int b = 0; b < 4; ++b) blob.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * b)));
                        s.Blob(14, blob.data(), blob.size());
                    }
                    s.Run();
                }
            }
            {
                // Sorted like the primary key, so the rows of this table without rowids are added
                // in key order. The guidance step has already used the list, so its order is free
                // to change.
                std::sort(restrictions_.begin(), restrictions_.end());
                Stmt s(db, "INSERT INTO turn_restriction VALUES(?,?,?)");
                for (auto& r : restrictions_) s.Int(1, r[0]).Int(2, r[1]).Int(3, r[2]).Run();
            }
            // Registers the area names before the name table is written. The calls of Name in the
            // area block further down then find existing ids; without this loop those ids would
            // point to missing rows.
            for (auto& a : areas_) Name(kNameArea, a.second.name);
            {
                Stmt s(db, "INSERT INTO name VALUES(?,?,?,?)");
                Stmt f(db, "INSERT INTO name_fts(rowid, text, initials) VALUES(?,?,?)");
                for (size_t k = 0; k < names_.size(); ++k) {
                    const NameRow& n = names_[k];
                    std::string g = gbk(n.utf8);
                    // The name row and its index entry share the id k + 1, the value that Name
                    // returned.
                    s.Int(1, k + 1).Int(2, n.kind).Blob(3, g.data(), g.size()).Text(4, n.initials).Run();
                    f.Int(1, k + 1).Text(2, Spaced(n.utf8)).Text(3, Spaced(n.initials)).Run();
                }
            }
            {
                Stmt s(db, "INSERT INTO area VALUES(?,?,?,?,?,?,?,?)");
                for (auto& [code, a] : areas_)
                    s.Int(1, code).Int(2, a.parent).Int(3, a.level()).Int(4, Name(kNameArea, a.name))
                        .Int(5, a.minX).Int(6, a.minY).Int(7, a.maxX).Int(8, a.maxY).Run();
            }
            {
                Stmt s(db, "INSERT INTO category VALUES(?,?)");
                for (auto& [code, name] : categories_) {
                    std::string g = gbk(name);
                    s.Int(1, code).Blob(2, g.data(), g.size()).Run();
                }
                Stmt b(db, "INSERT INTO brand VALUES(?,?,?)");
                for (auto& br : brands_) {
                    std::string g = gbk(br.name);
                    b.Int(1, br.code).Int(2, br.category).Blob(3, g.data(), g.size()).Run();
                }
            }
            {
                Stmt s(db, "INSERT INTO poi VALUES(?,?,?,?,?,?,?,?,?)");
                Stmt r(db, "INSERT INTO poi_rtree VALUES(?,?,?,?,?)");
                for (size_t k = 0; k < pois_.size(); ++k) {
                    const Poi& p = pois_[k];
                    // Landmarks have an empty address. The string's pointer is still not null, so
                    // an empty blob is stored, as the NOT NULL column requires.
                    std::string addr = gbk(p.address);
                    s.Int(1, k + 1).Int(2, p.category).Int(3, p.brand).Int(4, p.name)
                        .Blob(5, addr.data(), addr.size()).Text(6, p.telephone).Int(7, p.area)
                        .Int(8, p.pos.x).Int(9, p.pos.y).Run();
                    // The place's box has the same minimum and maximum, because it is a single
                    // point. The id equals that of the poi row, so a hit in the tree leads
                    // straight to it.
                    r.Int(1, k + 1).Int(2, p.pos.x).Int(3, p.pos.x).Int(4, p.pos.y).Int(5, p.pos.y).Run();
                }
            }
            {
                // Point details: the description in GBK and the picture in the detail page's
                // picture format (12-byte header, 1555 rows top down), NULL for none.
                db.Exec("CREATE TABLE poi_detail(id INTEGER PRIMARY KEY, description BLOB NOT NULL, picture BLOB);");
                Stmt s(db, "INSERT INTO poi_detail VALUES(?,?,?)");
                for (auto& pd : poiDetails_) {
                    const std::string text = gbk(pd.second->description);
                    const std::vector<unsigned char> picture = DetailPicture(*pd.second);
                    s.Int(1, pd.first).Blob(2, text.data(), text.size()).Blob(3, picture.data(), picture.size()).Run();
                }
            }
            {
                Stmt s(db, "INSERT INTO camera VALUES(?,?,?,?,?,?,?)");
                for (size_t k = 0; k < cameras_.size(); ++k) {
                    const Camera& c = cameras_[k];
                    s.Int(1, k + 1).Int(2, c.pos.x).Int(3, c.pos.y).Int(4, c.heading).Int(5, c.kind)
                        .Int(6, c.speedLimit).Int(7, c.link).Run();
                }
            }
            {
                // Guidance records: lanes (one bit byte per lane, leftmost first), road signs
                // and zones with the links they cover.
                db.Exec("CREATE TABLE lane(node INTEGER NOT NULL, from_link INTEGER NOT NULL, lanes BLOB NOT NULL,"
                        " PRIMARY KEY(node, from_link)) WITHOUT ROWID;"
                        "CREATE TABLE sign(id INTEGER PRIMARY KEY, link_id INTEGER NOT NULL, reverse INTEGER NOT NULL,"
                        " offset INTEGER NOT NULL, code INTEGER NOT NULL, x INTEGER NOT NULL, y INTEGER NOT NULL);"
                        "CREATE TABLE zone(id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, picture INTEGER NOT NULL,"
                        " speed_limit INTEGER NOT NULL, x INTEGER NOT NULL, y INTEGER NOT NULL);"
                        "CREATE TABLE zone_link(zone_id INTEGER NOT NULL, link_id INTEGER NOT NULL,"
                        " PRIMARY KEY(zone_id, link_id)) WITHOUT ROWID;");
                Stmt l(db, "INSERT INTO lane VALUES(?,?,?)");
                // The blob's length is the number of lanes, since each lane is one byte.
                for (const LaneSet& ls : laneSets_) l.Int(1, ls.node).Int(2, ls.fromLink).Blob(3, ls.lanes.data(), ls.lanes.size()).Run();
                Stmt g(db, "INSERT INTO sign VALUES(?,?,?,?,?,?,?)");
                for (size_t k = 0; k < signs_.size(); ++k) {
                    const Sign& sg = signs_[k];
                    g.Int(1, k + 1).Int(2, sg.link).Int(3, sg.reverse).Int(4, sg.offset).Int(5, sg.code)
                        .Int(6, sg.pos.x).Int(7, sg.pos.y).Run();
                }
                Stmt z(db, "INSERT INTO zone VALUES(?,?,?,?,?,?)");
                Stmt zl(db, "INSERT INTO zone_link VALUES(?,?)");
                for (size_t k = 0; k < zones_.size(); ++k) {
                    const Zone& zn = zones_[k];
                    z.Int(1, k + 1).Int(2, zn.kind).Int(3, zn.picture).Int(4, zn.speedLimit).Int(5, zn.pos.x)
                        .Int(6, zn.pos.y).Run();
                    for (uint32_t link : zn.links) zl.Int(1, k + 1).Int(2, link).Run();
                }
            }
            // Creating the indexes after the inserts builds each in one pass instead of updating
            // it row by row. The last statement, run after the commit, tells FTS5 to merge its
            // index into one compact piece.
            db.Exec("CREATE INDEX poi_category ON poi(category); CREATE INDEX poi_brand ON poi(brand);"
                    "CREATE INDEX poi_name ON poi(name_id); CREATE INDEX poi_area ON poi(area_code);"
                    "COMMIT; INSERT INTO name_fts(name_fts) VALUES('optimize');");
        }
        // Stands outside the block above, so the statements are finalized and the database is
        // closed before the file is moved.
        fs::rename(tmp, options_.outPath);
        // What the engines map at start, made once here rather than at every start.
        std::string error;
        // Works on the file under its final name, so it has to come after the rename. A failure
        // here is reported although the new map is already in place.
        if (MapData_BuildFiles(options_.outPath, &error) != 0) throw Failure(error);
        char text[240];
        snprintf(text, sizeof text,
                 "%zu nodes, %zu links, %zu names, %zu points of interest, %zu cameras, %zu lane sets, %zu signs,"
                 " %zu zones",
                 nodes_.size(), links_.size(), names_.size(), pois_.size(), cameras_.size(), laneSets_.size(),
                 signs_.size(), zones_.size());
        summary_ = text;
    }
};

}  // namespace

// Returns 0 on success and -1 on failure. `error` and `summary` may be null; `summary` is set only
// on success and `error` only on failure. Errors from the file system library and the standard
// containers are caught here too, not just Failure.
int MapGen_Generate(const MapGenOptions& options, std::string* error, std::string* summary) {
    try {
        Builder builder(options);
        builder.Run();
        if (summary) *summary = builder.Summary();
        return 0;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        std::error_code ec;
        // The exception has already destroyed the Builder and closed the database by now. The form
        // with an error code is used because the file may not exist and this cleanup must not
        // throw.
        std::filesystem::remove(options.outPath + ".tmp", ec);
        return -1;
    }
}
