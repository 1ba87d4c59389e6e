/*
 * Runs two screens from one class, chosen by the cell's id: one starts data updates from the
 * storage card, the other opens cell 38. Creation reads the map-data version and the installed
 * search and camera versions, which later decide the texts, the buttons and whether a search
 * package is accepted. A started update checks the card, writes a request file into the program
 * folder, launches the updater with its path and ends the navigator once the updater's window is
 * seen.
 */
#include "Cell/Tools/Cell_DataUpdate.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Cell/Tools/ToolControls.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Files.h"
#include "platform/wince/wince.h"
#include "shell/Shell.h"

namespace {
constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kEeye = 0x57000000, kIncGoToMap = 0x57000001, kIncReturn = 0x57000002, kSearch = 0x57000003,
                   kIntro = 0x57000004, kSteps = 0x57000005, kCameraLine = 0x57000006, kIncHeading = 0x57000007;
constexpr uint32_t kUpgGoToMap = 0x58000000, kUpgReturn = 0x58000001, kOutlets = 0x58000002, kUpgradeText = 0x58000003,
                   kUpgHeading = 0x58000004;
constexpr char kSearchPackage[] = "DataUpdate.dat";
constexpr char kCameraPackage[] = "EeyeIncrement.dat";
constexpr char kRequestFile[] = "DataUpdate.conf";
// The updater's fixed place in the program folder.
constexpr char kUpdater[] = "Tools/DataUpdate";
const char16_t kUpdaterWindow[] = u"DataUpdate";
constexpr char kCameraLineHead[] = "\xd7\xa2\x20\x3a\x20\xb5\xb1\xc7\xb0\xb5\xe7\xd7\xd3\xd1\xdb\xca\xfd\xbe\xdd\xb0\xe6"
                                   "\xb1\xbe\xce\xaa";   // "注 : 当前电子眼数据版本为"
constexpr char kCameraLineTail[] = "\xb0\xe6\xa1\xa3";     // "版。"

// `size` bytes at `offset`; false when the file is missing or shorter.
bool ReadAt(const char* path, int32_t offset, char* out, uint32_t size) {
    const int32_t f = VKL_Fenrik_File_Open(path, VKL_FILE_READ | VKL_FILE_BINARY, 0);
    if (f <= 0) return false;
    // A short read counts as failure, so out is complete whenever true is returned; the file is
    // closed either way.
    const bool ok = VKL_Fenrik_File_Seek(f, offset, VKL_SEEK_SET) >= 0 &&
                    VKL_Fenrik_File_Read(f, out, size) == static_cast<int32_t>(size);
    VKL_Fenrik_File_Close(f);
    return ok;
}

// PATH_SIZE is given as the room in out, so a caller's buffer must not be smaller.
bool Join(char* out, const char* a, const char* b) { return VKL_Path_Join(out, Cell_DataUpdate::PATH_SIZE, a, b) == 0; }

// A value of a request line: printable only, so that no value can add a line of its own.
bool Printable(const char* text) {
    // Bytes are read as unsigned so that those from 0x80 up, as in GBK names, pass; as negative
    // signed values they would fall below 0x20.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
        if (*c < 0x20 || *c == 0x7F) return false;
    return true;
}

// The window name or class the main window was created under.
void WindowName(const char* key, char* out, size_t size) {
    VKL_Config_Get_String("COMMON", key, "Zorvane", out, size);
    if (!out[0]) std::snprintf(out, size, "%s", "Zorvane");
}

// The program file's own name, to be started again after the update.
std::string ProgramFileName() {
    WCHAR wide[260] = {};
    const DWORD n = GetModuleFileNameW(nullptr, wide, 260);
    // GetModuleFileNameW returns the buffer size for a path it had to cut, so 260 fails like 0;
    // BuildRequest refuses the empty name.
    if (n == 0 || n >= 260) return std::string();
    std::string name;
    for (DWORD i = 0; i < n; ++i) name += wide[i] < 0x80 ? static_cast<char>(wide[i]) : '?';
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}
}  // namespace

