// EDBS, the engine database service: everything kept across power cycles, in one
// SQLite file on the storage card ("navi_edbs.db"). Every write is one transaction
// and is durable when the call returns 0 (inside a write group: when the group ends).
//
// Results: 0 success; EDBS_NOT_STORED (-206) when nothing is stored (an answer, not a
// failure); any other negative value is a failure. Out-parameters are written only on
// success unless noted. All calls are thread-safe; the data-changed callbacks run on
// the database's own thread and may call EDBS again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/edbs/EDBS_Records.h"

enum {
    EDBS_OK = 0,
    EDBS_ERR_FAIL = -1,       // storage error
    EDBS_ERR_PARAM = -2,      // bad argument (null, out of range, wrong size)
    EDBS_ERR_STATE = -3,      // service not started
    EDBS_ERR_FULL = -4,       // list at its capacity
    EDBS_ERR_FILE = -5,       // backup file unreadable, refused or path not allowed
    EDBS_NOT_STORED = -206,
};

// ---- Lifecycle --------------------------------------------------------------
int EDBS_Prepare(int32_t mode);
int EDBS_StartService();   // opens (or recovers) the database on the storage card
int EDBS_Stop();
int EDBS_Finalize();
// Full path of the database file in use (tests, diagnostics).
int EDBS_GetDatabasePath(char* buffer, size_t size);
// What the last start could open: an intact database that cannot be written is
// opened read-only, never replaced; a card that holds no usable store gives none.
enum EDBS_StoreMode { EDBS_STORE_WRITABLE = 0, EDBS_STORE_READONLY = 1, EDBS_STORE_NONE = 2 };
int EDBS_GetStoreMode();

// A write group: the writes that this thread makes between Begin and End are committed
// one by one (each is seen by every reader at once) but wait for the card only once, at
// End; they are durable when End returns 0. A power cut before that may lose the last
// of them, never one before a kept one. Groups nest; writes of other threads are not
// grouped, and no lock is held between the calls, so the group may span calls that
// take other locks.
int EDBS_BeginWriteGroup();
int EDBS_EndWriteGroup();   // EDBS_ERR_STATE without a Begin

// ---- Notices ------------------------------------------------------------------
typedef int32_t (*EDBS_ChangeCallback)(void* data);
int EDBS_RegisterChangeCallback(EDBS_ChangeCallback callback, void* data);
int EDBS_UnregisterChangeCallback(EDBS_ChangeCallback callback, void* data);

// Asked by the route engine for the skipped flag of the point whose section has result (a, b).
typedef int32_t (*EDBS_SectionQueryCallback)(int32_t a, int32_t b, uint32_t* skipped);
int EDBS_RegisterSectionQuery(EDBS_SectionQueryCallback callback);
int EDBS_UnregisterSectionQuery();

// ---- Settings: one 32-bit field each --------------------------------------------
// Never-written fields answer EDBS_NOT_STORED, so callers apply their defaults; the speed
// limits of classes 1 to 3, ParallelRoadChoice and the route condition answer the values
// restore defaults writes (120, 90, 60, 1, 1).
#define EDBS_SETTING_NAMES(X) \
    X(Volume) X(Mute) X(SoundMode) X(VoiceType) X(VoiceLanguage) X(ClockFormat) X(DynamicVoice) \
    X(ParallelRoadChoice) X(SystemSettingA) X(SystemSettingB) X(TravelSettingA) X(TravelSettingB) \
    X(TravelSettingE) \
    X(GuideSwitchA1) X(GuideSwitchA2) X(GuideSwitchB1) X(GuideSwitchB2) X(GuideSwitchC1) \
    X(GuideSwitchC2) X(GuideSwitchD1) X(GuideSwitchD2) X(GuideSwitchE1) X(GuideSwitchE2) \
    X(GuideSwitchF) X(GuideSwitchG1) X(GuideSwitchG2) X(GuideSwitchH1) X(GuideSwitchH2) \
    X(GuideSwitchI1) X(GuideSwitchI2) X(GuideSwitchJ1) X(GuideSwitchJ2) X(GuideSwitchK1) \
    X(GuideSwitchK2) X(GuideSwitchL1) X(GuideSwitchL2) X(GuideSwitchM) X(GuideSwitchN1) \
    X(GuideSwitchN2) X(GuideSwitchO1) X(GuideSwitchO2) X(GuideSwitchP) X(GuideSwitchQ) \
    X(GuideSwitchR) X(GuideSwitchS) X(GuideSwitchT1) X(GuideSwitchT2) X(JunctionView) \
    X(JunctionView2) X(CameraWarning) X(GuideOption1) X(GuideOption2) X(GuideOption3) \
    X(GuideOption4) X(GuideOption5) X(GuideOption6) X(GuideOption7) X(GuideKindValue1) \
    X(GuideKindValue2) X(GuideKindValue3) X(GuideKindValue4)

