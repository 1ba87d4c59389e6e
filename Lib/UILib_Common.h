// The interface's common services: the shared text rules (static: how a distance, a
// duration, a date, a speed and the clock are written, how guidance manoeuvres and lanes
// become picture ids, the two numberings of the calculation condition, character helpers
// for GBK text), and the toolbox object that answers the screens' questions about the
// GPS, the clock, the area and the surroundings, switches the skin and keeps the values
// that screens hand to each other. All texts are GBK. UI thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "Cell/UIObject.h"
#include "Cell/UIAllocator.h"
#include "Cell/UIString.h"
#include "platform/vkl/VKL.h"

struct EDBS_RestoreFile;

class UILib_Common : public UIObject {
public:
    // plain non-zero: FormatDistancePlain, else FormatDistanceRounded.
    static UIString& FormatDistance(UIString& out, int32_t plain, uint32_t metres);
    static UIString& FormatDistancePlain(UIString& out, uint32_t metres);     // exact metres below 1 km
    static UIString& FormatDistanceRounded(UIString& out, uint32_t metres);   // 10/20/25 m steps
    static UIString& FormatDuration(UIString& out, uint32_t seconds);          // "h:mm"
    // Hours, minutes and seconds of a duration, the seconds rounded up into the minutes.
    static void SecondsToTimeRecord(uint32_t seconds, VKL_Fenrik_Time* record);
    // dateWord: year (low 16 bits), month (bits 16-23), day (top byte);
    // timeWord: hour (bits 8-15), minute (bits 16-23).
    static UIString& FormatDateTime(UIString& out, uint32_t dateWord, uint32_t timeWord);
    static UIString& FormatDate(UIString& out, uint32_t dateWord);
    static UIString& FormatInt(UIString& out, int32_t n);
    static UIString& FormatKilo(UIString& out, int32_t n);                     // n / 1000, two decimals
    // A charging tariff in thousandths of a yuan per kWh: the same text.
    static UIString& FormatTariff(UIString& out, uint16_t value) { return FormatKilo(out, value); }
    static UIString& FormatSpeed(UIString& out, int32_t kmh);                  // "R " before a negative one
    static UIString& FormatCurrentSpeed(UIString& out);
    static int32_t CurrentSpeedKmh();   // the matched position's speed, 0 when unreadable
    static UIString& GetClockText(UIString& out);
    // Interface <-> service numbering (the same both ways): 2 and 3 swap.
    static int32_t MapCalcCondition(int32_t condition);
    // Picture id of a guidance manoeuvre, set A or set B; -1 when none fits.
    static int32_t GetManeuverIcon(uint32_t kind, uint32_t flags, int32_t n, int32_t large);
    static int32_t GetManeuverIconB(uint32_t kind, uint32_t flags, int32_t n, int32_t large);
    static uint32_t LaneBitsToIcon(uint32_t bits);
    // dst holds 4 * ceil(length / 3) + 1 bytes.
    static char* Base64Encode(const uint8_t* src, int32_t length, char* dst);
    static char* StrCopy(char* dst, const char* src, size_t max);   // null when either is null
    // The whole GBK characters of src that fit into size - 1 bytes, terminated: a character is
    // never cut in two. Null when either is null or size is 0.
    static char* CopyWholeChars(char* dst, const char* src, size_t size);
    // Appends text to out character by character, single-byte ones in full-width form.
    static UIString& SplitChars(const char* text, UIString& out);
    // Appends the full-width form of text's first character when it is printable ASCII,
    // else text itself.
    static UIString& ToFullWidth(const char* text, UIString& out);
    // Copies at most min(max, 10) category codes of a group; returns the group's count
    // (0 for an unknown group).
    static int32_t GetCategoryGroup(uint16_t group, int32_t max, uint16_t* codes);

    // ---- The toolbox object -----------------------------------------------------------
    static UILib_Common& Instance();
    UILib_Common();
    ~UILib_Common() override;