int Cell_DataUpdate::OnCreate(int32_t) {
    cellId = GetID();
    formId = cellId == UPGRADE_CELL ? UPGRADE_FORM : INCREMENT_FORM;
    char record[32];
    std::memset(record, 0, sizeof record);
    // A version that cannot be read still shows the page, its update buttons off.
    versionRead = VKL_Get_MapData_Version(record) == 0 && record[17] && record[18];
    if (versionRead) {
        mapDataVersion[0] = record[17];
        mapDataVersion[1] = record[18];
        ReadInstalledVersions();
    }
    AttachForm(formId);
    return 0;
}

void Cell_DataUpdate::ReadInstalledVersions() {
    char folder[PATH_SIZE] = {}, path[PATH_SIZE] = {};
    char bytes[8];
    std::memset(searchDataVersion, 0, sizeof searchDataVersion);
    std::memset(cameraDataVersion, 0, sizeof cameraDataVersion);
    const bool haveFolder = VKL_Get_MapData_Dir(folder, sizeof folder) == 0;
    // The installed search data: "000.DAT" in the folder "R338".
    char sub[PATH_SIZE] = {};
    if (haveFolder && Join(sub, folder, "R338/") && Join(path, sub, "000.DAT") && ReadAt(path, 32, bytes, 8)) {
        searchDataVersion[0] = bytes[6];
        searchDataVersion[1] = bytes[7];
    } else {
        // The pair XX stands for no readable search data; StartSearchUpdate then accepts any
        // package made for this map version.
        searchDataVersion[0] = searchDataVersion[1] = 'X';
    }
    if (haveFolder && Join(path, folder, kCameraPackage) && ReadAt(path, 32, bytes, 8)) {
        // The byte at index 4 is skipped: A123B456 gives 12345. If the file cannot be read the
        // version stays empty, and SetTexts hides its line.
        const int picks[5] = {1, 2, 3, 5, 6};
        for (int i = 0; i < 5; ++i) cameraDataVersion[i] = bytes[picks[i]];
    }
}

int Cell_DataUpdate::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    SetTexts();
    RefreshClock();
    ShowForm(formId, 301, 1);
    return 0;
}

int Cell_DataUpdate::OnHide(int32_t) {
    if (IsVisible()) HideForm(formId, 0);
    return 0;
}

int Cell_DataUpdate::OnDestroy(int32_t) {
    UILib_Status::Instance().DataUpdateState = 0;
    DetachForm();
    return 0;
}

void Cell_DataUpdate::SetTexts() {
    if (cellId == UPGRADE_CELL) {
        const struct {
            uint32_t id;
            int32_t text;
        } texts[] = {{kUpgHeading, 168}, {kUpgradeText, 169}, {kOutlets, 170}, {kUpgGoToMap, 48}, {kUpgReturn, 47}};
        for (const auto& t : texts) ToolControls::SetTextId(this, t.id, t.text);
        // The ids below belong to the other form, which this cell has not attached.
        return;
    }
    const struct {
        uint32_t id;
        int32_t text;
    } texts[] = {{kIncHeading, 162}, {kIntro, 163}, {kSteps, 164}, {kSearch, 166},
                 {kEeye, 167},       {kIncGoToMap, 48}, {kIncReturn, 47}};
    for (const auto& t : texts) ToolControls::SetTextId(this, t.id, t.text);
    UIString line(kCameraLineHead);
    line.append(cameraDataVersion);
    line.append(kCameraLineTail);
    ToolControls::SetText(this, kCameraLine, line);
    ToolControls::SetVisible(this, kCameraLine, cameraDataVersion[0] != 0);
    for (uint32_t id : {kSearch, kEeye}) ToolControls::SetPressable(this, id, versionRead);
}

bool Cell_DataUpdate::CardRoot(char* root) {
    std::memset(root, 0, PATH_SIZE);
    // A successful call that yields an empty root also counts as no card. The notice is shown
    // here, so callers just return.
    if (VKL_Get_Storage_Root(root, PATH_SIZE) != 0 || !root[0]) {
        root[0] = 0;
        ShowMessage(MSG_CHANNEL_NOTICE, NO_CARD_TEXT, MSG_NO_TAG);
        return false;
    }
    return true;
}

bool Cell_DataUpdate::CardFile(const char* root, const char* name, char* path) {
    char folder[PATH_SIZE];
    return Join(folder, root, "/") && Join(path, folder, name);
}

