// The interface's user-data operations: each one traces, refuses bad arguments and
// calls its adapter of the user-data proxy. The operations are generated from the
// tables below, one row each.
#include "Source/Proxy/UserData.h"

#include "Source/ISProxy/UserDataProxy.h"
#include "Source/Library/SF_Assert.h"
#include "Source/Proxy/SF_ProxyThread.h"

namespace {
// The number for an operation is this base plus __COUNTER__, which grows by one with each PIF_OP
// that is expanded. If no included header uses the counter, PIF_AddrBook_GetCount gets 0x11400 and
// PIF_AddrBook_GetPage 0x11401. The numbers therefore follow the order of the rows: a row
// inserted, removed or moved renumbers the operations after it, and older traces no longer match.
// __LINE__ would not serve, since one row of PIF_HISTORY_LIST or PIF_BACKUP_FILE expands to
// several operations on the same line.
const uint32_t kTraceBase = 0x11400;   // trace numbers of this file: base + row
}

// An operation that refuses invalid arguments with -1 (after `onInvalid`) and gives
// its adapter's result otherwise.
#define PIF_OP(ret, name, params, valid, onInvalid, call) \
    ret name params {                                     \
        const uint32_t traceNo = kTraceBase + __COUNTER__; \
        SF_TraceIn(traceNo);                              \
        ret rc = -1;                                      \
        if (valid)                                        \
            rc = (call);                                  \
        else                                              \
            onInvalid;                                    \
        SF_TraceOut(traceNo);                             \
        return rc;                                        \
    }

// For onInvalid: a statement that does nothing, so a refusal gives -1 and leaves only the in and
// out trace marks. PIF_OP puts the semicolon after it, so a replacement must also be valid as a
// single statement there.
#define PLAIN (void)0
// For onInvalid where a bad argument must also be reported. In PIF_HISTORY_LIST it reaches Add,
// Update, Get and GetCount only: Delete and DeleteAll have no argument to refuse, and GetPage is
// fixed to PLAIN.
#define ASSERTED SF_ASSERT_FAIL()

// The list operations, by signature.
#define PIF_COUNT(name, list, check) \
    PIF_OP(int, name, (uint32_t* count), count, check, UDP_List_GetCount(list, count))
// These operations have no capacity parameter, so EDBS_PAGE_MAX takes its place: a request for 20
// records fills at most 7, and the caller goes on from first + filled. Both pointers are needed
// even when count is 0. The range of first is not tested here but left to UDP_List_GetPage.
#define PIF_PAGE(name, list, T)                                                             \
    PIF_OP(int, name, (uint32_t first, uint32_t count, uint32_t* filled, T* buffer), filled && buffer, PLAIN, \
           UDP_List_GetPage(list, first, count, EDBS_PAGE_MAX, filled, buffer))
// Here the caller states how many records, not bytes, its buffer can take. With count 10 and
// capacity 7 at most 7 are asked for, so capacity must never be larger than the real buffer.
#define PIF_PAGE_CAP(name, list, T)                                                                         \
    PIF_OP(int, name, (uint32_t first, uint32_t count, uint32_t capacity, uint32_t* filled, T* buffer),      \
           filled && buffer, PLAIN, UDP_List_GetPage(list, first, count, capacity, filled, buffer))
// Only the pointer is tested. The index goes on unchanged, so an index past the end of the list is
// answered by UDP_List_Get, and its result is returned.
#define PIF_GET(name, list, T, check) \
    PIF_OP(int, name, (uint32_t i, T* entry), entry, check, UDP_List_Get(list, i, entry))
// The index names a position, not a lasting record. In the lists kept newest first, adding an
// entry shifts positions, so an index read before an add may name a different record afterwards
// and the update would overwrite that one.
#define PIF_UPDATE(name, list, T, check) \
    PIF_OP(int, name, (uint32_t i, const T* entry), entry, check, UDP_List_Update(list, i, entry))
// With the condition fixed to true the refusing branch is never taken; PLAIN just fills the
// macro's argument, and the result is the adapter's.
#define PIF_DELETE(name, list) PIF_OP(int, name, (uint32_t i), true, PLAIN, UDP_List_Delete(list, i))
#define PIF_DELETE_ALL(name, list) PIF_OP(int, name, (void), true, PLAIN, UDP_List_DeleteAll(list))
// The return value and the answer are separate: 0 with *found = 0 means that the search worked and
// no equal entry is stored, while -1 says nothing about the list.
#define PIF_FIND(name, list, T) \
    PIF_OP(int, name, (const T* entry, uint32_t* found), entry && found, PLAIN, UDP_List_Find(list, entry, found))