    // Position and GPS.
    int32_t GetGpsState();                        // 49 no fix, 50 and 51 fix states
    void GetGpsTime(VKL_Fenrik_Time* record);     // zeroed without a valid GPS time
    int GetLocalTime(VKL_Fenrik_Time* record);
    int GpsQuery5(void* buffer248);
    int GpsQuery17(void* buffer248);
    void SetGpsDeviceState(uint8_t state) { GpsDeviceState = state; }
    int GetTravelCounter(uint32_t* out);
    // The platform's direction from point 1 to point 2 (16384 north); with `relative`, less the
    // main map's direction, so that 0 is then straight up on the map.
    int16_t GetBearing(int32_t x2, int32_t y2, int32_t x1, int32_t y1, int32_t relative);
    int EncodeLocationCode(UIString& out, const VKL_MapPos* position);
    int DecodeLocationCode(const char* code, VKL_MapPos* position);
    int32_t GetGpsDriverState();                  // 1 fix, 0 searching, 2 off; 0 on failure

    // Time.
    void ComputeSunTimes();
    static int32_t GetDayOfYear(int32_t year, int32_t month, int32_t day);
    // The sun times of a place (whole degrees) on a date, as hour and minute; both 0:00 at
    // longitude or latitude 0. Where the sun stays up or down all day they are clamped to
    // noon-to-noon limits (never a NaN).
    static void SunTimesAt(int32_t lonDeg, int32_t latDeg, int32_t year, int32_t dayOfYear, uint8_t sunrise[3],
                           uint8_t sunset[3]);
    int32_t GetClockFormat12();
    int ToggleClockFormat();

    // Area. The current area is the one the searches run in. Setting AreaRefresh asks for
    // it to be taken once from the vehicle's position at the next read; when the search
    // service cannot tell that area, the capital's (kFallbackAreaCode) is taken.
    static constexpr int32_t kFallbackAreaCode = 0x11000000;
    void SetCurrentAreaCode(int32_t code);
    int32_t GetCurrentAreaCode();
    static bool IsMunicipalityCode(int32_t code);
    UIString& GetAreaName(UIString& out, uint32_t code);
    UIString& GetAreaNameOf(UIString& out, uint32_t code);
    UIString& GetAreaFullName(UIString& out, uint32_t code, const char* separator);
    int GetGuidanceTexts(const VKL_MapPos* point, UIString& road, UIString& place1, UIString& place2);

    // Sound.
    int SpeakText(const char* text, int32_t interrupt);
    int PlayWave(const char* file, int32_t on);

    // Backup files of several kinds restored together, all or none (PIF_UserData_Restore).
    int RestoreBackups(EDBS_RestoreFile* files, uint32_t count);

    // Skin and files.
    int LoadSkin(int32_t skin);
    int SwitchSkin(int32_t skin);
    int ResetLogo();
    // The start-up pictures live in the storage card's data folder, never in the program
    // folder (which may be read-only): the chosen picture "Res<w>x<h>/Skin1/Logo.bmp" that
    // the boot shows, and the folder of candidates "Res<w>x<h>/Skin1/LogoDIY/". -1 without a card.
    static int LogoFolder(UIString& out);
    static int LogoPicture(UIString& out);
    // The picture the boot shows: the chosen one when there is one, else the program's own.
    static UIString& BootPicture(UIString& out);
    // The program's own start-up picture, the default.
    static UIString& DefaultLogo(UIString& out);
    bool OpenSnapshotFile();
    FILE* GetSnapshotFile();
    void CloseRouteSnapFile();
    uint8_t CheckPowerDataPresent();
    uint16_t QueryClassCode(uint16_t kind, uint32_t value);
    static uint32_t SymbolCodeOf(uint16_t kind, uint32_t value);   // 0 for other kinds
    size_t SymbolCacheSize() const { return SymbolCache.size(); }

    // Route-snapshot line.
    void SetRouteSnapIndex(int32_t n) { snapIndex_ = n; }
    void SetRouteSnapStart(const char* code) { snapStart_ = code; }
    void SetRouteSnapDest(const char* code) { snapDest_ = code; }
    int32_t GetRouteSnapIndex() const { return snapIndex_; }
    const UIString& GetRouteSnapStart() const { return snapStart_; }
    const UIString& GetRouteSnapDest() const { return snapDest_; }

    // Route-point block, copied whole.
    enum { ROUTE_POINT_BLOCK_SIZE = 424 };
    void SetRoutePointBlock(const void* block);
    void GetRoutePointBlock(void* out) const;

    struct SymbolEntry {
        uint32_t code;
        uint32_t icon;
    };