// Makes seven KEY=value lines, each ended by a newline. A folder that cannot be had, an empty
// program name or an unprintable value returns false before out is assigned, so the caller gets no
// partial request.
bool Cell_DataUpdate::BuildRequest(Kind kind, const char* storageRoot, UIString& out) const {
    char program[PATH_SIZE] = {}, mapData[PATH_SIZE] = {};
    char windowClass[20] = {}, windowName[20] = {};
    if (VKL_Get_Program_Dir(program, sizeof program) != 0 || VKL_Get_MapData_Dir(mapData, sizeof mapData) != 0)
        return false;
    WindowName("NAVI_CLASS_NAME", windowClass, sizeof windowClass);
    WindowName("NAVI_WINDOW_NAME", windowName, sizeof windowName);
    const std::string card = std::string(storageRoot) + "/";
    const std::string exe = ProgramFileName();
    if (exe.empty()) return false;
    // The kind picks the keys and the target: search data goes to the folder R338, camera data to
    // one file named like its package. No separator is added after the map-data or program folder,
    // so those must end in one; the card root gets its slash above.
    const bool search = kind == SEARCH_DATA;
    const std::string lines[7][2] = {
        {search ? "DU_SEARCH_UPDATE" : "DU_EEYE_UPDATE", "1"},
        {search ? "DU_SEARCH_FILE_SRC" : "DU_EEYE_FILE_SRC", card + (search ? kSearchPackage : kCameraPackage)},
        {search ? "DU_SEARCH_DIR_DST" : "DU_EEYE_FILE_DST", std::string(mapData) + (search ? "R338" : kCameraPackage)},
        {"DU_NAVI_WINDOW_TITLE", windowName},
        {"DU_NAVI_WINDOW_CLASS", windowClass},
        {"DU_NAVI_EXE_PATH", std::string(program) + exe},
        {"DU_NAVI_AUTO_START", "1"},
    };
    std::string text;
    for (const auto& line : lines) {
        if (!Printable(line[1].c_str())) return false;
        text += line[0] + "=" + line[1] + "\n";
    }
    out = UIString(text.c_str());
    return true;
}

int Cell_DataUpdate::HandOver(Kind kind, const char* storageRoot) {
    char program[PATH_SIZE] = {}, request[PATH_SIZE] = {};
    UIString text;
    bool written = BuildRequest(kind, storageRoot, text) && VKL_Get_Program_Dir(program, sizeof program) == 0 &&
                   Join(request, program, kRequestFile);
    // Written new and renamed over the name: a link or FIFO planted there is replaced,
    // never written through or waited on.
    if (written) written = VKL_File_WriteAll(request, text.c_str(), text.length()) == 0;
    // The updater is never started on a request it cannot read whole.
    if (!written) return ShowMessage(MSG_CHANNEL_NOTICE, NOT_WRITTEN_TEXT, MSG_NO_TAG), 0;
    LaunchUpdater(request);
    return 0;
}

int Cell_DataUpdate::StartSearchUpdate() {
    if (!versionRead) return 0;
    char root[PATH_SIZE], package[PATH_SIZE] = {};
    if (!CardRoot(root)) return 0;
    char header[10];
    std::memset(header, 0, sizeof header);
    if (!CardFile(root, kSearchPackage, package) || !ReadAt(package, 0, header, 8))
        return ShowMessage(MSG_CHANNEL_NOTICE, NO_PACKAGE_TEXT, MSG_NO_TAG), 0;
    // The package must belong to the installed map data: header bytes 3 and 4 have to equal the
    // two map version characters.
    if (header[3] != mapDataVersion[0] || header[4] != mapDataVersion[1])
        return ShowMessage(MSG_CHANNEL_NOTICE, NO_PACKAGE_TEXT, MSG_NO_TAG), 0;
    const signed char p0 = static_cast<signed char>(header[6]), p1 = static_cast<signed char>(header[7]);
    const signed char i0 = static_cast<signed char>(searchDataVersion[0]),
                      i1 = static_cast<signed char>(searchDataVersion[1]);
    // X sorts above the digits, so without this exception a package numbered 12 would count as
    // older than XX and be refused.
    const bool noneInstalled = searchDataVersion[0] == 'X' && searchDataVersion[1] == 'X';
    // The first character decides, the second breaks a tie, and equal is not enough: with 12
    // installed, 13 and 21 pass, while 12 and 09 are refused.
    if (!noneInstalled && !(p0 > i0 || (p0 == i0 && p1 > i1)))
        return ShowMessage(MSG_CHANNEL_NOTICE, NO_PACKAGE_TEXT, MSG_NO_TAG), 0;
    return HandOver(SEARCH_DATA, root);
}

