// The toolbox object of the common services.
#include <cmath>
#include <cstring>

#include "Cell/UICheck.h"
#include "Form/SkinManager/SkinManager.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_DealerMenu.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Singleton.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Source/Proxy/Diag.h"
#include "Source/Proxy/SF_SysDirector.h"
#include "Source/Proxy/Search.h"
#include "Source/Proxy/TravelPlan.h"
#include "Source/Proxy/UserGuide.h"
#include "Source/Proxy/UserData.h"
#include "Source/Proxy/UserGuide_Settings.h"
#include "Source/Proxy/View.h"
#include "platform/engines/SymbolService.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL_Files.h"

namespace {

// The constructor casts the library registered under this number to UILib_DealerMenu, so the two
// must stay in step.
constexpr int kDealerMenuLibrary = 16;
// Bytes per name; the area service is handed three of these back to back as one 240-byte buffer.
constexpr size_t kAreaNameSize = 80;
// Map units in one degree, 9216000, at 2560 units to the arc second. 116.4 degrees is 1072742400
// units, and even 180 degrees still fits an int32_t.
constexpr int32_t kUnitsPerDegree = 2560 * 3600;
// The cache of symbol codes is looked up before a query; past this size it starts again,
// so that an icon query per row and redraw cannot grow it without end.
constexpr size_t kSymbolCacheMax = 256;

// Fills three fixed-size names that are terminated whatever the service wrote. On failure all
// three are empty, so callers need no error path of their own.
void ReadAreaNames(uint32_t code, char names[3][kAreaNameSize]) {
    memset(names, 0, 3 * kAreaNameSize);
    if (PIF_SRH_GetAreaNames(code, &names[0][0]) != 0) {
        UI_CHECK_FAILED();
        memset(names, 0, 3 * kAreaNameSize);
    }
    for (int i = 0; i < 3; ++i) names[i][kAreaNameSize - 1] = '\0';
}

void HoursToTime(double hours, uint8_t out[3]) {
    // Polar days and nights put the times outside the day: keep them on it.
    if (!(hours >= 0.0)) hours = 0.0;
    // One minute short of 24 hours gives 23:59, since hour 24 would be no valid clock time.
    // Minutes are cut, not rounded: 6.75 becomes 6:45.
    if (hours >= 24.0) hours = 24.0 - 1.0 / 60.0;
    const int h = static_cast<int>(hours);
    out[0] = static_cast<uint8_t>(h);
    out[1] = static_cast<uint8_t>(static_cast<int>((hours - h) * 60.0));
    out[2] = 0;
}

}  // namespace

UILib_Common& UILib_Common::Instance() { return UILib_Singleton<UILib_Common>::Get(); }

UILib_Common::UILib_Common()
    : Minimize(VKL_Config_Get_Int("COMMON", "FUNC_MINIMIZE", 1) == 1), ParkingWord("\xCD\xA3\xB3\xB5\xB3\xA1") {
    // The dealer menu is a search library: the interface's search user must be logged in.
    UILib_SearchMgr& registry = UILib_SearchMgr::Instance();
    // Without a login the dealer menu is skipped: DealerMenuCount stays 0 and DealerMenuName stays
    // empty.
    if (registry.Login() == 0) {
        auto* menu = static_cast<UILib_DealerMenu*>(registry.GetLibrary(kDealerMenuLibrary));
        if (menu) {
            menu->SetPager(0);
            menu->SetPageSize(7);
            if (menu->ResetAndFill() == 0) {
                DealerMenuCount = menu->GetTotal();
                // A dealer name is taken only when there is exactly one to choose; with several
                // entries it stays empty.
                if (DealerMenuCount == 1) {
                    DealerMenuEntry entry = {};
                    menu->GetItem(&entry, 0);
                    DealerMenuName = UIString(entry.name);
                }
            }
        }
    }
    // Room for 20 bytes of text and the terminator. This step has to follow the dealer menu,
    // because an empty configured name falls back to the DealerMenuName read there.
    char name[21] = {};
    VKL_Config_Get_String("COMMON", "FUNC_SERVICE_NAME", "", name, sizeof name);
    ServiceName = name[0] ? UIString(name) : DealerMenuName;
}

UILib_Common::~UILib_Common() { CloseRouteSnapFile(); }

// ---- Position and GPS -----------------------------------------------------------------

