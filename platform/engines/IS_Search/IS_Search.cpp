// Search engine over the shared map data: requests, worker tasks and the search kinds.
#include "platform/engines/IS_Search.h"

#include "platform/edbs/EDBS.h"
#include "platform/engines/MapData.h"
#include "platform/engines/MapData/MapFile.h"
#include "platform/engines/MapData/SearchTables.h"
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_SpinWait.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kMaxResults = 2000;
constexpr int kMaxNames = 4000;
constexpr uint16_t kDealerCategory = 0x5020;
constexpr uint16_t kOutletCategory = 0x5060;   // the map's upgrade outlets
constexpr uint32_t kDealerKindOutlets = 1;     // the dealer search's condition kind of the outlets
constexpr uint16_t kChargingCategory = 0x4060;
constexpr uint16_t kViewPointCategory = 0x8000;   // scenic places and landmarks
constexpr uint16_t kHotelCategory = 0x3020;

struct Request {
    int32_t handle = 0;
    uint8_t frame[IS_SEARCH_FRAME_SIZE] = {};
    std::vector<uint8_t> index;   // handed index records
    uint32_t sourceList = 0;
    bool cancelled = false;
    bool delivering = false;
    std::thread::id deliverer;
};

struct Answer {
    int32_t list;
    std::vector<uint8_t> data;
    uint32_t count = 0;
    uint32_t sortKind = 0;
};

// A worker task. A started request goes straight to the task that parked last (its caches
// are the warmest) and wakes only that one; with every task busy it waits in the queue.
struct Worker {
    std::thread thread;
    std::condition_variable wake;
    std::shared_ptr<Request> job;
    std::atomic<bool> handed{false};   // set with job, under g_mutex; read while spinning
};

std::mutex g_mutex;
std::condition_variable g_delivered;
std::map<int32_t, std::shared_ptr<Request>> g_requests;
std::deque<std::shared_ptr<Request>> g_queue;
std::vector<std::unique_ptr<Worker>> g_workers;
std::vector<Worker*> g_parked;   // idle tasks, the most recently parked last
int g_busy = 0;                  // tasks with a request handed to them
bool g_running = false;
bool g_mapOpen = false;
int32_t g_nextHandle = 1;
IS_Search_ResultCallback g_callback = nullptr;
uint32_t g_currentArea = 0;

// Mapped at start from the search file made with the map: the places in name order
// (g_places[g_nameFirst[n]] .. up to g_nameFirst[n + 1] are the places named n, ascending
// ids), which a name search turns into index records a name at a time, and the links of each
// road name. Names, addresses and telephones are read from the map data when shown.
template <class T>
struct Span {
    const T* p = nullptr;
    uint64_t n = 0;
    const T* begin() const { return p; }
    const T* end() const { return p + n; }
    uint64_t size() const { return n; }
    bool empty() const { return n == 0; }
    const T& front() const { return p[0]; }
    const T& operator[](uint64_t k) const { return p[k]; }
};
mapfile::Reader g_file;
Span<searchfile::Place> g_places;
Span<uint32_t> g_nameFirst, g_roadFirst, g_roadLinks;
// Description and picture lengths of the places that have them, read when the file is mapped.
std::unordered_map<uint32_t, std::pair<uint32_t, uint32_t>> g_details;
std::vector<std::string> g_initialChars;   // first characters of every place name (lazy)
bool g_initialCharsBuilt = false;
std::vector<std::string> g_initialLetters;   // first pinyin initials of every place name (lazy)
bool g_initialLettersBuilt = false;

uint32_t Word(const uint8_t* p, size_t offset) {
    uint32_t v;
    std::memcpy(&v, p + offset, 4);
    return v;
}
uint16_t Half(const uint8_t* p, size_t offset) {
    uint16_t v;
    std::memcpy(&v, p + offset, 2);
    return v;
}
void PutWord(uint8_t* p, size_t offset, uint32_t v) { std::memcpy(p + offset, &v, 4); }
void PutHalf(uint8_t* p, size_t offset, uint16_t v) { std::memcpy(p + offset, &v, 2); }

void CopyText(char* dst, size_t size, const std::string& text) {
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(dst, text.data(), n);
    dst[n] = '\0';
}

std::vector<std::string> SplitGbk(const std::string& text) {
    std::vector<std::string> chars;
    for (size_t i = 0; i < text.size();) {
        size_t n = (static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size()) ? 2 : 1;
        chars.push_back(text.substr(i, n));
        i += n;
    }
    return chars;
}

bool IsInitials(const std::string& keyword) {
    if (keyword.empty()) return false;
    for (char c : keyword)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

std::string EngineKeyword(const uint8_t* p, size_t size) {
    char out[101] = {};
    IS_Search_ConvertKeyword(p, out, static_cast<uint32_t>(std::min<size_t>(size, 100)), 0);
    return std::string(out);
}

// Name ids whose text (or pinyin initials, for a keyword of letters) holds the keyword.
std::vector<uint32_t> FindNames(const std::string& keyword, uint32_t kind) {
    std::vector<uint32_t> ids(kMaxNames);
    int field = IsInitials(keyword) ? MAPDATA_FIELD_INITIALS : MAPDATA_FIELD_TEXT;
    int n = MapData_SearchNames(keyword.c_str(), field, 1u << kind, ids.data(), kMaxNames);
    ids.resize(n > 0 ? n : 0);
    return ids;
}

std::string NameText(uint32_t nameId, bool initials = false) {
    MapDataName name{};
    if (nameId == 0 || MapData_GetName(nameId, &name) != 0) return std::string();
    const char* t = initials ? name.initials : name.text;
    return t ? std::string(t) : std::string();
}

uint32_t ClassCode32(uint16_t category, uint16_t brand) {
    return (static_cast<uint32_t>(category >> 12) << 24) | (static_cast<uint32_t>((category >> 5) & 0x7F) << 16) | brand;
}

uint16_t CategoryMask(uint16_t code) {
    if ((code & 0x0FFF) == 0) return 0xF000;
    if ((code & 0x001F) == 0) return 0xFFE0;
    return 0xFFFF;
}

// The interface names the place classes of its built-in category menu and of its category
// groups by codes of its own classification; the map data classifies its places by its own
// codes. A category search for one of those interface codes looks for the map's class of the
// same kind of place; any other code is the map's own.
uint16_t MapCategoryOf(uint16_t code) {
    static const struct {
        uint16_t ui, map;
    } kClasses[] = {
        {0x2180, 0x4040},   // car parks
        {0x2080, 0x4020},   // filling stations
        {0x2120, 0x4060},   // charging stations
        {0x7080, 0x3020},   // rated hotels
        {0x5180, 0x7020}, {0x5280, 0x7020},   // banks, cash machines
        {0x2200, 0x5000}, {0x2280, 0x5000}, {0x2300, 0x5000}, {0x2480, 0x5000}, {0x2700, 0x5000},   // car services
        {0x6080, 0x1000}, {0x6100, 0x1000}, {0x6180, 0x1000}, {0x6200, 0x1000}, {0x6300, 0x1000},
        {0x6380, 0x1000}, {0x6400, 0x1000}, {0x6480, 0x1000}, {0x6500, 0x1000},   // food and drink
        {0x9080, 0x6000}, {0x9100, 0x6000}, {0x9180, 0x6000}, {0x9200, 0x6000}, {0x9280, 0x6000},
        {0x9300, 0x6000}, {0x9380, 0x6000}, {0x9480, 0x6000}, {0x9580, 0x6000},   // hospitals, pharmacies
    };
    for (const auto& c : kClasses)
        if (c.ui == code) return c.map;
    return code;
}

// Area codes of the search: the province in the top byte, the city in the second and the
// district in the low byte, each byte the two digits of its level in the map's division
// code. The municipalities and the other provinces without cities fold their city into the
// province: 440305 -> 0x44030005, 110105 -> 0x11000005, 110100 and 110000 -> 0x11000000.
bool IsFlatProvince(uint32_t province) {
    switch (province) {
    case 0x11: case 0x12: case 0x31: case 0x50: case 0x72: case 0x73: return true;
    default: return false;
    }
}

uint32_t SearchArea(uint32_t division) {
    if (division == 0) return 0;
    auto digits = [](uint32_t v) { return ((v / 10 % 10) << 4) | (v % 10); };
    uint32_t province = digits(division / 10000), city = digits(division / 100), district = digits(division);
    if (IsFlatProvince(province)) city = 0;
    return (province << 24) | (city << 16) | district;
}

// The search codes an area covers: a district itself, a city or a province everything below.
uint32_t SearchAreaMask(uint32_t code) {
    if (code & 0xFFu) return 0xFFFFFFFFu;
    if (code & 0x00FF0000u) return 0xFFFF0000u;
    return code ? 0xFF000000u : 0u;
}
bool InSearchArea(uint32_t division, uint32_t area) {
    return area == 0 || (SearchArea(division) & SearchAreaMask(area)) == area;
}

// The map area of a search code (the higher level where a city folds into its province).
bool DivisionOf(uint32_t code, MapDataArea* out) {
    const MapDataArea* areas = nullptr;
    uint32_t count = 0;
    if (code == 0 || MapData_GetAreas(&areas, &count) != 0) return false;
    for (uint32_t k = 0; k < count; ++k)
        if (SearchArea(areas[k].code) == code) {
            *out = areas[k];
            return true;
        }
    return false;
}

// The index record of a place whose area has the given search code.
template <typename P>
void PoiIndex(const P& p, uint32_t distance, uint32_t kind, uint32_t searchArea, IS_SearchIndexRecord& r) {
    r = IS_SearchIndexRecord{};
    r.objectKind = IS_SEARCH_OBJ_POI;
    r.objectId = p.id;
    r.areaCode = searchArea;
    r.distance = distance;
    r.groupKey = static_cast<int8_t>(p.category >> 12);
    r.classCode = p.category;
    r.classCode32 = ClassCode32(p.category, p.brand);
    r.x = p.position.x;
    r.y = p.position.y;
    r.nameId = p.nameId;
    r.searchKind = kind;
}

template <typename P>
IS_SearchIndexRecord PoiIndex(const P& p, uint32_t distance, uint32_t kind) {
    IS_SearchIndexRecord r;
    PoiIndex(p, distance, kind, SearchArea(p.areaCode), r);
    return r;
}

void AppendIndex(Answer& a, const IS_SearchIndexRecord& r) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&r);
    a.data.insert(a.data.end(), p, p + sizeof r);
    ++a.count;
}