    UIString GetServiceName() const { return ServiceName; }
    // The unit's own code (configuration COMMON DEVICE_CODE), empty when none is set.
    UIString GetDeviceCode() const;
    // The cell the area selection goes back to after an area was chosen, -1 none.
    int32_t GetReturnCell() const { return SearchWayValue; }
    void SetReturnCell(int32_t cell) { SearchWayValue = cell; }
    // The blocked-day mask handed between the entry editor and the day choice.
    uint8_t GetBlockedDays() const { return BlockedDays; }
    void SetBlockedDays(uint8_t mask) { BlockedDays = mask; }
    UIString GetDealerName() const { return DealerMenuName; }
    // The nearby category's name, shown by the nearby and category lists with SearchCategory.
    void SetNearbyCategoryName(const UIString& name) { NearbyCategoryName = name; }
    UIString GetNearbyCategoryName() const { return NearbyCategoryName; }
    // The car and hotel brands the driver chose, kept across screens (0xFFFF none).
    uint16_t GetDealerCode() const { return DealerBrand; }
    void SetDealerCode(uint16_t code) { DealerBrand = code; }
    void SetDealerName(const UIString& name) { DealerMenuName = name; }
    uint16_t GetHotelBrandCode() const { return HotelBrand; }
    void SetHotelBrandCode(uint16_t code) { HotelBrand = code; }
    UIString GetHotelBrandName() const { return HotelBrandName; }
    void SetHotelBrandName(const UIString& name) { HotelBrandName = name; }

    // Values the screens hand to each other.
    int32_t NearbySource = 0;   // which screen a nearby search was started from
    UIString LandmarkName;      // the landmark the 3D view shows
    std::vector<SymbolEntry, UIAllocator<SymbolEntry>> SymbolCache;
    int32_t SymbolHandle = -1;
    uint8_t GpsDeviceState = 0;
    uint8_t SymbolOpen = 0;
    uint8_t Minimize;
    uint8_t AreaRefresh = 0;
    uint8_t KeyboardFlag = 0;
    uint16_t IconId = 0;
    uint16_t CameraKind = 0;
    uint16_t PickHeading = 0x7FFF;   // camera direction handed to and from map browsing (65536 a turn), 0x7FFF none
    int32_t CurrentAreaCode = -1;
    int32_t SelectedArea = -1;
    uint16_t SearchCategory = 8576;   // parking
    UIString NearbyCategoryName = "\xcd\xa3\xb3\xb5\xb3\xa1";   // parking
    uint16_t DealerBrand = 0xFFFF;
    uint16_t DealerKind = 0xFFFF;
    int32_t DealerMenuCount = 0;
    UIString DealerMenuName;
    UIString ParkingWord;
    UIString ServiceName;
    int32_t NearbyRadiusMode = 0;     // search radius and mode of the nearby and charging-station lists
    int32_t BrowseValue = 0;          // quick-point and map-browse value: the shown quick slot (0 home, 1 to 4 quick points 0 to 3)
    int32_t KeyboardReturn = 92;      // nearby return cell: where a category or keyword goes back to, 92 none
    int32_t SearchWayValue = -1;      // search-way and area value: the area selection's return cell
    int32_t HelpPage = 0;
    int32_t AnswerPage = 0;
    uint8_t BlockedDays = 0;          // bit 0 Sunday, bits 1 to 6 Monday to Saturday
    int32_t NearbyMode = 2;
    int32_t RescuePage = 0;
    int32_t ParkingPoint[2] = {0, 0};
    uint8_t TrafficSuccor = 0;
    uint8_t BootFlag = 0;
    uint8_t Sunrise[3] = {0, 0, 0};
    uint8_t Sunset[3] = {0, 0, 0};
    int32_t SnapshotValue = 0;
    FILE* SnapshotFile = nullptr;
    uint8_t PowerDataPresent = 0;
    uint16_t HotelBrand = 0xFFFF;
    UIString HotelBrandName;

private:
    UILib_Common(const UILib_Common&) = delete;
    UILib_Common& operator=(const UILib_Common&) = delete;
    // Program folder + "/Res<w>x<h>/Skin<n>/" + the three resource names; -1 without a folder.
    static int SkinPaths(int32_t skin, UIPlainText* rss, UIPlainText* fss, UIPlainText* pss);

    uint8_t routePointBlock_[ROUTE_POINT_BLOCK_SIZE] = {};
    int32_t snapIndex_ = 0;
    UIString snapStart_;
    UIString snapDest_;
};
