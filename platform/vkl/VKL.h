// VKL platform library and its VKL_Fenrik extension: allocators, configuration,
// folders, error report, locks, event groups, threads, module registry, clock,
// string and geometry helpers, file access and the bridge into the UI framework.
//
// Conventions: calls that can fail return 0 on success and -1 on failure unless
// noted. Folder calls write a NUL-terminated path bounded by the buffer size.
// Paths passed to the file calls may use '\' as separator (device style); it is
// mapped to '/'.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Allocators
// ---------------------------------------------------------------------------
struct VKL_AllocatorRec;
typedef VKL_AllocatorRec* VKL_Allocator;

// Named allocator; `quota` < 0 means no quota of its own (top-level quota applies).
VKL_Allocator VKL_New_Allocator_By_Name(const char* name, int32_t quota, int32_t flags);
void VKL_Delete_Allocator(VKL_Allocator allocator);
void* VKL_Malloc(VKL_Allocator allocator, size_t size);   // null when refused
void VKL_Free(VKL_Allocator allocator, void* block);       // null block ignored

// Transient allocators (short-lived buffers); `pool` is the top-level pool index.
VKL_Allocator VKL_New_Trans_Allocator_By_Name(const char* name, int32_t pool);
void VKL_Delete_Trans_Allocator(VKL_Allocator allocator);
void* VKL_Trans_Malloc(VKL_Allocator allocator, size_t size);
void VKL_Trans_Free(VKL_Allocator allocator, void* block);

// Top-level quotas in MiB (index 0: persistent allocators, 1: transient ones).
int VKL_Set_Toplevel_Allocator_Quota(int32_t index, int32_t quotaMiB);
int VKL_Reclaim_Toplevel_Allocator(int32_t index);
int VKL_Restore_Toplevel_Allocator(int32_t index);

// Bytes in use on the allocator of that name (0 when none exists). For tests.
size_t VKL_Allocator_BytesInUse(const char* name);
int32_t VKL_Get_Toplevel_Allocator_Quota(int32_t index);   // -1 when unset

// Free physical memory in bytes (replaceable for tests).
uint64_t VKL_Get_Free_Memory();
void VKL_Test_SetFreeMemory(int64_t bytes);   // -1 = real value

// ---------------------------------------------------------------------------
// Configuration: "navi.ini" of the program folder
// ---------------------------------------------------------------------------
int VKL_Config_Get_String(const char* section, const char* key, const char* defaultValue,
                          char* buffer, size_t size);
int32_t VKL_Config_Get_Int(const char* section, const char* key, int32_t defaultValue);
void VKL_Config_Reload();   // drop the cached file (tests)
// The unit's home area (an area code of the map data), where searches start by default.
int VKL_Get_Default_Area_Code(uint32_t* code);

// ---------------------------------------------------------------------------
// Data items: "Data/Item<N>.dat" of the program folder
// ---------------------------------------------------------------------------
uint32_t VKL_Get_Data_Item_Size(uint32_t item);            // 0 when absent
int VKL_Read_Data_Item(uint32_t item, void* buffer);        // copies the whole item

// ---------------------------------------------------------------------------
// Start, display, touch
// ---------------------------------------------------------------------------
int VKL_Platform_Init();
int32_t VKL_Load_Display_Config(const char* path);   // screen width
int32_t VKL_Get_Display_Height();
int32_t VKL_Get_Screen_Width();
int32_t VKL_Get_Screen_Height();
void VKL_Adjust_Touch_Point(uint32_t* packedPoint);   // x low 16 bits, y high 16 bits
int VKL_Get_Module_Path(char* buffer, size_t size);