void AppendRecord(Answer& a, const void* record, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(record);
    a.data.insert(a.data.end(), p, p + size);
    ++a.count;
}

std::vector<MapDataPoi> QueryPois(const MapDataPoiQuery& q) {
    std::vector<MapDataPoi> out(kMaxResults);
    int n = MapData_QueryPois(&q, out.data(), kMaxResults);
    out.resize(n > 0 ? n : 0);
    return out;
}

std::string AreaFullName(uint32_t searchArea) {
    char names[240] = {};
    IS_Search_GetAreaNames(searchArea, names);
    std::string s;
    for (int k = 0; k < 3; ++k) {
        std::string level(names + 80 * k);
        if (!level.empty() && s.find(level) == std::string::npos) s += level;
    }
    return s;
}

// ---------------------------------------------------------------------------
// Records of objects
// ---------------------------------------------------------------------------

void FillStation(IS_SearchDataRecord& d, const MapDataPoi& p) {
    uint8_t* r = reinterpret_cast<uint8_t*>(&d);
    std::memset(r + IS_SEARCH_STATION_OPERATOR, 0, sizeof d - IS_SEARCH_STATION_OPERATOR);
    const MapDataBrand* brands = nullptr;
    uint32_t count = 0;
    std::string brandName;
    if (MapData_GetBrands(&brands, &count) == 0)
        for (uint32_t k = 0; k < count; ++k)
            if (brands[k].code == p.brand) brandName = brands[k].name;
    CopyText(reinterpret_cast<char*>(r + IS_SEARCH_STATION_OPERATOR), 80, brandName);
    CopyText(reinterpret_cast<char*>(r + IS_SEARCH_STATION_ADDRESS), 100, p.address);
    CopyText(reinterpret_cast<char*>(r + IS_SEARCH_STATION_HOURS), 50, "00:00-24:00");
    CopyText(reinterpret_cast<char*>(r + IS_SEARCH_STATION_TELEPHONE), 50, p.telephone);
    PutHalf(r, IS_SEARCH_STATION_FAST, static_cast<uint16_t>(2 + p.id % 6));
    PutHalf(r, IS_SEARCH_STATION_SLOW, static_cast<uint16_t>(4 + p.id % 8));
    PutHalf(r, IS_SEARCH_STATION_FREE, static_cast<uint16_t>(p.id % 5));
    PutHalf(r, IS_SEARCH_STATION_POWER, 60);
    r[IS_SEARCH_STATION_OPEN] = 1;
    PutWord(r, IS_SEARCH_STATION_PRICE, 120 + p.id % 50);
    PutWord(r, IS_SEARCH_STATION_BRAND, p.brand);
    r[IS_SEARCH_STATION_STATE] = static_cast<uint8_t>(p.id % 7 == 0 ? 2 : 1);
    r[IS_SEARCH_STATION_PARKING_KIND] = static_cast<uint8_t>(1 + p.id % 2);
    r[IS_SEARCH_STATION_PLUG] = static_cast<uint8_t>(p.id % 4);
    // GBK: "刷卡;手机支付", "现金;刷卡"; "停车免费", "停车收费".
    CopyText(reinterpret_cast<char*>(r + IS_SEARCH_STATION_PAYMENT), 50, p.id % 2 ? "\xcb\xa2\xbf\xa8;\xca\xd6\xbb\xfa\xd6\xa7\xb8\xb6" : "\xcf\xd6\xbd\xf0;\xcb\xa2\xbf\xa8");
    CopyText(reinterpret_cast<char*>(r + IS_SEARCH_STATION_PARKING), 30, p.id % 2 ? "\xcd\xa3\xb3\xb5\xc3\xe2\xb7\xd1" : "\xcd\xa3\xb3\xb5\xca\xd5\xb7\xd1");
}

void PoiRecord(const MapDataPoi& p, uint32_t distance, uint32_t kind, IS_SearchDataRecord& d) {
    std::memset(&d, 0, sizeof d);
    CopyText(d.name, sizeof d.name, p.name);
    CopyText(d.address, sizeof d.address, p.address);
    CopyText(d.telephone, sizeof d.telephone, p.telephone);
    d.flag = 1;
    d.x = p.position.x;
    d.y = p.position.y;
    d.category = p.category;
    d.brand = p.brand;
    d.areaCode = SearchArea(p.areaCode);
    d.objectKind = IS_SEARCH_OBJ_POI;
    d.objectId = p.id;
    d.distance = distance;
    d.nameId = p.nameId;
    d.searchKind = kind;
    if (p.category == kChargingCategory) {
        FillStation(d, p);
    } else {
        // The detail words of a point detail page: the place, its description length, its
        // category and its picture length (lengths 0 when it has none).
        d.detail[0] = p.id;
        d.detail[2] = p.category;
        auto it = g_details.find(p.id);
        if (it != g_details.end()) {
            d.detail[1] = it->second.first;
            d.detail[3] = it->second.second;
        }
    }
}

template <class T>
Span<T> SectionOf(uint32_t id) {
    Span<T> s;
    s.p = g_file.Get<T>(id, &s.n);
    return s;
}

// Maps the search file and checks every index in it (a small file: read through the cache,
// which is then dropped so that the pages a search reads come in alone).
bool MapSearchFile(std::string* error) {
    char path[1024];
    MapDataVersion version{};
    const MapDataGraph* g = MapData_GetGraph();
    if (!g || MapData_GetOpenFile(path, sizeof path, nullptr) != 0 || MapData_GetVersion(&version) != 0) {
        *error = "no map data";
        return false;
    }
    const std::string file = mapfile::SiblingPath(path, searchfile::kSuffix);
    if (!g_file.Open(file, searchfile::kMagic, version, error)) return false;
    g_places = SectionOf<searchfile::Place>(searchfile::kPlaces);
    g_nameFirst = SectionOf<uint32_t>(searchfile::kNameFirst);
    g_roadFirst = SectionOf<uint32_t>(searchfile::kRoadFirst);
    g_roadLinks = SectionOf<uint32_t>(searchfile::kRoadLinks);
    // Each table of firsts starts at 0, never goes down and ends at the size of what it indexes.
    auto firsts = [](uint32_t id, uint64_t count, uint64_t items) {
        uint32_t last = 0;
        return count > 0 && g_file.Scan<uint32_t>(id, [&](uint32_t v, uint64_t k) {
            const bool ok = (k == 0 ? v == 0 : v >= last) && v <= items && (k + 1 < count || v == items);
            last = v;
            return ok;
        });
    };
    const uint32_t links = g->linkCount;
    const bool ok = g_places.p && g_nameFirst.p && g_roadFirst.p && g_roadLinks.p &&
                    firsts(searchfile::kNameFirst, g_nameFirst.size(), g_places.size()) &&
                    firsts(searchfile::kRoadFirst, g_roadFirst.size(), g_roadLinks.size()) &&
                    g_file.Scan<uint32_t>(searchfile::kRoadLinks, [links](uint32_t l, uint64_t) { return l < links; });
    if (!ok) {
        *error = file + ": bad index";
        return false;
    }
    g_file.DropCache();
    g_details.clear();
    const int details = MapData_GetPoiDetails(nullptr, 0);
    if (details > 0) {
        std::vector<MapDataPoiDetail> list(static_cast<size_t>(details));
        const int n = MapData_GetPoiDetails(list.data(), details);
        for (int k = 0; k < n && k < details; ++k)
            g_details[list[k].id] = {list[k].descriptionLength, list[k].pictureLength};
    }
    return true;
}

