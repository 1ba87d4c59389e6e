// Window station: the meeting folder of the top-level windows of all navigator
// processes of one user. One local socket per window and a small record beside it;
// a receiver thread per process turns packets from peers into posted messages.
#include "platform/wince/wince_internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace wince {
namespace {

const uint32_t kRecordMagic = 0x4E575231;   // "NWR1"
const uint32_t kPacketMagic = 0x4E575031;   // "NWP1"

struct Record {
    uint32_t magic;
    uint32_t pid;
    uint32_t id;
    uint32_t tid;
    uint32_t visible;
    uint32_t reserved;
    uint64_t startTime;
    char16_t className[64];
    char16_t caption[64];
};
static_assert(sizeof(Record) == 288, "station record");

struct Packet {
    uint32_t magic;
    uint32_t kind;
    uint32_t message;
    uint32_t reserved;
    uint64_t wParam;
    int64_t lParam;
    char name[72];
};
static_assert(sizeof(Packet) == 104, "station packet");

struct Receiver {
    std::mutex lock;
    std::map<uint32_t, int> listeners;   // window id -> listening socket
    std::vector<int> toClose;            // closed by the receiver thread only
    int wake[2] = {-1, -1};
    bool started = false;
};

Receiver& R() {
    static Receiver* r = new Receiver;   // outlives exit(): the thread may still run
    return *r;
}

std::string g_dir;
std::string g_dirSource;
std::mutex g_dirLock;

std::string EntryName(uint32_t pid, uint32_t id, const char* suffix) {
    char name[64];
    std::snprintf(name, sizeof name, "w-%u-%u%s", pid, id, suffix);
    return name;
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    if (path.size() >= sizeof addr->sun_path) {
        return false;
    }
    std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool PeerIsSameUser(int fd) {
    ucred cred;
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

bool WriteAtomically(const std::string& path, const void* data, size_t size) {
    std::string tmp = path + "." + std::to_string(getpid()) + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    bool ok = write(fd, data, size) == (ssize_t)size;
    close(fd);
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool ReadWhole(const std::string& path, void* data, size_t size) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    ssize_t n = read(fd, data, size);
    close(fd);
    return n == (ssize_t)size;
}

bool Alive(uint32_t pid, uint64_t startTime) {
    return pid != 0 && ProcessStartTime(pid) == startTime && startTime != 0;
}

void CopyText(char16_t (&dst)[64], const std::u16string& src) {
    size_t n = std::min(src.size(), (size_t)63);
    std::memcpy(dst, src.data(), n * 2);
    dst[n] = 0;
}

void HandleConnection(uint32_t id, int fd) {
    if (!PeerIsSameUser(fd)) {
        close(fd);
        return;
    }
    timeval tv = {0, 200000};   // a stalled peer must not hold the receiver
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    for (int i = 0; i < 16; ++i) {
        Packet p;
        size_t got = 0;
        while (got < sizeof p) {
            ssize_t n = read(fd, (char*)&p + got, sizeof p - got);
            if (n <= 0) {
                break;
            }
            got += (size_t)n;
        }
        if (got != sizeof p || p.magic != kPacketMagic) {
            break;
        }
        p.name[sizeof p.name - 1] = 0;
        DeliverRemote(id, (PacketKind)p.kind, p.message, (WPARAM)p.wParam, (LPARAM)p.lParam,
                      p.name);
    }
    close(fd);
}

void ReceiverMain() {
    Receiver& r = R();
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<uint32_t> ids;
        fds.push_back({r.wake[0], POLLIN, 0});
        {
            std::lock_guard<std::mutex> g(r.lock);
            for (int fd : r.toClose) {
                close(fd);
            }
            r.toClose.clear();
            for (auto& l : r.listeners) {
                fds.push_back({l.second, POLLIN, 0});
                ids.push_back(l.first);
            }
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[0].revents & POLLIN) {
            char buf[64];
            while (read(r.wake[0], buf, sizeof buf) > 0) {
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & POLLIN)) {
                continue;
            }
            for (;;) {
                int c = accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0) {
                    break;
                }
                HandleConnection(ids[i - 1], c);
            }
        }
    }
}