// ---------------------------------------------------------------------------
// Folders. "Dir" calls end with a separator, VKL_Fenrik_Get_Program_Dir and
// VKL_Get_Storage_Root do not.
// ---------------------------------------------------------------------------
int VKL_Get_Program_Folder(char* buffer, size_t size);   // no trailing separator
int VKL_Get_Storage_Folder(char* buffer, size_t size);   // no trailing separator
int VKL_Get_Program_Dir(char* buffer, size_t size);
int VKL_Fenrik_Get_Program_Dir(char* buffer, size_t size);
int VKL_Get_MapData_Dir(char* buffer, size_t size);
int VKL_Get_Input_Data_Dir(char* buffer, size_t size);
int VKL_Get_Log_Dir(char* buffer, size_t size);
int VKL_Get_Storage_Root(char* buffer, size_t size);
// 1 while the storage card is there (its folder exists), else 0; its root is then "".
int32_t VKL_Storage_Is_Present();
void VKL_Test_SetStoragePresent(int32_t present);   // 1, 0, or -1 for the real state
// The unit's instance lock: a file on the storage card that a navigator holds for the life of
// its process, so that one navigator runs on a card whatever window station it meets. 1: this
// process holds it; 0: another process does; -1: the card cannot hold a lock.
int VKL_Unit_Lock(void);
#define VKL_UNIT_LOCK_FILE "navi.lock"   // the lock's file in the card folder
// Whether a process holds the unit's lock: 1 yes (this one too), 0 no, -1 the card cannot tell.
int VKL_Unit_Lock_Held(void);
// dst = a + b, bounded; -1 (and dst "") when it does not fit.
int VKL_Path_Join(char* dst, size_t size, const char* a, const char* b);

// ---------------------------------------------------------------------------
// Platform texts
// ---------------------------------------------------------------------------
int VKL_Get_MapData_Version(void* record32);
struct VKL_SoftwareVersion {
    char version[8];
    char build[16];
    char edition[32];
};
int VKL_Get_Software_Version(VKL_SoftwareVersion* out);
int VKL_Get_Map_Approval_No(char* buffer32);
int VKL_Get_Book_No(char* buffer32);
int VKL_Get_Notice_Text(char* buffer, size_t size);
struct VKL_InitPosition {
    int32_t x;
    int32_t y;
    int16_t angle;
};
int VKL_Get_Init_Position(VKL_InitPosition* out);

// ---------------------------------------------------------------------------
// Error report: "ErrorReport.txt" on the storage card
// ---------------------------------------------------------------------------
int VKL_Error_Report_Open();
void VKL_Error_Report_Close();
void VKL_Error_Report_Write_SrcFile(const char* sourcePath, int32_t line, uint32_t category,
                                    int32_t level, const char* format, ...);
int VKL_Error_Report_Get_Path(char* buffer, size_t size);

// ---------------------------------------------------------------------------
// Exceptions and device watch
// ---------------------------------------------------------------------------
int32_t VKL_WIN32_SEH_Exception_Filter(uint32_t code, void* exceptionPointers);   // 1 = handled
void VKL_SMI_Device_Watch_Set_HW_Proc_Info(const void* processInformation);
void VKL_Platform_Signal(int32_t code);
const void* VKL_Test_Get_HW_Proc_Info();
int32_t VKL_Test_Get_Last_Signal();   // -1 when none
typedef void (*VKL_DeviceWatchProc)(int32_t device, int32_t state);
int VKL_SMI_Register_Device_Watch_Callback(int32_t kind, VKL_DeviceWatchProc proc);
void VKL_Test_Device_Watch_Notify(int32_t device, int32_t state);   // calls the callback