void UnmapSearchFile() {
    g_places = {};
    g_details.clear();
    g_nameFirst = g_roadFirst = g_roadLinks = {};
    g_file.Close();
}

// The links of a road name, ascending.
Span<uint32_t> RoadLinks(uint32_t nameId) {
    if (static_cast<uint64_t>(nameId) + 1 >= g_roadFirst.size()) return {};
    return {g_roadLinks.p + g_roadFirst[nameId], g_roadFirst[nameId + 1] - g_roadFirst[nameId]};
}

// The links that end at a node, ascending: its edges either way, each link once.
std::vector<uint32_t> NodeLinks(const MapDataGraph& g, uint32_t node) {
    std::vector<uint32_t> links;
    uint32_t first, last;
    g.OutRange(node, &first, &last);
    for (uint32_t k = first; k < last; ++k) links.push_back(g.OutEdge(k).link);
    g.InRange(node, &first, &last);
    for (uint32_t k = first; k < last; ++k) links.push_back(g.InEdge(k).link);
    std::sort(links.begin(), links.end());
    links.erase(std::unique(links.begin(), links.end()), links.end());
    return links;
}

// The place as the map data's query gives it (name, address and telephone cut alike).
bool FindPoi(uint32_t id, MapDataPoi& p) {
    MapDataPoiQuery q{};
    q.filters = MAPDATA_POI_ID;
    q.id = id;
    return MapData_QueryPois(&q, &p, 1) == 1;
}

bool PoiRecord(uint32_t id, uint32_t distance, uint32_t kind, IS_SearchDataRecord& d) {
    MapDataPoi p;
    if (!FindPoi(id, p)) return false;
    PoiRecord(p, distance, kind, d);
    return true;
}

std::vector<std::pair<uint32_t, uint32_t>> Crossings(uint32_t road);

bool RoadRecord(uint32_t nameId, uint32_t area, uint32_t kind, IS_SearchDataRecord& d) {
    const MapDataGraph* g = MapData_GetGraph();
    const Span<uint32_t> roadLinks = RoadLinks(nameId);
    if (!g || roadLinks.empty()) return false;
    uint32_t link = roadLinks.front();
    for (uint32_t l : roadLinks)
        if (SearchArea(g->Link(l).areaCode) == area) {
            link = l;
            break;
        }
    std::memset(&d, 0, sizeof d);
    CopyText(d.name, sizeof d.name, NameText(nameId));
    CopyText(d.address, sizeof d.address, AreaFullName(SearchArea(g->Link(link).areaCode)));
    d.flag = 1;
    d.x = g->Node(g->Link(link).fromNode).x;
    d.y = g->Node(g->Link(link).fromNode).y;
    d.areaCode = SearchArea(g->Link(link).areaCode);
    d.objectKind = IS_SEARCH_OBJ_ROAD;
    d.objectId = nameId;
    d.nameId = nameId;
    d.searchKind = kind;
    d.detail[0] = static_cast<uint32_t>(roadLinks.size());
    d.detail[1] = g->Link(link).roadClass;
    d.detail[2] = Crossings(nameId).empty() ? 0u : 1u;
    return true;
}

// A crossing: node `node` where road `road` meets road `other`; named after the other road.
bool CrossingRecord(uint32_t node, uint32_t road, uint32_t other, uint32_t kind, IS_SearchDataRecord& d) {
    const MapDataGraph* g = MapData_GetGraph();
    if (!g || node >= g->nodeCount) return false;
    std::memset(&d, 0, sizeof d);
    CopyText(d.name, sizeof d.name, NameText(other));
    const std::vector<uint32_t> links = NodeLinks(*g, node);
    uint32_t area = links.empty() ? 0u : SearchArea(g->Link(links.front()).areaCode);
    CopyText(d.address, sizeof d.address, AreaFullName(area));
    d.flag = 1;
    d.x = g->Node(node).x;
    d.y = g->Node(node).y;
    d.areaCode = area;
    d.objectKind = IS_SEARCH_OBJ_CROSSING;
    d.objectId = node;
    d.nameId = other;
    d.searchKind = kind;
    d.detail[0] = node;
    d.detail[1] = other;
    d.detail[2] = road;
    return true;
}

// An area found by name: its own name, its full name as the address, the middle of its bounds.
bool AreaRecord(const IS_SearchIndexRecord& r, IS_SearchDataRecord& d) {
    MapDataArea area{};
    if (!MapData_IsOpen() || MapData_GetAreaByCode(r.objectId, &area) != 0) return false;
    std::memset(&d, 0, sizeof d);
    CopyText(d.name, sizeof d.name, area.name ? area.name : "");
    CopyText(d.address, sizeof d.address, AreaFullName(r.areaCode));
    d.flag = 1;
    d.x = r.x;
    d.y = r.y;
    d.areaCode = r.areaCode;
    d.objectKind = IS_SEARCH_OBJ_AREA;
    d.objectId = r.objectId;
    d.nameId = r.nameId;
    d.searchKind = r.searchKind;
    return true;
}

bool ObjectRecord(const IS_SearchIndexRecord& r, IS_SearchDataRecord& d) {
    switch (r.objectKind) {
    case IS_SEARCH_OBJ_AREA: return AreaRecord(r, d);
    case IS_SEARCH_OBJ_POI: return PoiRecord(r.objectId, r.distance, r.searchKind, d);
    case IS_SEARCH_OBJ_ROAD: return RoadRecord(r.objectId, r.areaCode, r.searchKind, d);
    case IS_SEARCH_OBJ_CROSSING: return CrossingRecord(r.objectId, r.extra, r.nameId, r.searchKind, d);
    default: return false;
    }
}

// The records of handed index records, in their order (an empty record where the object is
// gone). The places among them are read from the map data together.
void DataRecords(const IS_SearchIndexRecord* index, uint32_t count, IS_SearchDataRecord* out) {
    std::vector<uint32_t> ids, at;
    for (uint32_t k = 0; k < count; ++k) {
        if (index[k].objectKind == IS_SEARCH_OBJ_POI) {
            ids.push_back(index[k].objectId);
            at.push_back(k);
        } else if (!ObjectRecord(index[k], out[k])) {
            out[k] = IS_SearchDataRecord{};
        }
    }
    if (ids.empty()) return;
    std::vector<MapDataPoi> pois(ids.size());
    std::vector<uint8_t> found(ids.size());
    if (MapData_GetPois(ids.data(), static_cast<int>(ids.size()), pois.data(), found.data()) < 0)
        std::fill(found.begin(), found.end(), 0);
    for (size_t j = 0; j < ids.size(); ++j) {
        const IS_SearchIndexRecord& r = index[at[j]];
        if (found[j])
            PoiRecord(pois[j], r.distance, r.searchKind, out[at[j]]);
        else
            out[at[j]] = IS_SearchDataRecord{};
    }
}

// ---------------------------------------------------------------------------
// Searches
// ---------------------------------------------------------------------------

void PoisByName(const std::string& keyword, uint32_t area, uint32_t kind, Answer& a) {
    if (keyword.empty()) return;
    // The records go straight into a buffer of the most the answer can hold: a name's places
    // at once, or those of them inside the area.
    a.data.resize(static_cast<size_t>(kMaxResults) * sizeof(IS_SearchIndexRecord));
    IS_SearchIndexRecord* out = reinterpret_cast<IS_SearchIndexRecord*>(a.data.data());
    const uint32_t most = static_cast<uint32_t>(kMaxResults), mask = SearchAreaMask(area);
    uint32_t n = 0, lastDivision = 0, lastArea = SearchArea(0);
    for (uint32_t nameId : FindNames(keyword, MAPDATA_NAME_POI)) {
        if (static_cast<uint64_t>(nameId) + 1 >= g_nameFirst.size()) continue;
        const searchfile::Place* named = g_places.p + g_nameFirst[nameId];
        const uint32_t places = g_nameFirst[nameId + 1] - g_nameFirst[nameId];
        for (uint32_t k = 0; k < places && n < most; ++k) {
            // neighbouring places mostly lie in one district: its search code is kept
            const searchfile::Place& place = named[k];
            if (place.areaCode != lastDivision) lastDivision = place.areaCode, lastArea = SearchArea(place.areaCode);
            if (area != 0 && (lastArea & mask) != area) continue;
            PoiIndex(place, 0, kind, lastArea, out[n++]);
        }
        if (n >= most) break;
    }
    a.data.resize(static_cast<size_t>(n) * sizeof(IS_SearchIndexRecord));
    a.count = n;
}

