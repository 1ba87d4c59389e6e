// Shared between the files of the Windows CE stand-in; not for callers.
#pragma once

#include "platform/wince/wince.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wince {

std::string ToUtf8(LPCWSTR text, int length = -1);
std::u16string FromUtf8(const std::string& text);
// Device paths use '\'; ours use '/'.
std::string PosixPath(const std::string& devicePath);
std::string ExecutablePath();
std::string ExecutableDir();
// ASCII letters without regard to case.
bool EqualNoCase(const std::u16string& a, const std::u16string& b);

// Process start time from /proc (0 when the process does not exist); with the pid
// it names a process even when pids are reused.
uint64_t ProcessStartTime(uint32_t pid);
void StationRemoveOwnEntries();

// ---- window station ----
struct StationWindow {
    uint32_t pid = 0;
    uint32_t id = 0;
    uint32_t tid = 0;
    bool visible = false;
    std::u16string className;
    std::u16string caption;
};
std::string StationDir();   // "" when unusable
std::string StationProblem();   // "<station>: <why>" when it is unusable, else ""
// Live windows of every process of the station, dead entries removed; ordered by pid, id.
std::vector<StationWindow> StationList();
bool StationFind(uint32_t pid, uint32_t id, StationWindow* out);
// Publishes (or updates) a window of this process and listens on its socket.
bool StationPublish(const StationWindow& window);
void StationWithdraw(uint32_t id);

enum PacketKind : uint32_t { kPacketMessage = 1, kPacketShow = 2, kPacketCapture = 3, kPacketQuery = 4 };
bool StationSend(uint32_t pid, uint32_t id, PacketKind kind, UINT message, WPARAM wParam,
                 LPARAM lParam, const char* name);
// Messages accepted from another process: none of them carries a pointer.
bool RemoteAllowed(UINT message);
// Called on the receiver thread for every packet from a peer of the same user;
// `time` is when the peer posted it (GetTickCount's clock).
void DeliverRemote(uint32_t id, PacketKind kind, UINT message, WPARAM wParam, LPARAM lParam,
                   const char* name, DWORD time);

UINT StationRegisterMessage(const std::string& upperName);

// The station's instance lock: 1 taken (held until the process ends), 0 held by
// another process, -1 when the lock file cannot be used.
int StationLockInstance();

bool StationSetForeground(uint32_t pid, uint32_t id);
bool StationGetForeground(uint32_t* pid, uint32_t* id);

// Named events: the state of a named event lives in its creator's marker file.
std::string StationEventCreate(const std::string& name, bool manualReset, bool initialState,
                               bool* existed);
std::string StationEventFind(const std::string& name);   // "" when no live creator
bool StationEventWrite(const std::string& path, bool signaled);
int StationEventRead(const std::string& path, bool* manualReset);   // 1, 0, -1 gone
void StationEventRemove(const std::string& path);

}  // namespace wince
