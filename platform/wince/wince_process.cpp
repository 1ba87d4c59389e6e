// Handles, processes, named events, stand-in libraries (toolhelp, coredll),
// memory status, power, errors and time.
#include "platform/wince/wince_internal.h"

#include "platform/vkl/VKL.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

thread_local DWORD t_lastError = 0;

struct EventImpl {
    std::mutex lock;
    std::condition_variable cv;
    bool manualReset = false;
    bool signaled = false;
    std::string name;
    std::string path;   // station marker of a named event ("" when unnamed)
    bool owner = false; // this process created the marker
};

struct Object {
    enum Kind { kProcess, kThread, kEvent, kSnapshot } kind;
    // process
    pid_t pid = 0;
    bool child = false;
    bool reaped = false;
    int exitCode = 0;
    // event
    std::shared_ptr<EventImpl> event;
    // snapshot
    std::vector<PROCESSENTRY32W> entries;
    size_t position = 0;
};

struct Handles {
    std::mutex lock;
    std::map<uintptr_t, std::shared_ptr<Object>> table;
    uintptr_t next = 0x100;
    std::map<std::string, std::weak_ptr<EventImpl>> named;
    std::vector<pid_t> orphans;   // our children whose handles were closed unreaped
};

Handles& H() {
    static Handles* h = new Handles;
    return *h;
}

const HANDLE kCurrentProcess = (HANDLE)(intptr_t)-2;

HANDLE AddHandle(std::shared_ptr<Object> obj) {
    std::lock_guard<std::mutex> g(H().lock);
    uintptr_t v = H().next;
    H().next += 4;
    H().table[v] = std::move(obj);
    return (HANDLE)v;
}

std::shared_ptr<Object> GetObject(HANDLE h) {
    std::lock_guard<std::mutex> g(H().lock);
    auto it = H().table.find((uintptr_t)h);
    return it == H().table.end() ? nullptr : it->second;
}

void ReapOrphans() {
    std::lock_guard<std::mutex> g(H().lock);
    auto& o = H().orphans;
    o.erase(std::remove_if(o.begin(), o.end(),
                           [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; }),
            o.end());
}

[[noreturn]] void EndNow(int code) {
    wince::StationRemoveOwnEntries();
    std::fflush(nullptr);
    _exit(code);
}

// Splits a command line at blanks; double quotes group.
std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any) {
                out.push_back(cur);
            }
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) {
        out.push_back(cur);
    }
    return out;
}

// ---- toolhelp ----

// One read of /proc/PID/stat: a snapshot reads it for every process of the machine,
// so no stream objects per process.
bool ReadStat(pid_t pid, char* state, uint32_t* ppid, uint32_t* threads, std::string* comm) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char line[1024];
    const ssize_t n = read(fd, line, sizeof line - 1);
    close(fd);
    if (n <= 0) {
        return false;
    }
    line[n] = 0;
    const char* nameStart = std::strchr(line, '(');
    const char* nameEnd = std::strrchr(line, ')');
    if (!nameStart || !nameEnd || nameEnd < nameStart) {
        return false;
    }
    comm->assign(nameStart + 1, nameEnd);
    // after ')': state(0) ppid(1) ... num_threads(17)
    const char* fields[18] = {};
    int count = 0;
    for (const char* c = nameEnd + 1; *c && count < 18;) {
        while (*c == ' ') {
            ++c;
        }
        if (!*c) {
            break;
        }
        fields[count++] = c;
        while (*c && *c != ' ') {
            ++c;
        }
    }
    *state = count > 0 ? fields[0][0] : '?';
    *ppid = count > 1 ? (uint32_t)std::strtoul(fields[1], nullptr, 10) : 0;
    *threads = count > 17 ? (uint32_t)std::strtoul(fields[17], nullptr, 10) : 0;
    return true;
}

std::string ExeName(pid_t pid, const std::string& comm) {
    char link[32];
    std::snprintf(link, sizeof link, "/proc/%d/exe", (int)pid);
    char buf[PATH_MAX];
    ssize_t n = readlink(link, buf, sizeof buf - 1);
    if (n <= 0) {
        return comm;
    }
    std::string path(buf, n);
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
        path.resize(path.size() - deleted.size());
    }
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

