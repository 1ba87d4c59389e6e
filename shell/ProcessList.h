// The running processes, from one toolhelp snapshot.
#pragma once

#include <vector>

#include "platform/wince/wince.h"

class ProcessList {
public:
    explicit ProcessList(DWORD processId);   // 0: all processes
    void Refresh(DWORD processId);
    bool Contains(LPCWSTR exeName) const;
    int Find(LPCWSTR exeName, PROCESSENTRY32W* entry) const;   // 1 found, 0 not
    int Kill(LPCWSTR exeName) const;                           // 1 terminated, 0 not

private:
    const PROCESSENTRY32W* Lookup(LPCWSTR exeName) const;
    std::vector<PROCESSENTRY32W> entries_;
};