#define EDBS_DECLARE_SETTING(name) \
    int EDBS_Set##name(int32_t value); \
    int EDBS_Get##name(int32_t* value);
EDBS_SETTING_NAMES(EDBS_DECLARE_SETTING)
#undef EDBS_DECLARE_SETTING

int EDBS_SetSpeedLimit(int32_t roadClass, int32_t value);   // road class 0..3
int EDBS_GetSpeedLimit(int32_t roadClass, int32_t* value);
int EDBS_SetRouteCondition(uint16_t flags);
int EDBS_GetRouteCondition(uint16_t* flags);
int EDBS_SetTravelSettingC(int32_t value);
int EDBS_GetTravelSettingC(int32_t* a, int32_t* b);   // b: second word, 0 unless the engine set it
int EDBS_SystemSettingsAction();
int EDBS_GuideSettingsAction();

// Engine flag (1 unless switched off) and engine parameters (kinds 0..3: 480, 480,
// 1800 and 1792 bytes).
int EDBS_GetEngineFlag(int32_t* flag);
int EDBS_SetEngineFlag(int32_t flag);
int EDBS_GetEngineParam(int32_t kind, void* buffer, uint32_t size);
int EDBS_SetEngineParam(int32_t kind, const void* buffer, uint32_t size);
// The map data's version text (32 bytes) the stored data was made with.
enum { EDBS_MAPDATA_VERSION_SIZE = 32 };
int EDBS_StoreMapDataVersion(const char* text, uint32_t size);
int EDBS_LoadMapDataVersion(char* text, uint32_t size);
// Search class data preparation for a class code (>= 0).
int EDBS_PrepareClassData(int32_t code);

// ---- Interface blocks and saved view records --------------------------------------
int EDBS_LoadUIStatus(void* block, uint32_t size);         // size 52
int EDBS_SaveUIStatus(const void* block, uint32_t size);
int EDBS_LoadSearchState(void* block, uint32_t size);      // size 540
int EDBS_SaveSearchState(const void* block, uint32_t size);
int EDBS_ReadViewRecord(int32_t view, void* buffer, uint32_t size);   // view 0..2, size 92
int EDBS_WriteViewRecord(int32_t view, const void* buffer, uint32_t size, int32_t flags);

