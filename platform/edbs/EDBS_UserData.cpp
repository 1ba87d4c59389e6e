// The driver's lists, the home entry, quick points, the saved place and tracks.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/edbs/EDBS_Internal.h"
#include "platform/vkl/VKL.h"

using namespace edbs;

namespace {

// Stores fixed-size binary records as blobs in SQLite tables and reaches them either by position
// in a list or by a fixed slot key. A list number picks a row of kLists, whose table name, sort
// order, capacity and equality rule drive the shared count, page, insert and search code. Callers
// pass indexes, which KeyAt turns into row keys inside the same call. Writes run inside
// Transaction, mostly through Change, which sends the notice after success. Restoring reads and
// checks its files first and then merges them in one transaction, while track recording keeps its
// state in the stored record's flag byte.
enum Equality { EQ_ADDRBOOK, EQ_HISTORY, EQ_ROUTE, EQ_POSITION, EQ_WHOLE };

// One row describes one list, so the generic functions need no code of their own for a list. Only
// record checking and the handling of restored tracks look at the list number itself.
struct ListInfo {
    const char* table;
    // Exact byte length of a stored record. Readers reject a blob of another length before copying
    // it, so changing one of these structs makes the rows already stored unreadable.
    uint32_t size;
    uint32_t capacity;
    // Turns the index order round: with keys 3, 5 and 9, index 0 is key 9 when this is true and
    // key 3 when it is false.
    bool newestFirst;
    bool dropOldest;   // a full list forgets its oldest entry instead of refusing
    Equality equality;
};

// Indexed directly by list number, so the order of the rows must match the EDBS_LIST_ constants.
// The same number is written to backup files as their kind, so moving a row would also change
// which files a list accepts.
const ListInfo kLists[EDBS_LIST_COUNT] = {
    {"addrbook", sizeof(AddrBookEntry), 200, false, false, EQ_ADDRBOOK},
    {"start_hist", sizeof(HistoryEntry), 50, true, true, EQ_HISTORY},
    {"dest_hist", sizeof(HistoryEntry), 50, true, true, EQ_HISTORY},
    {"route_hist", sizeof(RouteHistEntry), 10, true, true, EQ_ROUTE},
    {"saved_route", sizeof(RouteHistEntry), 50, false, false, EQ_ROUTE},
    {"eeye", sizeof(EEyeEntry), 200, false, false, EQ_POSITION},
    {"blocked_area", sizeof(BlockedAreaEntry), 50, false, false, EQ_WHOLE},
    {"track", sizeof(TrackRecord), 5, true, false, EQ_WHOLE},
};

// Backup file kinds; the quick points have their own.
const uint32_t kQuickPointFileKind = 100;

// Range check for list numbers coming from callers; null means there is no such list. Code that
// indexes kLists directly relies on this check having been made earlier, or on a constant.
const ListInfo* Info(int32_t list) { return list >= 0 && list < EDBS_LIST_COUNT ? &kLists[list] : nullptr; }

// Compares up to the terminator or 128 characters, so leftover bytes behind a short name do not
// make two entries differ.
bool SameName(const char* a, const char* b) { return strncmp(a, b, 128) == 0; }

// Decides what counts as the same entry for Find and for restoring. Both records must be of the
// list's own type, because the pointers are cast by the equality rule alone.
bool Equal(const ListInfo& info, const void* a, const void* b) {
    switch (info.equality) {
    case EQ_ADDRBOOK: {
        const AddrBookEntry* x = static_cast<const AddrBookEntry*>(a);
        const AddrBookEntry* y = static_cast<const AddrBookEntry*>(b);
        return x->x == y->x && x->y == y->y && SameName(x->name, y->name);
    }
    case EQ_HISTORY: {
        const HistoryEntry* x = static_cast<const HistoryEntry*>(a);
        const HistoryEntry* y = static_cast<const HistoryEntry*>(b);
        return x->values[0] == y->values[0] && x->values[1] == y->values[1] && SameName(x->name, y->name);
    }
    case EQ_ROUTE: {
        const RouteHistEntry* x = static_cast<const RouteHistEntry*>(a);
        const RouteHistEntry* y = static_cast<const RouteHistEntry*>(b);
        if (!SameName(x->name, y->name)) return false;
        // Only the two position values of each point are compared. Two routes with the same name
        // and positions are equal even when the names of their points differ.
        for (int i = 0; i < 6; ++i)
            if (x->points[i].values[0] != y->points[i].values[0] || x->points[i].values[1] != y->points[i].values[1])
                return false;
        return true;
    }
    case EQ_POSITION: {
        const EEyeEntry* x = static_cast<const EEyeEntry*>(a);
        const EEyeEntry* y = static_cast<const EEyeEntry*>(b);
        return x->x == y->x && x->y == y->y;
    }
    case EQ_WHOLE:
        break;
    }
    // Every byte counts here, including padding and unused text behind a terminator, so callers
    // should clear a record before filling it if they want to find it again.
    return memcmp(a, b, info.size) == 0;
}

// A record read from a backup file is taken only when its texts end inside their
// fields and its positions lie on the earth: the file comes from a removable card.
bool Terminated(const char* text, size_t size) { return memchr(text, '\0', size) != nullptr; }

// The limits are degrees times 3600 times 2560: 180 degrees gives 1,658,880,000 and 90 degrees
// gives 829,440,000. Both fit in 32 bits, and the limits themselves are accepted.
bool OnEarth(int32_t x, int32_t y) {
    const int64_t maxLon = 180LL * 3600 * 2560, maxLat = 90LL * 3600 * 2560;
    return x >= -maxLon && x <= maxLon && y >= -maxLat && y <= maxLat;
}

// Both coordinate pairs must pass. A pair left at zero does, so an entry without a second position
// is not rejected for it.
bool SaneAddrBook(const AddrBookEntry& e) {
    return Terminated(e.name, sizeof e.name) && Terminated(e.text2, sizeof e.text2) &&
           Terminated(e.phone, sizeof e.phone) && OnEarth(e.x, e.y) && OnEarth(e.x2, e.y2);
}

bool SaneHistory(const HistoryEntry& e) {
    return Terminated(e.name, sizeof e.name) && Terminated(e.text2, sizeof e.text2) && OnEarth(e.values[0], e.values[1]);
}

// The record must have the full size of the list's type, since it is cast by list number.
// MergeList calls this for each record, so one bad entry is skipped without losing the rest of the
// file.
bool SaneRecord(int32_t list, const void* record) {
    switch (list) {
    case EDBS_LIST_ADDRBOOK: return SaneAddrBook(*static_cast<const AddrBookEntry*>(record));
    case EDBS_LIST_START_HIST:
    case EDBS_LIST_DEST_HIST: return SaneHistory(*static_cast<const HistoryEntry*>(record));
    case EDBS_LIST_ROUTE_HIST:
    case EDBS_LIST_SAVED_ROUTE: {
        const RouteHistEntry* e = static_cast<const RouteHistEntry*>(record);
        if (!Terminated(e->name, sizeof e->name)) return false;
        // A route is accepted or rejected as a whole: one bad point, even an unused one with an
        // unterminated text, rejects it.
        for (const HistoryEntry& point : e->points)
            if (!SaneHistory(point)) return false;
        return true;
    }
    case EDBS_LIST_EEYE: {
        const EEyeEntry* e = static_cast<const EEyeEntry*>(record);
        return Terminated(e->name, sizeof e->name) && Terminated(e->text2, sizeof e->text2) && OnEarth(e->x, e->y);
    }
    case EDBS_LIST_TRACK: {
        const TrackRecord* e = static_cast<const TrackRecord*>(record);
        return Terminated(e->name, sizeof e->name);
    }
    default: return true;
    }
}

// SQLite cannot bind a table name or a sort direction, so both are printed into the text. The name
// comes from kLists and not from a caller; values still go through bound parameters. A format with
// a single %s just ignores the direction argument.
std::string Sql(const char* format, const ListInfo& info) {
    char sql[200];
    snprintf(sql, sizeof sql, format, info.table, info.newestFirst ? "DESC" : "ASC");
    return sql;
}

// Every stored record in index order, with its key.
int LoadAll(const ListInfo& info, std::vector<int64_t>* keys, std::vector<uint8_t>* data) {
    std::string sql = Sql("SELECT k, data FROM %s ORDER BY k %s", info);
    Stmt st(sql.c_str());
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
        // Callers find record i at byte i times size, so a single row of another length would
        // shift all that follow. The load fails instead.
        if (static_cast<uint32_t>(st.ColBytes(1)) != info.size) return EDBS_ERR_FAIL;
        keys->push_back(st.ColInt(0));
        const uint8_t* p = static_cast<const uint8_t*>(st.ColBlob(1));
        // The bytes are copied now because SQLite's blob pointer is valid only until the next
        // step.
        data->insert(data->end(), p, p + info.size);
    }
    return rc == SQLITE_DONE ? EDBS_OK : EDBS_ERR_FAIL;
}

