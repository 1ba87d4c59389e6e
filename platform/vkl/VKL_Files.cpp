// Files we read and files we own (VKL_Files.h).
#include "platform/vkl/VKL_Files.h"

#include "platform/vkl/VKL_Internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>

using namespace vkl_internal;

namespace {

// Temporaries now being written by this process: a second writer of the same name waits,
// and the sweep of stale ones leaves them alone.
std::mutex g_busyMutex;
std::condition_variable g_busyFree;
std::set<std::string> g_busy;

void Report(const std::string& path, const std::string& why) {
    ReportPlatformError(__FILE__, __LINE__, (path + ": " + why).c_str());
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

const char kTemporary[] = ".part";
// The name the backups' writer used before; its leftovers are ours as well.
const char kOlderTemporary[] = ".tmp";

}  // namespace

int VKL_File_OpenRead(const char* path, uint64_t limit) {
    if (!path || !*path) return -1;
    const std::string native = NativePath(path);
    std::string why;
    const int fd = OpenRegular(native, O_RDONLY, why);
    struct stat st;
    if (fd < 0) {
        // A link to nothing is no ordinary missing file: something was planted there.
        if (why == "missing" && lstat(native.c_str(), &st) == 0) why = "a link to nothing";
        if (why != "missing") Report(native, why);
        return -1;
    }
    if (fstat(fd, &st) != 0 || st.st_size < 0 || static_cast<uint64_t>(st.st_size) > limit) {
        close(fd);
        Report(native, "larger than " + std::to_string(limit) + " bytes");
        return -1;
    }
    return fd;
}

FILE* VKL_File_OpenStream(const char* path, uint64_t limit) {
    const int fd = VKL_File_OpenRead(path, limit);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "rb");
    if (!f) close(fd);
    return f;
}

int VKL_File_ReadAll(const char* path, uint64_t limit, std::string* out) {
    if (!out) return -1;
    out->clear();
    const int fd = VKL_File_OpenRead(path, limit);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) == 0) out->reserve(static_cast<size_t>(st.st_size));
    char buf[16384];
    bool ok = true;
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Report(NativePath(path), std::string("unreadable (") + strerror(errno) + ")");
            ok = false;
            break;
        }
        if (n == 0) break;
        out->append(buf, static_cast<size_t>(n));
        if (out->size() > limit) {   // it grew while being read
            Report(NativePath(path), "larger than " + std::to_string(limit) + " bytes");
            ok = false;
            break;
        }
    }
    close(fd);
    if (!ok) {
        out->clear();
        out->shrink_to_fit();
    }
    return ok ? 0 : -1;
}

int VKL_File_IsReadable(const char* path) {
    if (!path || !*path) return 0;
    std::string why;
    const int fd = OpenRegular(NativePath(path), O_RDONLY, why);
    if (fd < 0) return 0;
    close(fd);
    return 1;
}

// ---- Files we own -----------------------------------------------------------------------

std::string VKL_File_TemporaryOf(const std::string& name) { return name + kTemporary; }

bool VKL_File_IsTemporary(const char* name) { return name && EndsWith(name, kTemporary); }

VKL_OwnedFile::~VKL_OwnedFile() { Abandon(); }

bool VKL_OwnedFile::Open(const char* path) {
    Abandon();
    if (!path || !*path) return false;
    path_ = NativePath(path);
    const std::string temp = VKL_File_TemporaryOf(path_);
    {
        std::unique_lock<std::mutex> lock(g_busyMutex);
        g_busyFree.wait(lock, [&] { return g_busy.count(temp) == 0; });
        g_busy.insert(temp);
    }
    temp_ = temp;
    failed_ = false;
    // Whatever stands at the temporary name is a leftover of a cut-off write or was
    // planted there: it goes (unlink never follows a link), and the file is made new.
    unlink(temp_.c_str());
    const int fd = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0 || !(stream_ = fdopen(fd, "wb"))) {
        Report(temp_, std::string("cannot be created (") + strerror(errno) + ")");
        if (fd >= 0) {
            close(fd);
            unlink(temp_.c_str());
        }
        Abandon();
        return false;
    }
    return true;
}

bool VKL_OwnedFile::Write(const void* data, size_t size) {
    if (!stream_) return false;
    if (size && (!data || fwrite(data, 1, size, stream_) != size)) failed_ = true;
    return !failed_;
}

bool VKL_OwnedFile::Commit() {
    if (!stream_) return false;
    bool ok = !failed_ && fflush(stream_) == 0 && !ferror(stream_) && fsync(fileno(stream_)) == 0;
    ok = fclose(stream_) == 0 && ok;
    stream_ = nullptr;
    // rename replaces a link, FIFO or file at the name itself and never follows it.
    if (ok && rename(temp_.c_str(), path_.c_str()) != 0) {
        Report(path_, std::string("cannot be replaced (") + strerror(errno) + ")");
        ok = false;
    }
    if (ok) {
        std::lock_guard<std::mutex> lock(g_busyMutex);
        g_busy.erase(temp_);
        temp_.clear();
        g_busyFree.notify_all();
    }
    Abandon();
    return ok;
}

void VKL_OwnedFile::Abandon() {
    if (stream_) {
        fclose(stream_);
        stream_ = nullptr;
    }
    if (!temp_.empty()) {
        unlink(temp_.c_str());
        std::lock_guard<std::mutex> lock(g_busyMutex);
        g_busy.erase(temp_);
        temp_.clear();
        g_busyFree.notify_all();
    }
}

int VKL_File_WriteAll(const char* path, const void* data, size_t size) {
    VKL_OwnedFile file;
    return file.Open(path) && file.Write(data, size) && file.Commit() ? 0 : -1;
}

FILE* VKL_File_OpenLog(const char* path) {
    if (!path || !*path) return nullptr;
    const std::string native = NativePath(path);
    std::string why;
    const int fd = OpenRegular(native, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, why);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || st.st_uid != geteuid())) {
        close(fd);
        Report(native, "not this user's file");
        return nullptr;
    }
    if (fd < 0) {
        Report(native, why);
        return nullptr;
    }
    FILE* f = fdopen(fd, "ab");
    if (!f) close(fd);
    return f;
}

int VKL_File_RemoveStaleTemporaries(const char* folder, const char* suffix) {
    if (!folder || !*folder) return 0;
    std::string dir = NativePath(folder);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    const std::string tail = suffix ? suffix : "";
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    int removed = 0;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (!EndsWith(name, tail + kTemporary) && !EndsWith(name, tail + kOlderTemporary)) continue;
        const std::string path = dir + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        {
            std::lock_guard<std::mutex> lock(g_busyMutex);
            if (g_busy.count(path)) continue;
        }
        if (unlink(path.c_str()) == 0) ++removed;
    }
    closedir(d);
    return removed;
}
