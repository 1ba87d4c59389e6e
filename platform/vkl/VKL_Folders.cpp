// Folders, platform texts, file access and the small OS services.
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Files.h"
#include "platform/vkl/VKL_Internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace vkl_internal {

// Resolves the program and card folders, reads configuration texts, and offers stdio files, file
// searches and named events behind plain C calls. Text results pass through CopyOut, so a caller
// gets the whole text or an empty buffer. Opened files and running searches live in two tables of
// integer handles that share g_fileMutex; a handle stays valid until its close call erases it. The
// card folder is created whenever it is asked for, and the unit lock file and the log folder sit
// inside it. Named events are counters under a mutex of their own.
std::string NativePath(const char* path) {
    std::string out = path ? path : "";
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

// Creates each level in turn: "/a/b" makes "/a" and then "/a/b". The search starts at pos + 1, so
// a leading slash never yields an empty first level. Returns 0 when the folder exists at the end,
// whether or not this call made it.
int MakeFolders(const std::string& path) {
    if (path.empty()) return -1;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty()) continue;
        if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return -1;
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so the last level is
    // checked to be a folder.
    struct stat st;
    return (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? 0 : -1;
}

static std::string StripTrailingSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

static std::string ExecutablePath() {
    char buf[PATH_MAX];
    // readlink writes no terminator, so one byte is kept back for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    buf[n] = '\0';
    return buf;
}

// NAVI_HOME wins when it is set and not empty; otherwise this is the folder of the running
// executable. "/opt/navi/app" gives "/opt/navi", "/app" gives "/", and an unreadable executable
// path gives ".".
std::string ProgramFolder() {
    const char* home = getenv("NAVI_HOME");
    if (home && *home) return StripTrailingSlash(home);
    std::string exe = ExecutablePath();
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

// NAVI_CARD wins over the default below HOME, and /tmp stands in for a missing HOME. The folder's
// creation is attempted on each call, but the path is returned even when that fails, so callers
// find out on first use.
std::string StorageFolder() {
    std::string card;
    const char* env = getenv("NAVI_CARD");
    if (env && *env) {
        card = StripTrailingSlash(env);
    } else {
        const char* home = getenv("HOME");
        card = std::string(home && *home ? home : "/tmp") + "/.local/share/navi/card";
    }
    MakeFolders(card);
    return card;
}

// Opens without waiting (a FIFO or a device never blocks the open) and keeps the
// descriptor only when it is a regular file; it is then made blocking again.
int OpenRegular(const std::string& path, int flags, std::string& why) {
    // A file written to is never reached through a link planted at its name.
    if (flags & (O_WRONLY | O_RDWR | O_CREAT)) flags |= O_NOFOLLOW;
    // The mode 0644 matters only with O_CREAT. O_NOCTTY keeps a terminal opened by this name from
    // becoming the controlling one.
    int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0) {
        why = errno == ENOENT ? "missing" : std::string("unreadable (") + strerror(errno) + ")";
        return -1;
    }
    struct stat st;
    // The check is made on the open descriptor, not on the path, so it speaks of the very file
    // that will be used.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        why = "not a regular file";
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// On success out holds the whole file; on failure it is empty and why holds the reason. A file of
// exactly limit bytes is accepted.
bool ReadRegularFile(const std::string& path, size_t limit, std::string& out, std::string& why) {
    out.clear();
    int fd = OpenRegular(path, O_RDONLY, why);
    if (fd < 0) return false;
    // Read one byte past the limit: a file that grows meanwhile is still caught.
    char buf[8192];
    bool ok = true;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        // A signal may interrupt the read before any byte arrives; that is no error, so it is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::string("unreadable (") + strerror(errno) + ")";
            ok = false;
            break;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
        // Checked after each block, so out may briefly run past the limit by up to one buffer
        // before the read is given up.
        if (out.size() > limit) {
            why = "larger than " + std::to_string(limit) + " bytes";
            ok = false;
            break;
        }
    }
    close(fd);
    if (!ok) out.clear();
    return ok;
}

// All or nothing: "card" needs 5 bytes with its terminator, and a buffer of 4 gets an empty string
// and -1, never a cut-off path.
int CopyOut(const std::string& text, char* buffer, size_t size) {
    if (!buffer || size == 0) return -1;
    if (text.size() + 1 > size) {
        buffer[0] = '\0';
        return -1;
    }
    memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
}

}  // namespace vkl_internal

using namespace vkl_internal;