bool NameHas(uint32_t nameId, const std::string& keyword) {
    if (keyword.empty()) return true;
    return NameText(nameId, IsInitials(keyword)).find(keyword) != std::string::npos;
}

// Areas whose names (or their initials, for a keyword of letters) hold the keyword, each
// once under its search code, placed at the middle of its bounds.
void AreasByName(const std::string& keyword, uint32_t kind, Answer& a) {
    if (keyword.empty()) return;
    const std::vector<uint32_t> names = FindNames(keyword, MAPDATA_NAME_AREA);
    const std::set<uint32_t> wanted(names.begin(), names.end());
    const MapDataArea* areas = nullptr;
    uint32_t count = 0;
    if (MapData_GetAreas(&areas, &count) != 0) return;
    std::set<uint32_t> listed;
    for (uint32_t k = 0; k < count && a.count < static_cast<uint32_t>(kMaxResults); ++k) {
        const uint32_t code = SearchArea(areas[k].code);
        if (!wanted.count(areas[k].nameId) || !listed.insert(code).second) continue;
        IS_SearchIndexRecord r{};
        r.objectKind = IS_SEARCH_OBJ_AREA;
        r.objectId = areas[k].code;
        r.areaCode = code;
        r.x = static_cast<int32_t>((static_cast<int64_t>(areas[k].bounds.minX) + areas[k].bounds.maxX) / 2);
        r.y = static_cast<int32_t>((static_cast<int64_t>(areas[k].bounds.minY) + areas[k].bounds.maxY) / 2);
        r.nameId = areas[k].nameId;
        r.searchKind = kind;
        AppendIndex(a, r);
    }
}

// View points: the scenic places of an area, narrowed by grade codes and a keyword. The
// demo data carries no grades, so a scenic place's grade is fixed by its id: one of
// 0x7301 to 0x7306 (the five grades and "other").
uint16_t ViewPointGrade(uint32_t poiId) { return static_cast<uint16_t>(0x7301 + poiId % 6); }

void ViewPoints(uint32_t area, const std::string& keyword, const uint32_t* codes, uint32_t kind, Answer& a) {
    std::set<uint16_t> grades;
    for (int k = 0; k < 3; ++k)
        if (codes[k]) grades.insert(static_cast<uint16_t>(codes[k]));
    MapDataPoiQuery q{};
    q.filters = MAPDATA_POI_CATEGORY;
    q.category = kViewPointCategory;
    q.categoryMask = 0xF000;
    if (area != 0) {
        MapDataArea division{};
        if (!DivisionOf(area, &division)) return;   // an area the map does not have: nothing
        q.filters |= MAPDATA_POI_AREA;
        q.areaCode = division.code;
    }
    for (const MapDataPoi& p : QueryPois(q)) {
        if (!grades.empty() && !grades.count(ViewPointGrade(p.id))) continue;
        if (!keyword.empty() && !NameHas(p.nameId, keyword)) continue;
        if (a.count >= static_cast<uint32_t>(kMaxResults)) break;
        AppendIndex(a, PoiIndex(p, 0, kind));
    }
}

IS_SearchIndexRecord RoadIndex(uint32_t nameId, uint32_t area, uint32_t kind, const MapDataPoint& at) {
    IS_SearchIndexRecord r{};
    r.objectKind = IS_SEARCH_OBJ_ROAD;
    r.objectId = nameId;
    r.areaCode = SearchArea(area);
    r.x = at.x;
    r.y = at.y;
    r.nameId = nameId;
    r.searchKind = kind;
    return r;
}

// One result per road name and district.
void RoadsByName(const std::string& keyword, uint32_t area, uint32_t kind, Answer& a) {
    const MapDataGraph* g = MapData_GetGraph();
    if (!g || keyword.empty()) return;
    for (uint32_t nameId : FindNames(keyword, MAPDATA_NAME_ROAD)) {
        std::set<uint32_t> areas;
        for (uint32_t l : RoadLinks(nameId)) {
            const MapDataLink& link = g->Link(l);
            if (!InSearchArea(link.areaCode, area)) continue;
            if (!areas.insert(link.areaCode).second) continue;
            if (a.count >= static_cast<uint32_t>(kMaxResults)) return;
            AppendIndex(a, RoadIndex(nameId, link.areaCode, kind, g->Node(link.fromNode)));
        }
    }
}

// Nodes where road `road` meets another named road, with that road's name id.
std::vector<std::pair<uint32_t, uint32_t>> Crossings(uint32_t road) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    const MapDataGraph* g = MapData_GetGraph();
    if (!g) return out;
    std::set<uint32_t> nodes;
    for (uint32_t l : RoadLinks(road)) {
        nodes.insert(g->Link(l).fromNode);
        nodes.insert(g->Link(l).toNode);
    }
    std::set<uint32_t> otherRoads;
    for (uint32_t node : nodes)
        for (uint32_t l : NodeLinks(*g, node)) {
            uint32_t other = g->Link(l).nameId;
            // one crossing per pair of roads: the first node where they meet
            if (other && other != road && otherRoads.insert(other).second) out.emplace_back(node, other);
        }
    return out;
}

void AddCrossings(uint32_t road, const std::string& filter, uint32_t kind, Answer& a, bool asData) {
    for (const auto& c : Crossings(road)) {
        if (!filter.empty()) {
            std::string text = NameText(c.second, IsInitials(filter));
            if (text.find(filter) == std::string::npos) continue;
        }
        if (asData) {
            IS_SearchDataRecord d;
            if (CrossingRecord(c.first, road, c.second, kind, d)) AppendRecord(a, &d, sizeof d);
        } else {
            const MapDataGraph* g = MapData_GetGraph();
            IS_SearchIndexRecord r{};
            r.objectKind = IS_SEARCH_OBJ_CROSSING;
            r.objectId = c.first;
            r.x = g->Node(c.first).x;
            r.y = g->Node(c.first).y;
            r.nameId = c.second;
            r.extra = road;
            r.searchKind = kind;
            AppendIndex(a, r);
        }
    }
}

// The points of a course in route order (start, via points, destination), as the engine
// database keeps them; empty for "no course" or a course it does not know.
std::vector<MapDataPoint> CoursePoints(int32_t course) {
    std::vector<MapDataPoint> points;
    CoursePointList list{};
    if (course < 0 || EDBS_GetCoursePoints(course, &list) != EDBS_OK) return points;
    for (const CoursePoint& p : list.points)
        if (p.kind != 0) points.push_back({p.x, p.y});
    return points;
}

// Where a place lies against a course: its distance from the course's legs and how far along
// the course it comes, both in metres (the legs are short enough to be taken as flat).
struct AlongCourse {
    double off;
    double along;
    uint32_t side = 0;   // 1 left of the course's way, 2 right, 0 on it
};
AlongCourse PlaceOnCourse(const std::vector<MapDataPoint>& legs, const MapDataPoint& at) {
    AlongCourse best{MapData_Distance(legs[0].x, legs[0].y, at.x, at.y), 0};
    if (legs.size() > 1) best.off = HUGE_VAL;   // a leg is nearest: it gives the side
    double before = 0;
    const double kRadPerUnit = 3.14159265358979323846 / 180.0 / MAPDATA_UNITS_PER_DEGREE;
    const double my = 6371000.0 * kRadPerUnit, mx = my * std::cos(at.y * kRadPerUnit);   // metres per unit
    for (size_t k = 1; k < legs.size(); ++k) {
        double ax = (legs[k - 1].x - at.x) * mx, ay = (legs[k - 1].y - at.y) * my;
        double bx = (legs[k].x - at.x) * mx, by = (legs[k].y - at.y) * my;
        double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
        double off = std::hypot(ax + t * dx, ay + t * dy), len = std::sqrt(len2);
        if (off < best.off) {
            const double cross = dy * ax - dx * ay;   // the leg's way against the way to the place
            best = {off, before + t * len, off < 1 ? 0u : cross > 0 ? 1u : 2u};   // within a metre: on it
        }
        before += len;
    }
    return best;
}

// Charging stations farther than this from the guided course are not "along" it.
constexpr double kCourseCorridor = 3000;