// ---- User data lists ----------------------------------------------------------------
// Index 0 is the newest entry of the histories and tracks, the oldest of the others.
enum EDBS_List {
    EDBS_LIST_ADDRBOOK = 0,     // AddrBookEntry, 200, "AddrBook.tn"
    EDBS_LIST_START_HIST,       // HistoryEntry, 50 (oldest dropped), "StartHist.tn"
    EDBS_LIST_DEST_HIST,        // HistoryEntry, 50 (oldest dropped), "DestHist.tn"
    EDBS_LIST_ROUTE_HIST,       // RouteHistEntry, 10 (oldest dropped), "CourseHist.tn"
    EDBS_LIST_SAVED_ROUTE,      // RouteHistEntry, 50, no backup file
    EDBS_LIST_EEYE,             // EEyeEntry, 200, "Eeye.tn"
    EDBS_LIST_BLOCKED_AREA,     // BlockedAreaEntry, 50, no backup file
    EDBS_LIST_TRACK,            // TrackRecord, 5, "LocusHist.tn"
    EDBS_LIST_COUNT
};
struct EDBS_EntryId {
    uint32_t words[2];
};
int EDBS_UserData_RecordSize(int32_t list);   // bytes, or EDBS_ERR_PARAM
int EDBS_UserData_Capacity(int32_t list);
int EDBS_UserData_GetCount(int32_t list, uint32_t* count);
// Reads up to min(count, capacity, 7) records from index first; *filled = records written.
int EDBS_UserData_GetPage(int32_t list, uint32_t first, uint32_t count, uint32_t capacity,
                          uint32_t* filled, void* buffer);
int EDBS_UserData_Get(int32_t list, uint32_t index, void* record);
int EDBS_UserData_Update(int32_t list, uint32_t index, const void* record);
int EDBS_UserData_Delete(int32_t list, uint32_t index);
int EDBS_UserData_DeleteAll(int32_t list);
int EDBS_UserData_Add(int32_t list, const void* record, EDBS_EntryId* id);   // id may be null
// "Equal": name and position (cameras: position only; blocked areas and tracks: whole record).
// found = 1 and index set when an equal entry is stored, else found = 0.
int EDBS_UserData_Find(int32_t list, const void* record, uint32_t* found, uint32_t* index);
// Backup files: full path on the storage card. Import merges the file's entries that are
// not stored yet, up to the capacity; a bad file is refused whole.
int EDBS_UserData_Export(int32_t list, const char* path);
int EDBS_UserData_Import(int32_t list, const char* path);

// A restore of several backup files. Each file names its list (EDBS_LIST_* or the quick
// points) and gets back what came of it: result EDBS_OK, or EDBS_ERR_FILE when it cannot be
// read or is damaged (nothing of it taken); taken = entries added; leftOut = entries not
// stored yet that found no room because the list is full. Every file is read and checked
// before anything is written, and all are merged in one transaction, so that after a power
// cut the data is all as before or all restored. Returns EDBS_OK when the merge committed;
// otherwise nothing has changed and every file that was readable carries the failure.
enum { EDBS_RESTORE_QUICKPOINTS = 100 };
struct EDBS_RestoreFile {
    int32_t list;
    const char* path;
    int32_t result;
    uint32_t taken;
    uint32_t leftOut;
};
int EDBS_UserData_Restore(EDBS_RestoreFile* files, uint32_t count);
// Tests only: called with a point's name where a restore may be cut ("restore:between-kinds",
// "restore:before-commit"); null to stop.
typedef void (*EDBS_TestPointHook)(const char* point);
void EDBS_Test_SetPointHook(EDBS_TestPointHook hook);

// Home entry (AddrBookEntry).
int EDBS_Home_Add(const AddrBookEntry* entry);   // EDBS_ERR_FULL when one is stored
int EDBS_Home_Update(const AddrBookEntry* entry);
int EDBS_Home_Delete();
int EDBS_Home_Get(AddrBookEntry* entry);
int EDBS_Home_Has(uint32_t* flag);

// Quick points 0..3 (AddrBookEntry), backup file "QuickPoint.tn".
int EDBS_QuickPoint_Set(uint32_t index, const AddrBookEntry* entry);
int EDBS_QuickPoint_Update(uint32_t index, const AddrBookEntry* entry);   // must exist
int EDBS_QuickPoint_Delete(uint32_t index);
int EDBS_QuickPoint_DeleteAll();
int EDBS_QuickPoint_Get(uint32_t index, AddrBookEntry* entry);
int EDBS_QuickPoint_GetCount(uint32_t* count);
int EDBS_QuickPoint_Export(const char* path);
int EDBS_QuickPoint_Import(const char* path);

