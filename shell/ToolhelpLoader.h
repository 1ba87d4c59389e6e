// Binds the device's toolhelp library at run time. While nothing is bound every
// entry point behaves as a stub that returns 0, so snapshots come back empty.
#pragma once

#include "platform/wince/wince.h"

class ToolhelpLoader {
public:
    enum Slot {
        kCreateToolhelp32Snapshot,
        kCloseToolhelp32Snapshot,
        kHeap32ListFirst,
        kHeap32ListNext,
        kHeap32First,
        kHeap32Next,
        kToolhelp32ReadProcessMemory,
        kProcess32First,
        kProcess32Next,
        kThread32First,
        kThread32Next,
        kModule32First,
        kModule32Next,
        kSlotCount
    };

    static ToolhelpLoader& Instance();   // bound on first use

    int Load();     // 1 bound, 0 not bound
    void Reset();   // every entry point back to its stub
    int Unload();   // 1

    HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId) const;
    BOOL CloseToolhelp32Snapshot(HANDLE snapshot) const;
    BOOL Process32First(HANDLE snapshot, PROCESSENTRY32W* entry) const;
    BOOL Process32Next(HANDLE snapshot, PROCESSENTRY32W* entry) const;

    ~ToolhelpLoader();

private:
    ToolhelpLoader();
    ToolhelpLoader(const ToolhelpLoader&) = delete;
    ToolhelpLoader& operator=(const ToolhelpLoader&) = delete;

    HMODULE library_;
    FARPROC slots_[kSlotCount];
};