HANDLE TH_CreateToolhelp32Snapshot(DWORD flags, DWORD) {
    ReapOrphans();
    auto snap = std::make_shared<Object>();
    snap->kind = Object::kSnapshot;
    if (flags & TH32CS_SNAPPROCESS) {
        DIR* d = opendir("/proc");
        if (!d) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        while (dirent* e = readdir(d)) {
            char* end;
            long pid = std::strtol(e->d_name, &end, 10);
            if (*end || pid <= 0) {
                continue;
            }
            char state;
            uint32_t ppid, threads;
            std::string comm;
            if (!ReadStat((pid_t)pid, &state, &ppid, &threads, &comm) || state == 'Z' ||
                state == 'X') {
                continue;   // ended processes are not listed
            }
            PROCESSENTRY32W entry;
            std::memset(&entry, 0, sizeof entry);
            entry.dwSize = sizeof entry;
            entry.cntUsage = 1;
            entry.th32ProcessID = (DWORD)pid;
            entry.cntThreads = threads;
            entry.th32ParentProcessID = ppid;
            std::u16string name = wince::FromUtf8(ExeName((pid_t)pid, comm));
            lstrcpynW(entry.szExeFile, name.c_str(), 260);
            snap->entries.push_back(entry);
        }
        closedir(d);
    }
    return AddHandle(snap);
}

BOOL TH_CloseToolhelp32Snapshot(HANDLE snapshot) {
    auto obj = GetObject(snapshot);
    if (!obj || obj->kind != Object::kSnapshot) {
        return FALSE;
    }
    return CloseHandle(snapshot);
}

BOOL ProcessStep(HANDLE snapshot, PROCESSENTRY32W* entry, bool first) {
    auto obj = GetObject(snapshot);
    if (!obj || obj->kind != Object::kSnapshot || !entry || entry->dwSize < sizeof *entry) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(H().lock);
    if (first) {
        obj->position = 0;
    }
    if (obj->position >= obj->entries.size()) {
        SetLastError(18);   // no more files
        return FALSE;
    }
    *entry = obj->entries[obj->position++];
    return TRUE;
}

BOOL TH_Process32First(HANDLE snapshot, PROCESSENTRY32W* entry) {
    return ProcessStep(snapshot, entry, true);
}
BOOL TH_Process32Next(HANDLE snapshot, PROCESSENTRY32W* entry) {
    return ProcessStep(snapshot, entry, false);
}
// Heaps, threads, modules and memory reads are not offered: these yield nothing.
BOOL TH_None2(HANDLE, void*) {
    return FALSE;
}
BOOL TH_Heap32First(HANDLE, void*, DWORD, DWORD) {
    return FALSE;
}
BOOL TH_Heap32Next(HANDLE, void*) {
    return FALSE;
}
BOOL TH_ReadProcessMemory(DWORD, const void*, void*, DWORD, DWORD*) {
    return FALSE;
}

// ---- coredll ----

