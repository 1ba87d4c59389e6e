/*
 * Copies the process records of a toolhelp snapshot into a vector and answers name queries from
 * that copy. Processes started or ended later go unnoticed until Refresh runs again. Every query
 * goes through Lookup, which ignores case and takes the first match.
 */
#include "shell/ProcessList.h"

#include "shell/ToolhelpLoader.h"

ProcessList::ProcessList(DWORD processId) { Refresh(processId); }

void ProcessList::Refresh(DWORD processId) {
    // Cleared first, so a failed snapshot leaves an empty list, not an old one.
    entries_.clear();
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    entry.cntUsage = 1;
    const ToolhelpLoader& th = ToolhelpLoader::Instance();
    HANDLE snapshot = th.CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, processId);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    for (BOOL more = th.Process32First(snapshot, &entry); more == 1;
         more = th.Process32Next(snapshot, &entry)) {
        entries_.push_back(entry);
    }
    th.CloseToolhelp32Snapshot(snapshot);
}

// The pointer is into entries_ and dies with the next Refresh.
const PROCESSENTRY32W* ProcessList::Lookup(LPCWSTR exeName) const {
    if (!exeName) return nullptr;
    for (const PROCESSENTRY32W& e : entries_) {
        if (lstrcmpiW(e.szExeFile, exeName) == 0) return &e;
    }
    return nullptr;
}

bool ProcessList::Contains(LPCWSTR exeName) const { return Lookup(exeName) != nullptr; }

int ProcessList::Find(LPCWSTR exeName, PROCESSENTRY32W* entry) const {
    const PROCESSENTRY32W* e = Lookup(exeName);
    if (!e) return 0;
    if (entry) *entry = *e;
    return 1;
}

// Ends the first match only; its entry stays listed.
int ProcessList::Kill(LPCWSTR exeName) const {
    const PROCESSENTRY32W* e = Lookup(exeName);
    if (!e) return 0;
    HANDLE process = OpenProcess(0, FALSE, e->th32ProcessID);
    if (!process) return 0;
    BOOL done = TerminateProcess(process, 0);
    CloseHandle(process);
    return done == 1 ? 1 : 0;
}
