// mapgen --data <source folder> --out <database> [--grid <lines>]
#include "tools/mapgen/MapGen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    MapGenOptions options;
    for (int k = 1; k + 1 < argc; k += 2) {
        if (!strcmp(argv[k], "--data")) {
            options.dataDir = argv[k + 1];
        } else if (!strcmp(argv[k], "--out")) {
            options.outPath = argv[k + 1];
        } else if (!strcmp(argv[k], "--grid")) {
            options.gridLines = atoi(argv[k + 1]);
        } else {
            fprintf(stderr, "mapgen: unknown option %s\n", argv[k]);
            return 2;
        }
    }
    if (options.dataDir.empty() || options.outPath.empty() || argc % 2 == 0) {
        fprintf(stderr, "usage: mapgen --data <source folder> --out <database> [--grid <lines>]\n");
        return 2;
    }
    std::string error, summary;
    if (MapGen_Generate(options, &error, &summary) != 0) {
        fprintf(stderr, "mapgen: %s\n", error.c_str());
        return 1;
    }
    printf("mapgen: %s -> %s\n", summary.c_str(), options.outPath.c_str());
    return 0;
}
