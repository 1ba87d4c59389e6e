// The database connection: open or recover the file, the schema, statements,
// transactions and the data-changed thread.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/edbs/EDBS_Internal.h"
#include "platform/vkl/VKL.h"

namespace edbs {
namespace {

const char kFileName[] = "navi_edbs.db";
// Kept in the file's user_version. A newly created file reports 0, so TryOpen accepts 0 and 1 and
// refuses 2 or more.
const int kSchemaVersion = 1;
const uint32_t kReportCategory = 0x10510200;

// One table per record kind. Keyed blobs share one shape, lists another.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS settings(k INTEGER PRIMARY KEY, value INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS ui_status(k INTEGER PRIMARY KEY, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS search_state(k INTEGER PRIMARY KEY, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS view_record(k INTEGER PRIMARY KEY, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS engine_param(k INTEGER PRIMARY KEY, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS mapdata_version(k INTEGER PRIMARY KEY, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS dest_info(k INTEGER PRIMARY KEY, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS course_backup(k INTEGER PRIMARY KEY, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS backup_info(k INTEGER PRIMARY KEY, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS home(k INTEGER PRIMARY KEY, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS quick_point(k INTEGER PRIMARY KEY, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS saved_place(k INTEGER PRIMARY KEY, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS addrbook(k INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS start_hist(k INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS dest_hist(k INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS route_hist(k INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS saved_route(k INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS eeye(k INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS blocked_area(k INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS track(k INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS track_point(track INTEGER NOT NULL, x INTEGER NOT NULL, y INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS course(k INTEGER PRIMARY KEY AUTOINCREMENT, points BLOB NOT NULL,"
    " state BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS section_result(k INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB NOT NULL);";

// Recursive because the public functions take it and then call others that take it again, and
// because a transaction body may call them while its thread already holds it.
std::recursive_mutex g_mutex;
sqlite3* g_db = nullptr;
int g_mode = EDBS_STORE_NONE;
std::string g_path;
// Number of transaction bodies now running inside one another; only the outermost level issues
// BEGIN and COMMIT. g_txFailed remembers a failed inner body until that level ends.
int g_txDepth = 0;
bool g_txFailed = false;
// A write group of this thread: its durable commits leave the wait for the card to
// the group's end (EDBS_BeginWriteGroup).
thread_local int t_groupDepth = 0;
// Set when a grouped commit has left its log unsynced, so that a group which wrote nothing ends
// without touching the card.
thread_local bool t_groupUnsynced = false;
// Prepared statements by their SQL text. They belong to g_db and must be finalized before it
// closes.
std::unordered_map<std::string, sqlite3_stmt*> g_stmts;

// Change notice: a counter of pending notices and the callbacks, on their own lock so
// that a callback may call back into the database.
struct Callback {
    EDBS_ChangeCallback fn;
    void* data;
};
std::mutex g_noticeMutex;
std::condition_variable g_noticeCv;
std::vector<Callback> g_callbacks;
uint64_t g_pending = 0;
bool g_noticeStop = false;
std::thread g_noticeThread;

// Separate from the database lock, so a section query can be answered while another thread is in a
// long transaction.
std::mutex g_queryMutex;
EDBS_SectionQueryCallback g_sectionQuery = nullptr;

void NoticeLoop() {
    std::unique_lock<std::mutex> lock(g_noticeMutex);
    for (;;) {
        g_noticeCv.wait(lock, [] { return g_pending > 0 || g_noticeStop; });
        // Stopping waits until no notice is pending: changes queued before the stop still get
        // their round of calls, and the next pass ends the thread.
        if (g_pending == 0 && g_noticeStop) return;
        // Several changes in a burst give one round of calls.
        g_pending = 0;
        // The calls work on a copy with the lock released, so a callback may register, unregister
        // or cause another notice. A callback unregistered during a round can therefore still be
        // called in that round, and its data must last until then.
        std::vector<Callback> calls = g_callbacks;
        lock.unlock();
        for (const Callback& c : calls) c.fn(c.data);
        lock.lock();
    }
}

void CloseDb() {
    // Copies in memory go first, as they mirror rows of the connection being closed. Resetting the
    // transaction state below lets the next connection start at depth 0.
    ForgetWorkingCopies();
    for (auto& entry : g_stmts) sqlite3_finalize(entry.second);
    g_stmts.clear();
    if (g_db) sqlite3_close_v2(g_db);
    g_db = nullptr;
    g_txDepth = 0;
    g_txFailed = false;
}

int ExecSql(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? EDBS_OK : EDBS_ERR_FAIL;
}

// What opening the file found: only a file that fails its integrity check is
// corrupt; anything else that stops a write (a read-only file or card, a "-wal" or
// "-shm" that is not a file, a newer schema) leaves an intact file alone.
enum OpenResult { kOpened, kCorrupt, kUnwritable };

// Takes primary result codes; callers mask an extended code with 0xff first, so that
// SQLITE_CORRUPT_INDEX, for one, counts as SQLITE_CORRUPT.
bool IsCorruption(int code) { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; }

// "ok" from the integrity check; else kCorrupt or, when the check could not run, kUnwritable.
OpenResult QuickCheck(sqlite3* db, std::string& why) {
    sqlite3_stmt* st = nullptr;
    OpenResult result = kOpened;
    // No row at all means the check itself failed. The error code then decides: a damaged or
    // foreign file is corrupt, while a lock or I/O error leaves the file alone instead of having
    // it moved aside.
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK ||
        sqlite3_step(st) != SQLITE_ROW) {
        why = sqlite3_errmsg(db);
        result = IsCorruption(sqlite3_extended_errcode(db) & 0xff) ? kCorrupt : kUnwritable;
    } else {
        const unsigned char* text = sqlite3_column_text(st, 0);
        // A sound database gives the single row "ok". Otherwise the first row describes the first
        // problem found, which is enough for the report.
        if (!text || strcmp(reinterpret_cast<const char*>(text), "ok") != 0) {
            why = text ? reinterpret_cast<const char*>(text) : "integrity check failed";
            result = kCorrupt;
        }
    }
    sqlite3_finalize(st);
    return result;
}

// Answers -1 when the version cannot be read, which TryOpen refuses just like a newer schema.
int SchemaVersion(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return version;
}

// Opens the file for writing and checks that it is a sound database of ours.
OpenResult TryOpen(const std::string& path, sqlite3** out, std::string& why) {
    sqlite3* db = nullptr;
    // SQLite's own connection mutex is left out because access is serialized by the database lock.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        why = db ? sqlite3_errmsg(db) : "out of memory";
        // SQLite may hand back a handle even when opening fails, and it has to be closed; closing
        // null does nothing.
        sqlite3_close_v2(db);
        return kUnwritable;
    }
    // Another connection holding the file is waited for up to five seconds before a statement
    // fails as busy.
    sqlite3_busy_timeout(db, 5000);
    OpenResult result = QuickCheck(db, why);
    int version = result == kOpened ? SchemaVersion(db) : -1;
    // A newer or foreign schema is not ours to change.
    if (result == kOpened && (version < 0 || version > kSchemaVersion)) {
        why = "schema version " + std::to_string(version) + " is not ours";
        result = kUnwritable;
    }
    // The version is set in the same transaction as the tables, so a power cut cannot leave a file
    // that claims version 1 without them. On an existing database IF NOT EXISTS makes this a
    // no-op.
    std::string create = std::string(kSchema) + "PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";";
    if (result == kOpened &&
        (ExecSql(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;") != EDBS_OK ||
         ExecSql(db, "BEGIN IMMEDIATE") != EDBS_OK || ExecSql(db, create.c_str()) != EDBS_OK ||
         ExecSql(db, "COMMIT") != EDBS_OK)) {
        why = sqlite3_errmsg(db);
        result = IsCorruption(sqlite3_extended_errcode(db) & 0xff) ? kCorrupt : kUnwritable;
    }
    if (result != kOpened) {
        sqlite3_close_v2(db);
        return result;
    }
    *out = db;
    return kOpened;
}

// An intact file that cannot be written is read as it is. When not even its shared
// memory file can be made (a read-only card), it is read as a file that nobody
// changes.
OpenResult TryOpenReadOnly(const std::string& path, sqlite3** out, std::string& why) {
    // The path becomes a URI because the immutable option can only be given that way. Other bytes
    // are escaped: a '?' in a folder name would otherwise start the query part, and is written as
    // %3F.
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (isalnum(c) || strchr("/-_.~", c)) {
            uri += static_cast<char>(c);
        } else {
            // Room for '%', two hex digits and the terminator.
            char hex[4];
            snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    OpenResult result = kUnwritable;
    // The order matters: mode=ro still honours locks and the log, whereas immutable=1 ignores both
    // and is right only for a file that cannot change, so it is the last resort.
    for (const char* query : {"?mode=ro", "?mode=ro&immutable=1"}) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2((uri + query).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            why = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close_v2(db);
            continue;
        }
        result = QuickCheck(db, why);
        if (result == kOpened) {
            *out = db;
            return kOpened;
        }
        sqlite3_close_v2(db);
        // Corruption will not go away with the second mode, so it is reported at once and the
        // caller moves the file aside.
        if (result == kCorrupt) return kCorrupt;
    }
    return result;
}

// Moves an unusable file (with its journal files) aside under a new name.
std::string MoveAside(const std::string& path) {
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tmv);
    std::string base = path + ".corrupt-" + stamp;
    std::string target = base;
    struct stat sb;
    // Counts up until the name is free: the plain stamp first, then "-1", "-2" and so on. rename
    // would silently replace an earlier rescued file of the same second.
    for (int n = 1; lstat(target.c_str(), &sb) == 0; ++n) target = base + "-" + std::to_string(n);
    if (rename(path.c_str(), target.c_str()) != 0) return std::string();
    // The log may hold commits not yet in the main file, so it moves along under the matching
    // name, where SQLite will look for it. Its absence is normal and the result is ignored.
    rename((path + "-wal").c_str(), (target + "-wal").c_str());
    // The shared memory file is only an index of the log and can be rebuilt, so it is removed and
    // not kept.
    unlink((path + "-shm").c_str());
    return target;
}

}  // namespace

