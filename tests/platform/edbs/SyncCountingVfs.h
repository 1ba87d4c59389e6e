// A database file system over the default one that counts the waits for the card
// (syncs) of the write-ahead log, so that tests see when a write is made durable.
// Installed as the default while it lives; the database must be opened after it.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstring>

// Puts a thin wrapper around each file SQLite opens and forwards its calls to the real file behind
// it. Open builds the wrapper and notes whether the file is a write-ahead log; from then on SQLite
// works through kMethods, where Sync also counts. The callbacks are static and reach the counter
// and the real file system through self_, so only one instance may exist at a time. Every database
// opened through it must be closed before it is destroyed.
class SyncCountingVfs {
public:
    SyncCountingVfs() {
        // Looked up before registering, while the default is still the real file system.
        real_ = sqlite3_vfs_find(nullptr);
        self_ = this;
        // The copy keeps the real file system's other entries, such as delete and access; only
        // opening is replaced.
        std::memcpy(&vfs_, real_, sizeof vfs_);
        vfs_.zName = "sync-counting";
        // SQLite allocates this many bytes per file, enough for the wrapper and the real file
        // after it. With a 24-byte File and a real size of 120, it allocates 144.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pNext = nullptr;
        vfs_.xOpen = &Open;
        // The 1 makes it the default. SQLite keeps the address of vfs_, which is why the object
        // cannot be copied.
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~SyncCountingVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
        self_ = nullptr;
    }
    SyncCountingVfs(const SyncCountingVfs&) = delete;
    SyncCountingVfs& operator=(const SyncCountingVfs&) = delete;

    // A running total that is never reset; the syncs of one operation are the difference between
    // readings before and after it.
    int LogSyncs() const { return logSyncs_.load(); }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        bool log;
    };
    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
        File* file = reinterpret_cast<File*>(f);
        // The real file's object starts right behind the wrapper, in the extra room requested
        // through szOsFile.
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        // SQLite passes this flag only for write-ahead logs, so syncs of the main database file
        // are not counted.
        file->log = (flags & SQLITE_OPEN_WAL) != 0;
        const int rc = self_->real_->xOpen(self_->real_, name, file->real, flags, outFlags);
        // SQLite calls xClose whenever pMethods is set, even after a failed open, so it is null
        // unless there is a real file to forward to.
        file->base.pMethods = rc == SQLITE_OK && file->real->pMethods ? &kMethods : nullptr;
        return rc;
    }
    // Frees nothing: SQLite owns the memory of both the wrapper and the real file.
    static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
    static int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 at) {
        return Real(f)->pMethods->xRead(Real(f), b, n, at);
    }
    static int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
        return Real(f)->pMethods->xWrite(Real(f), b, n, at);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); }
    static int Sync(sqlite3_file* f, int flags) {
        // Counted before the real call, so a sync that fails counts too.
        if (reinterpret_cast<File*>(f)->log) ++self_->logSyncs_;
        return Real(f)->pMethods->xSync(Real(f), flags);
    }
    static int FileSize(sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); }
    static int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
    static int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
    static int CheckReserved(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
    static int FileControl(sqlite3_file* f, int op, void* arg) {
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    }
    static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
    static int Characteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
    // The shared-memory and fetch calls are forwarded without a null check, so the real file must
    // provide them wherever SQLite uses them.
    static int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
    }
    static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
    }
    static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
    static int ShmUnmap(sqlite3_file* f, int drop) { return Real(f)->pMethods->xShmUnmap(Real(f), drop); }
    static int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
        return Real(f)->pMethods->xFetch(Real(f), at, n, out);
    }
    static int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
        return Real(f)->pMethods->xUnfetch(Real(f), at, p);
    }

    // The order is that of sqlite3_io_methods. Version 3 tells SQLite that the shared-memory and
    // fetch entries are present.
    static constexpr sqlite3_io_methods kMethods = {
        3,         &Close,       &Read,       &Write,           &Truncate, &Sync,    &FileSize,
        &Lock,     &Unlock,      &CheckReserved, &FileControl,  &SectorSize, &Characteristics,
        &ShmMap,   &ShmLock,     &ShmBarrier, &ShmUnmap,        &Fetch,    &Unfetch,
    };

    static inline SyncCountingVfs* self_ = nullptr;
    sqlite3_vfs* real_;
    sqlite3_vfs vfs_;
    // Atomic because a sync may run on another thread than the test reading the count.
    std::atomic<int> logSyncs_{0};
};
