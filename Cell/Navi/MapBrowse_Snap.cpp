#include "Cell/Navi/MapBrowse_Snap.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Cell/Base/CellFW.h"
#include "Cell/Base/Cell_ViewBase.h"
#include "Cell/Navi/RouteCalc_Keep.h"
#include "Lib/GpsLog.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchLocationCode.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Files.h"
#include "platform/wince/wince.h"

namespace {

constexpr int32_t kFirstLevel = 2;
constexpr int kStuckSteps = 3;
constexpr int32_t kLocationCodeLibrary = 17;
constexpr uint32_t kTextTooShort = 28, kTextBadCode = 33, kTextSnapDone = 559, kTextBadFormat = 575,
                   kTextExportDone = 792, kTextSaveFailed = 793;

SnapSleepFn g_sleep = nullptr;

void Wait(uint32_t ms) {
    if (g_sleep)
        g_sleep(ms);
    else
        Sleep(ms);
}

std::string ProgramPath(const char* tail) {
    char folder[260] = {};
    if (VKL_Fenrik_Get_Program_Dir(folder, sizeof folder) != 0) return std::string();
    return std::string(folder) + tail;
}

// A field's decimal value; values past the 32-bit range are cut to it.
int32_t FieldValue(const char* text) {
    errno = 0;
    const long long v = std::strtoll(text, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

bool IsCodeChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }


void CopyText(char* to, size_t size, const char* from) { std::snprintf(to, size, "%s", from ? from : ""); }

// Fills a point record from a decoded map code: the decoded name or, when there is none,
// the code itself.
void FillPoint(UIPointRec* rec, const UIListItem& item, const char* code) {
    std::memset(rec, 0, sizeof *rec);
    CopyText(rec->name, sizeof rec->name, item.name.c_str()[0] ? item.name.c_str() : code);
    CopyText(rec->name2, sizeof rec->name2, item.address.c_str());
}

// The screen as a BMP file: 0 written, -1 no capture, -2 the file could not be created.
// The capture is released on every path.
int WriteScreen(const std::string& path) {
    GpsLog& log = GpsLog::Instance();
    unsigned char* data = nullptr;
    uint32_t size = 0;
    log.CaptureScreen(&data, &size);
    if (!data || !size) {
        if (data) log.FreeCapture(data);
        return -1;
    }
    const bool written = VKL_File_WriteAll(path.c_str(), data, size) == 0;
    log.FreeCapture(data);
    return written ? 0 : -2;
}

// One image of the current map; false when the export must end.
bool ExportImage(Cell_ViewBase& screen, int32_t id, int32_t level) {
    char name[64];
    std::snprintf(name, sizeof name, "%d-%s.bmp", id, UILib_View::ScaleValueText(level));
    const int written = WriteScreen(ProgramPath("/SnapFile/").append(name));
    if (written == -2) screen.ShowMessage(MSG_CHANNEL_NOTICE, kTextSaveFailed, MSG_NO_TAG);
    return written == 0;
}

// The zoom-out button's step without its click checks: the button asks for map data at
// the next finer scale, which level 2 does not have, so it would never leave level 2.
void ZoomOut(Cell_ViewBase& screen) {
    UILib_View& view = UILib_View::Instance();
    view.FlushRedraw();
    view.ZoomOutStep();
    screen.RefreshZoomPanel();
    screen.OnZoomDone();
}

// All zoom steps of the point under the map centre; false when the export must end.
bool ExportPoint(Cell_ViewBase& screen, int32_t id) {
    UILib_View& view = UILib_View::Instance();
    if (view.GetScaleLevel() > SNAP_LAST_LEVEL) return true;
    int stuck = 0;
    for (;;) {
        const int32_t level = view.GetScaleLevel();
        if (!ExportImage(screen, id, level)) return false;
        if (level >= SNAP_LAST_LEVEL) return true;
        ZoomOut(screen);
        Wait(1000);
        // A zoom step taken by a pending redraw leaves the level: the image is taken again,
        // but a view that never moves on must not hold the export for ever.
        if (view.GetScaleLevel() != level)
            stuck = 0;
        else if (++stuck >= kStuckSteps)
            return true;
        if (view.GetScaleLevel() > SNAP_LAST_LEVEL) return true;
    }
}

}  // namespace

void MapBrowse_SetSnapSleep(SnapSleepFn sleep) { g_sleep = sleep; }

SnapPoint MapBrowse_ParseSnapLine(const char* line, size_t length) {
    SnapPoint p = {0, 0, 0};
    char field[SNAP_LINE_SIZE];
    size_t n = 0;
    bool lineFeed = false;
    for (size_t i = 0; line && i < length && line[i]; ++i) {
        const char c = line[i];
        if (c == ',') {
            field[n] = 0;
            const int32_t v = FieldValue(field);
            if (p.id == 0)
                p.id = v;
            else if (p.x == 0)
                p.x = v;
            n = 0;
        } else if (c == '\n') {
            field[n] = 0;
            p.y = FieldValue(field);
            lineFeed = true;
            break;
        } else if (n + 1 < sizeof field) {
            field[n++] = c;
        }
    }
    if (!lineFeed && p.y == 0) {
        field[n] = 0;
        p.y = FieldValue(field);
    }
    return p;
}

bool MapBrowse_IsMapCodeAt(const char* line, size_t length, size_t at) {
    if (!line || length < at + 11 || strnlen(line, length) < at + 11) return false;
    for (size_t i = 0; i < 11; ++i) {
        const char c = line[at + i];
        if (i == 3 || i == 7 ? c != '-' : !IsCodeChar(c)) return false;
    }
    return true;
}

int MapBrowse_ParseRouteSnapLine(const char* line, size_t length, RouteSnapLine* out) {
    if (!line || !out || length < 3 || strnlen(line, length) < 3) return 1;
    for (size_t i = 0; i < 3; ++i)
        if (line[i] < '0' || line[i] > '9') return 1;
    out->index = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    if (!MapBrowse_IsMapCodeAt(line, length, 4)) return 2;
    std::memcpy(out->start, line + 4, 11);
    out->start[11] = 0;
    if (!MapBrowse_IsMapCodeAt(line, length, 16)) return 3;
    std::memcpy(out->dest, line + 16, 11);
    out->dest[11] = 0;
    return 0;
}

int MapBrowse_ExportSnapFiles(Cell_ViewBase& screen) {
    UILib_View& view = UILib_View::Instance();
    Wait(300);
    screen.RefreshZoomPanel();
    FILE* list = VKL_File_OpenStream(ProgramPath("/SnapFile.txt").c_str(), VKL_FILE_LIMIT_TEXT);
    if (!list) return 0;
    char line[SNAP_LINE_SIZE];
    while (std::fgets(line, sizeof line, list)) {
        const SnapPoint p = MapBrowse_ParseSnapLine(line, sizeof line);
        if (p.x != 0 && p.y != 0) {
            UIListItem item;
            item.x = item.x2 = p.x;
            item.y = item.y2 = p.y;
            view.SetBrowsePoint(item);
            const VKL_MapPos centre = {p.x, p.y};
            view.SetCenter(&centre);
            screen.ClearPoint();
            screen.UpdateCentre();
            screen.OnRoadNameUpdated();
            screen.OnMapMoved();
            UILib_Status::Instance().ShowOnMap = 0;
            Wait(500);
            if (!ExportPoint(screen, p.id)) {
                // Ended: every later show of map browsing would fail (and block) again;
                // the diagnostics control starts a new export.
                std::fclose(list);
                GpsLog::Instance().ExportMode = 0;
                return 0;
            }
        }
        view.SetScaleLevel(kFirstLevel);
        screen.RefreshZoomPanel();
    }
    std::fclose(list);
    screen.ShowMessage(MSG_CHANNEL_NOTICE, kTextExportDone, MSG_NO_TAG);
    GpsLog::Instance().ExportMode = 0;
    return 0;
}

int MapBrowse_DecodeMapCode(Cell_ViewBase& screen, const char* code, UIListItem* item) {
    item->name = UIString();
    item->address = UIString();
    item->telephone = UIString();
    item->kindCode = 0xFFFF;
    item->extraWord = 0xFFFFFFFFu;
    item->x = item->y = 0;
    char plain[10] = {};
    for (size_t i = 0, n = 0; code[i] && n < 9; ++i)
        if (code[i] != '-') plain[n++] = code[i];
    UILib_SearchMgr& registry = UILib_SearchMgr::Instance();
    auto* library = static_cast<UILib_SearchLocationCode*>(registry.GetLibrary(kLocationCodeLibrary));
    int result = -1;
    if (library) {
        registry.MoveToFront(library);
        registry.SetCurrentLibraryId(kLocationCodeLibrary);
        library->SetCode(UIString(plain));
        result = library->GetItem(0, item);
    }
    if (result != 0) screen.ShowMessage(MSG_CHANNEL_NOTICE, kTextBadCode, MSG_NO_TAG);
    return result;
}

namespace {

// However the batch ends, it ends whole: a flag left set with the list open would have the
// next show of map browsing run the next line and replace the driver's course.
int EndRouteSnaps(Cell_ViewBase* screen, uint32_t text) {
    UILib_Status::Instance().RouteCalcFlag = 0;
    UILib_Common::Instance().CloseRouteSnapFile();
    if (screen && text) screen->ShowMessage(MSG_CHANNEL_NOTICE, text, MSG_NO_TAG);
    return 0;
}

}  // namespace

int MapBrowse_RunRouteSnapLine(Cell_ViewBase& screen) {
    UILib_Common& common = UILib_Common::Instance();
    FILE* list = common.GetSnapshotFile();
    if (!list) return 0;
    char line[ROUTE_SNAP_LINE_SIZE] = {};
    if (!std::fgets(line, sizeof line, list)) return EndRouteSnaps(&screen, kTextSnapDone);
    RouteSnapLine parsed = {};
    const int bad = MapBrowse_ParseRouteSnapLine(line, sizeof line, &parsed);
    if (bad == 1) return EndRouteSnaps(&screen, kTextBadFormat);
    common.SetRouteSnapIndex(parsed.index);
    if (bad != 0) return EndRouteSnaps(&screen, kTextBadFormat);
    UILib_Route& route = UILib_Route::Instance();
    UIListItem item;
    MapBrowse_DecodeMapCode(screen, parsed.start, &item);
    UIPointRec start;
    FillPoint(&start, item, parsed.start);
    start.x = start.roadX = item.x2;
    start.y = start.roadY = item.y2;
    common.SetRouteSnapStart(parsed.start);
    route.StopGuide();
    route.SetStartPoint(&start);

    MapBrowse_DecodeMapCode(screen, parsed.dest, &item);
    UIPointRec dest;
    FillPoint(&dest, item, parsed.dest);
    dest.kind = item.kindCode;
    dest.x = item.x;
    dest.y = item.y;
    dest.roadX = item.x2;
    dest.roadY = item.y2;
    dest.flags = ROUTE_ROLE_DEST | static_cast<int32_t>(UILib_Route::PlaceKindFlag(item.kindCode));
    RouteCalc_StartFrom(ROUTE_START_UNDER_WAY);
    common.SetRouteSnapDest(parsed.dest);
    if (route.SetDestination(&dest, 0) == 0) return EndRouteSnaps(&screen, kTextTooShort);
    if (route.MultiRouteCalculate() != 0) return EndRouteSnaps(&screen, 0);
    screen.PostEvent(ROUTE_SNAP_EVENT, 0, 0);
    return 0;
}

int MapBrowse_SaveRouteSnapImage(bool calculated) {
    UILib_Common& common = UILib_Common::Instance();
    char name[96];
    std::snprintf(name, sizeof name, calculated ? "%d.%s至%s.bmp" : "%d.%s至%s算路失败.bmp",
                  static_cast<int>(common.GetRouteSnapIndex()), common.GetRouteSnapStart().c_str(),
                  common.GetRouteSnapDest().c_str());
    const int written = WriteScreen(ProgramPath("/").append(name));
    if (written == -2) EndRouteSnaps(nullptr, 0);
    return written;
}