int Count(const ListInfo& info, uint32_t* count) {
    std::string sql = Sql("SELECT COUNT(*) FROM %s", info);
    Stmt st(sql.c_str());
    // COUNT(*) gives one row even for an empty table, so anything but a row is an error.
    if (st.Step() != SQLITE_ROW) return EDBS_ERR_FAIL;
    *count = static_cast<uint32_t>(st.ColInt(0));
    return EDBS_OK;
}

// Key of the record at an index; EDBS_NOT_STORED past the end.
int KeyAt(const ListInfo& info, uint32_t index, int64_t* key) {
    // An index is only a rank in the current order and shifts when entries are added or deleted.
    // It must therefore be turned into a key inside the same locked call that uses it.
    std::string sql = Sql("SELECT k FROM %s ORDER BY k %s LIMIT 1 OFFSET ?1", info);
    Stmt st(sql.c_str());
    int rc = st.Int(1, index).Step();
    if (rc == SQLITE_DONE) return EDBS_NOT_STORED;
    if (rc != SQLITE_ROW) return EDBS_ERR_FAIL;
    *key = st.ColInt(0);
    return EDBS_OK;
}

// Must run inside a transaction, because on a full history it first deletes a row and then inserts
// one. At 50 entries the 51st pushes out the oldest, whereas a full address book returns
// EDBS_ERR_FULL and stays as it was.
int Insert(const ListInfo& info, const void* record, int64_t* key) {
    uint32_t n = 0;
    if (Count(info, &n) != EDBS_OK) return EDBS_ERR_FAIL;
    if (n >= info.capacity) {
        if (!info.dropOldest) return EDBS_ERR_FULL;
        // New rows are taken to get higher keys than old ones, so the lowest key marks the oldest
        // entry. An update keeps the key and therefore does not make an entry younger.
        std::string sql = std::string("DELETE FROM ") + info.table + " WHERE k=(SELECT MIN(k) FROM " + info.table + ")";
        if (Stmt(sql.c_str()).Exec() != EDBS_OK) return EDBS_ERR_FAIL;
    }
    std::string sql = Sql("INSERT INTO %s(data) VALUES(?1)", info);
    if (Stmt(sql.c_str()).Blob(1, record, info.size).Exec() != EDBS_OK) return EDBS_ERR_FAIL;
    // SQLite keeps this value per connection, so it has to be read before another insert runs. It
    // equals k only as long as k is the table's rowid.
    if (key) *key = sqlite3_last_insert_rowid(Db());
    return EDBS_OK;
}

