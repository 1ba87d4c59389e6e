/*
 * Turns a text drawing into a road network and stores it as an SQLite database, from which the map
 * data builder then makes its files. Parse fills the node, id and link tables; Write reads them
 * together with the restrictions the test has added, so Parse has to succeed first. A link's index
 * in linkList is also its id in the database, and links maps node pairs to that index. NodeAt and
 * Near translate between letters and map coordinates.
 */
#include "tests/support/AsciiMap.h"

#include "platform/engines/MapData/MapDataBuild.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>

namespace {

constexpr int32_t kX0 = 1051000000, kY0 = 207800000;   // about 114 E, 22.5 N
// Size of one character cell in map units; x grows to the right, while y shrinks with each row
// down.
constexpr int32_t kColUnits = 4000, kRowUnits = 8000;

// Any character other than a space or a capital counts as road, so an unlisted one such as '.'
// draws a local street.
bool Road(char c) { return c != ' ' && !(c >= 'A' && c <= 'Z'); }

bool Exec(sqlite3* db, const char* sql, std::string* error) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    *error = msg ? msg : "sqlite error";
    // The message belongs to SQLite and is freed after its text has been copied; freeing a null
    // pointer does nothing.
    sqlite3_free(msg);
    return false;
}

}  // namespace

// Works in two passes, because a road can lead to a letter further on: first all nodes are placed,
// then the roads are followed. Nothing is cleared at the start, so a second drawing that reuses a
// letter on the same object is refused as a duplicate.
bool AsciiMap::Parse(const std::vector<std::string>& rows, std::string* error) {
    // Positions outside the drawing read as spaces, so rows may differ in length and a road
    // running off the edge stops there.
    auto at = [&](size_t r, size_t c) { return r < rows.size() && c < rows[r].size() ? rows[r][c] : ' '; };
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            char ch = rows[r][c];
            if (ch < 'A' || ch > 'Z') continue;
            if (nodes.count(ch)) {
                *error = std::string("node ") + ch + " twice";
                return false;
            }
            // A letter in row 2, column 3 lands at x = 1051000000 + 3 * 4000 = 1051012000 and y =
            // 207800000 - 2 * 8000 = 207784000.
            nodes[ch] = {kX0 + static_cast<int32_t>(c) * kColUnits, kY0 - static_cast<int32_t>(r) * kRowUnits};
        }
    uint32_t id = 0;
    // The map iterates in letter order, so ids depend on the letters used and not on where they
    // stand.
    for (auto& n : nodes) nodeIds[n.first] = id++;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            char a = rows[r][c];
            if (a < 'A' || a > 'Z') continue;
            // Looking right and down from each node finds every road once, from its left or upper
            // end.
            for (int dir = 0; dir < 2; ++dir) {   // 0 right, 1 down
                size_t rr = r + dir, cc = c + (1 - dir);
                // The first character after the node decides the kind for the whole road: "A=-B"
                // is a highway. Two letters side by side are not joined.
                char kind = at(rr, cc);
                if (!Road(kind)) continue;
                while (Road(at(rr, cc))) rr += dir, cc += 1 - dir;
                char b = at(rr, cc);
                if (b < 'A' || b > 'Z') {
                    *error = std::string("road from ") + a + " ends nowhere";
                    return false;
                }
                Link l{a, b, 4, 30, false, false, false};
                switch (kind) {
                case '=': case '#': l.roadClass = 0; l.speed = 100; break;
                case '+': case '/': l.roadClass = 2; l.speed = 60; break;
                case '~': case ':': l.ferry = true; l.speed = 10; break;
                case '%': case '!': l.roadClass = 3; l.speed = 50; l.closed = true; break;
                case '>': case 'v': l.oneway = true; break;
                // These point against the scan, so the ends are swapped to keep a one-way link
                // running from `from` to `to`: "A<B" is stored as B to A.
                case '<': case '^': l.oneway = true; std::swap(l.from, l.to); break;
                default: break;
                }
                // Both spellings lead to the same link, even for a one-way road.
                links[std::string{l.from, l.to}] = static_cast<uint32_t>(linkList.size());
                links[std::string{l.to, l.from}] = static_cast<uint32_t>(linkList.size());
                linkList.push_back(l);
            }
        }
    return true;
}