// Plain concatenation: no slash is put between the parts, so the caller supplies it. The result is
// built in a string of its own first, so dst may be the same buffer as a or b.
int VKL_Path_Join(char* dst, size_t size, const char* a, const char* b) {
    return CopyOut(std::string(a ? a : "") + (b ? b : ""), dst, size);
}

int VKL_Get_Program_Folder(char* buffer, size_t size) { return CopyOut(ProgramFolder(), buffer, size); }
int VKL_Get_Storage_Folder(char* buffer, size_t size) { return CopyOut(StorageFolder(), buffer, size); }
// Ends in a slash, unlike the two folder calls above, so a file name can be appended directly.
int VKL_Get_Program_Dir(char* buffer, size_t size) { return CopyOut(ProgramFolder() + "/", buffer, size); }
int VKL_Fenrik_Get_Program_Dir(char* buffer, size_t size) { return CopyOut(ProgramFolder(), buffer, size); }
int VKL_Get_MapData_Dir(char* buffer, size_t size) { return CopyOut(ProgramFolder() + "/MapData/", buffer, size); }
int VKL_Get_Input_Data_Dir(char* buffer, size_t size) {
    return CopyOut(ProgramFolder() + "/InputData/", buffer, size);
}
// Without a card the root is empty, as the device reports it.
int VKL_Get_Storage_Root(char* buffer, size_t size) {
    return CopyOut(VKL_Storage_Is_Present() ? StorageFolder() : std::string(), buffer, size);
}

namespace {
// -1 means the file system is asked; 0 or 1 is a forced answer.
std::atomic<int32_t> g_storagePresent{-1};
}  // namespace

// StorageFolder tries to create the folder before stat looks at it, so an unforced 0 means that it
// could not be made or that something other than a folder has its name.
int32_t VKL_Storage_Is_Present() {
    const int32_t forced = g_storagePresent.load();
    if (forced >= 0) return forced;
    struct stat sb;
    return stat(StorageFolder().c_str(), &sb) == 0 && S_ISDIR(sb.st_mode) ? 1 : 0;
}

// A negative value lifts the override, and any other nonzero value counts as 1.
void VKL_Test_SetStoragePresent(int32_t present) { g_storagePresent.store(present < 0 ? -1 : (present ? 1 : 0)); }

namespace {

const char kUnitLockName[] = "/" VKL_UNIT_LOCK_FILE;

// The lock file of this user on the card, never reached through a link; -1 when there is none
// to be had (and, with `create`, none could be made).
int OpenUnitLock(bool create) {
    const std::string path = StorageFolder() + kUnitLockName;
    // Close-on-exec: a program the navigator starts must not hold the lock in its place.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0), 0600);
    if (fd < 0) return -1;
    struct stat st;
    // The file must belong to the effective user as well as be regular; a lock file owned by
    // someone else is treated as not to be had.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// Returns 1 when this process holds the card, 0 when another holder has it and -1 when the lock
// file cannot be opened or locked. Repeated calls answer from held: flock locks belong to the open
// file, so a second open here would collide with the process's own lock.
int VKL_Unit_Lock(void) {
    static std::mutex lock;
    static int held = -1;   // kept open, and so locked, for the life of the process
    std::lock_guard<std::mutex> g(lock);
    if (held >= 0) return 1;
    const int fd = OpenUnitLock(true);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may overwrite errno.
        const int err = errno;
        close(fd);
        return err == EWOULDBLOCK ? 0 : -1;
    }
    held = fd;
    return 1;
}

// Tests by trying to take the lock on a descriptor of its own, without creating the file. Returns
// 1 if it is held, also when this very process holds it, 0 if it is free and -1 if that cannot be
// told.
int VKL_Unit_Lock_Held(void) {
    const int fd = OpenUnitLock(false);
    if (fd < 0) {
        struct stat st;
        // No lock file: no navigator has ever held this card.
        return lstat((StorageFolder() + kUnitLockName).c_str(), &st) != 0 && errno == ENOENT ? 0 : -1;
    }
    int result = 1;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        flock(fd, LOCK_UN);
        result = 0;
    } else if (errno != EWOULDBLOCK) {
        result = -1;
    }
    close(fd);
    return result;
}

// Creates the folder when needed and returns it with a trailing slash, ready for a file name.
int VKL_Get_Log_Dir(char* buffer, size_t size) {
    std::string log = StorageFolder() + "/Log";
    MakeFolders(log);
    return CopyOut(log + "/", buffer, size);
}

