// The data log of the roads handed out, in a file of fixed name in the storage card's folder.
#include <cinttypes>
#include <cstdio>
#include <mutex>

#include "platform/engines/RoadData/RoadDataCourse.h"
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Files.h"

namespace rds {

namespace {

// Writes the roads handed out to a text file that stays open between calls. LogStart opens the
// file but leaves logging off, LogSwitch turns it on or off, and LogRoads writes only while it is
// on. All three share one Log and hold its mutex throughout, so the lines of one call stay
// together. `on` is true only while a file is open.
struct Log {
    std::mutex m;
    std::FILE* file = nullptr;
    bool on = false;
};

Log& L() {
    // Never deleted, so the log can still be used while static objects are destroyed at exit.
    static Log* log = new Log;
    return *log;
}

}  // namespace

int32_t LogStart(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Log& log = L();
    std::lock_guard<std::mutex> lock(log.m);
    // Each start opens the file afresh, on the card that is there now.
    if (log.file) std::fclose(log.file);
    // Cleared before the steps that can fail, so a failed start leaves no closed file behind for
    // later calls to write to.
    log.file = nullptr;
    log.on = false;
    char card[1024], path[1100];
    if (VKL_Get_Storage_Folder(card, sizeof card) != 0) return -1;
    // snprintf returns the length it needed, so a path that would be cut short is refused.
    if (std::snprintf(path, sizeof path, "%s/%s", card, RDS_DATA_LOG_FILE) >= static_cast<int>(sizeof path))
        return -1;
    log.file = VKL_File_OpenLog(path);
    if (!log.file) return -1;
    std::fprintf(log.file, "D start %" PRIu32 " %" PRIu32 " %" PRIu32 " %" PRIu32 "\n", a, b, c, d);
    std::fflush(log.file);
    return 0;
}

int32_t LogSwitch(bool on) {
    Log& log = L();
    std::lock_guard<std::mutex> lock(log.m);
    if (!on) {
        if (log.file && log.on) {
            std::fputs("D off\n", log.file);
            std::fflush(log.file);
        }
        log.on = false;
        return 0;
    }
    if (!log.file) return -1;
    // Only a real change writes a mark; switching on twice gives one "D on".
    if (!log.on) {
        std::fputs("D on\n", log.file);
        std::fflush(log.file);
    }
    log.on = true;
    return 0;
}

void LogRoads(const char* what, uint32_t key, int32_t direction, const RoadDataRoad* roads, uint32_t n) {
    Log& log = L();
    std::lock_guard<std::mutex> lock(log.m);
    if (!log.file || !log.on) return;
    // The last number tells how many road lines follow: "G 7 1 2" is point 7, direction 1, two
    // roads.
    std::fprintf(log.file, "%s %" PRIu32 " %" PRId32 " %" PRIu32 "\n", what, key, direction, n);
    for (uint32_t k = 0; k < n; ++k)
        std::fprintf(log.file, "  road %" PRIu32 " flags %u class %u length %" PRIu32 " distance %" PRIu32 "\n",
                     roads[k].roadId, static_cast<unsigned>(roads[k].flags), static_cast<unsigned>(roads[k].roadClass),
                     roads[k].length, roads[k].distance);
    std::fflush(log.file);
}

}  // namespace rds