// One committed user-data change, then the notice.
int Change(const std::function<int()>& body) {
    int rc = Transaction(body);
    // The notice comes after the transaction has ended, so listeners can read the new data, and a
    // failed change sends none.
    if (rc == EDBS_OK) NotifyUserDataChanged();
    return rc;
}

// The home entry, quick points and saved place share these slot helpers: one AddrBookEntry per
// fixed key, with no list order and no capacity check.
int SlotPut(const char* table, int64_t key, const AddrBookEntry* entry) {
    if (!entry) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    return Change([&] { return BlobPut(table, key, entry, sizeof *entry); });
}

int SlotGet(const char* table, int64_t key, AddrBookEntry* entry) {
    if (!entry) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    return BlobGet(table, key, entry, sizeof *entry);
}

int SlotDelete(const char* table, int64_t key) {
    EDBS_ENTER();
    return Change([&] { return BlobDelete(table, key); });
}

int SlotExists(const char* table, int64_t key, uint32_t* flag) {
    if (!flag) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    AddrBookEntry entry;
    int rc = BlobGet(table, key, &entry, sizeof entry);
    // An empty slot is a valid answer and becomes 0 with EDBS_OK. Other errors are passed on and
    // leave the flag untouched.
    if (rc != EDBS_OK && rc != EDBS_NOT_STORED) return rc;
    *flag = rc == EDBS_OK ? 1 : 0;
    return EDBS_OK;
}

// Gives an all-zero time when the clock cannot be read, so recording goes on without one. The byte
// copy needs EDBS_Time and VKL_Fenrik_Time to have the same layout.
EDBS_Time Now() {
    VKL_Fenrik_Time t;
    EDBS_Time out;
    memset(&out, 0, sizeof out);
    if (VKL_Fenrik_GetLocalTime(&t) == 0) memcpy(&out, &t, sizeof out);
    return out;
}

// A track's first byte: 1 while it is recorded, then 2.
constexpr uint8_t kTrackFinished = 2;

// The track being recorded: index and record; EDBS_NOT_STORED when none.
int RecordingTrack(int64_t* key, TrackRecord* record) {
    // Searches from the newest key because EDBS_Track_Add ends the running track before it inserts
    // another, which puts the recording one at or near the top.
    Stmt st("SELECT k, data FROM track ORDER BY k DESC");
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
        if (st.ColBytes(1) != static_cast<int>(sizeof(TrackRecord))) return EDBS_ERR_FAIL;
        // The caller's record serves as scratch space while searching. After EDBS_NOT_STORED it
        // may hold a finished track, so its contents must not be used then.
        memcpy(record, st.ColBlob(1), sizeof *record);
        if (record->flag == 1) {
            *key = st.ColInt(0);
            return EDBS_OK;
        }
    }
    return rc == SQLITE_DONE ? EDBS_NOT_STORED : EDBS_ERR_FAIL;
}

// Rewrites the whole record under its key, so callers read the record, change fields and put it
// back within one transaction.
int PutTrack(int64_t key, const TrackRecord& record) {
    return Stmt("UPDATE track SET data=?2 WHERE k=?1").Int(1, key).Blob(2, &record, sizeof record).Exec();
}

// The key's two words are the track's display flag and colour (record bytes 28 and 32).
void ApplyKey(TrackRecord& rec, const TrackKey& key) {
    rec.value28 = key.value0;
    rec.value32 = key.value4;
    memcpy(rec.name, key.name, sizeof rec.name);
    // The copy takes the full field from the caller, whose name may fill it without a terminator.
    // SaneRecord would later refuse such a track from a backup.
    rec.name[sizeof rec.name - 1] = '\0';
}

// Moves the recording track's end time to now; stop also ends the recording.
int TouchRecording(bool stop) {
    EDBS_ENTER();
    return Change([&] {
        int64_t k = 0;
        TrackRecord rec;
        int rc = RecordingTrack(&k, &rec);
        // With no track recording this returns EDBS_NOT_STORED, so nothing is written and no
        // notice is sent.
        if (rc != EDBS_OK) return rc;
        if (stop) rec.flag = kTrackFinished;
        rec.endTime = Now();
        return PutTrack(k, rec);
    });
}

}  // namespace

// ---- Lists ------------------------------------------------------------------------------

int EDBS_UserData_RecordSize(int32_t list) {
    const ListInfo* info = Info(list);
    return info ? static_cast<int>(info->size) : EDBS_ERR_PARAM;
}

