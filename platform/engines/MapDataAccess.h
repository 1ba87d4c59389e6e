// Map-data library: the version text of the installed map data and map-data
// queries; started and stopped with the engines.
#pragma once

#include <cstddef>
#include <cstdint>

int32_t MapDataAccess_Init();
int32_t MapDataAccess_Init2(int32_t mode);
int32_t MapDataAccess_Start();
int32_t MapDataAccess_Stop();
int32_t MapDataAccess_Term2();
int32_t MapDataAccess_Term();

// Writes the version text, NUL-padded to `size` bytes; 0, or -1 when it does not fit.
int32_t MapDataAccess_GetVersion(char* buffer, size_t size);
// Kind of the installed data; 3 is the data kind whose engine flag the simulator switches.
int32_t MapDataAccess_GetDataMode();
// The installed data's information record, NUL-padded to `size` bytes: the version text in
// its first 32 bytes, then the data kind (32-bit). 0, or -1 when it does not fit or the data
// cannot be read.
enum { MAPDATAACCESS_INFO_VERSION = 0, MAPDATAACCESS_INFO_KIND = 32, MAPDATAACCESS_INFO_SIZE = 36 };
int32_t MapDataAccess_QueryInfo(void* record, int32_t size);
// A request to the map-data library with three further words; the demo data takes every
// request and changes nothing for it (recorded like every call).
int32_t MapDataAccess_Request(int32_t value, int32_t a, int32_t b, int32_t c);

// Tests: make GetVersion fail (1) or work again (0).
void MapDataAccess_Test_FailVersion(int32_t fail);
