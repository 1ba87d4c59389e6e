// Files we read and files we own: the one way every reader and writer of the program,
// its screens and its stand-ins opens a file, so that no FIFO, device, folder, huge file
// or planted link can hang it, flood it or have it write elsewhere.
// Paths may use '\' as separator (device style).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Size limits a reader may name when its file's own format gives none smaller.
enum : uint64_t {
    VKL_FILE_LIMIT_TEXT = 1u << 20,        // a configuration, list or request text
    VKL_FILE_LIMIT_LARGE = 0x7FFFFFFFu,    // what a 32-bit file offset reaches
};

// Opens a file we read, without ever waiting on it: it is kept only when it is a regular
// file (a link is followed to one) of at most `limit` bytes. A FIFO, a device, a folder,
// a dangling or looping link, a larger file or one that cannot be opened gives -1 and one
// line in the error report naming the file and why; a missing file gives -1 alone (it is
// an ordinary state the caller tells the driver about). The descriptor returned blocks.
int VKL_File_OpenRead(const char* path, uint64_t limit);
// The same, as a stdio stream ("rb"); nullptr where the above gives -1.
FILE* VKL_File_OpenStream(const char* path, uint64_t limit);
// The whole file into `out` (cleared first); 0, or -1 as VKL_File_OpenRead gives it,
// with `out` empty. A file that grows past `limit` while it is read is refused too.
int VKL_File_ReadAll(const char* path, uint64_t limit, std::string* out);
// 1 when the path names a regular file (of any size), else 0; never
// waits and reports nothing (a test for a file the screen then reads).
int VKL_File_IsReadable(const char* path);

// A file we own, written whole: into a new temporary file beside the name (made afresh,
// never through a link or a file planted at the temporary name), flushed, then renamed
// over the name. A link, FIFO or file planted at the name is replaced, never followed or
// written into; a failed write leaves what stood at the name as it was. Two writers of
// one name in this process take turns.
class VKL_OwnedFile {
public:
    VKL_OwnedFile() = default;
    ~VKL_OwnedFile();   // abandons an uncommitted file: its temporary is removed
    VKL_OwnedFile(const VKL_OwnedFile&) = delete;
    VKL_OwnedFile& operator=(const VKL_OwnedFile&) = delete;

    // Starts the file; false (with a line in the error report) when its temporary cannot be made.
    bool Open(const char* path);
    FILE* Stream() const { return stream_; }
    bool Write(const void* data, size_t size);
    // Flushes and puts the file in place; false (the old file kept) when any write failed.
    bool Commit();

private:
    void Abandon();
    std::string path_, temp_;
    FILE* stream_ = nullptr;
    bool failed_ = false;
};

// Writes `size` bytes as the file's whole content, as VKL_OwnedFile does; 0 or -1.
int VKL_File_WriteAll(const char* path, const void* data, size_t size);

// A log we append to: opened at the name without following a link planted there and
// without waiting, created when missing, kept only when it is a regular file of this
// user. nullptr otherwise, with a line in the error report.
FILE* VKL_File_OpenLog(const char* path);

// The temporary name VKL_OwnedFile writes `name` under, and whether a file name is one.
std::string VKL_File_TemporaryOf(const std::string& name);
bool VKL_File_IsTemporary(const char* name);
// Removes from `folder` the temporaries that writers cut off (a kill, a power cut) left
// of files whose names end in `suffix` ("" for any), except those being written by this
// process now; the number removed. Links and files are removed, never followed.
int VKL_File_RemoveStaleTemporaries(const char* folder, const char* suffix);