// ---------------------------------------------------------------------------
// GPS device and logs. There is no receiver on this machine: NMEA 0183 lines come from
// VKL_VDD_Receive_NMEA (a receiver's output, fed by tests) or from log playback, and each
// RMC sentence (with the quality of the GGA before it) becomes a fix for the fix sink.
// ---------------------------------------------------------------------------
struct VKL_Fenrik_Time;
enum { VKL_GPS_DEVICE = 4273 };
// Driver states reported to the state callback: 1 no fix, 2 fix, 4 a log file that cannot
// be read (the device's connection error).
enum { VKL_GPS_STATE_NO_FIX = 1, VKL_GPS_STATE_FIX = 2, VKL_GPS_STATE_ERROR = 4 };
typedef void (*VKL_GpsStateProc)(int32_t state);
// Sub-codes: 1 receiver time (out: 8 bytes {i16 year, u8 month, day, hour, minute, second,
// spare}, -1 before the first dated fix), 3 register the state callback (in: the
// VKL_GpsStateProc, null removes it), 4 driver state (out: u32). Others: -1.
int VKL_VDD_GPS_Ioctl(uint32_t device, uint32_t subCode, const void* in, uint32_t inSize,
                      void* out, uint32_t outSize);
// Sub-codes 5 (GPS) and 17 (BeiDou) (out: 248 bytes, VKL_GPS_SatelliteInfo) answer the
// satellites of the receiver's GSV and GSA sentences, with the count in use of its GGA (or
// GSA); -1 while neither a sentence nor a fix (VKL_VDD_GPS_PutFix) was seen. A system the
// receiver's mode leaves out answers no satellites. Sub-code 19 sets the positioning mode
// (in: u32 0 GPS, 1 BeiDou, 2 both) or, with no input, reads it (out: u32); 20 reads the
// receiver kind (out: u32; PLATFORM/GPS_RECEIVER_KIND, default 2: both systems, switchable).
// PutFix gives sub-codes 1 and 4 their time and state.
#define VKL_GPS_IOCTL_TIME 1
#define VKL_GPS_IOCTL_STATE 4
#define VKL_GPS_IOCTL_FIX 5
#define VKL_GPS_IOCTL_SKY 17
#define VKL_GPS_IOCTL_MODE 19
#define VKL_GPS_IOCTL_KIND 20
struct VKL_GPS_Fix {
    int32_t longitude;   // 1/2560 arc-second
    int32_t latitude;
    uint16_t heading;    // degrees
    uint16_t speed;      // km/h
    uint32_t quality;    // 2 2D, 3 3D
    uint8_t time[8];     // as sub-code 1, UTC
};
struct VKL_GPS_Satellite {
    uint8_t number;
    uint8_t elevation;   // degrees, 90 at the zenith
    uint16_t azimuth;    // degrees
    uint8_t strength;    // signal to noise, dB
    uint8_t reserved[3];
    uint32_t tracking;   // 3 used in the fix, 2 heard, 1 in view unheard, 0 none
};
struct VKL_GPS_SatelliteInfo {
    uint32_t used;
    uint32_t inView;
    VKL_GPS_Satellite satellites[20];
};
static_assert(sizeof(VKL_GPS_Satellite) == 12, "a satellite entry is 12 bytes");
static_assert(sizeof(VKL_GPS_SatelliteInfo) == 248, "the device's 248-byte answer");
void VKL_VDD_GPS_PutFix(const VKL_GPS_Fix* fix);   // null: the fix is lost
// Device text log: every line the receiver sends is appended to the file (created when
// absent) until the next start. -1 when it cannot be opened.
int VKL_VDD_Start_Save_GPS_Log(const char* name);
// Plays a log of NMEA lines on a thread of its own, waiting `interval` ms after each fix
// (mode 1: once). Stop, pause and continue give -1 when nothing is playing, playing or
// paused; the interval is 1..10000 ms.
int VKL_VDD_Start_Playing_LogFile(const char* path, int32_t interval, int32_t mode);
int VKL_VDD_Stop_Playing_LogFile();
int VKL_VDD_Pause_Playing_LogFile();
int VKL_VDD_Continue_Playing_LogFile();
int VKL_VDD_Set_Playing_Interval(int32_t interval);