// ---------------------------------------------------------------------------
// Platform texts. Values come from the configuration, section "PLATFORM".
// ---------------------------------------------------------------------------

static int ConfigText(const char* key, const char* def, char* buffer, size_t size) {
    if (!buffer || size == 0) return -1;
    // The whole field is cleared first, so bytes that the configuration call does not write read
    // as zero instead of old contents.
    memset(buffer, 0, size);
    VKL_Config_Get_String("PLATFORM", key, def, buffer, size);
    return 0;
}

int VKL_Get_MapData_Version(void* record32) {
    if (!record32) return -1;
    // The version sits at bytes 17 and 18 of the record.
    return ConfigText("MAPDATA_VERSION", "NAVI-MAPDATA-V01-DEMO", static_cast<char*>(record32), 32);
}

int VKL_Get_Software_Version(VKL_SoftwareVersion* out) {
    if (!out) return -1;
    ConfigText("SOFTWARE_VERSION", "1.0", out->version, sizeof out->version);
    ConfigText("SOFTWARE_BUILD", "0001", out->build, sizeof out->build);
    ConfigText("SOFTWARE_EDITION", "Linux", out->edition, sizeof out->edition);
    return 0;
}

// The demo map data's own approval and book numbers, unless the configuration names others.
int VKL_Get_Map_Approval_No(char* buffer32) { return ConfigText("MAP_APPROVAL_NO", "DEMO-2026-0001", buffer32, 32); }
int VKL_Get_Book_No(char* buffer32) { return ConfigText("BOOK_NO", "DEMO-BOOK-2026-12", buffer32, 32); }
int VKL_Get_Notice_Text(char* buffer, size_t size) { return ConfigText("NOTICE_TEXT", "", buffer, size); }

// The caller's values are both input and output: each one is passed as the default, so a key that
// is not configured leaves it as it was. Fill the structure before calling.
int VKL_Get_Init_Position(VKL_InitPosition* out) {
    if (!out) return -1;
    out->x = VKL_Config_Get_Int("PLATFORM", "INIT_LONGITUDE", out->x);
    out->y = VKL_Config_Get_Int("PLATFORM", "INIT_LATITUDE", out->y);
    out->angle = static_cast<int16_t>(VKL_Config_Get_Int("PLATFORM", "INIT_ANGLE", out->angle));
    return 0;
}

// ---------------------------------------------------------------------------
// Files: a small handle table over stdio.
// ---------------------------------------------------------------------------

namespace {
// Guards the file table and the search table further down, together with their counters.
std::mutex g_fileMutex;
std::map<int32_t, FILE*> g_files;
int32_t g_nextFile = 1;

// Call with g_fileMutex held, and keep it while using the stream: once it is released, another
// thread may close the file.
FILE* FileOf(int32_t handle) {
    auto it = g_files.find(handle);
    return it == g_files.end() ? nullptr : it->second;
}
}  // namespace

// Returns a handle above 0, or 0 on failure. Without the write bit the file is opened for reading,
// whatever the other bits say.
int32_t VKL_Fenrik_File_Open(const char* path, uint32_t access, uint32_t /*mode*/) {
    if (!path || !*path) return 0;
    const bool rd = (access & VKL_FILE_READ) != 0;
    const bool wr = (access & VKL_FILE_WRITE) != 0;
    const bool create = (access & VKL_FILE_CREATE) != 0;
    const char* how = "rb";
    int flags = O_RDONLY;
    if (wr) {
        // Write with create starts an empty file; write alone needs an existing one and keeps its
        // contents. stdio has no write-only mode that does so, hence "r+b" with O_RDWR even if
        // reading was not asked for.
        how = create ? (rd ? "w+b" : "wb") : "r+b";
        // fdopen neither creates nor truncates, so these flags must do it, and they must allow
        // what the mode string promises.
        flags = (create ? O_CREAT | O_TRUNC : 0) | (create && !rd ? O_WRONLY : O_RDWR);
    }
    // Only regular files: a FIFO or a device named like a data file must not hang
    // or flood the caller; one written to is never reached through a planted link.
    std::string why;
    int fd = wr ? OpenRegular(NativePath(path), flags, why) : VKL_File_OpenRead(path, VKL_FILE_LIMIT_LARGE);
    FILE* f = fd < 0 ? nullptr : fdopen(fd, how);
    if (!f) {
        // A failed fdopen leaves the descriptor open, so it is closed here.
        if (fd >= 0) close(fd);
        return 0;
    }
    std::lock_guard<std::mutex> lock(g_fileMutex);
    // 0 reports failure to the caller, so numbering starts at 1; numbers still in use are skipped
    // below.
    if (g_nextFile <= 0) g_nextFile = 1;
    while (g_files.count(g_nextFile)) ++g_nextFile;
    int32_t h = g_nextFile++;
    g_files[h] = f;
    return h;
}