void WakeReceiver() {
    Receiver& r = R();
    if (r.wake[1] >= 0) {
        char c = 1;
        ssize_t n = write(r.wake[1], &c, 1);
        (void)n;
    }
}

std::string HexName(const std::string& name) {
    std::string hex;
    char b[3];
    for (unsigned char c : name) {
        std::snprintf(b, sizeof b, "%02x", c);
        hex += b;
    }
    return hex;
}

}  // namespace

std::string StationDir() {
    std::lock_guard<std::mutex> g(g_dirLock);
    const char* env = std::getenv("NAVI_STATION");
    std::string dir;
    if (env && *env) {
        dir = env;
    } else if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
        dir = std::string(xdg) + "/navi";
    } else {
        dir = "/tmp/navi-" + std::to_string(getuid());
    }
    if (dir == g_dirSource) {
        return g_dir;
    }
    g_dirSource = dir;
    g_dir.clear();
    mkdir(dir.c_str(), 0700);
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        std::fprintf(stderr, "[wince] window station %s is not a folder of this user\n",
                     dir.c_str());
        return g_dir;
    }
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) {
        return g_dir;
    }
    g_dir = dir;
    return g_dir;
}

std::vector<StationWindow> StationList() {
    std::vector<StationWindow> out;
    std::string dir = StationDir();
    if (dir.empty()) {
        return out;
    }
    DIR* d = opendir(dir.c_str());
    if (!d) {
        return out;
    }
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() < 6 || name.compare(0, 2, "w-") != 0 ||
            name.compare(name.size() - 4, 4, ".rec") != 0) {
            continue;
        }
        Record rec;
        std::string path = dir + "/" + name;
        if (!ReadWhole(path, &rec, sizeof rec) || rec.magic != kRecordMagic) {
            continue;
        }
        if (!Alive(rec.pid, rec.startTime)) {
            unlink(path.c_str());
            unlink((dir + "/" + EntryName(rec.pid, rec.id, ".sock")).c_str());
            continue;
        }
        rec.className[63] = 0;
        rec.caption[63] = 0;
        StationWindow w;
        w.pid = rec.pid;
        w.id = rec.id;
        w.tid = rec.tid;
        w.visible = rec.visible != 0;
        w.className = rec.className;
        w.caption = rec.caption;
        out.push_back(w);
    }
    closedir(d);
    std::sort(out.begin(), out.end(), [](const StationWindow& a, const StationWindow& b) {
        return a.pid != b.pid ? a.pid < b.pid : a.id < b.id;
    });
    return out;
}

bool StationFind(uint32_t pid, uint32_t id, StationWindow* out) {
    for (const StationWindow& w : StationList()) {
        if (w.pid == pid && w.id == id) {
            *out = w;
            return true;
        }
    }
    return false;
}

bool StationPublish(const StationWindow& window) {
    std::string dir = StationDir();
    if (dir.empty()) {
        return false;
    }
    Record rec;
    std::memset(&rec, 0, sizeof rec);
    rec.magic = kRecordMagic;
    rec.pid = window.pid;
    rec.id = window.id;
    rec.tid = window.tid;
    rec.visible = window.visible ? 1 : 0;
    rec.startTime = ProcessStartTime(window.pid);
    CopyText(rec.className, window.className);
    CopyText(rec.caption, window.caption);

    Receiver& r = R();
    std::lock_guard<std::mutex> g(r.lock);
    if (!r.listeners.count(window.id)) {
        std::string path = dir + "/" + EntryName(window.pid, window.id, ".sock");
        sockaddr_un addr;
        if (!FillAddress(path, &addr)) {
            std::fprintf(stderr, "[wince] station path too long: %s\n", path.c_str());
            return false;
        }
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            return false;
        }
        unlink(path.c_str());
        if (bind(fd, (sockaddr*)&addr, sizeof addr) != 0 || listen(fd, 16) != 0) {
            close(fd);
            return false;
        }
        if (!r.started) {
            if (pipe2(r.wake, O_CLOEXEC | O_NONBLOCK) != 0) {
                close(fd);
                return false;
            }
            r.started = true;
            std::thread(ReceiverMain).detach();
            std::atexit(StationRemoveOwnEntries);
        }
        r.listeners[window.id] = fd;
        WakeReceiver();
    }
    return WriteAtomically(dir + "/" + EntryName(window.pid, window.id, ".rec"), &rec, sizeof rec);
}