// Only a null path is refused at this level. The rule that the path must be a full one on the
// storage card is applied below, so a wrong path also comes back as a failure of UDP_List_Import.
#define PIF_IMPORT(name, list) PIF_OP(int, name, (const char* path), path, PLAIN, UDP_List_Import(list, path))
#define PIF_EXPORT(name, list) PIF_OP(int, name, (const char* path), path, PLAIN, UDP_List_Export(list, path))
// P is pasted into both names: AddrBook gives PIF_AddrBook_Import and PIF_AddrBook_Export. It must
// match the names declared in the header letter for letter, or the declared functions stay
// undefined at link time.
#define PIF_BACKUP_FILE(P, list) PIF_IMPORT(PIF_##P##_Import, list) PIF_EXPORT(PIF_##P##_Export, list)

// ---- Address book ------------------------------------------------------------------------
PIF_COUNT(PIF_AddrBook_GetCount, EDBS_LIST_ADDRBOOK, PLAIN)
PIF_PAGE_CAP(PIF_AddrBook_GetPage, EDBS_LIST_ADDRBOOK, AddrBookEntry)
PIF_GET(PIF_AddrBook_GetEntry, EDBS_LIST_ADDRBOOK, AddrBookEntry, PLAIN)
PIF_UPDATE(PIF_AddrBook_UpdateEntry, EDBS_LIST_ADDRBOOK, AddrBookEntry, PLAIN)
PIF_DELETE(PIF_AddrBook_DeleteEntry, EDBS_LIST_ADDRBOOK)
PIF_DELETE_ALL(PIF_AddrBook_DeleteAll, EDBS_LIST_ADDRBOOK)
PIF_OP(int, PIF_AddrBook_AddEntry, (const AddrBookEntry* entry, EDBS_EntryId* id), entry && id, PLAIN,
       UDP_List_Add(EDBS_LIST_ADDRBOOK, entry, id))
PIF_FIND(PIF_AddrBook_FindEntry, EDBS_LIST_ADDRBOOK, AddrBookEntry)
PIF_BACKUP_FILE(AddrBook, EDBS_LIST_ADDRBOOK)

// ---- Home entry, quick points, saved place ---------------------------------------------------
PIF_OP(int, PIF_AddrBook_AddHome, (const AddrBookEntry* entry), entry, PLAIN, UDP_Home_Add(entry))
PIF_OP(int, PIF_AddrBook_UpdateHome, (const AddrBookEntry* entry), entry, PLAIN, UDP_Home_Update(entry))
PIF_OP(int, PIF_AddrBook_DeleteHome, (void), true, PLAIN, UDP_Home_Delete())
PIF_OP(int, PIF_AddrBook_GetHome, (AddrBookEntry* entry), entry, PLAIN, UDP_Home_Get(entry))
PIF_OP(int, PIF_AddrBook_HasHome, (uint32_t* flag), flag, PLAIN, UDP_Home_Has(flag))
PIF_OP(int, PIF_AddrBook_SetQuickPoint, (uint32_t i, const AddrBookEntry* entry), entry, PLAIN,
       UDP_QuickPoint_Set(i, entry))
PIF_OP(int, PIF_AddrBook_UpdateQuickPoint, (uint32_t i, const AddrBookEntry* entry), entry, PLAIN,
       UDP_QuickPoint_Update(i, entry))
PIF_OP(int, PIF_AddrBook_DeleteQuickPoint, (uint32_t i), true, PLAIN, UDP_QuickPoint_Delete(i))
PIF_OP(int, PIF_AddrBook_DeleteAllQuickPoints, (void), true, PLAIN, UDP_QuickPoint_DeleteAll())
PIF_OP(int, PIF_AddrBook_GetQuickPoint, (uint32_t i, AddrBookEntry* entry), entry, PLAIN, UDP_QuickPoint_Get(i, entry))
PIF_OP(int, PIF_AddrBook_GetQuickPointCount, (uint32_t* count), count, PLAIN, UDP_QuickPoint_GetCount(count))
PIF_OP(int, PIF_AddrBook_ImportQuickPoints, (const char* path), path, PLAIN, UDP_QuickPoint_Import(path))
PIF_OP(int, PIF_AddrBook_ExportQuickPoints, (const char* path), path, PLAIN, UDP_QuickPoint_Export(path))
PIF_OP(int, PIF_SavedPlace_Store, (const AddrBookEntry* entry), entry, PLAIN, UDP_SavedPlace_Store(entry))
PIF_OP(int, PIF_SavedPlace_Update, (uint32_t value), true, PLAIN, UDP_SavedPlace_Update(value))
PIF_OP(int, PIF_SavedPlace_Clear, (void), true, PLAIN, UDP_SavedPlace_Clear())
PIF_OP(int, PIF_SavedPlace_Get, (AddrBookEntry* entry), entry, PLAIN, UDP_SavedPlace_Get(entry))
PIF_OP(int, PIF_SavedPlace_Exists, (uint32_t* flag), flag, PLAIN, UDP_SavedPlace_Exists(flag))

