// User-data proxy: the adapters between the interface's user-data operations and the
// engine database. Every adapter returns 0 when the database answers 0 and -1 for any
// other answer, except the three track queries, which give the database's value.
#pragma once

#include <cstdint>

#include "platform/edbs/EDBS.h"

enum { ME_SF_USERDATA_CHANGED = 295 };

// Lifecycle (service director): Start registers the data-changed callback, Stop
// unregisters it; Initialize and Finalize have nothing to do.
int UDP_Initialize(void);
int UDP_Start(void);
int UDP_Stop(void);
int UDP_Finalize(void);

// The database's data-changed notice, on the database's own thread: model event 295.
int32_t UDP_OnDataChanged(void* data);

// Lists addressed by their EDBS_List. A page read never asks for more than
// min(count, capacity, EDBS_PAGE_MAX) records.
int UDP_List_GetCount(int32_t list, uint32_t* count);
int UDP_List_GetPage(int32_t list, uint32_t first, uint32_t count, uint32_t capacity, uint32_t* filled,
                     void* buffer);
int UDP_List_Get(int32_t list, uint32_t index, void* record);
int UDP_List_Update(int32_t list, uint32_t index, const void* record);
int UDP_List_Delete(int32_t list, uint32_t index);
int UDP_List_DeleteAll(int32_t list);
int UDP_List_Add(int32_t list, const void* record, EDBS_EntryId* id);   // id may be null
int UDP_List_Find(int32_t list, const void* record, uint32_t* found);
int UDP_List_Import(int32_t list, const char* path);
int UDP_List_Export(int32_t list, const char* path);
// Several backup files restored together, all or nothing (EDBS_UserData_Restore).
int UDP_List_Restore(EDBS_RestoreFile* files, uint32_t count);

// History adds of the route plan. An entry equal to a stored one replaces it and
// becomes the newest; a failed add leaves the stored entry where it was.
int UDP_AddStartHistory(const HistoryEntry* entry);
int UDP_AddDestHistory(const HistoryEntry* entry);
int UDP_AddCourseHistory(const RouteHistEntry* entry);

// Home entry, quick points (0..3) and the saved place.
int UDP_Home_Add(const AddrBookEntry* entry);
int UDP_Home_Update(const AddrBookEntry* entry);
int UDP_Home_Delete(void);
int UDP_Home_Get(AddrBookEntry* entry);
int UDP_Home_Has(uint32_t* flag);
int UDP_QuickPoint_Set(uint32_t index, const AddrBookEntry* entry);
int UDP_QuickPoint_Update(uint32_t index, const AddrBookEntry* entry);
int UDP_QuickPoint_Delete(uint32_t index);
int UDP_QuickPoint_DeleteAll(void);
int UDP_QuickPoint_Get(uint32_t index, AddrBookEntry* entry);
int UDP_QuickPoint_GetCount(uint32_t* count);
int UDP_QuickPoint_Import(const char* path);
int UDP_QuickPoint_Export(const char* path);
int UDP_SavedPlace_Store(const AddrBookEntry* entry);
int UDP_SavedPlace_Update(uint32_t value);
int UDP_SavedPlace_Clear(void);
int UDP_SavedPlace_Get(AddrBookEntry* entry);
int UDP_SavedPlace_Exists(uint32_t* flag);

// Tracks. Key records go to the database as a zeroed copy of their 136 bytes.
void UDP_CopyTrackKey(TrackKey* out, const TrackKey* key);
int UDP_Track_Add(const TrackKey* key);
int UDP_Track_Append(const TrackKey* key);
// The vehicle's position for the recording track, taken every 25 m or more of the way.
void UDP_Track_Sample(int32_t x, int32_t y);
int UDP_Track_Update(uint32_t index, const TrackKey* key);
int UDP_Track_StopRecording(void);
int32_t UDP_Track_IsRecording(void);
int32_t UDP_Track_IsFull(void);
int32_t UDP_Track_QueryState(void);
// Copies an engine record, with byte 1 set to its position in the engine's answer.
void UDP_TrackFromEngine(TrackRecord* out, const TrackRecord* engine, uint32_t position);
int UDP_Track_Get(uint32_t index, TrackRecord* record);
// Newest first: later start time, then later end time; of two equal ones, the one
// being recorded (byte 0 = 1) first; empty records last.
int UDP_CompareTracks(const void* a, const void* b);
// The five latest tracks, sorted, the first n of them copied to records (n 0..5;
// more is taken as 5, less is refused).
int UDP_Track_GetSorted(TrackRecord* records, int32_t n, int32_t value);

// Database operations addressed by a user-data kind.
int UDP_GetUserDataA(int32_t value, int32_t kind);
int UDP_GetUserDataB(int32_t* value, int32_t kind);

// The interface's two blocks, passed through whole.
int UDP_LoadUIStatus(void* block, uint32_t size);
int UDP_SaveUIStatus(const void* block, uint32_t size);
int UDP_LoadSearchState(void* block, uint32_t size);
int UDP_SaveSearchState(const void* block, uint32_t size);