int EDBS_UserData_Capacity(int32_t list) {
    const ListInfo* info = Info(list);
    return info ? static_cast<int>(info->capacity) : EDBS_ERR_PARAM;
}

int EDBS_UserData_GetCount(int32_t list, uint32_t* count) {
    const ListInfo* info = Info(list);
    if (!info || !count) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    return Count(*info, count);
}

int EDBS_UserData_GetPage(int32_t list, uint32_t first, uint32_t count, uint32_t capacity, uint32_t* filled,
                          void* buffer) {
    const ListInfo* info = Info(list);
    if (!info || !filled || !buffer) return EDBS_ERR_PARAM;
    // Never more than the caller's buffer holds, and never more than a page.
    uint32_t n = count < capacity ? count : capacity;
    // The smallest of the three limits wins: count 100 with capacity 20 reads at most 20 records,
    // or fewer if EDBS_PAGE_MAX is lower. Capacity counts records, not bytes.
    if (n > EDBS_PAGE_MAX) n = EDBS_PAGE_MAX;
    EDBS_ENTER();
    std::string sql = Sql("SELECT data FROM %s ORDER BY k %s LIMIT ?1 OFFSET ?2", *info);
    Stmt st(sql.c_str());
    st.Int(1, n).Int(2, first);
    uint32_t got = 0;
    int rc;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    // The count is tested before stepping, so no row is fetched that has no place in the buffer,
    // and a request for zero records touches nothing.
    while (got < n && (rc = st.Step()) == SQLITE_ROW) {
        if (static_cast<uint32_t>(st.ColBytes(0)) != info->size) return EDBS_ERR_FAIL;
        memcpy(out + static_cast<size_t>(got) * info->size, st.ColBlob(0), info->size);
        ++got;
    }
    *filled = got;
    return EDBS_OK;
}

// Works in two steps, index to key and key to record. An index past the end returns
// EDBS_NOT_STORED and leaves the caller's record unchanged.
int EDBS_UserData_Get(int32_t list, uint32_t index, void* record) {
    const ListInfo* info = Info(list);
    if (!info || !record) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    int64_t key = 0;
    int rc = KeyAt(*info, index, &key);
    if (rc != EDBS_OK) return rc;
    std::string sql = Sql("SELECT data FROM %s WHERE k=?1", *info);
    Stmt st(sql.c_str());
    if (st.Int(1, key).Step() != SQLITE_ROW || static_cast<uint32_t>(st.ColBytes(0)) != info->size)
        return EDBS_ERR_FAIL;
    memcpy(record, st.ColBlob(0), info->size);
    return EDBS_OK;
}

int EDBS_UserData_Update(int32_t list, uint32_t index, const void* record) {
    const ListInfo* info = Info(list);
    if (!info || !record) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    // The index is resolved inside the transaction so that the key still belongs to that entry
    // when the row is written. The entry keeps its place in the list, even in a history.
    return Change([&] {
        int64_t key = 0;
        int rc = KeyAt(*info, index, &key);
        if (rc != EDBS_OK) return rc;
        std::string sql = Sql("UPDATE %s SET data=?2 WHERE k=?1", *info);
        return Stmt(sql.c_str()).Int(1, key).Blob(2, record, info->size).Exec();
    });
}

// Entries behind the deleted one move up by one index. To delete several by index, go from the
// highest to the lowest.
int EDBS_UserData_Delete(int32_t list, uint32_t index) {
    const ListInfo* info = Info(list);
    if (!info) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    return Change([&] {
        int64_t key = 0;
        int rc = KeyAt(*info, index, &key);
        if (rc != EDBS_OK) return rc;
        std::string sql = Sql("DELETE FROM %s WHERE k=?1", *info);
        return Stmt(sql.c_str()).Int(1, key).Exec();
    });
}

int EDBS_UserData_DeleteAll(int32_t list) {
    const ListInfo* info = Info(list);
    if (!info) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    return Change([&] { return BlobDeleteAll(info->table); });
}

// Adds without looking for an equal entry, so a caller that wants no duplicates asks
// EDBS_UserData_Find first.
int EDBS_UserData_Add(int32_t list, const void* record, EDBS_EntryId* id) {
    const ListInfo* info = Info(list);
    if (!info || !record) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    int64_t key = 0;
    int rc = Change([&] { return Insert(*info, record, &key); });
    // The id holds the key's low 32 bits and the list number. Unlike an index, it does not shift
    // when other entries come or go.
    if (rc == EDBS_OK && id) *id = {{static_cast<uint32_t>(key), static_cast<uint32_t>(list)}};
    return rc;
}

int EDBS_UserData_Find(int32_t list, const void* record, uint32_t* found, uint32_t* index) {
    const ListInfo* info = Info(list);
    if (!info || !record || !found) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    std::vector<int64_t> keys;
    std::vector<uint8_t> data;
    // LoadAll uses the same order as KeyAt, so the index found here can be passed straight to Get,
    // Update or Delete. If several entries are equal, the one with the lowest index is reported.
    int rc = LoadAll(*info, &keys, &data);
    if (rc != EDBS_OK) return rc;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (Equal(*info, record, &data[i * info->size])) {
            *found = 1;
            if (index) *index = static_cast<uint32_t>(i);
            return EDBS_OK;
        }
    }
    *found = 0;
    return EDBS_OK;
}

