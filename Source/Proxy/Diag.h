// Diagnosis interface: the map-matching engine's positioning state and travel
// counter, coordinate conversion, and the switches of the engine's recording and
// data log together with the road data service's data log. Every operation is a
// forward to the map-matching proxy or to the guidance information's road-data
// switches; none keeps state or takes a lock.
#pragma once

#include <cstdint>

#include "platform/engines/MM.h"

int PIF_DIAG_StartRecord(void);
int PIF_DIAG_StopRecord(void);
// state: 0x31, 0x32 or 0x33; record: coordinate pair and three u16; bytes: three bytes.
int PIF_DIAG_GetMatchedPosition(uint32_t* state, MM_PositionRecord* record, uint8_t* bytes3);
// The engine's counter divided by 100 (also when the query failed); the engine's result.
int PIF_DIAG_GetTravelCounter(uint32_t* value);
int PIF_DIAG_StartDataLog(uint32_t first, uint32_t second);
int PIF_DIAG_DataLogOn(void);
int PIF_DIAG_DataLogOff(void);
// pair: x, y in tenths of the map unit, rewritten in place; the engine's result.
int PIF_DIAG_TransformPoint(int32_t* pair, int32_t value);
int PIF_DIAG_GetShortRecord(uint8_t* record7, int32_t a, int32_t b);
int PIF_DIAG_Nop(void);
uint8_t PIF_DIAG_GetTPDValueA(void);
uint8_t PIF_DIAG_GetTPDValueB(void);

// The map-matching engine's diagnosis reads (platform/engines/MM.h, MM_Diag_*) through the
// map-matching proxy: four words at `values`, 0, or -1 with the assertion trace. The last fix
// needs its quality out; the fix counts, the matched road and the heading refuse a null
// `values` before asking; the channels and the engine state take the values array alone.
int PIF_DIAG_GetLastFix(int32_t* values, uint32_t* quality, int32_t a, int32_t b);
int PIF_DIAG_GetFixCounts(int32_t* values, int32_t a, int32_t b, int32_t c);
int PIF_DIAG_GetMatchedRoad(int32_t* values, int32_t a, int32_t b, int32_t c);
int PIF_DIAG_GetHeading(int32_t* values, int32_t a, int32_t b, int32_t c);
int PIF_DIAG_GetSimulator(int32_t* values, int32_t a, int32_t b, int32_t c);
int PIF_DIAG_GetRealPosition(int32_t* values, int32_t a, int32_t b, int32_t c);
int PIF_DIAG_GetKeptPosition(int32_t* values, int32_t a, int32_t b, int32_t c);
int PIF_DIAG_GetLogs(int32_t* values, int32_t a, int32_t b, int32_t c);
int PIF_DIAG_GetClock(int32_t* values, int32_t a, int32_t b, int32_t c);
int PIF_DIAG_GetChannels(int32_t* values);
int PIF_DIAG_GetEngineState(int32_t* values);
// The engine's diagnosis command (MM_DIAG_*): the proxy's 0 / -1.
int PIF_DIAG_Command(int32_t command, int32_t a, int32_t b, int32_t c);
// Pass-throughs to further map-matching operations: the engine's result unchanged.
int PIF_DIAG_GetSpeedValue(int32_t channel, int16_t* value);
int PIF_DIAG_EngineReset(void);
int PIF_DIAG_SetTripCounting(int32_t on);
int PIF_DIAG_GetTripValues(int32_t* values4);
int PIF_DIAG_GetParallelRoads(int32_t* values2);