std::recursive_mutex& Mutex() { return g_mutex; }
sqlite3* Db() { return g_db; }

void Report(const char* source, int line, const char* format, ...) {
    // Longer messages are cut to 767 characters. The finished text is passed on through "%s", so a
    // percent sign in a path is not taken as a format.
    char text[768];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    VKL_Error_Report_Write_SrcFile(source, line, kReportCategory, 4, "%s", text);
}

Stmt::Stmt(const char* sql) : stmt_(nullptr) {
    if (!g_db) return;
    // Equal SQL text shares one sqlite3_stmt, so two live Stmt objects with the same text would
    // disturb each other's bindings and position. Let one go out of scope before making the next.
    auto found = g_stmts.find(sql);
    if (found != g_stmts.end()) {
        stmt_ = found->second;
        return;
    }
    // The persistent flag tells SQLite that the statement will be kept for long. A failed prepare
    // is not cached, so the next use tries again.
    if (sqlite3_prepare_v3(g_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
        stmt_ = nullptr;
        return;
    }
    g_stmts.emplace(sql, stmt_);
}

Stmt::~Stmt() {
    if (!stmt_) return;
    // The reset also ends the statement's read, which would otherwise hold back checkpoints.
    // Clearing the bindings releases the copied blobs and keeps old values out of the next use.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

Stmt& Stmt::Int(int index, int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Stmt& Stmt::Blob(int index, const void* data, size_t size) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer need not outlive this
    // call.
    if (stmt_) sqlite3_bind_blob(stmt_, index, data, static_cast<int>(size), SQLITE_TRANSIENT);
    return *this;
}

Stmt& Stmt::Text(int index, const char* text) {
    if (stmt_) sqlite3_bind_text(stmt_, index, text, -1, SQLITE_TRANSIENT);
    return *this;
}

int Stmt::Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }

int Stmt::Exec() {
    int rc;
    while ((rc = Step()) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE ? EDBS_OK : EDBS_ERR_FAIL;
}

// The column readers do not check for a null statement: call them only after Step returned
// SQLITE_ROW. The pointer from ColBlob holds only until the next step or reset.
int64_t Stmt::ColInt(int column) const { return sqlite3_column_int64(stmt_, column); }
const void* Stmt::ColBlob(int column) const { return sqlite3_column_blob(stmt_, column); }
int Stmt::ColBytes(int column) const { return sqlite3_column_bytes(stmt_, column); }

namespace {

int RunTransaction(const std::function<int()>& body, bool durable) {
    if (!g_db) return EDBS_ERR_STATE;
    // A nested call runs its body directly, and its durable argument has no effect: the outermost
    // call decides how the commit is made.
    if (g_txDepth > 0) {
        ++g_txDepth;
        int rc = body();
        --g_txDepth;
        // SQLite cannot undo just the inner part here, so one failed inner body dooms the whole
        // transaction, even if the outer body ignores the result and returns EDBS_OK.
        if (rc != EDBS_OK) g_txFailed = true;
        return rc;
    }
    const bool grouped = durable && t_groupDepth > 0;
    // Inside a write group a durable commit runs at the lower level, and EDBS_EndWriteGroup makes
    // up for the missing wait with one sync for all.
    if (grouped) durable = false;
    // The safety level can only change outside a transaction. The statements are prepared
    // once, as every other of this connection.
    if (!durable && Stmt("PRAGMA synchronous=NORMAL").Exec() != EDBS_OK) durable = true;
    int rc = EDBS_ERR_FAIL;
    if (Stmt("BEGIN IMMEDIATE").Exec() == EDBS_OK) {
        g_txDepth = 1;
        g_txFailed = false;
        rc = body();
        g_txDepth = 0;
        // An inner failure skips the COMMIT. A failed COMMIT is treated the same way, so both end
        // in the rollback below.
        if (rc == EDBS_OK && (g_txFailed || Stmt("COMMIT").Exec() != EDBS_OK)) rc = EDBS_ERR_FAIL;
        if (rc != EDBS_OK) {
            Stmt("ROLLBACK").Exec();
            ForgetWorkingCopies();
        }
    }
    // FULL is the connection's normal level and must come back whatever the outcome, or later
    // durable commits would no longer wait for the card.
    if (!durable) Stmt("PRAGMA synchronous=FULL").Exec();
    if (grouped && rc == EDBS_OK) t_groupUnsynced = true;
    return rc;
}

// Waits until the card holds the log as written so far, which is what a durable commit
// waits for. Without an open log file a full checkpoint writes everything into the
// database file and waits for that.
int SyncLog() {
    sqlite3_file* log = nullptr;
    // In WAL mode this pointer leads to the log file. It has no methods while the log is not open,
    // which is when the checkpoint below is used.
    if (sqlite3_file_control(g_db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log && log->pMethods)
        return log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) == SQLITE_OK ? EDBS_OK : EDBS_ERR_FAIL;
    return sqlite3_wal_checkpoint_v2(g_db, "main", SQLITE_CHECKPOINT_FULL, nullptr, nullptr) == SQLITE_OK
               ? EDBS_OK
               : EDBS_ERR_FAIL;
}

}  // namespace

int Transaction(const std::function<int()>& body) { return RunTransaction(body, true); }

int WorkTransaction(const std::function<int()>& body) { return RunTransaction(body, false); }

// Table names below come from our own constants only, never from callers.
static std::string TableSql(const char* format, const char* table) {
    // A table name cannot be bound as a parameter, so it is formatted into the text; keys and data
    // are still bound.
    char sql[160];
    snprintf(sql, sizeof sql, format, table);
    return sql;
}

int BlobGet(const char* table, int64_t key, void* out, size_t size) {
    std::string sql = TableSql("SELECT data FROM %s WHERE k=?1", table);
    Stmt st(sql.c_str());
    if (!st.Ok()) return EDBS_ERR_FAIL;
    st.Int(1, key);
    int rc = st.Step();
    if (rc == SQLITE_DONE) return EDBS_NOT_STORED;
    // A blob of another length is an error and not a missing row, and nothing is copied, so the
    // output buffer cannot be overrun or half filled.
    if (rc != SQLITE_ROW || static_cast<size_t>(st.ColBytes(0)) != size) return EDBS_ERR_FAIL;
    memcpy(out, st.ColBlob(0), size);
    return EDBS_OK;
}

int BlobPut(const char* table, int64_t key, const void* data, size_t size) {
    std::string sql = TableSql("INSERT OR REPLACE INTO %s(k, data) VALUES(?1, ?2)", table);
    return Transaction([&] {
        Stmt st(sql.c_str());
        return st.Int(1, key).Blob(2, data, size).Exec();
    });
}

int BlobDelete(const char* table, int64_t key) {
    std::string sql = TableSql("DELETE FROM %s WHERE k=?1", table);
    return Transaction([&] {
        Stmt st(sql.c_str());
        if (st.Int(1, key).Exec() != EDBS_OK) return static_cast<int>(EDBS_ERR_FAIL);
        // EDBS_NOT_STORED counts as a failed body. Alone that rolls back nothing, but inside an
        // outer transaction it makes the outer one roll back as well.
        return sqlite3_changes(g_db) > 0 ? static_cast<int>(EDBS_OK) : static_cast<int>(EDBS_NOT_STORED);
    });
}

int BlobDeleteAll(const char* table) {
    std::string sql = TableSql("DELETE FROM %s", table);
    return Transaction([&] { return Stmt(sql.c_str()).Exec(); });
}

// Read by EDBS_GetUserDataSerial without a lock. Only a difference between two readings means
// something; the count wraps round.
std::atomic<uint32_t> g_userDataSerial{0};

void NoteUserDataWritten() { g_userDataSerial.fetch_add(1, std::memory_order_release); }

void NotifyUserDataChanged() {
    // The serial rises before the notice is queued, so a callback that compares serials already
    // sees the change.
    NoteUserDataWritten();
    {
        std::lock_guard<std::mutex> lock(g_noticeMutex);
        ++g_pending;
    }
    g_noticeCv.notify_one();
}

}  // namespace edbs

using namespace edbs;

// ---------------------------------------------------------------------------

int EDBS_Prepare(int32_t /*mode*/) { return EDBS_OK; }

int EDBS_StartService() {
    std::lock_guard<std::recursive_mutex> guard(g_mutex);
    // Starting twice is harmless: the open connection and its notice thread are kept.
    if (g_db) return EDBS_OK;
    g_mode = EDBS_STORE_NONE;
    char card[1024];
    if (VKL_Get_Storage_Folder(card, sizeof card) != 0) return EDBS_ERR_FAIL;
    g_path = std::string(card) + "/" + kFileName;
    // A FIFO or device in the file's place would block the open for ever: only a
    // regular file (or none, to be created) is opened, and looked at without blocking.
    const int probe = open(g_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A failed probe is no error yet, since the file may simply not exist; TryOpen then creates it
    // or finds the reason.
    if (probe >= 0) {
        struct stat sb;
        const bool regular = fstat(probe, &sb) == 0 && S_ISREG(sb.st_mode);
        close(probe);
        if (!regular) {
            Report(__FILE__, __LINE__, "[EDBS] database %s is not a regular file; running without a store",
                   g_path.c_str());
            return EDBS_ERR_FAIL;
        }
    }
    sqlite3* db = nullptr;
    std::string why;
    OpenResult result = TryOpen(g_path, &db, why);
    int mode = EDBS_STORE_WRITABLE;
    if (result == kUnwritable) {
        struct stat sb;
        std::string writeWhy = why;
        // Reading makes sense only when a file exists; a missing one that could not be created
        // leaves nothing to read. The first reason is kept in writeWhy because the second attempt
        // overwrites why.
        result = stat(g_path.c_str(), &sb) == 0 ? TryOpenReadOnly(g_path, &db, why) : kUnwritable;
        if (result == kOpened) {
            mode = EDBS_STORE_READONLY;
            Report(__FILE__, __LINE__, "[EDBS] database %s cannot be written (%s); opened read-only, changes are not kept",
                   g_path.c_str(), writeWhy.c_str());
        } else if (result == kUnwritable) {
            Report(__FILE__, __LINE__, "[EDBS] database %s cannot be opened (%s); running without a store",
                   g_path.c_str(), writeWhy.c_str());
            return EDBS_ERR_FAIL;
        }
    }
    // Either attempt can end here, since the read-only one checks integrity too.
    if (result == kCorrupt) {
        // Keep the driver's old file for recovery and start with an empty store.
        std::string aside = MoveAside(g_path);
        if (aside.empty()) {
            Report(__FILE__, __LINE__, "[EDBS] database %s corrupt (%s) and cannot be moved aside (errno %d)",
                   g_path.c_str(), why.c_str(), errno);
            return EDBS_ERR_FAIL;
        }
        Report(__FILE__, __LINE__, "[EDBS] database %s unreadable or corrupt (%s); moved to %s, new store created",
               g_path.c_str(), why.c_str(), aside.c_str());
        // The old file is out of the way, so this creates an empty one. There is no second
        // recovery: a failure here ends the start.
        if (TryOpen(g_path, &db, why) != kOpened) {
            Report(__FILE__, __LINE__, "[EDBS] cannot create database %s (%s)", g_path.c_str(), why.c_str());
            return EDBS_ERR_FAIL;
        }
    }
    g_db = db;
    g_mode = mode;
    NoteUserDataWritten();   // another store: any of it may differ
    // Flags are reset before the thread exists, or a stop flag left by the last EDBS_Stop would
    // end it at once. The new thread waits for this lock until the function returns.
    std::lock_guard<std::mutex> lock(g_noticeMutex);
    g_noticeStop = false;
    g_pending = 0;
    g_noticeThread = std::thread(NoticeLoop);
    return EDBS_OK;
}

uint32_t EDBS_GetUserDataSerial() { return g_userDataSerial.load(std::memory_order_acquire); }

int EDBS_GetStoreMode() {
    std::lock_guard<std::recursive_mutex> guard(g_mutex);
    return g_mode;
}

int EDBS_Stop() {
    {
        std::lock_guard<std::recursive_mutex> guard(g_mutex);
        if (!g_db) return EDBS_OK;
        // The connection closes in its own scope, so the database lock is free before the join
        // below. A callback still running may need that lock, and joining while holding it would
        // deadlock.
        CloseDb();
    }
    {
        std::lock_guard<std::mutex> lock(g_noticeMutex);
        // Set under the notice lock, so the thread cannot check its condition, miss the change and
        // then sleep through the wake-up.
        g_noticeStop = true;
    }
    g_noticeCv.notify_one();
    if (g_noticeThread.joinable()) {
        // A callback that stops the service must not wait for itself.
        if (g_noticeThread.get_id() == std::this_thread::get_id()) {
            g_noticeThread.detach();
        } else {
            g_noticeThread.join();
        }
    }
    return EDBS_OK;
}

int EDBS_Finalize() {
    // Stopping first lets the last round of notices run before the callbacks are dropped.
    EDBS_Stop();
    std::lock_guard<std::mutex> lock(g_noticeMutex);
    g_callbacks.clear();
    std::lock_guard<std::mutex> qlock(g_queryMutex);
    g_sectionQuery = nullptr;
    return EDBS_OK;
}

// The depth belongs to the calling thread, so the same thread must end the group; other threads'
// commits stay durable one by one.
int EDBS_BeginWriteGroup() {
    ++t_groupDepth;
    return EDBS_OK;
}

int EDBS_EndWriteGroup() {
    if (t_groupDepth == 0) return EDBS_ERR_STATE;
    // Only the outermost end syncs. With two groups open, the first end goes from 2 to 1 and
    // returns; the second reaches 0 and waits once for everything written.
    if (--t_groupDepth > 0 || !t_groupUnsynced) return EDBS_OK;
    t_groupUnsynced = false;
    std::lock_guard<std::recursive_mutex> guard(g_mutex);
    // A stop since the writes has closed the connection, which checkpoints and waits.
    if (!g_db) return EDBS_OK;
    if (SyncLog() == EDBS_OK) return EDBS_OK;
    Report(__FILE__, __LINE__, "[EDBS] the grouped writes could not be made durable: %s\n", sqlite3_errmsg(g_db));
    return EDBS_ERR_FAIL;
}

int EDBS_GetDatabasePath(char* buffer, size_t size) {
    std::lock_guard<std::recursive_mutex> guard(g_mutex);
    // The size must include the terminator: a path of 30 characters needs 31 bytes. Before the
    // first start the path is empty and the call is refused.
    if (!buffer || g_path.empty() || g_path.size() + 1 > size) return EDBS_ERR_PARAM;
    memcpy(buffer, g_path.c_str(), g_path.size() + 1);
    return EDBS_OK;
}

int EDBS_RegisterChangeCallback(EDBS_ChangeCallback callback, void* data) {
    if (!callback) return EDBS_ERR_PARAM;
    std::lock_guard<std::mutex> lock(g_noticeMutex);
    // The pair of function and data identifies a registration. Repeating it changes nothing, while
    // the same function with other data is a second entry.
    for (const Callback& c : g_callbacks)
        if (c.fn == callback && c.data == data) return EDBS_OK;
    g_callbacks.push_back({callback, data});
    return EDBS_OK;
}

int EDBS_UnregisterChangeCallback(EDBS_ChangeCallback callback, void* data) {
    std::lock_guard<std::mutex> lock(g_noticeMutex);
    for (auto it = g_callbacks.begin(); it != g_callbacks.end(); ++it) {
        if (it->fn == callback && it->data == data) {
            g_callbacks.erase(it);
            return EDBS_OK;
        }
    }
    return EDBS_ERR_PARAM;
}

int EDBS_RegisterSectionQuery(EDBS_SectionQueryCallback callback) {
    if (!callback) return EDBS_ERR_PARAM;
    std::lock_guard<std::mutex> lock(g_queryMutex);
    g_sectionQuery = callback;
    return EDBS_OK;
}

int EDBS_UnregisterSectionQuery() {
    std::lock_guard<std::mutex> lock(g_queryMutex);
    g_sectionQuery = nullptr;
    return EDBS_OK;
}

int EDBS_Engine_QuerySectionSkipped(int32_t a, int32_t b, uint32_t* skipped) {
    if (!skipped) return EDBS_ERR_PARAM;
    EDBS_SectionQueryCallback cb;
    {
        std::lock_guard<std::mutex> lock(g_queryMutex);
        // The pointer is copied and the lock released before the call, so the callback may itself
        // register or unregister without deadlock.
        cb = g_sectionQuery;
    }
    // Having no callback is told apart from a callback that failed: EDBS_NOT_STORED here,
    // EDBS_ERR_FAIL for a nonzero answer.
    if (!cb) return EDBS_NOT_STORED;
    return cb(a, b, skipped) == 0 ? EDBS_OK : EDBS_ERR_FAIL;
}
