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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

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
    uint32_t time;   // the sender's GetTickCount when it posted
    uint64_t wParam;
    int64_t lParam;
    char name[72];
};
static_assert(sizeof(Packet) == 104, "station packet");

// What the receiver keeps of one accepted connection. A peer gets a short time for
// its packets and a few connections at once, so that no client, slow or hostile,
// keeps the others waiting.
const int kConnectionMs = 1000;
const size_t kConnectionsPerPeer = 8;
const size_t kConnections = 64;
const int kPacketsPerConnection = 16;

// A peer's connections are served one after the other, in the order they came in,
// so that its packets arrive in the order it sent them even when it opens one
// connection per packet: a later one waits, unread, until the earlier ones are done,
// and its time starts then.
struct Connection {
    int fd;
    uint32_t id;   // window id of the listener it came in on
    pid_t peer;
    std::chrono::steady_clock::time_point deadline;
    bool waiting = false;   // behind an earlier connection of the same peer
    size_t got = 0;
    int packets = 0;
    Packet packet;
};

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
std::string g_dirWhy;   // why g_dirSource is not used, when it is not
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

// The peer's process when it runs as this user, else 0.
pid_t PeerOfSameUser(int fd) {
    ucred cred;
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) {
        return 0;
    }
    return cred.pid > 0 ? cred.pid : 0;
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

// A file of the station is believed only when it is a regular file of this user:
// a FIFO, a device or a link planted under its name is never opened or waited on.
int OpenOwnFile(const std::string& path, int flags) {
    int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool ReadWhole(const std::string& path, void* data, size_t size) {
    int fd = OpenOwnFile(path, O_RDONLY);
    if (fd < 0) {
        return false;
    }
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && st.st_size == (off_t)size && read(fd, data, size) == (ssize_t)size;
    close(fd);
    return ok;
}

bool Alive(uint32_t pid, uint64_t startTime) {
    return pid != 0 && ProcessStartTime(pid) == startTime && startTime != 0;
}

void CopyText(char16_t (&dst)[64], const std::u16string& src) {
    size_t n = std::min(src.size(), (size_t)63);
    std::memcpy(dst, src.data(), n * 2);
    dst[n] = 0;
}

using SteadyClock = std::chrono::steady_clock;

bool Serve(Connection& c);

// A new connection is served at once: most carry their packet already. One that
// stays open takes the place of its peer's oldest beyond the bound, or the oldest
// of all beyond the overall one.
void Accept(std::vector<Connection>& conns, uint32_t id, int listener) {
    // A bounded round, so that a flood of connections cannot keep the others waiting.
    for (size_t round = 0; round < kConnections; ++round) {
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            return;
        }
        Connection c;
        c.fd = fd;
        c.id = id;
        c.peer = PeerOfSameUser(fd);
        c.deadline = SteadyClock::now() + std::chrono::milliseconds(kConnectionMs);
        if (!c.peer) {
            close(fd);
            continue;
        }
        for (const Connection& earlier : conns) {
            c.waiting = c.waiting || earlier.peer == c.peer;
        }
        if (!c.waiting && !Serve(c)) {
            close(fd);
            continue;
        }
        size_t ofPeer = 0;
        for (auto it = conns.end(); it != conns.begin();) {
            --it;
            if (it->peer == c.peer && ++ofPeer >= kConnectionsPerPeer) {
                close(it->fd);
                it = conns.erase(it);
            }
        }
        if (conns.size() >= kConnections) {
            close(conns.front().fd);
            conns.erase(conns.begin());
        }
        conns.push_back(c);
    }
}