// Records are written in index order, which for a history means newest first. MergeList counts on
// this when it walks such a file backwards.
int EDBS_UserData_Export(int32_t list, const char* path) {
    const ListInfo* info = Info(list);
    if (!info || !path) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    std::vector<int64_t> keys;
    std::vector<uint8_t> data;
    int rc = LoadAll(*info, &keys, &data);
    if (rc != EDBS_OK) return rc;
    return BackupWrite(path, static_cast<uint32_t>(list), info->size, data.data(), static_cast<uint32_t>(keys.size()));
}

// ---- Restore from backup files ---------------------------------------------------------------

namespace {

// Null unless EDBS_Test_SetPointHook sets it. The hook then runs in the middle of the restore
// transaction, with its writes not yet committed.
EDBS_TestPointHook g_testPoint = nullptr;

void TestPoint(const char* point) {
    if (g_testPoint) g_testPoint(point);
}

bool QuickPointsOf(const EDBS_RestoreFile& file) { return file.list == EDBS_RESTORE_QUICKPOINTS; }

// Reads one backup file and checks it whole; the records wait in `records` for the merge.
int ReadBackupFile(const EDBS_RestoreFile& file, std::vector<uint8_t>* records, uint32_t* count) {
    const bool quick = QuickPointsOf(file);
    const ListInfo* info = quick ? nullptr : Info(file.list);
    if (!quick && !info) return EDBS_ERR_PARAM;
    const uint32_t size = quick ? static_cast<uint32_t>(sizeof(AddrBookEntry)) : info->size;
    // The file kind and record size passed here must match those given to BackupWrite on export.
    return BackupRead(file.path, quick ? kQuickPointFileKind : static_cast<uint32_t>(file.list), size, quick ? 4 : 4096,
                      [&](const void* data, uint32_t n) {
                          const uint8_t* in = static_cast<const uint8_t*>(data);
                          // A quick point names its slot: one damaged record spoils the file.
                          if (quick)
                              for (uint32_t i = 0; i < n; ++i) {
                                  const AddrBookEntry* e = reinterpret_cast<const AddrBookEntry*>(in) + i;
                                  // MergeQuickPoints uses value12 as the slot key, so only 0 to 3
                                  // may pass; a record with 4 fails the whole file with
                                  // EDBS_ERR_FILE.
                                  if (e->value12 > 3 || !SaneAddrBook(*e)) return static_cast<int>(EDBS_ERR_FILE);
                              }
                          // Reached only after the checks above, so a rejected file leaves the
                          // record buffer and the count empty.
                          records->assign(in, in + static_cast<size_t>(size) * n);
                          *count = n;
                          return static_cast<int>(EDBS_OK);
                      });
}

// Merges a list's file into the stored list, oldest first so that a history keeps the file's
// order: entries already stored and damaged ones are passed over, the others taken while the
// list has room and counted as left out once it is full. Runs inside the caller's transaction.
int MergeList(EDBS_RestoreFile& file, const uint8_t* in, uint32_t count) {
    const ListInfo& info = kLists[file.list];
    std::vector<int64_t> keys;
    std::vector<uint8_t> data;
    // The stored entries are loaded once and kept in memory, so each record from the file can be
    // compared without another query.
    int rc = LoadAll(info, &keys, &data);
    if (rc != EDBS_OK) return rc;
    for (uint32_t n = 0; n < count; ++n) {
        // For a history file of 3 records the order is 2, 1, 0. The newest is inserted last and
        // gets the highest key, which puts it at index 0 again.
        const uint32_t i = info.newestFirst ? count - 1 - n : n;
        // A copy of its own, because the track flag may be changed below while the input stays as
        // read.
        std::vector<uint8_t> rec(in + static_cast<size_t>(i) * info.size, in + static_cast<size_t>(i + 1) * info.size);
        if (!SaneRecord(file.list, rec.data())) continue;
        // A track saved while it was being recorded must not come back as recording, or
        // RecordingTrack would find it and add new positions to it. The flag is set before the
        // duplicate check because that compares every byte.
        if (file.list == EDBS_LIST_TRACK) reinterpret_cast<TrackRecord*>(rec.data())->flag = kTrackFinished;
        bool dup = false;
        // The loaded entries include those taken earlier from this file, so a record that appears
        // twice in the file is stored once.
        for (size_t j = 0; j < keys.size() && !dup; ++j) dup = Equal(info, rec.data(), &data[j * info.size]);
        if (dup) continue;
        // Checked before Insert, which would make room in a history by deleting its oldest entry.
        // With 48 of 50 places used and 5 new records, the 2 oldest are taken and 3 are counted as
        // left out.
        if (keys.size() >= info.capacity) {
            ++file.leftOut;
            continue;
        }
        int64_t key = 0;
        if (Insert(info, rec.data(), &key) != EDBS_OK) return EDBS_ERR_FAIL;
        // Keys and data must grow together: the key count is also the fill level for the capacity
        // check, and both are indexed by the same number.
        keys.push_back(key);
        data.insert(data.end(), rec.begin(), rec.end());
        ++file.taken;
    }
    return EDBS_OK;
}

int MergeQuickPoints(EDBS_RestoreFile& file, const uint8_t* in, uint32_t count) {
    const AddrBookEntry* points = reinterpret_cast<const AddrBookEntry*>(in);
    for (uint32_t i = 0; i < count; ++i) {
        // The file replaces what the slot holds, unlike a list merge, which keeps stored entries.
        // Slots missing from the file stay as they are, and if two records name the same slot the
        // later one wins.
        if (BlobPut("quick_point", points[i].value12, &points[i], sizeof points[i]) != EDBS_OK) return EDBS_ERR_FAIL;
        ++file.taken;
    }
    return EDBS_OK;
}

}  // namespace