// Saved place (AddrBookEntry).
int EDBS_SavedPlace_Store(const AddrBookEntry* entry);
int EDBS_SavedPlace_Update(uint32_t value);   // sets the stored entry's word at offset 16
int EDBS_SavedPlace_Clear();
int EDBS_SavedPlace_Get(AddrBookEntry* entry);
int EDBS_SavedPlace_Exists(uint32_t* flag);

// Tracks (list EDBS_LIST_TRACK). Add starts recording a new track (start time now);
// Append moves the recording track's end time to now.
int EDBS_Track_Add(const TrackKey* key);
int EDBS_Track_Append(const TrackKey* key);
int EDBS_Track_StopRecording();
int32_t EDBS_Track_IsRecording();   // 1 or 0
int32_t EDBS_Track_IsFull();        // 1 or 0
int32_t EDBS_Track_QueryState();    // 1 recording, 0 idle
int EDBS_Track_Update(uint32_t index, const TrackKey* key);
// Reads the first n (at most 5) tracks into records; unused records are zeroed.
int EDBS_Track_ReadLatest(TrackRecord* records, int32_t n, int32_t value);
// A position of the vehicle into the recording track: its length (record bytes 24, metres)
// grows by the way from the last position, its end time moves to now and bytes 164 to 179
// hold the rectangle around its positions (min x, min y, max x, max y). EDBS_NOT_STORED
// when no track is being recorded. No data-changed notice: it comes every few seconds.
int EDBS_Track_AddPoint(int32_t x, int32_t y);
// The positions of the track at `index`, oldest first, into `points` (x, y pairs, at most
// `max`); `count` gets how many it has.
int EDBS_Track_GetPoints(uint32_t index, int32_t* points, uint32_t max, uint32_t* count);
// A number that changes with every committed change of the user data, a track's new position
// among them, and with every start of the service: a reader that kept what it read under one
// value reads again only when it has changed. Needs no started service.
uint32_t EDBS_GetUserDataSerial();

// User data by kind: A(0, kind) accepts kinds 2 and 22; kind 2 deletes every track but
// the one being recorded, kind 22 does nothing;
// B(&value, 2) gives the number of stored tracks.
int EDBS_GetUserDataA(int32_t value, int32_t kind);
int EDBS_GetUserDataB(int32_t* value, int32_t kind);

// ---- Courses ------------------------------------------------------------------------
int EDBS_CreateCourse(CourseID* id);
int EDBS_DeleteCourse(CourseID id);   // also frees the course's section results

enum { EDBS_MAX_COURSES = 64 };
struct EDBS_CourseList {
    int32_t count;
    CourseID ids[EDBS_MAX_COURSES];
};
int EDBS_GetCourseList(EDBS_CourseList* list);
int EDBS_CourseList_GetCount(const EDBS_CourseList* list, int32_t* count);
int EDBS_CourseList_GetAt(const EDBS_CourseList* list, int32_t index, CourseID* id);

int EDBS_GetCoursePoints(CourseID course, CoursePointList* list);
int EDBS_PutCoursePoint(CourseID course, int32_t index, const CoursePoint* point);   // index 0..5
// Point index (present points only; EDBS_NOT_STORED otherwise).
int EDBS_GetCoursePointInfo(CourseID course, int32_t index, CoursePoint* point);
// The end point of the section that the pair names in this course.
int EDBS_GetCoursePoint(CourseID course, const EDBS_ResultPair* pair, CoursePoint* point);

