// mapgen --data <source folder> --out <database> [--grid <lines>] [--scale <factor>]
#include "tools/mapgen/MapGen.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns the command line into a MapGenOptions, hands it to MapGen_Generate and reports the result
// with elapsed time and peak memory. Options are read as name/value pairs and a repeated one keeps
// its last value. The exit code is 2 for a bad command line, 1 when generation fails and 0 on
// success.
int main(int argc, char** argv) {
    MapGenOptions options;
    for (int k = 1; k + 1 < argc; k += 2) {
        if (!strcmp(argv[k], "--data")) {
            options.dataDir = argv[k + 1];
        } else if (!strcmp(argv[k], "--out")) {
            options.outPath = argv[k + 1];
        } else if (!strcmp(argv[k], "--grid")) {
            options.gridLines = atoi(argv[k + 1]);
        } else if (!strcmp(argv[k], "--scale")) {
            options.scale = atof(argv[k + 1]);
            // Written as a negated range test so that NaN fails it too; text that atof can't read
            // becomes 0 and is also refused here.
            if (!(options.scale >= 1 && options.scale <= 1000)) {
                fprintf(stderr, "mapgen: --scale takes a factor from 1 to 1000\n");
                return 2;
            }
        } else {
            fprintf(stderr, "mapgen: unknown option %s\n", argv[k]);
            return 2;
        }
    }
    // The loop steps over pairs, so a trailing name without a value is never looked at there; an
    // even argc, which counts the program name, reveals it.
    if (options.dataDir.empty() || options.outPath.empty() || argc % 2 == 0) {
        fprintf(stderr, "usage: mapgen --data <source folder> --out <database> [--grid <lines>] [--scale <factor>]\n");
        return 2;
    }
    std::string error, summary;
    const auto t0 = std::chrono::steady_clock::now();
    if (MapGen_Generate(options, &error, &summary) != 0) {
        fprintf(stderr, "mapgen: %s\n", error.c_str());
        return 1;
    }
    printf("mapgen: %s -> %s\n", summary.c_str(), options.outPath.c_str());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    printf("mapgen: %.1f s, peak resident %.0f MB\n",
           std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), usage.ru_maxrss / 1024.0);
    return 0;
}