void EDBS_Test_SetPointHook(EDBS_TestPointHook hook) { g_testPoint = hook; }

// The return value tells how the transaction went, while each file's own result tells whether it
// could be read. An unreadable file is passed over and the others are still restored, so callers
// need to look at both.
int EDBS_UserData_Restore(EDBS_RestoreFile* files, uint32_t count) {
    if (!files && count) return EDBS_ERR_PARAM;
    // All arguments are checked before any result field is set, so EDBS_ERR_PARAM leaves the
    // caller's array untouched. The merge later uses these list numbers without checking them
    // again.
    for (uint32_t i = 0; i < count; ++i)
        if (!files[i].path || (!QuickPointsOf(files[i]) && !Info(files[i].list))) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    // Every file is read and checked before anything is written.
    std::vector<std::vector<uint8_t>> records(count);
    std::vector<uint32_t> counts(count, 0);
    for (uint32_t i = 0; i < count; ++i) {
        files[i].taken = files[i].leftOut = 0;
        files[i].result = ReadBackupFile(files[i], &records[i], &counts[i]);
    }
    // One transaction for all kinds: a cut leaves the data all as before or all restored.
    bool first = true;
    const int rc = Transaction([&] {
        for (uint32_t i = 0; i < count; ++i) {
            if (files[i].result != EDBS_OK) continue;
            // Called only between two merges: three readable files give two calls, and a single
            // file gives none.
            if (!first) TestPoint("restore:between-kinds");
            first = false;
            const uint8_t* in = records[i].data();
            const int merged = QuickPointsOf(files[i]) ? MergeQuickPoints(files[i], in, counts[i])
                                                       : MergeList(files[i], in, counts[i]);
            if (merged != EDBS_OK) return merged;
        }
        TestPoint("restore:before-commit");
        return static_cast<int>(EDBS_OK);
    });
    bool added = false;
    for (uint32_t i = 0; i < count; ++i) {
        if (rc != EDBS_OK) {
            // A failed transaction stored nothing, so the counts made during the merge no longer
            // hold. Files that had failed to read keep their own error.
            files[i].taken = files[i].leftOut = 0;
            if (files[i].result == EDBS_OK) files[i].result = rc;
        }
        added = added || files[i].taken > 0;
    }
    // One notice for the whole restore, and none if every record was a duplicate, damaged or left
    // out.
    if (added) NotifyUserDataChanged();
    return rc;
}

int EDBS_UserData_Import(int32_t list, const char* path) {
    if (!Info(list) || !path) return EDBS_ERR_PARAM;
    EDBS_RestoreFile file = {list, path, EDBS_OK, 0, 0};
    const int rc = EDBS_UserData_Restore(&file, 1);
    // With a single file the two levels of result fold into one: first the transaction's error,
    // then the file's.
    return rc != EDBS_OK ? rc : file.result;
}

// ---- Home entry, quick points, saved place --------------------------------------------------

int EDBS_Home_Add(const AddrBookEntry* entry) {
    uint32_t has = 0;
    int rc = SlotExists("home", 0, &has);
    if (rc != EDBS_OK) return rc;
    return has ? EDBS_ERR_FULL : SlotPut("home", 0, entry);
}

int EDBS_Home_Update(const AddrBookEntry* entry) { return SlotPut("home", 0, entry); }
int EDBS_Home_Delete() { return SlotDelete("home", 0); }
int EDBS_Home_Get(AddrBookEntry* entry) { return SlotGet("home", 0, entry); }
int EDBS_Home_Has(uint32_t* flag) { return SlotExists("home", 0, flag); }

int EDBS_QuickPoint_Set(uint32_t index, const AddrBookEntry* entry) {
    if (index > 3) return EDBS_ERR_PARAM;
    return SlotPut("quick_point", index, entry);
}

int EDBS_QuickPoint_Update(uint32_t index, const AddrBookEntry* entry) {
    uint32_t has = 0;
    // The range is tested first, so a bad index never reaches the table. An empty slot gives
    // EDBS_NOT_STORED, while EDBS_QuickPoint_Set fills it.
    int rc = index > 3 ? static_cast<int>(EDBS_ERR_PARAM) : SlotExists("quick_point", index, &has);
    if (rc != EDBS_OK) return rc;
    return has ? SlotPut("quick_point", index, entry) : EDBS_NOT_STORED;
}

int EDBS_QuickPoint_Delete(uint32_t index) {
    if (index > 3) return EDBS_ERR_PARAM;
    return SlotDelete("quick_point", index);
}

int EDBS_QuickPoint_DeleteAll() {
    EDBS_ENTER();
    return Change([] { return BlobDeleteAll("quick_point"); });
}

int EDBS_QuickPoint_Get(uint32_t index, AddrBookEntry* entry) {
    if (index > 3) return EDBS_ERR_PARAM;
    return SlotGet("quick_point", index, entry);
}