// Route point status 0 not targeted, 1 target, 2 reached (3 is kept as given).
int EDBS_UpdateCourseStatus(CourseID course, int32_t index, int32_t status);
int EDBS_SetPointArrived(CourseID course, int32_t index, int32_t flag);
int EDBS_SetPointPassed(CourseID course, int32_t index, int32_t flag);   // CoursePoint::passed
// First point 1..5 that is present, not reached and not passed.
int EDBS_GetNextCoursePoint(CourseID course, int32_t* index);
// The point with status 1.
int EDBS_GetTargetCoursePoint(CourseID course, int32_t* index);
// The target point, else the next point; EDBS_NOT_STORED when neither exists.
int EDBS_GetCourseInfo(CourseID course, int32_t* index, CoursePoint* point);
int EDBS_GetTargetRoutePoint(CourseID course, CoursePoint* point, int32_t* index);
int EDBS_ClearGuidanceState();

int EDBS_SetCalcType(CourseID course, uint32_t type);   // engine numbering 0..11
int EDBS_GetCalcType(CourseID course, uint32_t* type);
int EDBS_SetCourseCondition(CourseID course, uint32_t condition);
int EDBS_GetDestCount(CourseID course, uint32_t* count);
// A, B, D: set by the route engine (A, B: EDBS_NOT_STORED until then; D: 0). C: the number
// of present destinations. B's buffer (optional) receives size bytes, zeroed.
int EDBS_GetCourseValueA(CourseID course, uint32_t* value);
int EDBS_GetCourseValueB(CourseID course, uint32_t* value, void* buffer, uint32_t size);
int EDBS_GetCourseValueC(CourseID course, uint32_t* value);
int EDBS_GetCourseValueD(CourseID course, uint32_t* value);
int EDBS_PrepareCourse(CourseID course);
enum { EDBS_CALCINFO_STATE = 0, EDBS_CALCINFO_RESULT = 1, EDBS_CALCINFO_DETAIL = 2 };
int EDBS_GetPointCalcInfo(CourseID course, int32_t index, int32_t which, uint32_t* value);

// ---- Sections and their results ---------------------------------------------------
// Section s (0..4) ends at point s + 1, the next present point: point i (1..5) has section i - 1.
int EDBS_GetPointSection(CourseID course, int32_t index, int32_t* section, int32_t mode);
// Section info: the section number and its end point (calc state, result, detail).
int EDBS_GetSectionCalcInfo(CourseID course, int32_t sectionIndex, int32_t* section, CoursePoint* point);
int EDBS_PutSectionCalcInfo(CourseID course, int32_t section, uint32_t state, uint32_t result,
                            uint32_t detail, int32_t a, int32_t b);
int EDBS_GetMultiRouteCondition(CourseID course, EDBS_MultiRouteCondition* block);
int EDBS_GetSectionSummary(CourseID course, int32_t section, EDBS_SectionSummary* summary);
int EDBS_GetSectionResult(CourseID course, int32_t section, EDBS_ResultPair* pair);   // failure zeroes pair
int EDBS_GetSectionShape(CourseID course, int32_t section, EDBS_ResultPair* pair);    // same pair
int EDBS_GetSectionValues(CourseID course, int32_t a, int32_t b, int32_t* value);
int EDBS_GetSectionPointOfLink(CourseID course, int32_t section, SectionPointInfo* info);
// The same, for the section whose result holds the link with that link value.
int EDBS_GetSectionPointOfLinkValue(CourseID course, int32_t linkValue, SectionPointInfo* info);