// A fix as the positioning engine takes it: map position, heading in degrees clockwise from
// north, speed in km/h, quality 0 none, 1 2D, 2 3D.
struct VKL_GpsFix {
    int32_t longitude;
    int32_t latitude;
    uint16_t heading;
    uint16_t speed;
    uint32_t quality;
};
typedef void (*VKL_GpsFixProc)(const VKL_GpsFix* fix);
// The one fix consumer (the map-matching engine); null removes it. It is called on the
// thread that received the line, with no lock of the platform held.
void VKL_VDD_Set_Fix_Sink(VKL_GpsFixProc sink);
// One line from the receiver; 0 when it is a well-formed sentence, -1 otherwise (dropped).
int VKL_VDD_Receive_NMEA(const char* line);
// Writes the GGA and RMC sentences of a fix at a UTC time (a receiver's output) into `out`.
int VKL_VDD_Format_NMEA(const VKL_GpsFix* fix, const VKL_Fenrik_Time* utc, char* out, size_t size);
// 1 while playing, 2 paused, 0 otherwise; the wait gives 0 once playback ended, -1 on timeout.
int32_t VKL_VDD_Get_Playing_State();
int VKL_Test_Wait_Playing_End(uint32_t timeoutMs);

// Location codes: 9 characters of the map-code alphabet.
int VKL_SMI_KVT_GPSID_Encode_Location(int32_t longitude, int32_t latitude, char* buffer,
                                      size_t size);
int VKL_SMI_KVT_GPSID_Decode_Location(const char* text, int32_t* longitude, int32_t* latitude);

// ---------------------------------------------------------------------------
// Small OS services
// ---------------------------------------------------------------------------
namespace VKL_OS {
int file_or_dir_is_exist(const char* path);   // 0 when it exists
// Copies the file whole (written beside the target, then renamed over it); 0 or -1.
int copy_file(const char* from, const char* to);
int event_open(const char* name);             // 0 when a named event of that name exists
int event_signal(const char* name);
int event_create(const char* name);           // makes a named event exist (tests, peers)
void event_close(const char* name);
}

// Recursive mutex.
class VKL_Thread_Mutex {
public:
    VKL_Thread_Mutex();
    ~VKL_Thread_Mutex();
    VKL_Thread_Mutex(const VKL_Thread_Mutex&) = delete;
    VKL_Thread_Mutex& operator=(const VKL_Thread_Mutex&) = delete;
    void Lock();
    void Unlock();

private:
    void* impl_;
};

// ===========================================================================
// VKL_Fenrik extension
// ===========================================================================
void VKL_Fenrik_DebugPrintf(const char* format, ...);
void VKL_Fenrik_DebugVPrintf(const char* format, va_list args);
typedef void (*VKL_DebugSink)(const char* text);
void VKL_Test_SetDebugSink(VKL_DebugSink sink);   // receives every debug text; null = none
int VKL_Fenrik_AssertHook(int32_t code);           // returns 0
uint32_t VKL_Fenrik_AssertHookCount();

// Named recursive locks.
struct VKL_FenrikLockRec;
typedef VKL_FenrikLockRec* VKL_FenrikLock;
int VKL_Fenrik_Lock_Create(VKL_FenrikLock* handle, const char* name);
int VKL_Fenrik_Lock_Destroy(VKL_FenrikLock handle);
int VKL_Fenrik_Lock_Acquire(VKL_FenrikLock handle);
int VKL_Fenrik_Lock_Release(VKL_FenrikLock handle);

// Event-flag groups.
enum {
    VKL_EVENT_WAIT_KEEP = 2,    // leave the returned bits set
    VKL_EVENT_WAIT_CLEAR = 6,   // clear the returned bits
};
struct VKL_FenrikEventRec;
typedef VKL_FenrikEventRec* VKL_FenrikEvent;
int VKL_Fenrik_Event_Create(VKL_FenrikEvent* handle, const char* name);
int VKL_Fenrik_Event_Destroy(VKL_FenrikEvent handle);
int VKL_Fenrik_Event_Set(VKL_FenrikEvent handle, uint32_t bits);
// Waits until a bit of `mask` is set; `timeoutMs` 0 = no limit. -1 on timeout.
int VKL_Fenrik_Event_Wait(int32_t mode, uint32_t* bits, VKL_FenrikEvent handle, uint32_t mask,
                          uint32_t timeoutMs);