BOOL CE_CeGetVolumeInfoW(LPCWSTR rootPath, int level, CE_VOLUME_INFO* info) {
    if (!rootPath || !*rootPath || !info || level != CeVolumeInfoLevelStandard ||
        info->cbSize < sizeof(CE_VOLUME_INFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    char resolved[PATH_MAX];
    std::string path = wince::PosixPath(wince::ToUtf8(rootPath));
    if (!realpath(path.c_str(), resolved)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::string target = resolved;
    // The mount whose point is the longest prefix of the folder names its volume.
    std::ifstream f("/proc/self/mountinfo");
    std::string line, bestPoint, bestSource;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string id, parent, dev, root, point;
        in >> id >> parent >> dev >> root >> point;
        size_t dash = line.find(" - ");
        if (dash == std::string::npos) {
            continue;
        }
        std::istringstream tail(line.substr(dash + 3));
        std::string type, source;
        tail >> type >> source;
        bool prefix = point == "/" || target == point ||
                      (target.compare(0, point.size(), point) == 0 && target[point.size()] == '/');
        if (prefix && point.size() >= bestPoint.size()) {
            bestPoint = point;
            bestSource = source;
        }
    }
    if (bestSource.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    DWORD size = info->cbSize;
    std::memset(info, 0, sizeof *info);
    info->cbSize = size;
    struct statvfs vfs;
    if (statvfs(target.c_str(), &vfs) == 0) {
        info->dwBlockSize = (DWORD)vfs.f_bsize;
    }
    lstrcpynW(info->szStoreName, wince::FromUtf8(bestSource).c_str(), 32);
    lstrcpynW(info->szPartitionName, wince::FromUtf8(bestPoint).c_str(), 32);
    return TRUE;
}

// ---- library table ----

struct Export {
    const char* name;
    FARPROC proc;
};
struct Library {
    const char* name;
    std::vector<Export> exports;
};

template <typename F>
FARPROC Proc(F f) {
    return reinterpret_cast<FARPROC>(f);
}

const std::vector<Library>& Libraries() {
    static const std::vector<Library>* libs = new std::vector<Library>{
        {"TOOLHELP.DLL",
         {{"CreateToolhelp32Snapshot", Proc(TH_CreateToolhelp32Snapshot)},
          {"CloseToolhelp32Snapshot", Proc(TH_CloseToolhelp32Snapshot)},
          {"Heap32ListFirst", Proc(TH_None2)},
          {"Heap32ListNext", Proc(TH_None2)},
          {"Heap32First", Proc(TH_Heap32First)},
          {"Heap32Next", Proc(TH_Heap32Next)},
          {"Toolhelp32ReadProcessMemory", Proc(TH_ReadProcessMemory)},
          {"Process32First", Proc(TH_Process32First)},
          {"Process32Next", Proc(TH_Process32Next)},
          {"Thread32First", Proc(TH_None2)},
          {"Thread32Next", Proc(TH_None2)},
          {"Module32First", Proc(TH_None2)},
          {"Module32Next", Proc(TH_None2)}}},
        {"COREDLL.DLL", {{"CeGetVolumeInfoW", Proc(CE_CeGetVolumeInfoW)}}},
    };
    return *libs;
}

const Library* FindLibrary(HMODULE module) {
    for (const Library& l : Libraries()) {
        if ((const void*)&l == (const void*)module) {
            return &l;
        }
    }
    return nullptr;
}

bool g_cleanReboot = false;

}  // namespace

// ---------------------------------------------------------------------------
// Errors, time
// ---------------------------------------------------------------------------
DWORD GetLastError() {
    return t_lastError;
}

void SetLastError(DWORD error) {
    t_lastError = error;
}

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetTickCount() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (DWORD)((uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u);
}

// ---------------------------------------------------------------------------
// Processes
// ---------------------------------------------------------------------------
namespace wince {

std::string ExecutablePath() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, n) : std::string();
}

std::string ExecutableDir() {
    std::string p = ExecutablePath();
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}

uint64_t ProcessStartTime(uint32_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(f, line)) {
        return 0;
    }
    size_t close = line.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    // start time is field 22 of the line, the 20th after the name
    for (int i = 0; i < 20 && (rest >> field); ++i) {
    }
    if (field.size() > 0 && line.find(" Z ", close) == close + 1) {
        return 0;   // ended, not yet reaped
    }
    return std::strtoull(field.c_str(), nullptr, 10);
}

}  // namespace wince

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, SECURITY_ATTRIBUTES*,
                    SECURITY_ATTRIBUTES*, BOOL, DWORD, LPVOID, LPCWSTR currentDirectory,
                    STARTUPINFOW*, PROCESS_INFORMATION* info) {
    ReapOrphans();
    std::vector<std::string> args =
        SplitCommandLine(commandLine ? wince::ToUtf8(commandLine) : std::string());
    std::string path;
    if (applicationName && *applicationName) {
        path = wince::PosixPath(wince::ToUtf8(applicationName));
    } else if (!args.empty()) {
        path = wince::PosixPath(args.front());
        args.erase(args.begin());
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (path[0] != '/') {
        path = wince::ExecutableDir() + "/" + path;
    }
    // A program that is not there fails here, as it would in the spawn, without
    // the cost of starting a child that can only report the failure.
    if (access(path.c_str(), X_OK) != 0) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string dir;
    if (currentDirectory && *currentDirectory) {
        dir = wince::PosixPath(wince::ToUtf8(currentDirectory));
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    }
    // A child starts with no blocked signals, whatever threads of ours block.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    pid_t pid;
    int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        SetLastError(rc == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    auto proc = std::make_shared<Object>();
    proc->kind = Object::kProcess;
    proc->pid = pid;
    proc->child = true;
    auto thread = std::make_shared<Object>();
    thread->kind = Object::kThread;
    thread->pid = pid;
    HANDLE hp = AddHandle(proc);
    HANDLE ht = AddHandle(thread);
    if (info) {
        info->hProcess = hp;
        info->hThread = ht;
        info->dwProcessId = (DWORD)pid;
        info->dwThreadId = (DWORD)pid;
    } else {
        CloseHandle(hp);
        CloseHandle(ht);
    }
    return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
    if (processId == 0 || wince::ProcessStartTime(processId) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto proc = std::make_shared<Object>();
    proc->kind = Object::kProcess;
    proc->pid = (pid_t)processId;
    {
        // A child of ours shares its object, so that we still reap it.
        std::lock_guard<std::mutex> g(H().lock);
        for (auto& h : H().table) {
            if (h.second->kind == Object::kProcess && h.second->child &&
                h.second->pid == proc->pid) {
                proc = h.second;
                break;
            }
        }
    }
    return AddHandle(proc);
}

HANDLE GetCurrentProcess() {
    return kCurrentProcess;
}

DWORD GetCurrentProcessId() {
    return (DWORD)getpid();
}

DWORD GetCurrentThreadId() {
    return (DWORD)syscall(SYS_gettid);
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    if (process == kCurrentProcess) {
        EndNow((int)exitCode);
    }
    auto obj = GetObject(process);
    if (!obj || obj->kind != Object::kProcess) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (obj->pid == getpid()) {
        EndNow((int)exitCode);
    }
    if (obj->reaped || kill(obj->pid, SIGKILL) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

// Collects a child's status; true once it has ended.
static bool ProcessEnded(Object& obj) {
    if (obj.reaped) {
        return true;
    }
    if (obj.child) {
        int status;
        pid_t r = waitpid(obj.pid, &status, WNOHANG);
        if (r == obj.pid) {
            obj.reaped = true;
            obj.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        }
        return r < 0;
    }
    return wince::ProcessStartTime((uint32_t)obj.pid) == 0;
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
    auto obj = GetObject(process);
    if (!obj || obj->kind != Object::kProcess || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(H().lock);
    *exitCode = ProcessEnded(*obj) ? (DWORD)obj->exitCode : STILL_ACTIVE;
    return TRUE;
}

BOOL CloseHandle(HANDLE object) {
    if (object == kCurrentProcess) {
        return TRUE;
    }
    std::shared_ptr<Object> obj;
    {
        std::lock_guard<std::mutex> g(H().lock);
        auto it = H().table.find((uintptr_t)object);
        if (it == H().table.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        obj = it->second;
        H().table.erase(it);
        if (obj->kind == Object::kProcess && obj->child && obj.use_count() == 1 &&
            !ProcessEnded(*obj)) {
            H().orphans.push_back(obj->pid);   // reaped later so it leaves no zombie
        }
    }
    if (obj->kind == Object::kEvent && obj->event.use_count() == 1 && obj->event->owner) {
        // The last handle of the creator: the event is gone for every process.
        std::lock_guard<std::mutex> g(H().lock);
        wince::StationEventRemove(obj->event->path);
        H().named.erase(obj->event->name);
    }
    return TRUE;
}

void ExitProcess(UINT exitCode) {
    EndNow((int)exitCode);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    if (!fileName || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string path;
    if (const Library* lib = FindLibrary(module)) {
        path = wince::FromUtf8(lib->name);
    } else {
        path = wince::FromUtf8(wince::ExecutablePath());
    }
    if (path.empty()) {
        fileName[0] = 0;
        return 0;
    }
    lstrcpynW(fileName, path.c_str(), (int)std::min<size_t>(size, INT_MAX));
    if (path.size() >= size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return (DWORD)path.size();
}

// ---------------------------------------------------------------------------
// Libraries
// ---------------------------------------------------------------------------
HMODULE LoadLibraryW(LPCWSTR fileName) {
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::u16string name = fileName;
    for (const Library& l : Libraries()) {
        if (wince::EqualNoCase(name, wince::FromUtf8(l.name))) {
            return (HMODULE)&l;
        }
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

FARPROC GetProcAddress(HMODULE module, const char* procName) {
    const Library* lib = FindLibrary(module);
    if (!lib || !procName) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    for (const Export& e : lib->exports) {
        if (std::strcmp(e.name, procName) == 0) {
            return e.proc;
        }
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

FARPROC GetProcAddressW(HMODULE module, LPCWSTR procName) {
    return GetProcAddress(module, procName ? wince::ToUtf8(procName).c_str() : nullptr);
}

BOOL FreeLibrary(HMODULE module) {
    return FindLibrary(module) ? TRUE : FALSE;
}

BOOL GetVersionExW(OSVERSIONINFOW* info) {
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::memset(info, 0, sizeof *info);
    info->dwOSVersionInfoSize = sizeof *info;
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 1400;
    info->dwPlatformId = VER_PLATFORM_WIN32_CE;
    return TRUE;
}

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
    // No one can dismiss a box here: it is written out and answered at once.
    std::fprintf(stderr, "[%s] %s\n", wince::ToUtf8(caption).c_str(), wince::ToUtf8(text).c_str());
    return IDOK;
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------
HANDLE CreateEventW(SECURITY_ATTRIBUTES*, BOOL manualReset, BOOL initialState, LPCWSTR name) {
    auto obj = std::make_shared<Object>();
    obj->kind = Object::kEvent;
    if (!name || !*name) {
        obj->event = std::make_shared<EventImpl>();
        obj->event->manualReset = manualReset != 0;
        obj->event->signaled = initialState != 0;
        return AddHandle(obj);
    }
    std::string key = wince::ToUtf8(name);
    {
        std::lock_guard<std::mutex> g(H().lock);
        if (auto existing = H().named[key].lock()) {
            obj->event = existing;
        }
    }
    if (obj->event) {
        HANDLE h = AddHandle(obj);
        SetLastError(ERROR_ALREADY_EXISTS);
        return h;
    }
    bool existed = false;
    std::string path = wince::StationEventCreate(key, manualReset != 0, initialState != 0, &existed);
    auto ev = std::make_shared<EventImpl>();
    ev->name = key;
    ev->path = path;
    ev->owner = !existed && !path.empty();
    ev->manualReset = manualReset != 0;
    ev->signaled = initialState != 0;
    obj->event = ev;
    {
        std::lock_guard<std::mutex> g(H().lock);
        H().named[key] = ev;
    }
    HANDLE h = AddHandle(obj);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string key = wince::ToUtf8(name);
    auto obj = std::make_shared<Object>();
    obj->kind = Object::kEvent;
    {
        std::lock_guard<std::mutex> g(H().lock);
        obj->event = H().named[key].lock();
        if (!obj->event) {
            H().named.erase(key);
        }
    }
    if (!obj->event) {
        std::string path = wince::StationEventFind(key);
        if (path.empty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        auto ev = std::make_shared<EventImpl>();
        ev->name = key;
        ev->path = path;
        wince::StationEventRead(path, &ev->manualReset);
        obj->event = ev;
    }
    return AddHandle(obj);
}

static bool SetState(HANDLE event, bool signaled) {
    auto obj = GetObject(event);
    if (!obj || obj->kind != Object::kEvent) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    EventImpl& ev = *obj->event;
    {
        std::lock_guard<std::mutex> g(ev.lock);
        ev.signaled = signaled;
        if (!ev.path.empty()) {
            wince::StationEventWrite(ev.path, signaled);
        }
    }
    ev.cv.notify_all();
    return true;
}

BOOL SetEvent(HANDLE event) {
    return SetState(event, true) ? TRUE : FALSE;
}

BOOL ResetEvent(HANDLE event) {
    return SetState(event, false) ? TRUE : FALSE;
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline = milliseconds == INFINITE
                                     ? Clock::time_point::max()
                                     : Clock::now() + std::chrono::milliseconds(milliseconds);
    auto obj = GetObject(object);
    if (!obj || (obj->kind != Object::kEvent && obj->kind != Object::kProcess)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    const auto slice = std::chrono::milliseconds(5);
    if (obj->kind == Object::kProcess) {
        for (;;) {
            {
                std::lock_guard<std::mutex> g(H().lock);
                if (ProcessEnded(*obj)) {
                    return WAIT_OBJECT_0;
                }
            }
            if (Clock::now() >= deadline) {
                return WAIT_TIMEOUT;
            }
            std::this_thread::sleep_for(slice);
        }
    }
    EventImpl& ev = *obj->event;
    std::unique_lock<std::mutex> g(ev.lock);
    for (;;) {
        if (!ev.path.empty()) {
            // Another process may have set or reset it.
            int state = wince::StationEventRead(ev.path, nullptr);
            if (state >= 0) {
                ev.signaled = state == 1;
            }
        }
        if (ev.signaled) {
            if (!ev.manualReset) {
                ev.signaled = false;
                if (!ev.path.empty()) {
                    wince::StationEventWrite(ev.path, false);
                }
            }
            return WAIT_OBJECT_0;
        }
        Clock::time_point now = Clock::now();
        if (now >= deadline) {
            return WAIT_TIMEOUT;
        }
        Clock::time_point until = deadline;
        if (!ev.path.empty()) {
            until = std::min(deadline, now + slice);
        }
        if (until == Clock::time_point::max()) {
            ev.cv.wait(g);
        } else {
            ev.cv.wait_until(g, until);
        }
    }
}

// ---------------------------------------------------------------------------
// Memory, power
// ---------------------------------------------------------------------------
void GlobalMemoryStatus(MEMORYSTATUS* status) {
    if (!status) {
        return;
    }
    uint64_t total = 0;
    std::ifstream f("/proc/meminfo");
    std::string key;
    uint64_t value;
    std::string unit;
    while (f >> key >> value >> unit) {
        if (key == "MemTotal:") {
            total = value * 1024;
        }
    }
    uint64_t avail = VKL_Get_Free_Memory();
    auto clamp = [](uint64_t v) { return (DWORD)std::min<uint64_t>(v, 0xFFFFFFFFu); };
    std::memset(status, 0, sizeof *status);
    status->dwLength = sizeof *status;
    status->dwTotalPhys = clamp(total);
    status->dwAvailPhys = clamp(avail);
    status->dwMemoryLoad = total > 0 && avail <= total ? (DWORD)(100 - avail * 100 / total) : 0;
    status->dwTotalVirtual = clamp(total);
    status->dwAvailVirtual = clamp(avail);
}

void SetCleanRebootFlag() {
    g_cleanReboot = true;
}

BOOL KernelIoControl(DWORD code, LPVOID, DWORD, LPVOID, DWORD, DWORD* bytesReturned) {
    if (bytesReturned) {
        *bytesReturned = 0;
    }
    if (code != IOCTL_HAL_REBOOT) {
        SetLastError(50);   // not supported
        return FALSE;
    }
    std::fprintf(stderr, "[wince] %sreboot requested\n", g_cleanReboot ? "clean " : "");
    EndNow(WINCE_REBOOT_EXIT_CODE);
}

DWORD GetProcessImageFileNameW(DWORD processId, LPWSTR fileName, DWORD size) {
    if (processId == 0 || !fileName || size == 0) {
        return 0;
    }
    char target[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(processId) + "/exe";
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) {
        return 0;
    }
    const std::u16string wide = wince::FromUtf8(std::string(target, static_cast<size_t>(n)));
    if (wide.size() + 1 > size) {
        return 0;
    }
    std::copy(wide.begin(), wide.end(), fileName);
    fileName[wide.size()] = 0;
    return static_cast<DWORD>(wide.size());
}
