// Makes the compact files of a map database, beside it in its folder, when the map is made:
// the road graph with its spatial grid (".graph") and the route engine's tables and landmark
// distances (".route"). The engines map them read-only at start.
#pragma once

#include <string>

// 0 on success; -1 with a one-line reason in `error`.
int MapData_BuildFiles(const std::string& dbPath, std::string* error);
