// Making the search engine's file of a map database.
#include "platform/engines/MapData/SearchTables.h"

#include "platform/engines/MapData/MapDataTables.h"
#include "platform/engines/MapData/MapFile.h"

#include <vector>

namespace searchfile {

namespace {

// Counts by key turned into the first entry of each key, one more at the end.
std::vector<uint32_t> Firsts(std::vector<uint32_t> counts) {
    std::vector<uint32_t> first(counts.size() + 1, 0);
    for (size_t k = 0; k < counts.size(); ++k) first[k + 1] = first[k] + counts[k];
    return first;
}

}  // namespace

bool Write(const std::string& path, sqlite3* db, const MapDataGraph& g, const MapDataVersion& version,
           std::string* error) {
    std::vector<Place> places;
    uint32_t names = 1;   // ids are dense from 1
    try {
        mapdata::Query count(db, "SELECT COALESCE(MAX(id), 0) + 1 FROM name");
        if (count.Next()) names = static_cast<uint32_t>(count.Int(0));
        mapdata::Query hasPlaces(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'poi'");
        const bool any = hasPlaces.Next() && hasPlaces.Int(0) > 0;   // a map of roads only has none
        // The places a query can find: those with a name.
        mapdata::Query q(db, any ? "SELECT p.id, p.category, p.brand, p.name_id, p.area_code, p.x, p.y FROM poi p"
                                   " JOIN name n ON n.id = p.name_id ORDER BY p.name_id, p.id"
                                 : "SELECT 0, 0, 0, 0, 0, 0, 0 WHERE 0");
        while (q.Next())
            places.push_back({static_cast<uint32_t>(q.Int(0)), static_cast<uint16_t>(q.Int(1)),
                              static_cast<uint16_t>(q.Int(2)), static_cast<uint32_t>(q.Int(3)),
                              static_cast<uint32_t>(q.Int(4)),
                              {static_cast<int32_t>(q.Int(5)), static_cast<int32_t>(q.Int(6))}});
    } catch (const mapdata::LoadError& e) {
        *error = path + ": " + e.text;
        return false;
    }
    std::vector<uint32_t> placesOf(names, 0), linksOf(names, 0);
    for (const Place& p : places) ++placesOf[p.nameId];   // a joined name: below the largest id
    for (uint32_t l = 0; l < g.linkCount; ++l) {
        if (g.links[l].nameId >= names) {
            *error = path + ": link " + std::to_string(l) + " has an unknown name";
            return false;
        }
        if (g.links[l].nameId) ++linksOf[g.links[l].nameId];
    }
    const std::vector<uint32_t> nameFirst = Firsts(placesOf), roadFirst = Firsts(linksOf);
    std::vector<uint32_t> roadLinks(roadFirst.back()), at(roadFirst.begin(), roadFirst.end() - 1);
    for (uint32_t l = 0; l < g.linkCount; ++l)
        if (g.links[l].nameId) roadLinks[at[g.links[l].nameId]++] = l;
    mapfile::Writer w;
    w.Add(kPlaces, places);
    w.Add(kNameFirst, nameFirst);
    w.Add(kRoadFirst, roadFirst);
    w.Add(kRoadLinks, roadLinks);
    return w.Write(path, kMagic, version, error);
}

}  // namespace searchfile