int EDBS_QuickPoint_GetCount(uint32_t* count) {
    if (!count) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    Stmt st("SELECT COUNT(*) FROM quick_point");
    if (st.Step() != SQLITE_ROW) return EDBS_ERR_FAIL;
    *count = static_cast<uint32_t>(st.ColInt(0));
    return EDBS_OK;
}

int EDBS_QuickPoint_Export(const char* path) {
    if (!path) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    std::vector<AddrBookEntry> points;
    Stmt st("SELECT k, data FROM quick_point ORDER BY k");
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
        if (st.ColBytes(1) != static_cast<int>(sizeof(AddrBookEntry))) return EDBS_ERR_FAIL;
        AddrBookEntry e;
        memcpy(&e, st.ColBlob(1), sizeof e);
        // The key is the authority for the slot, as EDBS_QuickPoint_Set does not write it into the
        // record. Import has only value12 to go by.
        e.value12 = static_cast<uint16_t>(st.ColInt(0));   // the slot travels in the record
        points.push_back(e);
    }
    if (rc != SQLITE_DONE) return EDBS_ERR_FAIL;
    return BackupWrite(path, kQuickPointFileKind, sizeof(AddrBookEntry), points.data(),
                       static_cast<uint32_t>(points.size()));
}

int EDBS_QuickPoint_Import(const char* path) {
    if (!path) return EDBS_ERR_PARAM;
    EDBS_RestoreFile file = {EDBS_RESTORE_QUICKPOINTS, path, EDBS_OK, 0, 0};
    const int rc = EDBS_UserData_Restore(&file, 1);
    return rc != EDBS_OK ? rc : file.result;
}

int EDBS_SavedPlace_Store(const AddrBookEntry* entry) { return SlotPut("saved_place", 0, entry); }

int EDBS_SavedPlace_Update(uint32_t value) {
    EDBS_ENTER();
    // Reading and writing back in one transaction changes value16 alone and keeps the other
    // fields. Without a saved place it returns EDBS_NOT_STORED and creates none.
    return Change([&] {
        AddrBookEntry e;
        int rc = BlobGet("saved_place", 0, &e, sizeof e);
        if (rc != EDBS_OK) return rc;
        e.value16 = value;
        return BlobPut("saved_place", 0, &e, sizeof e);
    });
}

int EDBS_SavedPlace_Clear() { return SlotDelete("saved_place", 0); }
int EDBS_SavedPlace_Get(AddrBookEntry* entry) { return SlotGet("saved_place", 0, entry); }
int EDBS_SavedPlace_Exists(uint32_t* flag) { return SlotExists("saved_place", 0, flag); }

// ---- Tracks -----------------------------------------------------------------------------------

int EDBS_Track_Add(const TrackKey* key) {
    if (!key) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    return Change([&] {
        int64_t k = 0;
        TrackRecord rec;
        int rc = RecordingTrack(&k, &rec);
        // At most one track may be recording, so a running one is finished here first. Its end
        // time stays at the last point or touch, unlike with EDBS_Track_StopRecording, which moves
        // it to now.
        if (rc == EDBS_OK) {
            rec.flag = kTrackFinished;
            rc = PutTrack(k, rec);
        }
        // Having no track to finish is the normal case and goes on; only real errors stop here.
        if (rc != EDBS_OK && rc != EDBS_NOT_STORED) return rc;
        // Positions of tracks deleted since the last start go with this one.
        if (Stmt("DELETE FROM track_point WHERE track NOT IN (SELECT k FROM track)").Exec() != EDBS_OK)
            return static_cast<int>(EDBS_ERR_FAIL);
        // Clears what the search left in the record, so that the distance sum in value24 starts at
        // zero.
        memset(&rec, 0, sizeof rec);
        rec.flag = 1;
        ApplyKey(rec, *key);
        rec.startTime = rec.endTime = Now();
        // The track list does not drop its oldest entry. With 5 tracks stored this returns
        // EDBS_ERR_FULL, which becomes the result of the whole change.
        return Insert(kLists[EDBS_LIST_TRACK], &rec, nullptr);
    });
}

int EDBS_Track_Append(const TrackKey* key) {
    if (!key) return EDBS_ERR_PARAM;
    // Only the end time moves here; positions are stored by EDBS_Track_AddPoint.
    return TouchRecording(false);
}

int EDBS_Track_StopRecording() { return TouchRecording(true); }

int32_t EDBS_Track_IsRecording() {
    // Answers yes or no only: a stopped service is not recording.
    std::lock_guard<std::recursive_mutex> guard(Mutex());
    if (!Db()) return 0;
    int64_t k = 0;
    TrackRecord rec;
    return RecordingTrack(&k, &rec) == EDBS_OK ? 1 : 0;
}

// Lets a caller ask before starting a track, since EDBS_Track_Add is refused at 5. A failed count
// also answers 0.
int32_t EDBS_Track_IsFull() {
    uint32_t n = 0;
    if (EDBS_UserData_GetCount(EDBS_LIST_TRACK, &n) != EDBS_OK) return 0;
    return n >= kLists[EDBS_LIST_TRACK].capacity ? 1 : 0;
}

int32_t EDBS_Track_QueryState() { return EDBS_Track_IsRecording(); }