// ---- Histories, route history and saved routes ------------------------------------------------
// The four lists share their operation names; P is the name's list part.
#define PIF_HISTORY_LIST(P, list, T, check, add)                                   \
    PIF_OP(int, PIF_##P##_Add, (const T* entry), entry, check, add(entry))       \
    PIF_UPDATE(PIF_##P##_Update, list, T, check)                                   \
    PIF_DELETE(PIF_##P##_Delete, list)                                             \
    PIF_GET(PIF_##P##_Get, list, T, check)                                         \
    PIF_DELETE_ALL(PIF_##P##_DeleteAll, list)                                      \
    PIF_PAGE(PIF_##P##_GetPage, list, T)                                           \
    PIF_COUNT(PIF_##P##_GetCount, list, check)

namespace {
// PIF_HISTORY_LIST calls its add argument with the entry alone, while UDP_List_Add also wants a
// list and a place for the id. This wrapper supplies both; the null id means that the caller is
// not told the new entry's id.
int pif_AddSavedRoute(const RouteHistEntry* entry) { return UDP_List_Add(EDBS_LIST_SAVED_ROUTE, entry, nullptr); }

// The caller has room for one word of the two-word entry id.
int pif_AddBlockedArea(const BlockedAreaEntry* entry, uint32_t* id) {
    // The list is handed a complete id to fill. Passing the caller's pointer on instead would let
    // the second word be written past the caller's variable.
    EDBS_EntryId full{};
    const int rc = UDP_List_Add(EDBS_LIST_BLOCKED_AREA, entry, &full);
    // Written only after a successful add, which keeps the header's rule for out-parameters: after
    // a failure *id still holds what the caller had put there.
    if (rc == 0) *id = full.words[0];
    return rc;
}
}  // namespace

// This one row defines seven functions, from PIF_StartHist_Add to PIF_StartHist_GetCount. Adding
// goes through the history's own adapter instead of UDP_List_Add, because an entry equal to a
// stored one has to move to the front; the other six work on the list directly.
PIF_HISTORY_LIST(StartHist, EDBS_LIST_START_HIST, HistoryEntry, PLAIN, UDP_AddStartHistory)
PIF_BACKUP_FILE(StartHist, EDBS_LIST_START_HIST)
PIF_HISTORY_LIST(DestHist, EDBS_LIST_DEST_HIST, HistoryEntry, PLAIN, UDP_AddDestHistory)
PIF_BACKUP_FILE(DestHist, EDBS_LIST_DEST_HIST)
// A null route record is also traced.
PIF_HISTORY_LIST(RouteHist, EDBS_LIST_ROUTE_HIST, RouteHistEntry, ASSERTED, UDP_AddCourseHistory)
PIF_BACKUP_FILE(RouteHist, EDBS_LIST_ROUTE_HIST)
PIF_HISTORY_LIST(SavedRoute, EDBS_LIST_SAVED_ROUTE, RouteHistEntry, ASSERTED, pif_AddSavedRoute)

// ---- Own safety cameras ----------------------------------------------------------------------
PIF_FIND(PIF_EEye_Find, EDBS_LIST_EEYE, EEyeEntry)
PIF_OP(int, PIF_EEye_Add, (const EEyeEntry* entry), entry, PLAIN, UDP_List_Add(EDBS_LIST_EEYE, entry, nullptr))
PIF_UPDATE(PIF_EEye_Update, EDBS_LIST_EEYE, EEyeEntry, PLAIN)
PIF_DELETE(PIF_EEye_Delete, EDBS_LIST_EEYE)
PIF_DELETE_ALL(PIF_EEye_DeleteAll, EDBS_LIST_EEYE)
PIF_GET(PIF_EEye_Get, EDBS_LIST_EEYE, EEyeEntry, PLAIN)
PIF_PAGE_CAP(PIF_EEye_GetPage, EDBS_LIST_EEYE, EEyeEntry)
PIF_COUNT(PIF_EEye_GetCount, EDBS_LIST_EEYE, PLAIN)
PIF_BACKUP_FILE(EEye, EDBS_LIST_EEYE)

// ---- Blocked areas ---------------------------------------------------------------------------
PIF_FIND(PIF_BlockedArea_Find, EDBS_LIST_BLOCKED_AREA, BlockedAreaEntry)
PIF_OP(int, PIF_BlockedArea_Add, (const BlockedAreaEntry* entry, uint32_t* id), entry && id, PLAIN,
       pif_AddBlockedArea(entry, id))
PIF_UPDATE(PIF_BlockedArea_Update, EDBS_LIST_BLOCKED_AREA, BlockedAreaEntry, PLAIN)
PIF_GET(PIF_BlockedArea_Get, EDBS_LIST_BLOCKED_AREA, BlockedAreaEntry, PLAIN)
PIF_PAGE(PIF_BlockedArea_GetPage, EDBS_LIST_BLOCKED_AREA, BlockedAreaEntry)
PIF_COUNT(PIF_BlockedArea_GetCount, EDBS_LIST_BLOCKED_AREA, PLAIN)
PIF_DELETE(PIF_BlockedArea_Delete, EDBS_LIST_BLOCKED_AREA)
PIF_DELETE_ALL(PIF_BlockedArea_DeleteAll, EDBS_LIST_BLOCKED_AREA)

// ---- Tracks ----------------------------------------------------------------------------------
PIF_OP(int, PIF_Track_Add, (const TrackKey* key), key, PLAIN, UDP_Track_Add(key))
PIF_OP(int, PIF_Track_Append, (const TrackKey* key), key, PLAIN, UDP_Track_Append(key))
PIF_OP(int, PIF_Track_StopRecording, (void), true, PLAIN, UDP_Track_StopRecording())
PIF_OP(int32_t, PIF_Track_IsRecording, (void), true, PLAIN, UDP_Track_IsRecording())
PIF_OP(int32_t, PIF_Track_IsFull, (void), true, PLAIN, UDP_Track_IsFull())
PIF_OP(int32_t, PIF_Track_QueryState, (void), true, PLAIN, UDP_Track_QueryState())
PIF_DELETE(PIF_Track_Delete, EDBS_LIST_TRACK)
PIF_DELETE_ALL(PIF_Track_DeleteAll, EDBS_LIST_TRACK)
PIF_OP(int, PIF_Track_Get, (uint32_t i, TrackRecord* record), record, PLAIN, UDP_Track_Get(i, record))
PIF_OP(int, PIF_Track_Update, (uint32_t i, const TrackKey* key), key, PLAIN, UDP_Track_Update(i, key))
PIF_OP(int, PIF_Track_GetSorted, (TrackRecord* records, int32_t n, int32_t value), records && n >= 0, PLAIN,
       UDP_Track_GetSorted(records, n, value))
PIF_BACKUP_FILE(Track, EDBS_LIST_TRACK)

// ---- By kind, and the interface's blocks --------------------------------------------------------
PIF_OP(int, PIF_GetUserDataA, (int32_t value, int32_t kind), true, PLAIN, UDP_GetUserDataA(value, kind))
PIF_OP(int, PIF_GetUserDataB, (int32_t* value, int32_t kind), value, PLAIN, UDP_GetUserDataB(value, kind))
PIF_OP(int, PIF_LoadUIStatus, (void* block, uint32_t size), block, PLAIN, UDP_LoadUIStatus(block, size))
PIF_OP(int, PIF_SaveUIStatus, (const void* block, uint32_t size), block, PLAIN, UDP_SaveUIStatus(block, size))
PIF_OP(int, PIF_LoadSearchState, (void* block, uint32_t size), block, PLAIN, UDP_LoadSearchState(block, size))
PIF_OP(int, PIF_SaveSearchState, (const void* block, uint32_t size), block, PLAIN, UDP_SaveSearchState(block, size))
PIF_OP(int, PIF_UserData_Restore, (EDBS_RestoreFile* files, uint32_t count), files || count == 0, PLAIN,
       UDP_List_Restore(files, count))
