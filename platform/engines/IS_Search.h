// Search engine: places, roads, areas, crossings, dealers and charging stations of the map
// data, found by name (FTS5 name index), by pinyin initials, by category and area, around a
// point and under a picked point.
//
// A request is created, given a 232-byte list frame (search kind at +0, the wanted result list
// bits at +8, the condition from +28) and optionally a list of index records to work on, then
// run on the caller's thread (RunRequest: every answer is delivered before it returns) or
// started on a worker task (StartRequest). Each answer is one result list handed to the
// registered callback; no engine lock is held while it runs, and the callback may call the
// engine's query functions. After CancelRequest returns, no answer of that request comes.
// Texts are GBK. Positions are map positions (longitude, latitude in 1/2560 arc-second).
// Area codes, in records, menus, conditions and the area operations, go by bytes: province in
// the top byte, city in the second, district in the low byte, each byte the two digits of its
// level in the division code (440305 -> 0x44030005); the municipalities have no city byte
// (110105 -> 0x11000005). The nearby detail search (kind 6) and the charging stations (29)
// read the guided course from the engine database: both give the places along the course in
// the order it passes them; the detail search's records carry how far along the course each
// lies (metres, data word +396) and its side (+400: 1 left, 2 right of the course's way).
#pragma once

#include <cstddef>
#include <cstdint>

enum {
    IS_SEARCH_FRAME_SIZE = 232,
    IS_SEARCH_INDEX_SIZE = 56,
    IS_SEARCH_DATA_SIZE = 788,
    IS_SEARCH_DETAIL_SIZE = 804,
    IS_SEARCH_POINTINFO_SIZE = 820,
    IS_SEARCH_WORKER_TASKS = 4,
    IS_SEARCH_BITS_DETAIL = 0x40000000,
    IS_SEARCH_BITS_POINTINFO = 0x80000000u,
};

// One result list handed to the callback; the records live only during the call.
struct IS_SearchResult {
    const void* data;
    uint32_t byteSize;
    uint32_t count;
    uint32_t value1;     // engine values, handed back with the index records
    uint32_t value2;
    uint32_t sortKind;   // 1 grouped by byte 21 of the index records, 4 by their code at +22
    uint32_t value3;
};

// Index records handed to a request: the records to fetch data for, to sort or to filter.
struct IS_SearchIndexList {
    uint32_t sourceList;
    const void* data;
    uint32_t byteSize;
    uint32_t count;
    uint32_t value1;
    uint32_t value2;
    uint32_t reserved;
};

// Index record (the engine's; the service reads +21, +22 and +24).
struct IS_SearchIndexRecord {
    uint32_t objectKind;   // IS_SEARCH_OBJ_*
    uint32_t objectId;     // POI id, road name id, node id or area code
    uint32_t areaCode;
    uint32_t distance;     // metres from the search centre, else 0
    uint8_t reserved0[5];
    int8_t groupKey;       // level-1 category (code >> 12)
    uint16_t classCode;    // 16-bit category code
    uint32_t classCode32;  // top byte category level 1, second byte level 2, low 16 bits brand
    int32_t x, y;
    uint32_t nameId;
    uint32_t extra;        // crossing: name id of the crossing road
    uint32_t searchKind;
    uint32_t reserved1[2];
};
static_assert(sizeof(IS_SearchIndexRecord) == 56, "56-byte index record");
static_assert(offsetof(IS_SearchIndexRecord, groupKey) == 21 && offsetof(IS_SearchIndexRecord, classCode) == 22 &&
                  offsetof(IS_SearchIndexRecord, classCode32) == 24,
              "index record layout");

enum {
    IS_SEARCH_OBJ_POI = 1,
    IS_SEARCH_OBJ_ROAD = 2,
    IS_SEARCH_OBJ_CROSSING = 3,
    IS_SEARCH_OBJ_AREA = 4,
};

// Data record of lists 13, 17..22, 31, 33, 39, 41.
struct IS_SearchDataRecord {
    char name[128];
    char address[128];
    char telephone[100];
    uint8_t reserved0;
    uint8_t flag;          // 1 when the record has a position
    uint16_t reserved1;
    int32_t x, y;
    uint16_t category;
    uint16_t brand;
    uint32_t areaCode;
    uint32_t objectKind;   // +376
    uint32_t objectId;     // +380
    uint32_t distance;     // +384
    uint32_t nameId;       // +388
    uint32_t searchKind;   // +392
    uint32_t detail[4];    // +396: crossing {node id, crossing road name id, ...}; road {links, class, has crossings}; dealer {brand, category, ...}
    uint8_t tail[376];     // charging stations: the station fields below (from +396)
};
static_assert(sizeof(IS_SearchDataRecord) == 788, "788-byte data record");
static_assert(offsetof(IS_SearchDataRecord, flag) == 357 && offsetof(IS_SearchDataRecord, x) == 360 &&
                  offsetof(IS_SearchDataRecord, category) == 368 && offsetof(IS_SearchDataRecord, areaCode) == 372 &&
                  offsetof(IS_SearchDataRecord, objectKind) == 376 && offsetof(IS_SearchDataRecord, objectId) == 380 &&
                  offsetof(IS_SearchDataRecord, searchKind) == 392 && offsetof(IS_SearchDataRecord, detail) == 396,
              "data record layout");
