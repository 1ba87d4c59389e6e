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
