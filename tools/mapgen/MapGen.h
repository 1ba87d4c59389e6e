// Demo map generator: road networks around the city centres of the source tables, with
// names, areas, points of interest and safety cameras, written as one SQLite database.
// The output depends only on the source tables and the options (no clock, no random seed).
#pragma once

#include <string>

struct MapGenOptions {
    std::string dataDir;   // folder with the source tables (areas.csv, cities.csv ...)
    std::string outPath;   // database file to write; replaced only when generation succeeds
    int gridLines = 0;     // > 0: every city gets this many grid lines (3k+1; small test maps)
    double scale = 1;      // > 1: every city's road grid has about this many times its nodes (large maps)
};

// 0 on success, with the counts of what was written in `summary`; -1 with a one-line reason
// in `error`.
int MapGen_Generate(const MapGenOptions& options, std::string* error, std::string* summary = nullptr);