// Charging-station fields inside the data record (byte offsets of the record).
enum {
    IS_SEARCH_STATION_OPERATOR = 396,   // 80 bytes: operator (brand) name
    IS_SEARCH_STATION_ADDRESS = 476,    // 100 bytes
    IS_SEARCH_STATION_HOURS = 576,      // 50 bytes
    IS_SEARCH_STATION_TELEPHONE = 632,  // 50 bytes
    IS_SEARCH_STATION_FAST = 684,       // u16 fast chargers
    IS_SEARCH_STATION_SLOW = 686,       // u16 slow chargers
    IS_SEARCH_STATION_FREE = 688,       // u16 free now
    IS_SEARCH_STATION_POWER = 690,      // u16 kW of the fast chargers
    IS_SEARCH_STATION_OPEN = 692,       // u8 open all day
    IS_SEARCH_STATION_STATE = 693,      // s8 operating state: 1 in operation, 2 not yet
    IS_SEARCH_STATION_PARKING_KIND = 694,   // s8 parking: 1 paid, 2 free
    IS_SEARCH_STATION_PLUG = 695,       // s8 plug type: 0 AC 3-pin, 1 AC 7-pin, 2 DC 9-pin, 3 other
    IS_SEARCH_STATION_PRICE = 700,      // u32 price in 1/100 yuan per kWh
    IS_SEARCH_STATION_BRAND = 704,      // u32 brand code
    IS_SEARCH_STATION_PAYMENT = 708,    // 50 bytes
    IS_SEARCH_STATION_PARKING = 758,    // 30 bytes
};

// Point information (list 38); the first 384 bytes are the short form.
struct IS_SearchPointInfo {
    char name[128];
    char address[128];
    int32_t x, y;
    uint32_t areaCode;
    uint32_t objectKind;
    uint32_t objectId;
    uint16_t category;
    uint16_t reserved0;
    char areaName[80];
    uint8_t reserved1[IS_SEARCH_POINTINFO_SIZE - 360];
};
static_assert(sizeof(IS_SearchPointInfo) == 820, "820-byte point information");

typedef int (*IS_Search_ResultCallback)(int32_t request, int32_t listKind, const IS_SearchResult* result);

int IS_Search_Initialize(int32_t mode);
int IS_Search_Start(void);      // opens the map data, starts the worker tasks
int IS_Search_Stop(void);       // cancels what is queued, stops the tasks
int IS_Search_Terminate(void);
int IS_Search_RegisterResultCallback(IS_Search_ResultCallback callback, uint32_t data);

int IS_Search_CreateRequest(int32_t* handle);
int IS_Search_SetCondition(int32_t handle, const void* frame232);
int IS_Search_SetIndexList(int32_t handle, const IS_SearchIndexList* list);
int IS_Search_RunRequest(int32_t handle);
int IS_Search_StartRequest(int32_t handle);
int IS_Search_CancelRequest(int32_t handle);   // -1 for an unknown handle
int IS_Search_HasFreeTasks(int32_t count);     // 1 when at least `count` tasks are free
int IS_Search_PointInfoBegin(void);
int IS_Search_PointInfoEnd(void);

// Engine form of a keyword: full-width ASCII becomes upper-case ASCII; the rest is kept.
int IS_Search_ConvertKeyword(const void* source, void* destination, uint32_t size, uint32_t flags);
uint32_t IS_Search_ListToBits(int32_t listKind);   // 0 for a list that is never requested
int32_t IS_Search_BitsToList(uint32_t bits);       // lowest list of the bits, -1 for none

// Class records: 168 bytes {u32 code, u32 detail range m, u32 nearby range m, .., u16 code @20,
// name @22}; 104 bytes {u32 code, name @4}; 56 bytes {u16 code, name @2}.
int IS_Search_GetClassInfo16(uint16_t code, void* record168);
int IS_Search_GetClassInfo32(uint32_t code, void* record104);
int IS_Search_GetClassName16(uint16_t maskedCode, void* record56, uint16_t code, uint16_t level);
int IS_Search_CompareCode16(const void* a, const void* b);
int IS_Search_CompareCode32(const void* a, const void* b);

int IS_Search_GetAreaNames(uint32_t code, char* names3x80);   // province, city, district
int IS_Search_SetCurrentArea(uint32_t code, uint32_t* out);
int IS_Search_SetDealerMenuLevel(int32_t level, uint16_t* code);
// Dealer detail: (POI id, description size, category, picture size, description out, picture out).
int IS_Search_PassThrough(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d, uintptr_t e, uintptr_t f);

// Tests: the number of requests created and not yet answered or cancelled.
int IS_Search_Test_OpenRequests(void);