void PoisOfCategories(const uint16_t* codes, uint32_t n, uint32_t baseFilters, MapDataPoiQuery q, uint32_t kind,
                      Answer& a) {
    if (baseFilters & MAPDATA_POI_AREA) {   // the condition names a search area
        MapDataArea area{};
        if (!DivisionOf(q.areaCode, &area)) return;   // an area the map does not have: nothing
        q.areaCode = area.code;
    }
    std::vector<MapDataPoi> all;
    if (n == 0) {
        q.filters = baseFilters;
        all = QueryPois(q);
    }
    std::set<uint16_t> asked;
    for (uint32_t k = 0; k < n && k < 10; ++k) {
        const uint16_t code = MapCategoryOf(codes[k]);
        if (!asked.insert(code).second) continue;   // two interface codes of one map class
        q.filters = baseFilters | MAPDATA_POI_CATEGORY;
        q.category = code;
        q.categoryMask = CategoryMask(code);
        std::vector<MapDataPoi> part = QueryPois(q);
        all.insert(all.end(), part.begin(), part.end());
    }
    if (baseFilters & MAPDATA_POI_RADIUS)
        std::stable_sort(all.begin(), all.end(), [](const MapDataPoi& x, const MapDataPoi& y) { return x.distance < y.distance; });
    std::set<uint32_t> seen;
    for (const MapDataPoi& p : all)
        if (seen.insert(p.id).second && a.count < static_cast<uint32_t>(kMaxResults)) AppendIndex(a, PoiIndex(p, p.distance, kind));
}

// The places of the codes within `corridor` metres of a course's legs, in the order the course
// passes them, each with where it lies against the course. The candidates come from around the
// course's box (its centre and the radius that covers it), whatever area they are in.
std::vector<std::pair<AlongCourse, IS_SearchIndexRecord>> AlongTheCourse(const std::vector<MapDataPoint>& course,
                                                                        double corridor, const uint16_t* codes,
                                                                        uint32_t n, uint32_t filters,
                                                                        MapDataPoiQuery q, uint32_t kind) {
    int32_t minX = course[0].x, maxX = minX, minY = course[0].y, maxY = minY;
    for (const MapDataPoint& p : course) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    q.centre = {minX + (maxX - minX) / 2, minY + (maxY - minY) / 2};
    q.radius = static_cast<uint32_t>(MapData_Distance(q.centre.x, q.centre.y, maxX, maxY) + corridor) + 1;
    Answer index;
    PoisOfCategories(codes, n, filters | MAPDATA_POI_RADIUS, q, kind, index);
    std::vector<std::pair<AlongCourse, IS_SearchIndexRecord>> along;
    for (uint32_t k = 0; k < index.count; ++k) {
        IS_SearchIndexRecord r;
        std::memcpy(&r, index.data.data() + k * sizeof r, sizeof r);
        AlongCourse on = PlaceOnCourse(course, {r.x, r.y});
        if (on.off <= corridor) along.emplace_back(on, r);
    }
    // Those level on the course (all behind its start come at 0) nearest it first.
    std::stable_sort(along.begin(), along.end(), [](const auto& x, const auto& y) {
        return x.first.along != y.first.along ? x.first.along < y.first.along : x.first.off < y.first.off;
    });
    return along;
}

void Menu(uint32_t kind, const uint8_t* cond, Answer& a) {
    a.list = 23;
    if (kind == 0) {
        uint16_t code = static_cast<uint16_t>(Word(cond, 8) & 0xFFFF);
        const MapDataCategory* list = nullptr;
        uint32_t count = 0;
        if (MapData_GetCategories(&list, &count) != 0) return;
        for (uint32_t k = 0; k < count; ++k) {
            uint16_t c = list[k].code;
            bool take = code == 0 ? (c & 0x0FFF) == 0
                                  : (CategoryMask(code) == 0xF000 ? (c & 0xF000) == code && (c & 0x0FFF) && !(c & 0x1F)
                                                                  : (c & 0xFFE0) == code && (c & 0x1F));
            if (!take) continue;
            uint8_t e[168] = {};
            IS_Search_GetClassInfo16(c, e);
            AppendRecord(a, e, sizeof e);
        }
    } else if (kind == 1) {
        // The areas one level below the given search area (0: the provinces); a city that
        // folds into its province is not a level of its own. The area choice names the
        // parent in the third word (the first word 4 asks for the provinces); a parent in
        // the first word alone is taken too.
        const uint32_t first = Word(cond, 0), third = Word(cond, 8);
        uint32_t parent = third != 0 ? third : first == 4 ? 0 : first;
        const MapDataArea* areas = nullptr;
        uint32_t count = 0;
        if (MapData_GetAreas(&areas, &count) != 0) return;
        auto above = [](uint32_t code) { return code & 0xFFu ? code & 0xFFFF0000u : code & 0x00FF0000u ? code & 0xFF000000u : 0u; };
        std::set<uint32_t> listed;
        for (uint32_t k = 0; k < count; ++k) {
            uint32_t code = SearchArea(areas[k].code);
            if (above(code) != parent || !listed.insert(code).second) continue;
            uint8_t e[420] = {};
            PutWord(e, 4, code);
            CopyText(reinterpret_cast<char*>(e + 8), 400, areas[k].name);
            uint32_t sub = 0;
            for (uint32_t j = 0; j < count; ++j)
                if (SearchArea(areas[j].code) != code && above(SearchArea(areas[j].code)) == code) sub = 1;
            PutWord(e, 416, sub);
            AppendRecord(a, e, sizeof e);
        }
    } else {
        // The second dealer menu lists the hotel brands.
        uint16_t category = kind == 21 ? kDealerCategory : kHotelCategory;
        const MapDataBrand* brands = nullptr;
        uint32_t count = 0;
        if (MapData_GetBrands(&brands, &count) != 0) return;
        for (uint32_t k = 0; k < count; ++k) {
            if (brands[k].category != category) continue;
            uint8_t e[132] = {};
            PutHalf(e, 0, brands[k].code);
            CopyText(reinterpret_cast<char*>(e + 2), 130, brands[k].name);
            AppendRecord(a, e, sizeof e);
        }
    }
}

// First characters of every place and road name, for a candidate search without a keyword.
const std::vector<std::string>& InitialChars() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_initialCharsBuilt) {
        std::set<std::string> chars;
        MapDataName name{};
        for (uint32_t id = 1; MapData_GetName(id, &name) == 0; ++id)
            if (name.kind != MAPDATA_NAME_AREA && name.text && name.text[0]) chars.insert(SplitGbk(name.text).front());
        g_initialChars.assign(chars.begin(), chars.end());
        g_initialCharsBuilt = true;
    }
    return g_initialChars;
}

// First initials of every place and road name, for an initials search without a keyword.
const std::vector<std::string>& InitialLetters() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_initialLettersBuilt) {
        std::set<std::string> letters;
        MapDataName name{};
        for (uint32_t id = 1; MapData_GetName(id, &name) == 0; ++id)
            if (name.kind != MAPDATA_NAME_AREA && name.initials && name.initials[0]) letters.insert(std::string(1, name.initials[0]));
        g_initialLetters.assign(letters.begin(), letters.end());
        g_initialLettersBuilt = true;
    }
    return g_initialLetters;
}

// The initials searches (places, view points, areas, quick crossroads): their keyword is letters.
bool IsInitialsKind(uint32_t kind) { return kind == 12 || kind == 20 || kind == 23 || kind == 25; }

// Characters that can follow the keyword in the names of the kind, with their counts. An
// initials search answers the letters as typed (half width), the letters its keyboard shows.
std::map<std::string, uint16_t> NextChars(const std::string& keyword, uint32_t nameKind, bool initialsKind = false) {
    std::map<std::string, uint16_t> next;
    if (keyword.empty()) {
        for (const std::string& c : initialsKind ? InitialLetters() : InitialChars()) next[c] = 1;
        return next;
    }
    bool initials = IsInitials(keyword);
    for (uint32_t id : FindNames(keyword, nameKind)) {
        std::string text = NameText(id, initials);
        std::vector<std::string> chars = SplitGbk(text), key = SplitGbk(keyword);
        for (size_t i = 0; i + key.size() < chars.size(); ++i) {
            if (!std::equal(key.begin(), key.end(), chars.begin() + i)) continue;
            std::string c = chars[i + key.size()];
            if (initials && c.size() == 1 && !initialsKind) c = std::string{'\xA3', static_cast<char>(c[0] + 0x80)};
            ++next[c];
            break;
        }
    }
    return next;
}

void Candidates(uint32_t kind, const uint8_t* cond, Answer& a) {
    a.list = 0;
    bool record = kind == 12 || kind == 13 || kind == 20 || kind == 23 || kind == 25;
    std::string keyword = EngineKeyword(cond + (record ? 14 : 0), 100);
    uint32_t nameKind = (kind == 10 || kind == 13 || kind == 24 || kind == 25) ? MAPDATA_NAME_ROAD : MAPDATA_NAME_POI;
    std::map<std::string, uint16_t> next = NextChars(keyword, nameKind, IsInitialsKind(kind));
    if (record) {
        uint8_t rec[52] = {};
        std::string text;
        for (const auto& n : next)
            if (text.size() + n.first.size() <= 50) text += n.first;
        CopyText(reinterpret_cast<char*>(rec), sizeof rec, text);
        AppendRecord(a, rec, sizeof rec);
        return;
    }
    for (const auto& n : next) {
        uint8_t e[4] = {};
        std::memcpy(e, n.first.data(), std::min<size_t>(2, n.first.size()));
        PutHalf(e, 2, n.second);
        AppendRecord(a, e, sizeof e);
    }
}