int32_t VKL_Fenrik_File_Size(int32_t handle) {
    std::lock_guard<std::mutex> lock(g_fileMutex);
    FILE* f = FileOf(handle);
    if (!f) return -1;
    struct stat st;
    // Flushing first makes bytes still in the stdio buffer count towards the size.
    if (fflush(f) != 0 || fstat(fileno(f), &st) != 0) return -1;
    return st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
}

// Returns the new position from the start of the file, not 0: offset -10 from the end of a
// 100-byte file gives 90. An unknown origin counts as the start.
int32_t VKL_Fenrik_File_Seek(int32_t handle, int32_t offset, int32_t origin) {
    std::lock_guard<std::mutex> lock(g_fileMutex);
    FILE* f = FileOf(handle);
    if (!f) return -1;
    int whence = origin == VKL_SEEK_CUR ? SEEK_CUR : origin == VKL_SEEK_END ? SEEK_END : SEEK_SET;
    if (fseek(f, offset, whence) != 0) return -1;
    long pos = ftell(f);
    return pos < 0 || pos > INT32_MAX ? -1 : static_cast<int32_t>(pos);
}

// Returns the number of bytes read, which is short or 0 at the end of the file. The mutex is held
// during the read, so a slow one delays the other handles too.
int32_t VKL_Fenrik_File_Read(int32_t handle, void* buffer, uint32_t size) {
    std::lock_guard<std::mutex> lock(g_fileMutex);
    FILE* f = FileOf(handle);
    if (!f || (!buffer && size)) return -1;
    return static_cast<int32_t>(fread(buffer, 1, size, f));
}

// The count may cover bytes that are only buffered; a later disk error shows up in the size or
// close call. On a handle open both ways, seek between a write and a following read, and the
// reverse, as stdio demands.
int32_t VKL_Fenrik_File_Write(int32_t handle, const void* buffer, uint32_t size) {
    std::lock_guard<std::mutex> lock(g_fileMutex);
    FILE* f = FileOf(handle);
    if (!f || (!buffer && size)) return -1;
    return static_cast<int32_t>(fwrite(buffer, 1, size, f));
}

// The handle leaves the table under the mutex before the stream is closed, so no other call can
// still find it. It is gone even when -1 reports that the final flush failed.
int VKL_Fenrik_File_Close(int32_t handle) {
    FILE* f = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_fileMutex);
        auto it = g_files.find(handle);
        if (it == g_files.end()) return -1;
        f = it->second;
        g_files.erase(it);
    }
    return fclose(f) == 0 ? 0 : -1;
}

int VKL_Fenrik_Make_Folders(const char* path) {
    if (!path || !*path) return -1;
    std::string p = NativePath(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return MakeFolders(p);
}

// The destination comes first. Equal paths succeed without touching the disk; only the texts are
// compared, after backslashes are turned.
int VKL_Fenrik_File_Copy(const char* destination, const char* source) {
    if (!destination || !source) return -1;
    std::string src = NativePath(source), dst = NativePath(destination);
    if (src == dst) return 0;
    FILE* in = VKL_File_OpenStream(src.c_str(), VKL_FILE_LIMIT_LARGE);
    if (!in) return -1;
    // Written beside the target first so a failed copy leaves the old file whole.
    VKL_OwnedFile out;
    bool ok = out.Open(dst.c_str());
    char buf[8192];
    size_t n;
    while (ok && (n = fread(buf, 1, sizeof buf, in)) > 0) ok = out.Write(buf, n);
    // fread returns 0 both at the end and on an error; without this test a half-read source would
    // be committed as a complete copy.
    if (ferror(in)) ok = false;
    fclose(in);
    return ok && out.Commit() ? 0 : -1;
}

// ---------------------------------------------------------------------------
// File search: the pattern's folder is listed once, names matching its last
// part are handed out in name order.
// ---------------------------------------------------------------------------

namespace {
// One search: a sorted snapshot of the matching names and the index of the next one to hand out.
struct FindState {
    std::string folder;
    std::vector<std::string> names;
    size_t next = 0;
};
std::map<int32_t, FindState> g_finds;
int32_t g_nextFind = 1;

bool FillFind(FindState& st, VKL_Fenrik_FindData* data) {
    while (st.next < st.names.size()) {
        const std::string& name = st.names[st.next++];
        struct stat sb;
        // The entry may have vanished since the listing, or be a link that leads nowhere; it is
        // passed over and the next name is tried.
        if (stat((st.folder + "/" + name).c_str(), &sb) != 0) continue;
        memset(data, 0, sizeof *data);
        CopyOut(name, data->name, sizeof data->name);
        data->size = sb.st_size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sb.st_size);
        data->isFolder = S_ISDIR(sb.st_mode) ? 1 : 0;
        return true;
    }
    return false;
}
}  // namespace

