#include "Cell/Tools/Cell_OneKeyBackup.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_DestHist.h"
#include "Lib/UILib_EEye.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_RouteHist.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_StartHist.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Files.h"

namespace {
constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kId = 0x7a000000;
constexpr uint32_t kExportText = kId | 0, kImportText = kId | 1, kImport = kId | 2, kExport = kId | 3,
                   kFirstBox = kId | 4, kLastBox = kId | 7, kGoToMap = kId | 8, kReturn = kId | 9, kHeading = kId | 10;

const char* const kFiles[Cell_OneKeyBackup::FILE_COUNT] = {"AddrBook.tn",  "DestHist.tn", "StartHist.tn",
                                                           "CourseHist.tn", "LocusHist.tn", "QuickPoint.tn",
                                                           "Eeye.tn"};

// Library ids by the order of the `libraries` field.
enum { LIB_ADDRBOOK, LIB_DEST, LIB_START, LIB_ROUTE, LIB_CAMERAS };
const int32_t kLibraryIds[5] = {4, 2, 3, 22, 24};

// Opened as every file we read is: a FIFO or device there never blocks the screen, and
// one that is no regular file is reported and passed over as a missing one is.
bool Readable(const char* path) {
    const int fd = VKL_File_OpenRead(path, VKL_FILE_LIMIT_LARGE);
    if (fd < 0) return false;
    close(fd);
    return true;
}

uint32_t TotalOf(UILib_SearchBase* library) {
    uint32_t n = 0;
    if (!library || library->GetTotalCount(&n) != 0) return 0;
    return n;
}
}  // namespace

int Cell_OneKeyBackup::OnCreate(int32_t) {
    AttachForm(FORM);
    return 0;
}

int Cell_OneKeyBackup::OnShow(int32_t) {
    UILib_View::Instance().ChangeViewMode(0);
    if (!IsVisible()) return 0;
    selection = 0;
    SetTexts();
    BuildPaths();
    RefreshCheckBoxes();
    RefreshClock();
    ShowForm(FORM, 301, 1);
    return 0;
}

int Cell_OneKeyBackup::OnHide(int32_t) {
    if (IsVisible()) HideForm(FORM, 0);
    return 0;
}

int Cell_OneKeyBackup::OnDestroy(int32_t) {
    DetachForm();
    return 0;
}

void Cell_OneKeyBackup::SetTexts() {
    Form* form = GetForm(FORM);
    if (!form) return;
    const struct {
        uint32_t id;
        int32_t text;
    } texts[] = {{kHeading, 763}, {kFirstBox, 764}, {kFirstBox + 1, 765}, {kFirstBox + 2, 766},
                 {kLastBox, 767}, {kImport, 770},   {kExport, 771},       {kImportText, 768},
                 {kExportText, 769}, {kReturn, 47}, {kGoToMap, 48}};
    UIString text;
    for (const auto& t : texts) {
        UIComponent* c = form->FindChild(t.id);
        if (!c) continue;
        UIText::GetText(text, t.text);
        if (c->AsButton()) {
            c->AsButton()->SetText(text, 1);
        } else if (c->AsLabel()) {
            c->AsLabel()->SetText(text, 1);
        }
    }
}

bool Cell_OneKeyBackup::BuildPaths() {
    pathsValid = false;
    std::memset(folder, 0, sizeof folder);
    std::memset(paths, 0, sizeof paths);
    // No card (an empty root) and a cut path are failures: the files must never land in
    // the root of the file system or under a shortened name.
    if (VKL_Get_Storage_Root(folder, sizeof folder) != 0 || folder[0] == '\0') {
        folder[0] = '\0';
        return false;
    }
    if (VKL_Path_Join(folder, sizeof folder, folder, "/") != 0) return false;
    for (int32_t i = 0; i < FILE_COUNT; ++i)
        if (VKL_Path_Join(paths[i], PATH_SIZE, folder, kFiles[i]) != 0) return false;
    pathsValid = true;
    return true;
}

void Cell_OneKeyBackup::RefreshCheckBoxes() {
    Form* form = GetForm(FORM);
    if (!form) return;
    for (uint32_t bit = 0; bit < 4; ++bit) {
        UIComponent* c = form->FindChild(kFirstBox + bit);
        Button* box = c ? c->AsButton() : nullptr;
        if (!box) continue;
        const int32_t icon = (selection >> bit & 1) ? 128 : 129;
        if (box->GetIcon() != icon) box->SetIcon(icon, 1);
    }
}

void Cell_OneKeyBackup::Result(MessageParts& parts, uint32_t textId, const char* path) {
    if (!parts.empty()) {
        MessagePart gap;
        gap.text = UIString("\n");
        parts.push_back(gap);
    }
    MessagePart text;
    text.textId = textId;
    parts.push_back(text);
    if (path) {
        MessagePart where;
        where.text = UIString(path);
        parts.push_back(where);
    }
}

void Cell_OneKeyBackup::ShowResults(const MessageParts& parts) {
    if (parts.empty()) return;
    ShowMessageParts(MSG_CHANNEL_NOTICE, parts, MSG_NO_TAG);
}