int32_t UILib_Common::GetGpsState() {
    uint32_t state = 0;
    MM_PositionRecord record = {};
    uint8_t bytes[3] = {};
    if (PIF_DIAG_GetMatchedPosition(&state, &record, bytes) != 0) return 49;
    // Any other state is folded into 49, the same answer as a failed query, so callers see just
    // three values.
    return state == 50 || state == 51 ? static_cast<int32_t>(state) : 49;
}

void UILib_Common::GetGpsTime(VKL_Fenrik_Time* record) {
    if (!record) return;
    // Zeroed before the checks and written again only at the end, so each early return leaves a
    // zero record and never a half-filled one.
    memset(record, 0, sizeof *record);
    if (!UILib_Status::Instance().PositionReady) return;
    // The driver's record has no day of the week: {i16 year, month, day, hour, minute, second, spare}.
    uint8_t raw[8] = {};
    if (VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, VKL_GPS_IOCTL_TIME, nullptr, 0, raw, sizeof raw) != 0) return;
    VKL_Fenrik_Time gps = {};
    // The year arrives low byte first: bytes 0xE8 and 0x07 give 0x07E8, which is 2024.
    gps.year = static_cast<uint16_t>(raw[0] | raw[1] << 8);
    gps.month = raw[2], gps.day = raw[3], gps.hour = raw[4], gps.minute = raw[5], gps.second = raw[6];
    // An all-zero answer means that the driver has no time yet. It is caught before the weekday is
    // computed, which would otherwise make the record non-zero.
    if (!gps.year && !gps.month && !gps.day && !gps.hour && !gps.minute && !gps.second) return;
    gps.weekday = static_cast<uint8_t>(VKL_Fenrik_DayOfWeek(gps.year, gps.month, gps.day));
    *record = gps;
}

int UILib_Common::GetLocalTime(VKL_Fenrik_Time* record) { return VKL_Fenrik_GetLocalTime(record); }

int UILib_Common::GpsQuery5(void* buffer248) {
    // The caller's buffer must hold the full 248 bytes, as its size is not passed in; the same
    // goes for GpsQuery17.
    return VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, VKL_GPS_IOCTL_FIX, nullptr, 0, buffer248, 248) == 0 ? 0 : -1;
}

int UILib_Common::GpsQuery17(void* buffer248) {
    return VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, VKL_GPS_IOCTL_SKY, nullptr, 0, buffer248, 248) == 0 ? 0 : -1;
}

int32_t UILib_Common::GetGpsDriverState() {
    int32_t state = 0;
    // A failed query answers 0, which callers cannot tell from the state that also maps to 0.
    if (VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, VKL_GPS_IOCTL_STATE, nullptr, 0, &state, sizeof state) != 0) return 0;
    switch (state) {
    case 2: return 1;
    case 4: return 2;
    default: return 0;
    }
}