// "Maps\*.*" searches the folder "Maps" with the mask "*". When nothing matches the result is -1
// and there is no handle to close; otherwise data already holds the first entry.
int32_t VKL_Fenrik_FindFirst(const char* pattern, VKL_Fenrik_FindData* data) {
    if (!pattern || !data) return -1;
    std::string p = NativePath(pattern);
    size_t slash = p.rfind('/');
    FindState st;
    st.folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
    std::string mask = slash == std::string::npos ? p : p.substr(slash + 1);
    // To fnmatch "*.*" requires a dot, so a name such as "README" would be missed.
    if (mask == "*.*") mask = "*";
    DIR* dir = opendir(st.folder.c_str());
    if (!dir) return -1;
    while (dirent* e = readdir(dir)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
        if (fnmatch(mask.c_str(), e->d_name, FNM_CASEFOLD) == 0) st.names.push_back(e->d_name);
    }
    closedir(dir);
    // readdir promises no order; sorting gives the same sequence for the same names.
    std::sort(st.names.begin(), st.names.end());
    if (!FillFind(st, data)) return -1;
    // The search was local until now, so the folder is listed without holding up other handles.
    std::lock_guard<std::mutex> lock(g_fileMutex);
    if (g_nextFind <= 0) g_nextFind = 1;
    int32_t h = g_nextFind++;
    g_finds[h] = std::move(st);
    return h;
}

// Returns 1 with an entry and 0 at the end, for an unknown handle or for null data. The handle
// stays open at the end and still needs FindClose.
int VKL_Fenrik_FindNext(int32_t handle, VKL_Fenrik_FindData* data) {
    if (!data) return 0;
    std::lock_guard<std::mutex> lock(g_fileMutex);
    auto it = g_finds.find(handle);
    return it != g_finds.end() && FillFind(it->second, data) ? 1 : 0;
}

int VKL_Fenrik_FindClose(int32_t handle) {
    std::lock_guard<std::mutex> lock(g_fileMutex);
    return g_finds.erase(handle) ? 0 : -1;
}

// ---------------------------------------------------------------------------
// VKL_OS
// ---------------------------------------------------------------------------

namespace {
std::mutex g_eventMutex;
std::map<std::string, int> g_namedEvents;   // name -> times signalled
}  // namespace

namespace VKL_OS {

// Despite its name this returns 0 when the path exists and -1 when it does not.
int file_or_dir_is_exist(const char* path) {
    if (!path || !*path) return -1;
    struct stat st;
    return stat(NativePath(path).c_str(), &st) == 0 ? 0 : -1;
}

// Source first here, while VKL_Fenrik_File_Copy takes the destination first.
int copy_file(const char* from, const char* to) {
    if (!from || !*from || !to || !*to) return -1;
    return VKL_Fenrik_File_Copy(to, from);
}

int event_create(const char* name) {
    if (!name) return -1;
    std::lock_guard<std::mutex> lock(g_eventMutex);
    // emplace leaves an existing event and its count alone, so creating it twice is harmless.
    g_namedEvents.emplace(name, 0);
    return 0;
}

// Removes the event for everyone: openers are not counted, and later open or signal calls fail
// until it is created again.
void event_close(const char* name) {
    if (!name) return;
    std::lock_guard<std::mutex> lock(g_eventMutex);
    g_namedEvents.erase(name);
}

// Only tests that the event exists; nothing is held that would need closing.
int event_open(const char* name) {
    if (!name) return -1;
    std::lock_guard<std::mutex> lock(g_eventMutex);
    return g_namedEvents.count(name) ? 0 : -1;
}

int event_signal(const char* name) {
    if (!name) return -1;
    std::lock_guard<std::mutex> lock(g_eventMutex);
    auto it = g_namedEvents.find(name);
    if (it == g_namedEvents.end()) return -1;
    ++it->second;
    return 0;
}

}  // namespace VKL_OS