bool Search(uint32_t kind, const uint8_t* cond, Answer& a) {
    a.list = 1;
    MapDataPoiQuery q{};
    switch (kind) {
    case 0: case 1: case 21: case 26:
        Menu(kind, cond, a);
        return true;
    case 2: {
        uint16_t codes[10];
        std::memcpy(codes, cond + 4, sizeof codes);
        q.areaCode = Word(cond, 24);
        PoisOfCategories(codes, std::min<uint32_t>(Word(cond, 0), 10), q.areaCode ? MAPDATA_POI_AREA : 0, q, kind, a);
        a.sortKind = 4;
        return true;
    }
    case 3:
        a.list = Word(cond, 4) <= 3 ? 4 + static_cast<int32_t>(Word(cond, 4)) : 1;
        return true;
    case 6: {
        // Along the guided course: the places of the codes within +28 metres of it, in the
        // order the course passes them, each with how far along it lies and on which side.
        uint16_t codes[10];
        std::memcpy(codes, cond + 4, sizeof codes);
        a.list = 41;
        std::vector<MapDataPoint> course = CoursePoints(static_cast<int32_t>(Word(cond, 40)));
        if (course.size() < 2) return true;
        const uint32_t corridor = Word(cond, 28) ? Word(cond, 28) : 150;
        for (const auto& p : AlongTheCourse(course, corridor, codes, std::min<uint32_t>(Word(cond, 0), 10), 0, q, kind)) {
            IS_SearchDataRecord d;
            if (!ObjectRecord(p.second, d)) continue;
            d.detail[0] = static_cast<uint32_t>(std::lround(p.first.along));
            d.detail[1] = p.first.side;
            AppendRecord(a, &d, sizeof d);
        }
        return true;
    }
    case 7:
        a.list = 39;
        return true;
    case 10: case 24:
        RoadsByName(EngineKeyword(cond, 100), Word(cond, 100) > 1 ? Word(cond, 100) : 0, kind, a);
        return true;
    case 13:
        RoadsByName(EngineKeyword(cond + 14, 100), Word(cond, 8), kind, a);
        return true;
    case 11:
        a.list = 21;
        AddCrossings(Word(cond, 4), std::string(), kind, a, true);
        return true;
    case 25:
        AddCrossings(Word(cond, 8), EngineKeyword(cond + 14, 100), kind, a, false);
        return true;
    case 12: case 20:
        PoisByName(EngineKeyword(cond + 14, 100), Word(cond, 8), kind, a);
        return true;
    case 23:
        AreasByName(EngineKeyword(cond + 14, 100), kind, a);
        return true;
    case 17:
        PoisByName(EngineKeyword(cond, 100), Word(cond, 100), kind, a);
        return true;
    case 19: {
        // Area first, the keyword (empty unless asked for) and three grade codes behind it.
        const uint32_t codes[3] = {Word(cond, 104), Word(cond, 108), Word(cond, 120)};
        ViewPoints(Word(cond, 0), EngineKeyword(cond + 4, 100), codes, kind, a);
        return true;
    }
    case 22:
        AreasByName(EngineKeyword(cond, 100), kind, a);
        return true;
    case 14: {
        q.centre = {static_cast<int32_t>(Word(cond, 100)), static_cast<int32_t>(Word(cond, 104))};
        q.radius = Word(cond, 132) ? Word(cond, 132) : 100;
        PoisOfCategories(nullptr, 0, MAPDATA_POI_RADIUS, q, kind, a);
        a.list = 32;
        return true;
    }
    case 15: {
        uint16_t codes[10];
        std::memcpy(codes, cond + 112, sizeof codes);
        q.centre = {static_cast<int32_t>(Word(cond, 100)), static_cast<int32_t>(Word(cond, 104))};
        q.radius = Word(cond, 132);
        Answer found;
        PoisOfCategories(codes, std::min<uint32_t>(Word(cond, 108), 10), MAPDATA_POI_RADIUS, q, kind, found);
        std::string keyword = EngineKeyword(cond, 100);
        std::vector<uint32_t> names;
        if (!keyword.empty()) names = FindNames(keyword, MAPDATA_NAME_POI);
        a.list = 30;
        for (uint32_t k = 0; k < found.count; ++k) {
            IS_SearchIndexRecord r;
            std::memcpy(&r, found.data.data() + k * sizeof r, sizeof r);
            if (keyword.empty() || std::binary_search(names.begin(), names.end(), r.nameId)) AppendIndex(a, r);
        }
        return true;
    }
    case 18:
        q.areaCode = Word(cond, 8);
        if (Word(cond, 0) == kDealerKindOutlets) {   // the upgrade outlets are a class of places, of no brand
            const uint16_t codes[1] = {kOutletCategory};
            PoisOfCategories(codes, 1, q.areaCode ? MAPDATA_POI_AREA : 0, q, kind, a);
            return true;
        }
        q.brand = Half(cond, 4);
        PoisOfCategories(nullptr, 0, MAPDATA_POI_BRAND | (q.areaCode ? MAPDATA_POI_AREA : 0), q, kind, a);
        return true;
    case 29: {
        // +100 area, +104 radius, +112 brand, +116/+120 centre, +124 how: 0 around the centre
        // (without a radius: the area, along a guided course), 1 along the course, 2 the area.
        uint16_t codes[1] = {kChargingCategory};
        q.areaCode = Word(cond, 100);
        q.brand = Half(cond, 112);
        if (q.brand >= 0x1000) q.brand = 0;   // a category code there: the stations of every brand
        const uint32_t how = Word(cond, 124), radius = Word(cond, 104);
        const uint32_t brandFilter = q.brand ? MAPDATA_POI_BRAND : 0;
        if (how == 0 && radius > 0) {
            q.centre = {static_cast<int32_t>(Word(cond, 116)), static_cast<int32_t>(Word(cond, 120))};
            q.radius = radius;
            PoisOfCategories(codes, 1, MAPDATA_POI_RADIUS | brandFilter, q, kind, a);
            return true;
        }
        // With a guided course: the stations along it, in the order the course passes them, of
        // every area it runs through (along the course) or of the search area (around the centre).
        const std::vector<MapDataPoint> course = how == 2 ? std::vector<MapDataPoint>()
                                                          : CoursePoints(static_cast<int32_t>(Word(cond, 128)));
        const uint32_t areaFilter = q.areaCode && how != 1 ? MAPDATA_POI_AREA : 0;
        if (course.empty()) {
            PoisOfCategories(codes, 1, areaFilter | brandFilter, q, kind, a);
            return true;
        }
        for (auto p : AlongTheCourse(course, kCourseCorridor, codes, 1, areaFilter | brandFilter, q, kind)) {
            p.second.distance = static_cast<uint32_t>(std::lround(p.first.along));   // metres along the course
            AppendIndex(a, p.second);
        }
        return true;
    }
    case 4: case 5: case 8: case 9: case 16: case 27: case 28:
        return true;   // kinds without a search of their own answer an empty list
    default:
        return false;
    }
}


// Each thread keeps the buffer of its last answer for the next one: the lists of a search
// come in the same sizes again and again, and a fresh buffer of that size costs more to get
// from the system than to fill.
thread_local std::vector<uint8_t> t_answerBuffer;