void StationWithdraw(uint32_t id) {
    std::string dir = StationDir();
    uint32_t pid = (uint32_t)getpid();
    Receiver& r = R();
    {
        std::lock_guard<std::mutex> g(r.lock);
        auto it = r.listeners.find(id);
        if (it == r.listeners.end()) {
            return;
        }
        r.toClose.push_back(it->second);
        r.listeners.erase(it);
    }
    WakeReceiver();
    if (!dir.empty()) {
        unlink((dir + "/" + EntryName(pid, id, ".rec")).c_str());
        unlink((dir + "/" + EntryName(pid, id, ".sock")).c_str());
    }
}

void StationRemoveOwnEntries() {
    std::string dir = StationDir();
    if (dir.empty()) {
        return;
    }
    Receiver& r = R();
    std::vector<uint32_t> ids;
    {
        std::lock_guard<std::mutex> g(r.lock);
        for (auto& l : r.listeners) {
            ids.push_back(l.first);
        }
    }
    uint32_t pid = (uint32_t)getpid();
    for (uint32_t id : ids) {
        unlink((dir + "/" + EntryName(pid, id, ".rec")).c_str());
        unlink((dir + "/" + EntryName(pid, id, ".sock")).c_str());
    }
}

bool StationSend(uint32_t pid, uint32_t id, PacketKind kind, UINT message, WPARAM wParam,
                 LPARAM lParam, const char* name) {
    std::string dir = StationDir();
    sockaddr_un addr;
    if (dir.empty() || !FillAddress(dir + "/" + EntryName(pid, id, ".sock"), &addr)) {
        return false;
    }
    Packet p;
    std::memset(&p, 0, sizeof p);
    p.magic = kPacketMagic;
    p.kind = kind;
    p.message = message;
    p.wParam = wParam;
    p.lParam = lParam;
    if (name) {
        std::snprintf(p.name, sizeof p.name, "%s", name);
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    bool ok = connect(fd, (sockaddr*)&addr, sizeof addr) == 0 && PeerIsSameUser(fd);
    if (ok) {
        ok = send(fd, &p, sizeof p, MSG_NOSIGNAL) == (ssize_t)sizeof p;
    }
    close(fd);
    return ok;
}

bool RemoteAllowed(UINT message) {
    if (message >= 0xC000 && message <= 0xFFFF) {
        return true;
    }
    switch (message) {
    case WM_CLOSE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_HOTKEY:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        return true;
    default:
        return false;
    }
}

UINT StationRegisterMessage(const std::string& upperName) {
    // A stable hash gives the same id in every process; the station table settles
    // the rare collision the same way for all of them.
    uint32_t h = 2166136261u;
    for (unsigned char c : upperName) {
        h = (h ^ c) * 16777619u;
    }
    UINT id = 0xC000 + h % 0x4000;
    std::string dir = StationDir();
    if (dir.empty()) {
        return id;
    }
    int fd = open((dir + "/messages").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return id;
    }
    flock(fd, LOCK_EX);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) {
        text.append(buf, n);
    }
    std::map<UINT, std::string> taken;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            break;
        }
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        size_t blank = line.find(' ');
        if (blank == std::string::npos) {
            continue;
        }
        UINT v = (UINT)std::strtoul(line.substr(0, blank).c_str(), nullptr, 16);
        taken[v] = line.substr(blank + 1);
    }
    UINT found = 0;
    for (auto& t : taken) {
        if (t.second == upperName) {
            found = t.first;
        }
    }
    if (!found) {
        for (int i = 0; i < 0x4000 && taken.count(id); ++i) {
            id = id == 0xFFFF ? 0xC000 : id + 1;
        }
        char line[32];
        std::snprintf(line, sizeof line, "%04x ", id);
        std::string entry = line + upperName + "\n";
        lseek(fd, 0, SEEK_END);
        ssize_t w = write(fd, entry.data(), entry.size());
        (void)w;
        found = id;
    }
    flock(fd, LOCK_UN);
    close(fd);
    return found;
}

