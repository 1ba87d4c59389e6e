// The interface's user-data operations: the address book with its home entry and
// quick points, the saved place, the histories, saved routes, own safety cameras,
// blocked areas and tracks, and the interface's two stored blocks.
//
// Every operation returns 0 on success and -1 on failure (a null pointer included);
// out-parameters are written only on success. i is a record index within its list.
// Page reads fill at most 7 records (EDBS_PAGE_MAX) into the buffer and give the
// number filled. Backup files are named by a full path on the storage card; any
// other path is refused.
#pragma once

#include <cstdint>

#include "platform/edbs/EDBS.h"

// Address book.
int PIF_AddrBook_GetCount(uint32_t* count);
// count is lowered to capacity (the interface passes 7).
int PIF_AddrBook_GetPage(uint32_t first, uint32_t count, uint32_t capacity, uint32_t* filled, AddrBookEntry* buffer);
int PIF_AddrBook_GetEntry(uint32_t i, AddrBookEntry* entry);
int PIF_AddrBook_UpdateEntry(uint32_t i, const AddrBookEntry* entry);
int PIF_AddrBook_DeleteEntry(uint32_t i);
int PIF_AddrBook_DeleteAll(void);
int PIF_AddrBook_AddEntry(const AddrBookEntry* entry, EDBS_EntryId* id);
// found = 1 when an equal entry (name and position) is stored, else 0.
int PIF_AddrBook_FindEntry(const AddrBookEntry* entry, uint32_t* found);
int PIF_AddrBook_Import(const char* path);   // "AddrBook.tn"
int PIF_AddrBook_Export(const char* path);

// Home entry.
int PIF_AddrBook_AddHome(const AddrBookEntry* entry);
int PIF_AddrBook_UpdateHome(const AddrBookEntry* entry);
int PIF_AddrBook_DeleteHome(void);
int PIF_AddrBook_GetHome(AddrBookEntry* entry);
int PIF_AddrBook_HasHome(uint32_t* flag);

// Quick points, i 0..3.
int PIF_AddrBook_SetQuickPoint(uint32_t i, const AddrBookEntry* entry);
int PIF_AddrBook_UpdateQuickPoint(uint32_t i, const AddrBookEntry* entry);
int PIF_AddrBook_DeleteQuickPoint(uint32_t i);
int PIF_AddrBook_DeleteAllQuickPoints(void);
int PIF_AddrBook_GetQuickPoint(uint32_t i, AddrBookEntry* entry);
int PIF_AddrBook_GetQuickPointCount(uint32_t* count);
int PIF_AddrBook_ImportQuickPoints(const char* path);   // "QuickPoint.tn"
int PIF_AddrBook_ExportQuickPoints(const char* path);

// Saved place.
int PIF_SavedPlace_Store(const AddrBookEntry* entry);
int PIF_SavedPlace_Update(uint32_t value);
int PIF_SavedPlace_Clear(void);
int PIF_SavedPlace_Get(AddrBookEntry* entry);
int PIF_SavedPlace_Exists(uint32_t* flag);

// Start and destination histories (newest first). Adding an entry equal to a stored
// one moves it to the front.
int PIF_StartHist_Add(const HistoryEntry* entry);
int PIF_StartHist_Update(uint32_t i, const HistoryEntry* entry);
int PIF_StartHist_Delete(uint32_t i);
int PIF_StartHist_Get(uint32_t i, HistoryEntry* entry);
int PIF_StartHist_DeleteAll(void);
int PIF_StartHist_GetPage(uint32_t first, uint32_t count, uint32_t* filled, HistoryEntry* buffer);
int PIF_StartHist_GetCount(uint32_t* count);
int PIF_StartHist_Import(const char* path);   // "StartHist.tn"
int PIF_StartHist_Export(const char* path);
int PIF_DestHist_Add(const HistoryEntry* entry);
int PIF_DestHist_Update(uint32_t i, const HistoryEntry* entry);
int PIF_DestHist_Delete(uint32_t i);
int PIF_DestHist_Get(uint32_t i, HistoryEntry* entry);
int PIF_DestHist_DeleteAll(void);
int PIF_DestHist_GetPage(uint32_t first, uint32_t count, uint32_t* filled, HistoryEntry* buffer);
int PIF_DestHist_GetCount(uint32_t* count);
int PIF_DestHist_Import(const char* path);   // "DestHist.tn"
int PIF_DestHist_Export(const char* path);

