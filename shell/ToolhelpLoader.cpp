// Toolhelp binding: "TOOLHELP.DLL", else the replacement for the system's major version.
#include "shell/ToolhelpLoader.h"

namespace {

// Finds a toolhelp library, resolves its exports by name and forwards process-listing calls to
// them. The first use of Instance constructs the loader, which clears the slots and tries to bind
// them; the wrappers then call through the slots, and a failed binding leaves them null. Binding
// is all or nothing, and library_ is non-null only after a complete one. The names must stay in
// the order of the Slot enum, since Load stores the address of name i in slot i and the wrappers
// cast each slot by its enum index.
const char* const kSlotNames[ToolhelpLoader::kSlotCount] = {
    "CreateToolhelp32Snapshot", "CloseToolhelp32Snapshot", "Heap32ListFirst",
    "Heap32ListNext",           "Heap32First",             "Heap32Next",
    "Toolhelp32ReadProcessMemory", "Process32First",       "Process32Next",
    "Thread32First",            "Thread32Next",            "Module32First",
    "Module32Next",
};

void Complain(LPCWSTR text) {
    MessageBoxW(GetForegroundWindow(), text, u"TOOLHELP_LOADER", MB_OK);
}

}  // namespace

// The local static is constructed once, even with concurrent first calls. A failed binding is not
// retried here; only another call of Load does that.
ToolhelpLoader& ToolhelpLoader::Instance() {
    static ToolhelpLoader loader;
    return loader;
}

// The slots have no initialiser, and Load can return before writing any of them, so they are
// cleared first.
ToolhelpLoader::ToolhelpLoader() : library_(nullptr) {
    Reset();
    Load();
}

ToolhelpLoader::~ToolhelpLoader() { Unload(); }

int ToolhelpLoader::Load() {
    // Returning early avoids a second library reference, which the single FreeLibrary in Unload
    // would not release.
    if (library_) return 1;
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExW(&version);
    HMODULE library = LoadLibraryW(u"TOOLHELP.DLL");
    if (!library) {
        LPCWSTR name;
        LPCWSTR missing;
        // Major version 5, for example, tries KORAL_TOOLHELP_500.DLL; a version outside 4 to 6 has
        // no replacement and ends unbound.
        switch (version.dwMajorVersion) {
        case 6:
            name = u"KORAL_TOOLHELP_600.DLL";
            missing = u"CE NO KORAL_TOOLHELP_600.DLL";
            break;
        case 5:
            name = u"KORAL_TOOLHELP_500.DLL";
            missing = u"CE NO KORAL_TOOLHELP_500.DLL";
            break;
        case 4:
            name = u"KORAL_TOOLHELP_400.DLL";
            missing = u"CE NO KORAL_TOOLHELP_400.DLL";
            break;
        default:
            Complain(u"CE NO TOOLHELP.DLL");
            return 0;
        }
        library = LoadLibraryW(name);
        if (!library) {
            Complain(missing);
            return 0;
        }
    }
    bool all = true;
    for (int i = 0; i < kSlotCount; ++i) {
        slots_[i] = GetProcAddress(library, kSlotNames[i]);
        // One missing export rejects the library, even one without a wrapper here, such as
        // Thread32First.
        if (!slots_[i]) all = false;
    }
    if (!all) {
        Complain(u"MISSING EXPORT PROC");
        FreeLibrary(library);
        // The slots found so far point into the library just freed, so they must not stay
        // callable.
        Reset();
        return 0;
    }
    library_ = library;
    return 1;
}

void ToolhelpLoader::Reset() {
    for (FARPROC& slot : slots_) slot = nullptr;
}

// Can be called repeatedly: with nothing bound it only clears the slots again. A later Load can
// bind anew.
int ToolhelpLoader::Unload() {
    if (library_) FreeLibrary(library_);
    library_ = nullptr;
    Reset();
    return 1;
}

// A null slot is the stub: it returns 0.
HANDLE ToolhelpLoader::CreateToolhelp32Snapshot(DWORD flags, DWORD processId) const {
    FARPROC f = slots_[kCreateToolhelp32Snapshot];
    return f ? reinterpret_cast<PFN_CreateToolhelp32Snapshot>(f)(flags, processId) : nullptr;
}

BOOL ToolhelpLoader::CloseToolhelp32Snapshot(HANDLE snapshot) const {
    FARPROC f = slots_[kCloseToolhelp32Snapshot];
    return f ? reinterpret_cast<PFN_CloseToolhelp32Snapshot>(f)(snapshot) : 0;
}

// The entry is passed on unchanged, so the caller sets its dwSize first, as toolhelp requires. The
// stub leaves the entry unwritten.
BOOL ToolhelpLoader::Process32First(HANDLE snapshot, PROCESSENTRY32W* entry) const {
    FARPROC f = slots_[kProcess32First];
    return f ? reinterpret_cast<PFN_Process32First>(f)(snapshot, entry) : 0;
}

BOOL ToolhelpLoader::Process32Next(HANDLE snapshot, PROCESSENTRY32W* entry) const {
    FARPROC f = slots_[kProcess32Next];
    return f ? reinterpret_cast<PFN_Process32Next>(f)(snapshot, entry) : 0;
}