bool AsciiMap::Write(const std::string& path, std::string* error) const {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // An old file would already hold the tables and make the CREATE statements fail.
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        *error = "cannot create " + path;
        // SQLite can hand out a handle even when opening fails, and it still has to be closed.
        sqlite3_close(db);
        return false;
    }
    std::string sql =
        "BEGIN;"
        "CREATE TABLE version(id INTEGER PRIMARY KEY, text TEXT, number INTEGER, format INTEGER);"
        "INSERT INTO version VALUES(1,'TEST',1,1);"
        "CREATE TABLE node(id INTEGER PRIMARY KEY, x INTEGER, y INTEGER);"
        "CREATE TABLE link(id INTEGER PRIMARY KEY, from_node INTEGER, to_node INTEGER, class INTEGER,"
        " speed INTEGER, length INTEGER, oneway INTEGER, toll INTEGER, ferry INTEGER, closed_from INTEGER,"
        " closed_to INTEGER, name_id INTEGER, area_code INTEGER, shape BLOB);"
        "CREATE TABLE turn_restriction(from_link INTEGER, via_node INTEGER, to_link INTEGER);"
        "CREATE TABLE name(id INTEGER PRIMARY KEY, kind INTEGER, gbk BLOB, initials TEXT);"
        "CREATE TABLE area(code INTEGER PRIMARY KEY, parent INTEGER, level INTEGER, name_id INTEGER,"
        " min_x INTEGER, min_y INTEGER, max_x INTEGER, max_y INTEGER);"
        "CREATE TABLE category(code INTEGER PRIMARY KEY, gbk BLOB);"
        "CREATE TABLE brand(code INTEGER PRIMARY KEY, category INTEGER, gbk BLOB);"
        "CREATE TABLE camera(id INTEGER PRIMARY KEY, x INTEGER, y INTEGER, heading INTEGER, kind INTEGER,"
        " speed_limit INTEGER, link_id INTEGER);";
    char buf[512];
    for (const auto& n : nodes) {
        snprintf(buf, sizeof buf, "INSERT INTO node VALUES(%u,%d,%d);", nodeIds.at(n.first), n.second.x, n.second.y);
        sql += buf;
    }
    for (size_t k = 0; k < linkList.size(); ++k) {
        const Link& l = linkList[k];
        const MapDataPoint a = nodes.at(l.from), b = nodes.at(l.to);
        // The length is the straight distance between the nodes, matching the empty shape; it is
        // rounded to the nearest whole number below.
        const double length = MapData_Distance(a.x, a.y, b.x, b.y);
        snprintf(buf, sizeof buf, "INSERT INTO link VALUES(%zu,%u,%u,%d,%d,%d,%d,0,%d,%s,%s,0,0,x'');", k,
                 nodeIds.at(l.from), nodeIds.at(l.to), l.roadClass, l.speed, static_cast<int>(length + 0.5),
                 l.oneway ? 1 : 0, l.ferry ? 1 : 0, l.closed ? "420" : "NULL", l.closed ? "540" : "NULL");
        sql += buf;
    }
    // "ABC" becomes link AB, node B, link BC. A pair without a road, or an unknown letter, makes
    // at() throw.
    for (const std::string& t : restrictions) {
        snprintf(buf, sizeof buf, "INSERT INTO turn_restriction VALUES(%u,%u,%u);", links.at(t.substr(0, 2)),
                 nodeIds.at(t[1]), links.at(t.substr(1, 2)));
        sql += buf;
    }
    sql += "COMMIT;";
    bool ok = Exec(db, sql.c_str(), error);
    sqlite3_close(db);
    // The builder runs after the database is committed and closed, and not at all when the script
    // failed.
    return ok && MapData_BuildFiles(path, error) == 0;
}

char AsciiMap::NodeAt(int32_t x, int32_t y) const {
    // The match is exact, so a point from Near with a nonzero offset will usually give '?'.
    for (const auto& n : nodes)
        if (n.second.x == x && n.second.y == y) return n.first;
    return '?';
}

MapDataPoint AsciiMap::Near(char node, double cols, double rows) const {
    const MapDataPoint p = nodes.at(node);
    // Fractions are allowed: half a column adds 2000 to x, and one row down takes 8000 from y.
    return {p.x + static_cast<int32_t>(cols * kColUnits), p.y - static_cast<int32_t>(rows * kRowUnits)};
}