// Reading a result: Open (nonzero when it exists), GetHeader, the reads, then Close.
typedef uint32_t EDBS_ResultHeader;   // 0: none
int32_t EDBS_Result_Open(const EDBS_ResultPair* pair);
int EDBS_Result_GetHeader(const EDBS_ResultPair* pair, int32_t mode, EDBS_ResultHeader* header);
int EDBS_Result_Close(const EDBS_ResultPair* pair, EDBS_ResultHeader header);
uint16_t EDBS_Result_GetCountA(EDBS_ResultHeader header);   // links, 0 for a bad header
uint16_t EDBS_Result_GetCountB(EDBS_ResultHeader header);
uint16_t EDBS_Shape_GetCount(EDBS_ResultHeader header);
int EDBS_Result_GetRecord(EDBS_ResultHeader header, uint32_t index, ResultLinkRecord* record);
int EDBS_Result_GetRecordB(EDBS_ResultHeader header, uint32_t index, ResultLinkRecord* record);
int EDBS_Shape_GetRecord(EDBS_ResultHeader header, uint32_t index, ShapeRecord* record);
int EDBS_Result_GetLinkValue(EDBS_ResultHeader header, uint32_t link, int32_t* value);
int EDBS_Result_GetValueA(EDBS_ResultHeader header, uint32_t index, int32_t* value);
int EDBS_Result_GetValueB(EDBS_ResultHeader header, uint32_t index, int32_t* value);
int EDBS_Result_GetStartIndex(EDBS_ResultHeader header, uint32_t* index);
int EDBS_Result_GetRect(EDBS_ResultHeader header, EDBS_Rect* rect);
int EDBS_Result_GetRectAhead(EDBS_ResultHeader header, EDBS_Rect* rect);

// ---- Course backup -------------------------------------------------------------------
// A fresh store answers EDBS_NOT_STORED with an all-zero list whose course is -1.
int EDBS_GetBackupCourse(CoursePointList* list);
int EDBS_PutBackupCourse(const CoursePointList* list);
int EDBS_GetSFBackupInfo(void* buffer, uint32_t size);   // size 1..64
int EDBS_PutSFBackupInfo(const void* buffer, uint32_t size, int32_t flags);

// ---- Destination information (indexes 0..4) --------------------------------------------
// Fills records[0..count) for indexes first..first+count-1 (absent ones zeroed);
// *stored = how many of them are stored.
int EDBS_GetDestInfos(uint32_t first, uint32_t count, EDBS_DestInfo* records, uint32_t* stored);
int EDBS_ClearDestInfos();
int EDBS_PutDestInfo(uint32_t index, const EDBS_DestInfo* record);

// ---- Route engine write side ------------------------------------------------------------
// What a section's calculation produced. Arrays may be null when their count is 0;
// linkValues has countA entries.
struct EDBS_SectionResultData {
    const ResultLinkRecord* linksA;
    uint16_t countA;
    const ResultLinkRecord* linksB;
    uint16_t countB;
    const int32_t* linkValues;
    const int32_t* valuesA;
    uint16_t valueCountA;
    const int32_t* valuesB;
    uint16_t valueCountB;
    const ShapeRecord* shapes;
    uint16_t shapeCount;
    uint32_t startIndex;
    EDBS_Rect rect;
    EDBS_Rect rectAhead;
    EDBS_SectionSummary summary;
    SectionPointInfo pointInfo;
    int32_t sectionValue;   // what EDBS_GetSectionValues answers for the pair
};
// Stores a new result and names it in pair slot `slot` (0..4: a section, or an alternative
// of a multi-route course); the slot's previous result is freed. pair may be null.
int EDBS_Engine_PutSectionResult(CourseID course, int32_t slot, const EDBS_SectionResultData* data,
                                 EDBS_ResultPair* pair);
// Sets the calc state, result and detail of point index (1..5).
int EDBS_Engine_SetPointCalcInfo(CourseID course, int32_t index, uint32_t state, uint32_t result,
                                 uint32_t detail);
int EDBS_Engine_SetMultiRouteCondition(CourseID course, const EDBS_MultiRouteCondition* block);
int EDBS_Engine_SetCourseValues(CourseID course, uint32_t a, uint32_t b, uint32_t d);
// Copies every section result and calc info from one course to another (take-over).
int EDBS_Engine_CopyResults(CourseID from, CourseID to);
// Asks the registered section query (never under a database lock); EDBS_NOT_STORED when none.
int EDBS_Engine_QuerySectionSkipped(int32_t a, int32_t b, uint32_t* skipped);
