// Tiny road maps drawn as text, written as a map data file.
//
// Capital letters are nodes; between two nodes on a row or a column the characters say what
// road joins them:
//   - |   local street (30 km/h)        = #   highway (100 km/h)
//   + /   arterial road (60 km/h)       ~ :   ferry (10 km/h)
//   % !   road closed at certain hours  > < v ^  one-way local street in that direction
// A column is about 42 m, a row about 97 m.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engines/MapData.h"

struct AsciiMap {
    std::map<char, MapDataPoint> nodes;
    std::map<char, uint32_t> nodeIds;
    std::map<std::string, uint32_t> links;   // "AB" and "BA" both name the link between A and B
    std::vector<std::string> restrictions;   // "ABC": no turn from AB into BC at B

    // Parses the drawing; false (with a message) when it cannot be read.
    bool Parse(const std::vector<std::string>& rows, std::string* error);
    // Writes the map data file; false with a message on failure.
    bool Write(const std::string& path, std::string* error) const;
    // The node at a position, or '?'.
    char NodeAt(int32_t x, int32_t y) const;
    // A position `cols` columns right and `rows` rows down of a node.
    MapDataPoint Near(char node, double cols, double rows) const;

    struct Link {
        char from, to;
        int roadClass, speed;
        bool oneway, ferry, closed;
    };
    std::vector<Link> linkList;
};