bool StationSetForeground(uint32_t pid, uint32_t id) {
    std::string dir = StationDir();
    uint32_t v[2] = {pid, id};
    return !dir.empty() && WriteAtomically(dir + "/foreground", v, sizeof v);
}

bool StationGetForeground(uint32_t* pid, uint32_t* id) {
    std::string dir = StationDir();
    uint32_t v[2];
    if (dir.empty() || !ReadWhole(dir + "/foreground", v, sizeof v)) {
        return false;
    }
    *pid = v[0];
    *id = v[1];
    return true;
}

// ---- named events: "e-<hex name>-<pid>" holds 16 bytes: start time, state, manual ----

namespace {
struct EventFile {
    uint64_t startTime;
    uint32_t signaled;
    uint32_t manualReset;
};
}  // namespace

std::string StationEventFind(const std::string& name) {
    std::string dir = StationDir();
    if (dir.empty()) {
        return std::string();
    }
    std::string prefix = "e-" + HexName(name) + "-";
    std::string found;
    DIR* d = opendir(dir.c_str());
    if (!d) {
        return found;
    }
    while (dirent* e = readdir(d)) {
        std::string entry = e->d_name;
        if (entry.compare(0, prefix.size(), prefix) != 0 ||
            entry.find('.', prefix.size()) != std::string::npos) {
            continue;
        }
        uint32_t pid = (uint32_t)std::strtoul(entry.c_str() + prefix.size(), nullptr, 10);
        std::string path = dir + "/" + entry;
        EventFile f;
        if (!ReadWhole(path, &f, sizeof f)) {
            continue;
        }
        if (!Alive(pid, f.startTime)) {
            unlink(path.c_str());
            continue;
        }
        if (found.empty()) {
            found = path;
        }
    }
    closedir(d);
    return found;
}

std::string StationEventCreate(const std::string& name, bool manualReset, bool initialState,
                               bool* existed) {
    *existed = false;
    std::string dir = StationDir();
    if (dir.empty() || name.size() > 96) {
        return std::string();
    }
    std::string path = StationEventFind(name);
    if (!path.empty()) {
        *existed = true;
        return path;
    }
    uint32_t pid = (uint32_t)getpid();
    path = dir + "/e-" + HexName(name) + "-" + std::to_string(pid);
    EventFile f = {ProcessStartTime(pid), initialState ? 1u : 0u, manualReset ? 1u : 0u};
    return WriteAtomically(path, &f, sizeof f) ? path : std::string();
}

bool StationEventWrite(const std::string& path, bool signaled) {
    EventFile f;
    if (!ReadWhole(path, &f, sizeof f)) {
        return false;
    }
    f.signaled = signaled ? 1 : 0;
    return WriteAtomically(path, &f, sizeof f);
}

int StationEventRead(const std::string& path, bool* manualReset) {
    EventFile f;
    if (!ReadWhole(path, &f, sizeof f)) {
        return -1;
    }
    if (manualReset) {
        *manualReset = f.manualReset != 0;
    }
    return f.signaled ? 1 : 0;
}

void StationEventRemove(const std::string& path) {
    unlink(path.c_str());
}

}  // namespace wince