void Execute(const Request& r, std::vector<Answer>& answers) {
    const uint8_t* f = r.frame;
    const uint8_t* cond = f + 28;
    uint32_t kind = Word(f, 0), bits = Word(f, 8);
    const IS_SearchIndexRecord* index = reinterpret_cast<const IS_SearchIndexRecord*>(r.index.data());
    uint32_t indexCount = static_cast<uint32_t>(r.index.size() / sizeof(IS_SearchIndexRecord));
    Answer a;
    a.data.swap(t_answerBuffer);
    a.data.clear();
    if (bits & IS_SEARCH_BITS_DETAIL) {
        a.list = 37;
        IS_SearchIndexRecord key{};
        key.objectKind = IS_SEARCH_OBJ_POI;
        if (kind == 10 || kind == 13 || kind == 24) key.objectKind = IS_SEARCH_OBJ_ROAD;
        if (kind == 11) key.objectKind = IS_SEARCH_OBJ_CROSSING;
        key.objectId = Word(cond, 0);
        key.searchKind = kind;
        IS_SearchDataRecord d;
        if (key.objectKind == IS_SEARCH_OBJ_CROSSING) {
            d = IS_SearchDataRecord{};
        } else if (ObjectRecord(key, d)) {
            uint8_t detail[IS_SEARCH_DETAIL_SIZE] = {};
            std::memcpy(detail, &d, sizeof d);
            PutWord(detail, 788, static_cast<uint32_t>(d.x));
            PutWord(detail, 792, static_cast<uint32_t>(d.y));
            AppendRecord(a, detail, sizeof detail);
        }
        answers.push_back(std::move(a));
        return;
    }
    if (bits & IS_SEARCH_BITS_POINTINFO) {
        a.list = 38;
        IS_SearchPointInfo info{};
        IS_SearchDataRecord d{};
        bool found;
        if (kind == 11) {   // a crossing: {node, crossing road, area, road, ...}
            found = CrossingRecord(Word(cond, 0), Word(cond, 12), Word(cond, 4), kind, d);
        } else {
            IS_SearchIndexRecord key{};
            key.objectKind = Word(cond, 4) ? Word(cond, 4) : static_cast<uint32_t>(IS_SEARCH_OBJ_POI);
            key.objectId = Word(cond, 44);
            found = ObjectRecord(key, d);
        }
        if (found) {
            CopyText(info.name, sizeof info.name, d.name);
            CopyText(info.address, sizeof info.address, d.address);
            info.x = d.x;
            info.y = d.y;
            info.areaCode = d.areaCode;
            info.objectKind = d.objectKind;
            info.objectId = d.objectId;
            info.category = d.category;
            CopyText(info.areaName, sizeof info.areaName, AreaFullName(d.areaCode));
            AppendRecord(a, &info, sizeof info);
        }
        answers.push_back(std::move(a));
        return;
    }
    int32_t list = IS_Search_BitsToList(bits);
    if (list == 0) {
        Candidates(kind, cond, a);
        answers.push_back(std::move(a));
        return;
    }
    if (list == 9 || list == 36) {   // sort the handed records
        std::vector<IS_SearchIndexRecord> recs(index, index + indexCount);
        uint32_t mode = Word(cond, 0);
        if (mode == 1)
            std::stable_sort(recs.begin(), recs.end(), [](const IS_SearchIndexRecord& x, const IS_SearchIndexRecord& y) { return x.distance < y.distance; });
        else if (mode == 2)
            std::stable_sort(recs.begin(), recs.end(), [](const IS_SearchIndexRecord& x, const IS_SearchIndexRecord& y) { return x.classCode < y.classCode; });
        else
            std::stable_sort(recs.begin(), recs.end(), [](const IS_SearchIndexRecord& x, const IS_SearchIndexRecord& y) { return x.groupKey < y.groupKey; });
        a.list = list;
        a.sortKind = mode == 2 ? 4 : 1;
        for (const auto& rec : recs) AppendIndex(a, rec);
        answers.push_back(std::move(a));
        return;
    }
    if (list == 10) {   // filter the handed records: kind 5 by category, 29 by operator
        std::string keyword = EngineKeyword(cond, 100);
        uint16_t code = Half(cond, 100);
        // A code that names no class of the map keeps every handed record: a category group
        // of the interface (its search asked for each of the group's classes), or a category
        // where the stations' filter looks for a brand, as their search takes it.
        if (kind == 29 ? code >= 0x1000 : (code & 0xF000) == 0xF000) code = 0;
        if (kind != 29) code = MapCategoryOf(code);
        a.list = 10;
        for (uint32_t k = 0; k < indexCount; ++k) {
            const IS_SearchIndexRecord& rec = index[k];
            bool keep = kind == 29 ? (code == 0 || (rec.classCode32 & 0xFFFF) == code)
                                   : (code == 0 || (rec.classCode & CategoryMask(code)) == code);
            if (keep && NameHas(rec.nameId, keyword)) AppendIndex(a, rec);
        }
        answers.push_back(std::move(a));
        return;
    }
    if (indexCount > 0 || (list != 1 && list != 23 && list != 30 && list != 32 && list != 21 && list != 41 && list != 39 &&
                           !(list >= 4 && list <= 7))) {
        a.list = list;   // data fetch: one record per handed index record, same order
        a.data.resize(static_cast<size_t>(indexCount) * sizeof(IS_SearchDataRecord));
        IS_SearchDataRecord* out = reinterpret_cast<IS_SearchDataRecord*>(a.data.data());
        DataRecords(index, indexCount, out);
        a.count = indexCount;
        answers.push_back(std::move(a));
        return;
    }
    if (Search(kind, cond, a)) answers.push_back(std::move(a));
}

void Deliver(const std::shared_ptr<Request>& r) {
    std::vector<Answer> answers;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (r->cancelled) {
            g_requests.erase(r->handle);
            return;
        }
    }
    Execute(*r, answers);
    for (const Answer& a : answers) {
        IS_Search_ResultCallback callback;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            if (r->cancelled) break;
            r->delivering = true;
            r->deliverer = std::this_thread::get_id();
            callback = g_callback;
        }
        IS_SearchResult res{a.data.empty() ? nullptr : a.data.data(), static_cast<uint32_t>(a.data.size()), a.count,
                            static_cast<uint32_t>(a.list), static_cast<uint32_t>(r->handle), a.sortKind, 0};
        if (callback) callback(r->handle, a.list, &res);
        std::lock_guard<std::mutex> lock(g_mutex);
        r->delivering = false;
        g_delivered.notify_all();
    }
    for (Answer& a : answers)
        if (a.data.capacity() > t_answerBuffer.capacity()) t_answerBuffer.swap(a.data);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_requests.erase(r->handle);
}

void WorkerMain(Worker* self) {
    std::unique_lock<std::mutex> lock(g_mutex);
    for (;;) {
        if (!self->job && g_running && !g_queue.empty()) {
            self->job = std::move(g_queue.front());
            g_queue.pop_front();
            ++g_busy;
        }
        if (!self->job) {
            if (!g_running) return;
            g_parked.push_back(self);
            // the next request of a chain mostly comes at once: spin a little before sleeping
            lock.unlock();
            vkl::SpinUntil([self] { return self->handed.load(std::memory_order_acquire); });
            vkl::LockAdaptive(g_mutex);
            lock = std::unique_lock<std::mutex>(g_mutex, std::adopt_lock);
            self->wake.wait(lock, [self] { return self->job || !g_running; });
            continue;
        }
        std::shared_ptr<Request> r = std::move(self->job);
        self->job.reset();
        self->handed.store(false, std::memory_order_relaxed);
        lock.unlock();
        Deliver(r);
        lock.lock();
        --g_busy;
    }
}

std::shared_ptr<Request> Find(int32_t handle) {
    auto it = g_requests.find(handle);
    return it == g_requests.end() ? nullptr : it->second;
}

// List kinds that a frame can ask for, each with a bit of its own (bits 30 and 31 stay free).
const int32_t kBitLists[] = {0, 1, 4, 5, 6, 7, 9, 10, 13, 17, 18, 19, 20, 21, 22, 23, 30, 31, 32, 33, 36, 39, 41};

}  // namespace

int IS_Search_Initialize(int32_t mode) { return mode >= 0 && mode <= 3 ? 0 : -1; }

int IS_Search_Start(void) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_running) return 0;
    // Without usable map data the engine still runs (the map-data layer has reported
    // why); every search then finds nothing.
    g_mapOpen = MapData_Open(nullptr) == 0;
    std::string error;
    if (g_mapOpen && !MapSearchFile(&error)) {
        // Searches by name then find nothing; the rest reads the map data itself.
        UnmapSearchFile();
        VKL_Error_Report_Write_SrcFile(__FILE__, __LINE__, 0, 2, "search: %s", error.c_str());
    }
    g_initialCharsBuilt = false;
    g_initialLettersBuilt = false;
    g_running = true;
    for (int k = 0; k < static_cast<int>(IS_SEARCH_WORKER_TASKS); ++k) {
        g_workers.push_back(std::make_unique<Worker>());
        g_workers.back()->thread = std::thread(WorkerMain, g_workers.back().get());
    }
    return 0;
}

int IS_Search_Stop(void) {
    std::vector<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_running) return 0;
        g_running = false;
        for (auto& r : g_queue) {
            r->cancelled = true;
            g_requests.erase(r->handle);
        }
        g_queue.clear();
        // a request handed to a task that has not begun it is dropped as well
        for (auto& w : g_workers)
            if (w->job) w->job->cancelled = true;
        g_parked.clear();
        workers.swap(g_workers);
    }
    for (auto& w : workers) w->wake.notify_one();
    for (auto& w : workers) w->thread.join();
    std::lock_guard<std::mutex> lock(g_mutex);
    g_requests.clear();
    UnmapSearchFile();
    if (g_mapOpen) MapData_Close();
    g_mapOpen = false;
    return 0;
}

int IS_Search_Terminate(void) {
    IS_Search_Stop();
    std::lock_guard<std::mutex> lock(g_mutex);
    g_callback = nullptr;
    return 0;
}

int IS_Search_RegisterResultCallback(IS_Search_ResultCallback callback, uint32_t /*data*/) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_callback = callback;
    return 0;
}

