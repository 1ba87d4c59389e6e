// The interface's common services. This file holds the shared text rules: how a
// distance, a duration, a date, a speed and the clock are written, how guidance
// manoeuvres and lanes become picture ids, the two numberings of the calculation
// condition, and character helpers for GBK text. All texts are GBK.
#pragma once

#include <cstdint>

#include "Cell/UIObject.h"
#include "Cell/UIString.h"
#include "platform/vkl/VKL.h"

class UILib_Common : public UIObject {
public:
    static UILib_Common& Instance();
    int32_t GetGpsState();                       // 49 no fix, 50 and 51 fix states
    void GetGpsTime(VKL_Fenrik_Time* record);    // zero without a GPS time
    int GetLocalTime(VKL_Fenrik_Time* record);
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
    static UIString& FormatSpeed(UIString& out, int32_t kmh);                  // "R " before a negative one
    static UIString& FormatCurrentSpeed(UIString& out);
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
    // Appends text to out character by character, single-byte ones in full-width form.
    static UIString& SplitChars(const char* text, UIString& out);
    // Appends the full-width form of text's first character when it is printable ASCII,
    // else text itself.
    static UIString& ToFullWidth(const char* text, UIString& out);
    // Copies at most min(max, 10) category codes of a group; returns the group's count
    // (0 for an unknown group).
    static int32_t GetCategoryGroup(uint16_t group, int32_t max, uint16_t* codes);
};