// Unlike the search update, this one compares no package version; the package is just looked for
// by its path.
int Cell_DataUpdate::StartEeyeUpdate() {
    if (!versionRead) return 0;
    char root[PATH_SIZE], package[PATH_SIZE] = {};
    if (!CardRoot(root)) return 0;
    if (!CardFile(root, kCameraPackage, package) || VKL_OS::file_or_dir_is_exist(package) != 0)
        return ShowMessage(MSG_CHANNEL_NOTICE, NO_PACKAGE_TEXT, MSG_NO_TAG), 0;
    return HandOver(CAMERA_DATA, root);
}

int Cell_DataUpdate::LaunchUpdater(const char* requestPath) {
    char program[PATH_SIZE] = {}, updater[PATH_SIZE] = {};
    // The path goes between quotes on the command line, so a quote inside it would end the
    // argument early.
    if (!requestPath || !Printable(requestPath) || std::strchr(requestPath, '"')) return 0;
    if (VKL_Get_Program_Dir(program, sizeof program) != 0 || !Join(updater, program, kUpdater)) return 0;
    std::u16string app, command = u"\"";
    for (const char* c = updater; *c; ++c) app += static_cast<char16_t>(static_cast<unsigned char>(*c));
    WCHAR wide[261] = {};
    // Length -1 converts the NUL too, so wide can be appended as a string; 0 means failure,
    // including a path too long for 261 characters.
    if (MultiByteToWideChar(CP_ACP, 0, requestPath, -1, wide, 261) <= 0) return 0;
    command += wide;
    command += u"\"";
    // Only the updater program itself counts as running: a window that merely bears its
    // title neither stops the hand-over nor ends the navigator.
    if (FindProgramWindowW(app.c_str(), nullptr, kUpdaterWindow)) return 0;
    PROCESS_INFORMATION started;
    std::memset(&started, 0, sizeof started);
    // CreateProcessW may write into its command line, so it gets a writable copy. The line holds
    // just the quoted request path; the program is named by the first argument.
    std::u16string line = command;
    if (!CreateProcessW(app.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &started))
        return 0;
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
    updaterPid = started.dwProcessId;
    for (int i = 0; i < WAIT_STEPS; ++i) {
        // The window is looked for before the sleep, so once it is seen the updater has one more
        // WAIT_STEP_MS before the navigator exits.
        const bool shown = FindProcessWindowW(updaterPid, nullptr, kUpdaterWindow) != nullptr;
        Sleep(WAIT_STEP_MS);
        if (shown) {
            handedOver = true;
            Shell_ExitProgram(0);
            return 1;
        }
    }
    // No window appeared within WAIT_STEPS tries: the navigator keeps running and the started
    // process is left alone.
    return 0;
}

int Cell_DataUpdate::OpenOutlets() {
    UILib_Status& status = UILib_Status::Instance();
    status.SearchMode = 16;
    status.DataUpdateState = 1;
    return PushCell(38), 0;
}

// For a click, param1 is the control's id, and the cell's id picks the switch because the two
// forms have separate ids. Other controls and other events go to CellNavi, whose result is reduced
// to 0 or 1.
int Cell_DataUpdate::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        if (cellId == UPGRADE_CELL) {
            switch (param1) {
            case kOutlets: return OpenOutlets();
            case kUpgGoToMap: return ReturnToMap();
            case kUpgReturn: return OnBack(id, param1, param2);
            default: break;
            }
        } else {
            switch (param1) {
            case kSearch: return StartSearchUpdate();
            case kEeye: return StartEeyeUpdate();
            case kIncGoToMap: return ReturnToMap();
            case kIncReturn: return OnBack(id, param1, param2);
            default: break;
            }
        }
    }
    return CellNavi::OnEvent(id, param1, param2) != 0 ? 1 : 0;
}