// Threads, created suspended.
struct VKL_Fenrik_ThreadParams {
    void (*entry)();
    uint32_t stackSize;
    uint16_t priority;
};
struct VKL_FenrikThreadRec;
typedef VKL_FenrikThreadRec* VKL_FenrikThread;
int VKL_Fenrik_Thread_Create(VKL_FenrikThread* handle, const char* name,
                             const VKL_Fenrik_ThreadParams* params);
int VKL_Fenrik_Thread_Start(VKL_FenrikThread handle, uint32_t flags);
int VKL_Fenrik_Thread_Destroy(VKL_FenrikThread handle);
int VKL_Fenrik_Thread_IsStarted(VKL_FenrikThread handle);   // 1 / 0

// Module registry.
struct VKL_FenrikModuleRec;
typedef VKL_FenrikModuleRec* VKL_FenrikModule;
struct VKL_Fenrik_ModuleRecord {
    const char* name;
    int32_t value;
    int (*freezeResume)();
    int (*hook2)(int);
    VKL_FenrikModule* handleOut;   // filled with the context when set
    uint32_t reserved;
};
VKL_FenrikModule VKL_Fenrik_Module_Register(const VKL_Fenrik_ModuleRecord* record);   // 0 = failure
int VKL_Fenrik_Module_Unregister(VKL_FenrikModule context);
int VKL_Fenrik_Module_Enter(VKL_FenrikModule context);
int VKL_Fenrik_Module_Leave(VKL_FenrikModule context);
int VKL_Fenrik_Set_Start_Mode(int32_t mode);
int32_t VKL_Fenrik_Get_Start_Mode();   // -1 unset
// Test queries by module name: registered (1/0), busy depth.
int VKL_Test_Module_IsRegistered(const char* name);
int32_t VKL_Test_Module_BusyDepth(const char* name);
void VKL_Test_Module_FailNextRegister();

// Time.
struct VKL_Fenrik_Time {
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t weekday;   // 0 = Sunday
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
};
static_assert(sizeof(VKL_Fenrik_Time) == 8, "8-byte time record");
uint32_t VKL_Fenrik_GetTickCount();
int VKL_Fenrik_GetLocalTime(VKL_Fenrik_Time* time);
int VKL_Fenrik_SetLocalTime(const VKL_Fenrik_Time* time);
// A UTC time (a GPS receiver's) as the local time of the machine's zone; 0, or -1.
int VKL_Fenrik_UtcToLocal(VKL_Fenrik_Time* time);
int VKL_Fenrik_CheckDate(const VKL_Fenrik_Time* date);   // 0 valid, -1 invalid
int32_t VKL_Fenrik_DayOfWeek(int32_t year, int32_t month, int32_t day);   // 0 = Sunday
void VKL_Test_SetTickCount(uint32_t ms);
void VKL_Test_SetLocalTime(const VKL_Fenrik_Time* time);
void VKL_Test_UseRealClock();

// Strings and memory.
char* VKL_Fenrik_StrCopy(char* destination, const char* source, size_t maximum);
char* VKL_Fenrik_StrAppend(char* destination, const char* source, size_t maximum);
int VKL_Fenrik_StrCompare(const char* a, const char* b, size_t maximum);
void VKL_Fenrik_QSort(void* base, size_t count, size_t elementSize,
                      int (*compare)(const void*, const void*));
void VKL_Fenrik_MemSwap(void* a, void* b, size_t size);