// Route history (newest first) and saved routes.
int PIF_RouteHist_Add(const RouteHistEntry* entry);
int PIF_RouteHist_Update(uint32_t i, const RouteHistEntry* entry);
int PIF_RouteHist_Delete(uint32_t i);
int PIF_RouteHist_Get(uint32_t i, RouteHistEntry* entry);
int PIF_RouteHist_DeleteAll(void);
int PIF_RouteHist_GetPage(uint32_t first, uint32_t count, uint32_t* filled, RouteHistEntry* buffer);
int PIF_RouteHist_GetCount(uint32_t* count);
int PIF_RouteHist_Import(const char* path);   // "CourseHist.tn"
int PIF_RouteHist_Export(const char* path);
int PIF_SavedRoute_Add(const RouteHistEntry* entry);
int PIF_SavedRoute_Update(uint32_t i, const RouteHistEntry* entry);
int PIF_SavedRoute_Delete(uint32_t i);
int PIF_SavedRoute_Get(uint32_t i, RouteHistEntry* entry);
int PIF_SavedRoute_DeleteAll(void);
int PIF_SavedRoute_GetPage(uint32_t first, uint32_t count, uint32_t* filled, RouteHistEntry* buffer);
int PIF_SavedRoute_GetCount(uint32_t* count);

// Own safety cameras. found = 1 when a camera at the same position is stored.
int PIF_EEye_Find(const EEyeEntry* entry, uint32_t* found);
int PIF_EEye_Add(const EEyeEntry* entry);
int PIF_EEye_Update(uint32_t i, const EEyeEntry* entry);
int PIF_EEye_Delete(uint32_t i);
int PIF_EEye_DeleteAll(void);
int PIF_EEye_Get(uint32_t i, EEyeEntry* entry);
int PIF_EEye_GetPage(uint32_t first, uint32_t count, uint32_t capacity, uint32_t* filled, EEyeEntry* buffer);
int PIF_EEye_GetCount(uint32_t* count);
int PIF_EEye_Import(const char* path);   // "Eeye.tn"
int PIF_EEye_Export(const char* path);

// Blocked areas. result = 1 when an equal area is stored.
int PIF_BlockedArea_Find(const BlockedAreaEntry* entry, uint32_t* result);
// A new blocked area; id: where the list keeps it (the first word of its entry id).
int PIF_BlockedArea_Add(const BlockedAreaEntry* entry, uint32_t* id);
int PIF_BlockedArea_Update(uint32_t i, const BlockedAreaEntry* entry);
int PIF_BlockedArea_Get(uint32_t i, BlockedAreaEntry* entry);
int PIF_BlockedArea_GetPage(uint32_t first, uint32_t count, uint32_t* filled, BlockedAreaEntry* buffer);
int PIF_BlockedArea_GetCount(uint32_t* count);
int PIF_BlockedArea_Delete(uint32_t i);
int PIF_BlockedArea_DeleteAll(void);

// Tracks (newest first). The three queries give the database's value: nonzero = yes.
int PIF_Track_Add(const TrackKey* key);   // starts recording a new track
int PIF_Track_Append(const TrackKey* key);
int PIF_Track_StopRecording(void);
int32_t PIF_Track_IsRecording(void);
int32_t PIF_Track_IsFull(void);
int32_t PIF_Track_QueryState(void);
int PIF_Track_Delete(uint32_t i);
int PIF_Track_DeleteAll(void);
// Byte 1 of the record is set to i.
int PIF_Track_Get(uint32_t i, TrackRecord* record);
int PIF_Track_Update(uint32_t i, const TrackKey* key);
// The five latest tracks sorted newest first; the first n are copied (n above 5 copies
// 5, a negative n is refused).
int PIF_Track_GetSorted(TrackRecord* records, int32_t n, int32_t value);
int PIF_Track_Import(const char* path);   // "LocusHist.tn"
int PIF_Track_Export(const char* path);

// A restore of several backup files at once: each checked whole before anything is
// written, all merged together or none (EDBS_UserData_Restore gives each file's result,
// entries taken and entries left out because the list is full).
int PIF_UserData_Restore(EDBS_RestoreFile* files, uint32_t count);

// Operations addressed by a user-data kind (UDP_GetUserDataA, UDP_GetUserDataB).
int PIF_GetUserDataA(int32_t value, int32_t kind);
int PIF_GetUserDataB(int32_t* value, int32_t kind);

// The interface's blocks: UI status (52 bytes) and search state (540 bytes).
int PIF_LoadUIStatus(void* block, uint32_t size);
int PIF_SaveUIStatus(const void* block, uint32_t size);
int PIF_LoadSearchState(void* block, uint32_t size);
int PIF_SaveSearchState(const void* block, uint32_t size);