int Cell_OneKeyBackup::ImportAll() {
    if (!selection) return 0;
    if (!BuildPaths()) return ShowMessage(MSG_CHANNEL_NOTICE, NO_CARD_TEXT, MSG_NO_TAG), 0;
    UILib_SearchMgr& mgr = UILib_SearchMgr::Instance();
    for (int i = 0; i < 5; ++i) libraries[i] = mgr.GetLibrary(kLibraryIds[i]);
    UILib_AddrBook* book = static_cast<UILib_AddrBook*>(libraries[LIB_ADDRBOOK]);
    UILib_DestHist* dest = static_cast<UILib_DestHist*>(libraries[LIB_DEST]);
    UILib_StartHist* start = static_cast<UILib_StartHist*>(libraries[LIB_START]);
    UILib_RouteHist* route = static_cast<UILib_RouteHist*>(libraries[LIB_ROUTE]);
    UILib_EEye* cameras = static_cast<UILib_EEye*>(libraries[LIB_CAMERAS]);

    MessageParts parts;
    // A kind whose file is missing is passed over without a word; a full list is not touched.
    auto one = [&](uint32_t bit, int32_t file, bool below, int (*run)(void*, const char*), void* lib,
                   uint32_t ok, uint32_t failed) {
        if (!(selection & bit) || !Readable(paths[file])) return;
        const bool done = below && lib && run(lib, paths[file]) == 0;
        Result(parts, done ? ok : failed, nullptr);
    };
    one(BIT_ADDRBOOK, ADDRBOOK, book && book->GetCount() < 200,
        [](void* l, const char* p) { return static_cast<UILib_AddrBook*>(l)->Import(p); }, book, 286, 287);
    one(BIT_QUICKPOINTS, QUICKPOINTS, true,
        [](void* l, const char* p) { return static_cast<UILib_AddrBook*>(l)->ImportQuickPoints(p); }, book, 772, 773);
    one(BIT_HISTORIES, DEST_HIST, dest && dest->GetCount() < 50,
        [](void* l, const char* p) { return static_cast<UILib_DestHist*>(l)->Import(p); }, dest, 297, 298);
    one(BIT_HISTORIES, START_HIST, start && start->GetCount() < 50,
        [](void* l, const char* p) { return static_cast<UILib_StartHist*>(l)->Import(p); }, start, 301, 302);
    one(BIT_HISTORIES, ROUTE_HIST, TotalOf(route) < 10,
        [](void* l, const char* p) { return static_cast<UILib_RouteHist*>(l)->Import(p); }, route, 305, 306);
    UILib_Route& tracks = UILib_Route::Instance();
    one(BIT_HISTORIES, TRACKS, tracks.UserDataOp414(2) < 5,
        [](void* l, const char* p) { return static_cast<UILib_Route*>(l)->ImportTracks(p); }, &tracks, 309, 310);
    one(BIT_CAMERAS, CAMERAS, TotalOf(cameras) < 200,
        [](void* l, const char* p) { return static_cast<UILib_EEye*>(l)->Import(p); }, cameras, 776, 777);
    ShowResults(parts);
    return 0;
}

int Cell_OneKeyBackup::ExportAll() {
    if (!selection) return 0;
    if (!BuildPaths()) return ShowMessage(MSG_CHANNEL_NOTICE, NO_CARD_TEXT, MSG_NO_TAG), 0;
    UILib_SearchMgr& mgr = UILib_SearchMgr::Instance();
    UILib_AddrBook* book = static_cast<UILib_AddrBook*>(mgr.GetLibrary(4));
    UILib_DestHist* dest = static_cast<UILib_DestHist*>(mgr.GetLibrary(2));
    UILib_StartHist* start = static_cast<UILib_StartHist*>(mgr.GetLibrary(3));
    UILib_RouteHist* route = static_cast<UILib_RouteHist*>(mgr.GetLibrary(22));
    UILib_EEye* cameras = static_cast<UILib_EEye*>(mgr.GetLibrary(24));

    MessageParts parts;
    auto one = [&](uint32_t bit, int32_t file, int rc, uint32_t ok, uint32_t failed) {
        if (!(selection & bit)) return;
        if (rc == 0) {
            Result(parts, ok, paths[file]);
        } else {
            Result(parts, failed, nullptr);
        }
    };
    if (selection & BIT_ADDRBOOK) one(BIT_ADDRBOOK, ADDRBOOK, book ? book->Export(paths[ADDRBOOK]) : -1, 288, 289);
    if (selection & BIT_QUICKPOINTS)
        one(BIT_QUICKPOINTS, QUICKPOINTS, book ? book->ExportQuickPoints(paths[QUICKPOINTS]) : -1, 774, 775);
    if (selection & BIT_HISTORIES) {
        one(BIT_HISTORIES, DEST_HIST, dest ? dest->Export(paths[DEST_HIST]) : -1, 299, 300);
        one(BIT_HISTORIES, START_HIST, start ? start->Export(paths[START_HIST]) : -1, 303, 304);
        one(BIT_HISTORIES, ROUTE_HIST, route ? route->Export(paths[ROUTE_HIST]) : -1, 307, 308);
        one(BIT_HISTORIES, TRACKS, UILib_Route::Instance().ExportTracks(paths[TRACKS]), 311, 312);
    }
    if (selection & BIT_CAMERAS) one(BIT_CAMERAS, CAMERAS, cameras ? cameras->Export(paths[CAMERAS]) : -1, 778, 779);
    ShowResults(parts);
    return 0;
}

int Cell_OneKeyBackup::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        if (param1 >= kFirstBox && param1 <= kLastBox) {
            selection ^= 1u << (param1 - kFirstBox);
            RefreshCheckBoxes();
            return 0;
        }
        if (param1 == kImport) return ImportAll();
        if (param1 == kExport) return ExportAll();
        if (param1 == kReturn) return OnBack(id, param1, param2);
        if (param1 == kGoToMap) return ReturnToMap();
    }
    return CellNavi::OnEvent(id, param1, param2) ? 1 : 0;
}