int UILib_Common::GetTravelCounter(uint32_t* out) {
    if (!out || PIF_DIAG_GetTravelCounter(out) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int16_t UILib_Common::GetBearing(int32_t x2, int32_t y2, int32_t x1, int32_t y1, int32_t relative) {
    // The target point comes first in the parameter list, so the vector runs from (x1, y1) to (x2,
    // y2).
    int16_t bearing = static_cast<int16_t>(VKL_Fenrik_VectorDirection(x2 - x1, y2 - y1));
    if (!relative) return bearing;
    int16_t view = 0;
    if (PIF_VIEW_GetDirection(0, &view) != 0) {
        UI_CHECK_FAILED();
        return 0;
    }
    // The cast wraps the difference back into 16 bits, so angles stay within one turn: -30000 less
    // 10000 is -40000 and comes out as 25536.
    return static_cast<int16_t>(bearing - view);
}

int UILib_Common::EncodeLocationCode(UIString& out, const VKL_MapPos* position) {
    char code[15] = {};
    // Emptied before the checks, so a failure cannot leave an older code in out.
    out = "";
    if (!position || VKL_SMI_KVT_GPSID_Encode_Location(position->longitude, position->latitude, code, sizeof code) != 0)
        return -1;
    out = code;
    return 0;
}

int UILib_Common::DecodeLocationCode(const char* code, VKL_MapPos* position) {
    if (!position) return -1;
    return VKL_SMI_KVT_GPSID_Decode_Location(code, &position->longitude, &position->latitude);
}

// ---- Time -----------------------------------------------------------------------------

int32_t UILib_Common::GetDayOfYear(int32_t year, int32_t month, int32_t day) {
    // Days before each month in a common year; the leap day is added from March on. 1 March 2024
    // is 1 + 59 + 1 = 61. A month outside 1 to 12 returns the day unchanged, which keeps the index
    // inside the table.
    static const int32_t before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    if (month < 1 || month > 12) return day;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day + before[month - 1] + (leap && month > 2 ? 1 : 0);
}

void UILib_Common::SunTimesAt(int32_t lonDeg, int32_t latDeg, int32_t year, int32_t dayOfYear, uint8_t sunrise[3],
                              uint8_t sunset[3]) {
    memset(sunrise, 0, 3);
    memset(sunset, 0, 3);
    // Zero stands for an unknown position. As the degrees are whole, a place less than one degree
    // from the equator or the zero meridian counts as unknown too.
    if (lonDeg == 0 || latDeg == 0) return;
    const double pi = 3.14159265358979323846;
    // Day of the year near the March equinox from which the sun's yearly angle is counted. The
    // last division must stay an integer one, as it takes off whole leap days: for 2024 it is
    // 79.6764 + 9.4458 - 9 = 80.1222.
    const double n0 = 79.6764 + 0.2422 * (year - 1985) - (year - 1985) / 4;
    const double theta = 2 * pi * (dayOfYear - n0) / 365.2422;
    // The sun's declination in degrees, as a series in the yearly angle. At theta 0 the constant
    // and cosine terms cancel to 0, which is the equinox.
    const double delta = 0.3723 + 23.2567 * std::sin(theta) + 0.1149 * std::sin(2 * theta) -
                         0.1712 * std::sin(3 * theta) - 0.758 * std::cos(theta) + 0.3656 * std::cos(2 * theta) +
                         0.0201 * std::cos(3 * theta);
    const double rad = pi / 180.0;
    // Beyond the polar circles the sun does not rise or set: the argument leaves [-1, 1].
    double cosH = -std::tan(latDeg * rad) * std::tan(delta * rad);
    // At 1 the half-day arc h is 0, and sunrise and sunset meet at noon; at -1 it is 180 and the
    // day runs from 0 to 24 hours, before the longitude shift.
    if (cosH > 1.0) cosH = 1.0;
    if (cosH < -1.0) cosH = -1.0;
    const double h = std::acos(cosH) / rad;
    // Hours by which the sun is later here than at 120 degrees east, the meridian of the UTC+8
    // clock. At 105 degrees east this is 1, so with h = 90 the sun rises at 7:00 and sets at
    // 19:00.
    const double c = (120.0 - lonDeg) / 15.0;
    HoursToTime(h / 15.0 + 12.0 + c, sunset);
    HoursToTime((360.0 - h) / 15.0 - 12.0 + c, sunrise);
}

void UILib_Common::ComputeSunTimes() {
    // Cleared first, so without a position both times read 0:00. The view is not called in that
    // case and gets no such placeholder times.
    memset(Sunrise, 0, sizeof Sunrise);
    memset(Sunset, 0, sizeof Sunset);
    CurrentRoadInfo road = {};
    if (PIF_GetCurrentRoadInfo(&road) != 0) {
        UI_CHECK_FAILED();
        return;
    }
    // Integer division drops the fraction: 116.4 degrees becomes 116, which shifts the sun times
    // by less than four minutes.
    const int32_t lon = road.x / kUnitsPerDegree, lat = road.y / kUnitsPerDegree;
    if (lon == 0 || lat == 0) return;
    VKL_Fenrik_Time now = {};
    VKL_Fenrik_GetLocalTime(&now);
    SunTimesAt(lon, lat, now.year, GetDayOfYear(now.year, now.month, now.day), Sunrise, Sunset);
    UILib_View::Instance().SetDayNightTimes(Sunrise, Sunset);
}

int32_t UILib_Common::GetClockFormat12() {
    int32_t value = 0;
    if (PIF_GetClockFormat(&value) != 0) {
        UI_CHECK_FAILED();
        return 0;
    }
    return value;
}

// Any non-zero format becomes 0, and 0 becomes 1. A failed read counts as 0, so the call then asks
// for 1.
int UILib_Common::ToggleClockFormat() { return PIF_SetClockFormat(!GetClockFormat12()); }

// ---- Area -----------------------------------------------------------------------------

void UILib_Common::SetCurrentAreaCode(int32_t code) {
    // A pending AreaRefresh is not cancelled here: the next GetCurrentAreaCode still replaces this
    // code with the vehicle's area or the fallback.
    if (code != CurrentAreaCode) CurrentAreaCode = code;
}

int32_t UILib_Common::GetCurrentAreaCode() {
    if (AreaRefresh) {
        // Cleared before the query, so the request is served once. A failure stores the fallback
        // area and is not retried on each read.
        AreaRefresh = 0;
        // The service answers area 0 when the guidance engine knows no area at the vehicle.
        uint32_t area = 0;
        if (PIF_SRH_SetAreaFromCarPosition(&area) == 0 && area != 0) {
            CurrentAreaCode = static_cast<int32_t>(area);
        } else {
            UI_CHECK_FAILED();
            CurrentAreaCode = kFallbackAreaCode;
        }
    }
    // -1 means that no area was set. The search state's area is then answered but not stored, so
    // later reads keep following it.
    if (CurrentAreaCode != -1) return CurrentAreaCode;
    return static_cast<int32_t>(UILib_SearchBase::GetStateAreaCode());
}

bool UILib_Common::IsMunicipalityCode(int32_t code) {
    // Only the top byte decides, so 0x11000000 and 0x11010000 both qualify. The unsigned cast
    // keeps the shift free of sign extension.
    switch ((static_cast<uint32_t>(code) >> 24) & 0xFF) {
    case 0x11: case 0x12: case 0x31: case 0x50: case 0x72: case 0x73: return true;
    default: return false;
    }
}

UIString& UILib_Common::GetAreaName(UIString& out, uint32_t code) {
    char names[3][kAreaNameSize];
    ReadAreaNames(code, names);
    out = "";
    // Searches from the last name back to the first filled one: if the third is empty, the second
    // is taken. With none filled, out stays empty.
    for (int i = 2; i >= 0; --i) {
        if (names[i][0]) {
            out = names[i];
            break;
        }
    }
    return out;
}

UIString& UILib_Common::GetAreaNameOf(UIString& out, uint32_t code) { return GetAreaName(out, code); }

UIString& UILib_Common::GetAreaFullName(UIString& out, uint32_t code, const char* separator) {
    char names[3][kAreaNameSize];
    ReadAreaNames(code, names);
    out = "";
    for (int i = 0; i < 3; ++i) {
        if (!names[i][0]) continue;
        // The separator goes in only once out has text, so skipped names leave no stray one: "A",
        // "" and "C" with "-" give "A-C". A null separator joins the names directly.
        if (!out.empty() && separator) out.append(separator);
        out.append(names[i]);
    }
    return out;
}

int UILib_Common::GetGuidanceTexts(const VKL_MapPos* point, UIString& road, UIString& place1, UIString& place2) {
    GuidanceText16 record = {};
    // Emptied before the query, so a failure leaves no texts of an earlier point.
    road = place1 = place2 = "";
    if (UILib_View::Instance().GetGuidanceText16(point, &record) != 0) return -1;
    road = record.road;
    place1 = record.place1;
    place2 = record.place2;
    return 0;
}

// ---- Sound ----------------------------------------------------------------------------

int UILib_Common::SpeakText(const char* text, int32_t interrupt) { return PIF_SpeakText(text, 0, interrupt != 0); }

int UILib_Common::PlayWave(const char* file, int32_t on) { return SF_PlayWave(file, on ? 1 : 0, 0); }

// ---- Skin and files -------------------------------------------------------------------

int UILib_Common::SkinPaths(int32_t skin, UIPlainText* rss, UIPlainText* fss, UIPlainText* pss) {
    char folder[260] = {};
    if (VKL_Fenrik_Get_Program_Dir(folder, sizeof folder) != 0 || !folder[0]) return -1;
    int width = 800, height = 480;
    GFX_GetScreenSize(&width, &height);
    char base[400];
    // Skin 1 selects the folder Skin2 and any other value Skin1. On an 800 by 480 screen, skin 1
    // gives "<folder>/Res800x480/Skin2/UI.rss" and its two siblings.
    snprintf(base, sizeof base, "%s/Res%dx%d/%s/", folder, width, height, skin == 1 ? "Skin2" : "Skin1");
    *rss = UIPlainText(base) + "UI.rss";
    *fss = UIPlainText(base) + "UI.fss";
    *pss = UIPlainText(base) + "UI.pss";
    return 0;
}

int UILib_Common::LoadSkin(int32_t skin) {
    UIPlainText rss, fss, pss;
    if (SkinPaths(skin, &rss, &fss, &pss) != 0 ||
        SkinManager::GetInstance().LoadSkin(rss.c_str(), fss.c_str(), pss.c_str()) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int UILib_Common::SwitchSkin(int32_t skin) {
    UIPlainText rss, fss, pss;
    if (SkinPaths(skin, &rss, &fss, &pss) != 0 ||
        SkinManager::GetInstance().ChangeSkin(rss.c_str(), fss.c_str(), pss.c_str()) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    // The view's layout is read again only after the change succeeded, so a failed switch leaves
    // the view's layout alone.
    UILib_View::Instance().LoadViewLayout();
    return 0;
}

namespace {

// "<folder>Res<w>x<h>/Skin1/" of a folder with its trailing separator.
UIString Skin1Folder(const char* folder) {
    int width = 800, height = 480;
    GFX_GetScreenSize(&width, &height);
    char path[400];
    snprintf(path, sizeof path, "%sRes%dx%d/Skin1/", folder, width, height);
    return UIString(path);
}

int DataSkin1Folder(UIString& out) {
    char card[260] = {};
    // Without a card out is left untouched, so callers must look at the result before they append
    // to it.
    if (VKL_Get_Storage_Folder(card, sizeof card) != 0 || card[0] == 0) return -1;
    out = Skin1Folder((std::string(card) + "/").c_str());
    return 0;
}

}  // namespace

int UILib_Common::LogoFolder(UIString& out) {
    if (DataSkin1Folder(out) != 0) return -1;
    out.append("LogoDIY/");
    return 0;
}

int UILib_Common::LogoPicture(UIString& out) {
    if (DataSkin1Folder(out) != 0) return -1;
    out.append("Logo.bmp");
    return 0;
}

UIString& UILib_Common::DefaultLogo(UIString& out) {
    char folder[260] = {};
    VKL_Get_Program_Dir(folder, sizeof folder);
    // The folder is used as it comes, while SkinPaths adds a slash to its own: Skin1Folder relies
    // on a trailing separator being there already.
    out = Skin1Folder(folder) + "logo.bmp";
    return out;
}

UIString& UILib_Common::BootPicture(UIString& out) {
    // The existence check answers 0 for a file that is present. A missing card and a missing
    // picture both lead to the program's own picture.
    if (LogoPicture(out) == 0 && VKL_OS::file_or_dir_is_exist(out.c_str()) == 0) return out;
    return DefaultLogo(out);
}

// The default picture goes over the driver's chosen one; the name follows only a copy made.
int UILib_Common::RestoreBackups(EDBS_RestoreFile* files, uint32_t count) {
    return PIF_UserData_Restore(files, count) == 0 ? 0 : -1;
}

int UILib_Common::ResetLogo() {
    UIString from, to, folder;
    DefaultLogo(from);
    // The chain stops at the first failure. The folders must exist before the copy, and the copy
    // takes its destination first and its source second.
    if (DataSkin1Folder(folder) != 0 || VKL_Fenrik_Make_Folders(folder.c_str()) != 0 || LogoPicture(to) != 0 ||
        VKL_Fenrik_File_Copy(to.c_str(), from.c_str()) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return UILib_Status::Instance().SetLogoFileName("Logo.bmp");
}

bool UILib_Common::OpenSnapshotFile() {
    // Closes a file that is still open, so its handle is not lost, and leaves SnapshotFile null if
    // a step below fails.
    CloseRouteSnapFile();
    char folder[260] = {};
    if (VKL_Fenrik_Get_Program_Dir(folder, sizeof folder) != 0) return false;
    char path[300];
    snprintf(path, sizeof path, "%s/RcSnapShotFile.txt", folder);
    SnapshotFile = VKL_File_OpenStream(path, VKL_FILE_LIMIT_TEXT);
    return SnapshotFile != nullptr;
}

FILE* UILib_Common::GetSnapshotFile() {
    // Asking for the file has a side effect: when none is open, the route calculation flag is
    // switched off as well.
    if (!SnapshotFile) UILib_Status::Instance().RouteCalcFlag = 0;
    return SnapshotFile;
}

void UILib_Common::CloseRouteSnapFile() {
    if (SnapshotFile) fclose(SnapshotFile);
    // Set to null after closing, so that a second call, or the destructor, does not close the same
    // stream twice.
    SnapshotFile = nullptr;
}

uint8_t UILib_Common::CheckPowerDataPresent() {
    char folder[260] = {};
    // Reset first, so a missing map folder also clears the result of an earlier check.
    PowerDataPresent = 0;
    if (VKL_Get_MapData_Dir(folder, sizeof folder) != 0) return 0;
    const UIPlainText poi = UIPlainText(folder) + "power.poi", map = UIPlainText(folder) + "power.map";
    // Both files must be there; one alone counts as no power data. As in BootPicture, 0 means that
    // the file exists.
    PowerDataPresent = VKL_OS::file_or_dir_is_exist(poi.c_str()) == 0 && VKL_OS::file_or_dir_is_exist(map.c_str()) == 0;
    return PowerDataPresent;
}

uint32_t UILib_Common::SymbolCodeOf(uint16_t kind, uint32_t value) {
    // The kind is the upper half of the code and the value shapes the lower half: 560 is 0x0230,
    // and with value 5 the lower half is 5 + 513 = 0x0206, giving 0x02300206. Kind 53248 puts four
    // bits of the value into bits 12 to 15, so value 3 gives 0xD0003100. Kinds 256 and 49264 take
    // the value unmasked, so it must fit into 16 bits to leave the kind intact.
    switch (kind) {
    case 256: return value | 0x01000000u;
    case 512: return 0x02000301u;
    case 560: return ((value & 0xFF) + 513) | 0x02300000u;
    case 608: return ((value & 0xFF) + 1) | 0x02600000u;
    case 2160: return ((value & 0xFF) + 47) | 0x08700000u;
    case 49264: return value | 0xC0700000u;
    case 53248: return (value & 0xF) * 4096 | 0xD0000100u;
    default: return 0;
    }
}

uint16_t UILib_Common::QueryClassCode(uint16_t kind, uint32_t value) {
    // The symbol service is opened on first use and its handle kept for later calls. A failed open
    // leaves SymbolOpen at 0, so the next call tries again.
    if (!SymbolOpen) {
        SymbolHandle = SymbolService_Open();
        if (SymbolHandle < 0) {
            UI_CHECK_FAILED();
            return 0;
        }
        SymbolOpen = 1;
    }
    const uint32_t code = SymbolCodeOf(kind, value);
    // Code 0 marks a kind without a symbol; it is answered without a query and never enters the
    // cache.
    if (!code) return 0;
    for (const SymbolEntry& entry : SymbolCache)
        if (entry.code == code) return static_cast<uint16_t>(entry.icon);
    uint32_t words[2] = {};
    // Only successful answers are cached, so a code whose query failed is asked for again next
    // time.
    if (SymbolService_Query(SymbolHandle, code, words) != 0) {
        UI_CHECK_FAILED();
        return 0;
    }
    try {
        // The whole cache is dropped at once, before the new entry goes in, so the newest answer
        // is always kept.
        if (SymbolCache.size() >= kSymbolCacheMax) SymbolCache.clear();
        SymbolCache.push_back({code, words[1]});
    } catch (...) {   // the allocator refused: the answer stands without the cache
    }
    return static_cast<uint16_t>(words[1]);
}

void UILib_Common::SetRoutePointBlock(const void* block) {
    // Copies a fixed 424 bytes, so the caller's block must be at least that long; null leaves the
    // stored block as it was.
    if (block) memcpy(routePointBlock_, block, sizeof routePointBlock_);
}

void UILib_Common::GetRoutePointBlock(void* out) const {
    if (out) memcpy(out, routePointBlock_, sizeof routePointBlock_);
}

UIString UILib_Common::GetDeviceCode() const {
    char code[64] = {};
    VKL_Config_Get_String("COMMON", "DEVICE_CODE", "", code, sizeof code);
    // Guarantees a terminator even if the reader filled the whole buffer, so at most 63 bytes of
    // the code are used.
    code[sizeof code - 1] = '\0';
    return UIString(code);
}