// Geometry. Map position: longitude, latitude in 1/2560 arc-second.
struct VKL_MapPos {
    int32_t longitude;
    int32_t latitude;
};
int VKL_Fenrik_MetersToLongitude(int32_t* out, int32_t meters, int32_t latitude);
int VKL_Fenrik_MetersToLatitude(int32_t* out, int32_t meters, int32_t latitude);
int VKL_Fenrik_FineMetersToLongitude(int32_t* out, int32_t fineMeters, int32_t latitude);
int VKL_Fenrik_FineMetersToLatitude(int32_t* out, int32_t fineMeters, int32_t latitude);
// The angle from the positive x axis to the vector, counter-clockwise as on a map (x east,
// y north): 0 east, 16384 north, 65536 = 360 degrees; 0 for a zero vector. Map directions
// are counted so: north up reads 16384.
uint32_t VKL_Fenrik_VectorDirection(int32_t dx, int32_t dy);
int VKL_Fenrik_Distance(uint32_t* meters, const VKL_MapPos* a, const VKL_MapPos* b);

// Code page 936 (GBK) <-> UTF-16. Results are NUL-terminated; return the number
// of units written (without the terminator), -1 on failure.
int VKL_Fenrik_GBK_To_UTF16(const char* source, size_t sourceBytes, uint16_t* out,
                            size_t outChars);
int VKL_Fenrik_UTF16_To_GBK(const uint16_t* source, size_t sourceChars, char* out,
                            size_t outBytes);

// File access. Handles > 0; 0 or less = failure.
enum {
    VKL_FILE_READ = 0x8000,
    VKL_FILE_WRITE = 0x4000,
    VKL_FILE_CREATE = 0x0200,
    VKL_FILE_BINARY = 0x0100,
};
enum { VKL_SEEK_SET = 0, VKL_SEEK_CUR = 1, VKL_SEEK_END = 2 };
int32_t VKL_Fenrik_File_Open(const char* path, uint32_t access, uint32_t mode);
int32_t VKL_Fenrik_File_Size(int32_t handle);
int32_t VKL_Fenrik_File_Seek(int32_t handle, int32_t offset, int32_t origin);
int32_t VKL_Fenrik_File_Read(int32_t handle, void* buffer, uint32_t size);    // bytes read
int32_t VKL_Fenrik_File_Write(int32_t handle, const void* buffer, uint32_t size);
int VKL_Fenrik_File_Close(int32_t handle);
int VKL_Fenrik_File_Copy(const char* destination, const char* source);   // 0 on success
int VKL_Fenrik_Make_Folders(const char* path);   // the folder and its parents; 0 when it exists then

struct VKL_Fenrik_FindData {
    char name[260];      // file name without folder
    uint32_t size;
    uint32_t isFolder;
};
int32_t VKL_Fenrik_FindFirst(const char* pattern, VKL_Fenrik_FindData* data);   // -1 none
int VKL_Fenrik_FindNext(int32_t handle, VKL_Fenrik_FindData* data);   // nonzero while found
int VKL_Fenrik_FindClose(int32_t handle);

// ---------------------------------------------------------------------------
// Bridge into the UI framework
// ---------------------------------------------------------------------------
// The stubs run on the caller's thread; with none installed the bridges do nothing.
typedef int (*VKL_UIFW_KeyStub)(uint32_t code, int32_t x, int32_t y);
typedef int (*VKL_UIFW_UserStub)(uintptr_t wParam, intptr_t lParam);
typedef int (*VKL_UIFW_ModelStub)(uint32_t id);
// Stub table order: hard key, user, model.
void VKL_Fenrik_UIFW_Stubs_Set(VKL_UIFW_KeyStub keyStub, VKL_UIFW_UserStub userStub,
                               VKL_UIFW_ModelStub modelStub);
int UIFW_UserEvent(uintptr_t wParam, intptr_t lParam);
int UIFW_HDKeyEvent(uint32_t code, int32_t x, int32_t y);
int UIFW_fireModelEvent(uint32_t id, uint32_t parameter, uint32_t value);
