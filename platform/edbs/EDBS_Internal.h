// Shared inner parts of the engine database: the connection, statements, transactions
// and the change notice. Every function here expects the database lock to be held.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/edbs/EDBS.h"

namespace edbs {

std::recursive_mutex& Mutex();
sqlite3* Db();   // null while the service is not started

// Takes the lock and answers EDBS_ERR_STATE when the service is not started.
#define EDBS_ENTER()                                                      \
    std::lock_guard<std::recursive_mutex> edbsGuard_(::edbs::Mutex()); \
    if (!::edbs::Db()) return EDBS_ERR_STATE

// A cached prepared statement, reset and unbound when it goes out of scope.
class Stmt {
public:
    explicit Stmt(const char* sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    bool Ok() const { return stmt_ != nullptr; }
    Stmt& Int(int index, int64_t value);
    Stmt& Blob(int index, const void* data, size_t size);
    Stmt& Text(int index, const char* text);
    int Step();   // SQLITE_ROW, SQLITE_DONE or an error code
    int Exec();   // runs to completion: EDBS_OK or EDBS_ERR_FAIL
    int64_t ColInt(int column) const;
    const void* ColBlob(int column) const;
    int ColBytes(int column) const;

private:
    sqlite3_stmt* stmt_;
};

// Runs body in one transaction (nested calls join the outer one). Commits when body
// returns EDBS_OK, else rolls back; returns body's result, or EDBS_ERR_FAIL when the
// commit fails.
int Transaction(const std::function<int()>& body);

// The same for the route engine's working data (courses and their results), which no
// start reads back: committed without waiting for the card. The log stays whole after a
// power cut (the commit may be lost, nothing before it), and the next durable commit
// writes it out with its own. A body must write only working data.
int WorkTransaction(const std::function<int()>& body);

// Drops the courses and results kept in memory; called when a transaction rolls back
// (what it wrote is gone from the file) and when the connection closes.
void ForgetWorkingCopies();

// Keyed blobs of fixed size in a table of the schema "(k INTEGER PRIMARY KEY, data BLOB)".
int BlobGet(const char* table, int64_t key, void* out, size_t size);   // EDBS_NOT_STORED when absent
int BlobPut(const char* table, int64_t key, const void* data, size_t size);
int BlobDelete(const char* table, int64_t key);   // EDBS_NOT_STORED when absent
int BlobDeleteAll(const char* table);

// Queues the data-changed notice; call after a committed user-data change.
// A user-data write that tells no one (EDBS_GetUserDataSerial changes all the same).
void NoteUserDataWritten();
void NotifyUserDataChanged();

// Writes one line to the platform's error report.
void Report(const char* source, int line, const char* format, ...);

// Path of a backup file, confined to the storage card: '\' taken as '/', no "..", no
// symbolic link that leads out. forWrite allows a file that does not exist yet.
int ConfinePath(const char* path, bool forWrite, char* resolved, size_t size);

// Backup files of fixed-size records: header with magic, version, kind, record size,
// count and checksum. Read refuses the whole file when anything is wrong.
int BackupWrite(const char* path, uint32_t kind, uint32_t recordSize, const void* records, uint32_t count);
int BackupRead(const char* path, uint32_t kind, uint32_t recordSize, uint32_t maxCount,
               std::function<int(const void* records, uint32_t count)> accept);

}  // namespace edbs
