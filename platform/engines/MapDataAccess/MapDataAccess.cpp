/*
 * Answers with fixed demo data: a version text and a data kind, which the information record
 * joins. The lifecycle calls just return what the trace call gives, and no query checks that they
 * came first. The one state that changes is the test switch, which fails the version text and with
 * it the record.
 */
#include "platform/engines/MapDataAccess.h"

#include <atomic>
#include <cstring>
#include <string>

#include "platform/engines/EngineTrace.h"

namespace {
// The map version stands in brackets: the version page shows that part.
const char kVersion[] = "DEMO[2026.12]";
constexpr int32_t kDemoDataMode = 1;
std::atomic<int32_t> g_failVersion{0};
}  // namespace

int32_t MapDataAccess_Init() { return EngineTrace_Call("MapDataAccess_Init"); }
int32_t MapDataAccess_Init2(int32_t mode) { return EngineTrace_Call("MapDataAccess_Init2", mode); }
int32_t MapDataAccess_Start() { return EngineTrace_Call("MapDataAccess_Start"); }
int32_t MapDataAccess_Stop() { return EngineTrace_Call("MapDataAccess_Stop"); }
int32_t MapDataAccess_Term2() { return EngineTrace_Call("MapDataAccess_Term2"); }
int32_t MapDataAccess_Term() { return EngineTrace_Call("MapDataAccess_Term"); }

int32_t MapDataAccess_GetVersion(char* buffer, size_t size) {
    // sizeof counts the closing NUL, so the 13 characters need 14 bytes; a refused call leaves the
    // buffer untouched.
    if (!buffer || size < sizeof kVersion || g_failVersion) return -1;
    memset(buffer, 0, size);
    memcpy(buffer, kVersion, sizeof kVersion);
    return 0;
}

int32_t MapDataAccess_GetDataMode() { return kDemoDataMode; }

int32_t MapDataAccess_QueryInfo(void* record, int32_t size) {
    EngineTrace_Call("MapDataAccess_QueryInfo", size);
    if (!record || size < MAPDATAACCESS_INFO_SIZE) return -1;
    char* out = static_cast<char*>(record);
    if (MapDataAccess_GetVersion(out, MAPDATAACCESS_INFO_KIND) != 0) return -1;
    // Clears from the kind to the caller's end: with size 40, bytes 32 to 39, of which the kind
    // then fills 32 to 35. The check above keeps the difference positive before the cast.
    memset(out + MAPDATAACCESS_INFO_KIND, 0, static_cast<size_t>(size - MAPDATAACCESS_INFO_KIND));
    const int32_t kind = kDemoDataMode;
    memcpy(out + MAPDATAACCESS_INFO_KIND, &kind, sizeof kind);
    return 0;
}

int32_t MapDataAccess_Request(int32_t value, int32_t a, int32_t b, int32_t c) {
    EngineTrace_Record("MapDataAccess_Request(" + std::to_string(value) + "," + std::to_string(a) + "," +
                       std::to_string(b) + "," + std::to_string(c) + ")");
    return 0;
}

void MapDataAccess_Test_FailVersion(int32_t fail) { g_failVersion = fail; }