// Reads what is there without waiting; false when the connection is done.
bool Serve(Connection& c) {
    for (;;) {
        ssize_t n = read(c.fd, (char*)&c.packet + c.got, sizeof c.packet - c.got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        if (n == 0) {
            return false;
        }
        c.got += (size_t)n;
        if (c.got < sizeof c.packet) {
            continue;
        }
        c.got = 0;
        Packet& p = c.packet;
        if (p.magic != kPacketMagic) {
            return false;
        }
        p.name[sizeof p.name - 1] = 0;
        // The clock is the machine's, shared by every process; a time still to come is
        // taken as now.
        DWORD now = GetTickCount();
        DWORD posted = (int32_t)(now - p.time) < 0 ? now : p.time;
        DeliverRemote(c.id, (PacketKind)p.kind, p.message, (WPARAM)p.wParam, (LPARAM)p.lParam,
                      p.name, posted);
        if (++c.packets >= kPacketsPerConnection) {
            return false;
        }
    }
}

// The first connection left of each peer is served from now on, its time starting
// now; what it already holds is read in this round.
void StartNextOfEachPeer(std::vector<Connection>& conns) {
    for (size_t i = 0; i < conns.size(); ++i) {
        Connection& c = conns[i];
        bool earlier = false;
        for (size_t j = 0; j < i && c.waiting && !earlier; ++j) {
            earlier = conns[j].peer == c.peer;
        }
        if (c.waiting && !earlier) {
            c.waiting = false;
            c.deadline = SteadyClock::now() + std::chrono::milliseconds(kConnectionMs);
        }
    }
}

// One thread serves every connection at once, each with its own deadline: a read
// never waits on a client.
void ReceiverMain() {
    Receiver& r = R();
    std::vector<Connection> conns;
    for (;;) {
        StartNextOfEachPeer(conns);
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
        size_t firstConn = fds.size();
        SteadyClock::time_point next = SteadyClock::time_point::max();
        for (const Connection& c : conns) {
            // A waiting connection is not read (poll skips a negative descriptor).
            fds.push_back({c.waiting ? -1 : c.fd, POLLIN, 0});
            if (!c.waiting) {
                next = std::min(next, c.deadline);
            }
        }
        int timeout = -1;
        if (next != SteadyClock::time_point::max()) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - SteadyClock::now());
            timeout = (int)std::max<long long>(0, ms.count() + 1);
        }
        if (poll(fds.data(), fds.size(), timeout) < 0) {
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
        // Connections first: those accepted below are not in this poll round.
        SteadyClock::time_point now = SteadyClock::now();
        std::vector<Connection> kept;
        for (size_t i = 0; i < conns.size(); ++i) {
            Connection& c = conns[i];
            bool open = true;
            if (c.waiting) {
                kept.push_back(c);
                continue;
            }
            if (fds[firstConn + i].revents) {
                open = Serve(c);
            }
            if (open && c.deadline <= now) {
                open = false;
            }
            if (open) {
                kept.push_back(c);
            } else {
                close(c.fd);
            }
        }
        conns.swap(kept);
        for (size_t i = 1; i < firstConn; ++i) {
            if (fds[i].revents & POLLIN) {
                Accept(conns, ids[i - 1], fds[i].fd);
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

// Connects without waiting on a full backlog, retrying briefly; the peer must be a
// process of this user, and `pid` when given. -1 when nobody answers.
int ConnectTo(const std::string& path, uint32_t pid, int waitMs) {
    struct stat st;
    sockaddr_un addr;
    if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != getuid() ||
        !FillAddress(path, &addr)) {
        return -1;
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            return -1;
        }
        if (connect(fd, (sockaddr*)&addr, sizeof addr) == 0) {
            pid_t peer = PeerOfSameUser(fd);
            if (peer && (pid == 0 || (uint32_t)peer == pid)) {
                return fd;
            }
            close(fd);
            return -1;
        }
        int err = errno;
        close(fd);
        if (err != EAGAIN || std::chrono::steady_clock::now() >= until) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Records already seen to answer from their own process; a record is believed only
// then (a forged record naming a live process has no socket of that process).
std::mutex g_verifiedLock;
std::set<std::tuple<uint32_t, uint32_t, uint64_t>> g_verified;

bool Answers(const std::string& dir, const Record& rec) {
    auto key = std::make_tuple(rec.pid, rec.id, rec.startTime);
    {
        std::lock_guard<std::mutex> g(g_verifiedLock);
        if (g_verified.count(key)) {
            return true;
        }
    }
    int fd = ConnectTo(dir + "/" + EntryName(rec.pid, rec.id, ".sock"), rec.pid, 0);
    if (fd < 0) {
        return false;
    }
    close(fd);
    std::lock_guard<std::mutex> g(g_verifiedLock);
    g_verified.insert(key);
    return true;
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
    g_dirWhy.clear();
    const int made = mkdir(dir.c_str(), 0700) == 0 ? 0 : errno;
    struct stat st;
    sockaddr_un probe;
    // The longest socket name this process can give its windows.
    const std::string longest = dir + "/" + EntryName((uint32_t)getpid(), UINT32_MAX, ".sock");
    if (lstat(dir.c_str(), &st) != 0) {
        g_dirWhy = std::string("it cannot be made: ") + std::strerror(made ? made : errno);
    } else if (S_ISLNK(st.st_mode)) {
        g_dirWhy = "it is a symbolic link";
    } else if (!S_ISDIR(st.st_mode)) {
        g_dirWhy = "it is not a folder";
    } else if (st.st_uid != getuid()) {
        g_dirWhy = "it is a folder of another user";
    } else if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) {
        g_dirWhy = std::string("its rights cannot be narrowed: ") + std::strerror(errno);
    } else if (!FillAddress(longest, &probe)) {
        g_dirWhy = "its socket paths would be longer than " + std::to_string(sizeof probe.sun_path - 1) + " bytes";
    }
    if (!g_dirWhy.empty()) {
        std::fprintf(stderr, "[wince] window station %s cannot be used: %s\n", dir.c_str(), g_dirWhy.c_str());
        return g_dir;
    }
    g_dir = dir;
    return g_dir;
}

std::string StationProblem() {
    const std::string dir = StationDir();
    std::lock_guard<std::mutex> g(g_dirLock);
    return dir.empty() ? g_dirSource + ": " + g_dirWhy : std::string();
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
        if (name != EntryName(rec.pid, rec.id, ".rec") ||
            ((uint32_t)getpid() != rec.pid && !Answers(dir, rec))) {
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
        if (bind(fd, (sockaddr*)&addr, sizeof addr) != 0 || listen(fd, 64) != 0) {
            std::fprintf(stderr, "[wince] window station %s: socket %s cannot be opened: %s\n", dir.c_str(),
                         path.c_str(), std::strerror(errno));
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
    if (dir.empty()) {
        return false;
    }
    Packet p;
    std::memset(&p, 0, sizeof p);
    p.magic = kPacketMagic;
    p.kind = kind;
    p.message = message;
    p.time = GetTickCount();
    p.wParam = wParam;
    p.lParam = lParam;
    if (name) {
        std::snprintf(p.name, sizeof p.name, "%s", name);
    }
    // Never blocks for long: the caller may be a UI thread broadcasting to every peer.
    int fd = ConnectTo(dir + "/" + EntryName(pid, id, ".sock"), pid, 500);
    if (fd < 0) {
        return false;
    }
    bool ok = send(fd, &p, sizeof p, MSG_NOSIGNAL | MSG_DONTWAIT) == (ssize_t)sizeof p;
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
    int fd = OpenOwnFile(dir + "/messages", O_RDWR | O_CREAT);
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

int StationLockInstance() {
    static std::mutex lock;
    static int held = -1;   // kept open, and so locked, for the life of the process
    std::lock_guard<std::mutex> g(lock);
    if (held >= 0) {
        return 1;
    }
    std::string dir = StationDir();
    if (dir.empty()) {
        return -1;
    }
    int fd = OpenOwnFile(dir + "/instance.lock", O_RDWR | O_CREAT);
    if (fd < 0) {
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return 0;
    }
    held = fd;
    return 1;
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
