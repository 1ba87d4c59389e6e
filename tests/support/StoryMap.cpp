#include "tests/support/StoryMap.h"

#include <stdlib.h>

#include <filesystem>

#include "tools/mapgen/MapGen.h"

namespace e2e {

// Beijing's demo trip of the map sources (data/map/presets.csv): both ends are crossings.
const Spot kHome = {1072541385, 367779521};
const Spot kOffice = {1072398955, 367847260};

// The small map is generated once per process and copied into each test's program folder.
const std::string& GeneratedMap() {
    static std::string path;
    static std::string error;
    if (path.empty()) {
        std::string dir = (std::filesystem::temp_directory_path() / "navi-e2e-map-XXXXXX").string();
        if (!mkdtemp(&dir[0])) return path;
        MapGenOptions options;
        options.dataDir = NAVI_SOURCE_DIR "/data/map";
        options.outPath = dir + "/navi_map.db";
        options.gridLines = 7;
        if (MapGen_Generate(options, &error) == 0) {
            path = options.outPath;
            // Removed with the process; the tests only copy it.
            static struct Remover {
                std::string dir;
                ~Remover() {
                    std::error_code ec;
                    std::filesystem::remove_all(dir, ec);
                }
            } remover{dir};
        }
    }
    return path;
}

}  // namespace e2e