int IS_Search_CreateRequest(int32_t* handle) {
    if (!handle) return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_running) return -1;
    auto r = std::make_shared<Request>();
    r->handle = g_nextHandle++;
    if (g_nextHandle <= 0) g_nextHandle = 1;
    g_requests[r->handle] = r;
    *handle = r->handle;
    return 0;
}

int IS_Search_SetCondition(int32_t handle, const void* frame232) {
    if (!frame232) return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto r = Find(handle);
    if (!r) return -1;
    std::memcpy(r->frame, frame232, IS_SEARCH_FRAME_SIZE);
    return 0;
}

int IS_Search_SetIndexList(int32_t handle, const IS_SearchIndexList* list) {
    if (!list || (list->count && !list->data) || list->byteSize != list->count * IS_SEARCH_INDEX_SIZE) return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto r = Find(handle);
    if (!r) return -1;
    const uint8_t* p = static_cast<const uint8_t*>(list->data);
    r->index.assign(p, p + list->byteSize);
    r->sourceList = list->sourceList;
    return 0;
}

int IS_Search_RunRequest(int32_t handle) {
    std::shared_ptr<Request> r;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        r = Find(handle);
        if (!r || !g_running) return -1;
    }
    Deliver(r);
    return 0;
}

int IS_Search_StartRequest(int32_t handle) {
    Worker* w = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto r = Find(handle);
        if (!r || !g_running) return -1;
        if (g_parked.empty()) {
            g_queue.push_back(r);
            return 0;
        }
        w = g_parked.back();
        g_parked.pop_back();
        w->job = r;
        w->handed.store(true, std::memory_order_release);
        ++g_busy;
    }
    w->wake.notify_one();   // the task object lives until the stop has joined it
    return 0;
}

int IS_Search_CancelRequest(int32_t handle) {
    std::unique_lock<std::mutex> lock(g_mutex);
    auto r = Find(handle);
    if (!r) return -1;
    r->cancelled = true;
    g_queue.erase(std::remove(g_queue.begin(), g_queue.end(), r), g_queue.end());
    // An answer being delivered on another thread finishes first; none follows.
    g_delivered.wait(lock, [&] { return !r->delivering || r->deliverer == std::this_thread::get_id(); });
    g_requests.erase(handle);
    return 0;
}

int IS_Search_HasFreeTasks(int32_t count) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_running) return 0;
    int free = static_cast<int>(IS_SEARCH_WORKER_TASKS) - g_busy - static_cast<int>(g_queue.size());
    return free >= count ? 1 : 0;
}

int IS_Search_PointInfoBegin(void) { return 0; }
int IS_Search_PointInfoEnd(void) { return 0; }

int IS_Search_ConvertKeyword(const void* source, void* destination, uint32_t size, uint32_t /*flags*/) {
    if (!source || !destination || size == 0) return -1;
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* d = static_cast<uint8_t*>(destination);
    uint32_t i = 0, o = 0;
    while (i < size && s[i]) {
        if (s[i] == 0xA3 && i + 1 < size && s[i + 1] >= 0xA1 && s[i + 1] <= 0xFE) {
            char c = static_cast<char>(s[i + 1] - 0x80);
            d[o++] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
            i += 2;
        } else if (s[i] >= 0x81 && i + 1 < size && s[i + 1]) {
            d[o++] = s[i++];
            d[o++] = s[i++];
        } else if (s[i] >= 0x81) {
            break;   // a lone lead byte at the end is dropped
        } else {
            d[o++] = static_cast<uint8_t>(s[i] >= 'a' && s[i] <= 'z' ? s[i] - 32 : s[i]);
            ++i;
        }
    }
    std::memset(d + o, 0, size - o);
    if (o == size) d[size - 1] = 0;
    return 0;
}

uint32_t IS_Search_ListToBits(int32_t listKind) {
    for (size_t k = 0; k < sizeof kBitLists / sizeof kBitLists[0]; ++k)
        if (kBitLists[k] == listKind) return 1u << k;
    return 0;
}

int32_t IS_Search_BitsToList(uint32_t bits) {
    for (size_t k = 0; k < sizeof kBitLists / sizeof kBitLists[0]; ++k)
        if (bits & (1u << k)) return kBitLists[k];
    return -1;
}

int IS_Search_GetClassInfo16(uint16_t code, void* record168) {
    if (!record168) return -1;
    const MapDataCategory* list = nullptr;
    uint32_t count = 0;
    if (MapData_GetCategories(&list, &count) != 0) return -1;
    for (uint32_t k = 0; k < count; ++k) {
        if (list[k].code != code) continue;
        uint8_t* r = static_cast<uint8_t*>(record168);
        std::memset(r, 0, 168);
        PutWord(r, 0, code);
        PutWord(r, 4, code == 0x4040 ? 500 : 1000);               // detail range, metres
        PutWord(r, 8, (code & 0xF000) == 0x4000 ? 5000 : 3000);   // nearby range, metres
        PutHalf(r, 20, code);
        CopyText(reinterpret_cast<char*>(r + 22), 129, list[k].name);
        return 0;
    }
    return -1;
}

int IS_Search_GetClassInfo32(uint32_t code, void* record104) {
    if (!record104 || code == 0) return -1;
    uint8_t* r = static_cast<uint8_t*>(record104);
    std::memset(r, 0, 104);
    PutWord(r, 0, code);
    std::string name;
    if (code & 0xFFFF) {
        const MapDataBrand* brands = nullptr;
        uint32_t count = 0;
        if (MapData_GetBrands(&brands, &count) == 0)
            for (uint32_t k = 0; k < count; ++k)
                if (brands[k].code == (code & 0xFFFF)) name = brands[k].name;
    } else {
        uint16_t cat = static_cast<uint16_t>(((code >> 24) << 12) | (((code >> 16) & 0x7F) << 5));
        uint8_t rec[168];
        if (IS_Search_GetClassInfo16(cat, rec) == 0) name = reinterpret_cast<const char*>(rec + 22);
    }
    if (name.empty()) return -1;
    CopyText(reinterpret_cast<char*>(r + 4), 100, name);
    return 0;
}

int IS_Search_GetClassName16(uint16_t maskedCode, void* record56, uint16_t /*code*/, uint16_t /*level*/) {
    if (!record56) return -1;
    uint8_t rec[168];
    if (IS_Search_GetClassInfo16(maskedCode, rec) != 0) return -1;
    uint8_t* r = static_cast<uint8_t*>(record56);
    std::memset(r, 0, 56);
    PutHalf(r, 0, maskedCode);
    CopyText(reinterpret_cast<char*>(r + 2), 54, reinterpret_cast<const char*>(rec + 22));
    return 0;
}

int IS_Search_CompareCode16(const void* a, const void* b) {
    uint16_t x, y;
    std::memcpy(&x, a, 2);
    std::memcpy(&y, b, 2);
    return x < y ? -1 : x > y ? 1 : 0;
}

int IS_Search_CompareCode32(const void* a, const void* b) {
    uint32_t x, y;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    return x < y ? -1 : x > y ? 1 : 0;
}

int IS_Search_GetAreaNames(uint32_t code, char* names3x80) {
    if (!names3x80) return -1;
    std::memset(names3x80, 0, 240);
    MapDataArea area{};
    if (!DivisionOf(code, &area)) return -1;
    for (int guard = 0; guard < 4; ++guard) {
        // A city that folds into its province has no level name of its own: its name is the
        // province's, and a full name would say it twice.
        const bool folded = area.level == 2 && (SearchArea(area.code) & 0x00FF0000u) == 0;
        if (area.level >= 1 && area.level <= 3 && !folded)
            CopyText(names3x80 + 80 * (area.level - 1), 80, area.name ? area.name : "");
        if (area.parent == 0 || MapData_GetAreaByCode(area.parent, &area) != 0) break;
    }
    return 0;
}

int IS_Search_SetCurrentArea(uint32_t code, uint32_t* out) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_currentArea = code;
    if (out) *out = code;
    return 0;
}

int IS_Search_SetDealerMenuLevel(int32_t level, uint16_t* code) {
    if (!code) return -1;
    *code = level == 0 ? kDealerCategory : level == 1 ? kChargingCategory : 0x5000;
    return 0;
}

// The description and picture of a record's place into the caller's buffers, by the record's
// four detail words: the lengths must be the stored ones, so the buffers are never overrun.
int IS_Search_PassThrough(uintptr_t a, uintptr_t b, uintptr_t /*c*/, uintptr_t d, uintptr_t e, uintptr_t f) {
    if (a > UINT32_MAX || b > UINT32_MAX || d > UINT32_MAX || (b == 0 && d == 0)) return -1;
    return MapData_ReadPoiDetail(static_cast<uint32_t>(a), reinterpret_cast<char*>(e), static_cast<uint32_t>(b),
                                 reinterpret_cast<void*>(f), static_cast<uint32_t>(d));
}

int IS_Search_Test_OpenRequests(void) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return static_cast<int>(g_requests.size());
}