int EDBS_Track_Update(uint32_t index, const TrackKey* key) {
    if (!key) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    // Reads and rewrites the whole record so that the flag, times, distance and bounds survive the
    // new name and display values. Both inner calls enter again and the update runs a Change
    // within this one, so this relies on the recursive mutex and on Transaction accepting a nested
    // call.
    return Change([&] {
        TrackRecord rec;
        int rc = EDBS_UserData_Get(EDBS_LIST_TRACK, index, &rec);
        if (rc != EDBS_OK) return rc;
        ApplyKey(rec, *key);
        return EDBS_UserData_Update(EDBS_LIST_TRACK, index, &rec);
    });
}

int EDBS_Track_ReadLatest(TrackRecord* records, int32_t n, int32_t /*value*/) {
    if (!records || n < 0 || n > 5) return EDBS_ERR_PARAM;
    // The number of records read is not returned, so clearing first is what marks the unused ones:
    // with two tracks stored and n of 5, the last three stay zero.
    memset(records, 0, sizeof(TrackRecord) * static_cast<size_t>(n));
    uint32_t filled = 0;
    return EDBS_UserData_GetPage(EDBS_LIST_TRACK, 0, static_cast<uint32_t>(n), static_cast<uint32_t>(n), &filled,
                                 records);
}

int EDBS_GetUserDataA(int32_t /*value*/, int32_t kind) {
    if (kind != 2 && kind != 22) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    // Kind 22 is accepted but changes nothing.
    if (kind != 2) return EDBS_OK;
    // Kind 2 clears the track list; the track being recorded stays.
    return Change([] { return Stmt("DELETE FROM track WHERE substr(data, 1, 1) <> x'01'").Exec(); });
}

int EDBS_GetUserDataB(int32_t* value, int32_t kind) {
    if (!value || kind != 2) return EDBS_ERR_PARAM;
    uint32_t n = 0;
    int rc = EDBS_UserData_GetCount(EDBS_LIST_TRACK, &n);
    if (rc == EDBS_OK) *value = static_cast<int32_t>(n);
    return rc;
}

// ---- Track positions ----------------------------------------------------------------------------

int EDBS_Track_AddPoint(int32_t x, int32_t y) {
    EDBS_ENTER();
    // Uses Transaction directly instead of Change, so a new position does not send the user-data
    // notice; NoteUserDataWritten is called afterwards instead.
    const int result = Transaction([&] {
        int64_t k = 0;
        TrackRecord rec;
        int rc = RecordingTrack(&k, &rec);
        if (rc != EDBS_OK) return rc;
        // Row order is recording order, so this is the previous position, needed for the distance
        // to the new one.
        Stmt last("SELECT x, y FROM track_point WHERE track=?1 ORDER BY rowid DESC LIMIT 1");
        rc = last.Int(1, k).Step();
        if (rc == SQLITE_ROW) {
            const VKL_MapPos a = {static_cast<int32_t>(last.ColInt(0)), static_cast<int32_t>(last.ColInt(1))};
            const VKL_MapPos b = {x, y};
            uint32_t metres = 0;
            // Adds the leg from the previous position. If the distance cannot be worked out, the
            // sum stays as it is but the position is still stored.
            if (VKL_Fenrik_Distance(&metres, &a, &b) == 0) rec.value24 += metres;
            int32_t* box = reinterpret_cast<int32_t*>(rec.values164);
            // The box holds lowest x, lowest y, highest x, highest y. After (10, 20) it is 10, 20,
            // 10, 20, and adding (5, 30) makes it 5, 20, 10, 30.
            box[0] = std::min(box[0], x);
            box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x);
            box[3] = std::max(box[3], y);
        } else if (rc == SQLITE_DONE) {
            int32_t* box = reinterpret_cast<int32_t*>(rec.values164);
            // The first position sets all four bounds. Taking the minimum and maximum against the
            // cleared record would stretch the box to (0, 0).
            box[0] = box[2] = x;
            box[1] = box[3] = y;
        } else {
            return static_cast<int>(EDBS_ERR_FAIL);
        }
        if (Stmt("INSERT INTO track_point(track, x, y) VALUES(?1, ?2, ?3)").Int(1, k).Int(2, x).Int(3, y).Exec() !=
            EDBS_OK)
            return static_cast<int>(EDBS_ERR_FAIL);
        rec.endTime = Now();
        // The position and the updated record belong to the same transaction, so the distance and
        // box stay in step with the stored points.
        return PutTrack(k, rec);
    });
    if (result == EDBS_OK) NoteUserDataWritten();
    return result;
}

int EDBS_Track_GetPoints(uint32_t index, int32_t* points, uint32_t max, uint32_t* count) {
    if (!count || (max > 0 && !points)) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    int64_t key = 0;
    int rc = KeyAt(kLists[EDBS_LIST_TRACK], index, &key);
    if (rc != EDBS_OK) return rc;
    Stmt st("SELECT x, y FROM track_point WHERE track=?1 ORDER BY rowid");
    st.Int(1, key);
    uint32_t n = 0;
    // Goes on past max to count every position, so a call with max 0 and no buffer tells how much
    // room is needed. The buffer takes two integers per position, x and then y.
    while ((rc = st.Step()) == SQLITE_ROW) {
        if (n < max) {
            points[2 * n] = static_cast<int32_t>(st.ColInt(0));
            points[2 * n + 1] = static_cast<int32_t>(st.ColInt(1));
        }
        ++n;
    }
    if (rc != SQLITE_DONE) return EDBS_ERR_FAIL;
    *count = n;
    return EDBS_OK;
}
