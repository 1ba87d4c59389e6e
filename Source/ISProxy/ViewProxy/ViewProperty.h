// View property store: what the service layer keeps of each of the three map views
// apart from the engine connection (user display settings, scale, mode, rotation, tilt,
// palette, screen rectangle, courses, marks), the pre-configuration, and the saved
// settings of views 0 and 1 in the engine database. It never calls the map-view engine.
// No lock of its own: every caller holds "ViewProxySema".
#pragma once

#include <cstddef>
#include <cstdint>

#include "Source/ISProxy/ViewProxy/ViewMark.h"
#include "Source/ISProxy/ViewProxy/ViewPreConfig.h"
#include "platform/engines/IS_ViewRecords.h"

enum {
    VIEW_COUNT = 3,
    VIEW_SAVED_SETTINGS_SIZE = 92,
    VIEW_SPECIAL_BLOCK_SIZE = 84,
};

// Display-flags word: one bit per option byte.
enum : uint32_t {
    VIEW_DISP_INSTITUTION_NAME = 0x1,
    VIEW_DISP_ROAD_NAME = 0x2,
    VIEW_DISP_IC_NAME = 0x4,
    VIEW_DISP_PLACE_NAME = 0x8,
    VIEW_DISP_3D_BUILDING = 0x40,
    VIEW_DISP_POI = 0x100,
    VIEW_DISP_DEALER = 0x400,
    VIEW_DISP_AUTO_PALETTE = 0x800,
    VIEW_DISP_INVERTED_1000 = 0x1000,
    VIEW_DISP_SECOND_CENTRE = 0x4000,
    VIEW_DISP_AUTO_ZOOM = 0x8000,
    VIEW_DISP_AUTO_DAYNIGHT = 0x10000,
    VIEW_DISP_HISTORY_LOCUS = 0x2000000,   // read only
};

// The user part of a view's record, stored in the engine database (92 bytes). Options
// without a name are named after their display-flag bit.
struct ViewSavedSettings {
    uint8_t opt200000;          // 0, passed in the view state
    uint8_t institutionNames;   // 1
    uint8_t roadNames;          // 2
    uint8_t opt2000;            // 3
    uint8_t icNames;            // 4
    uint8_t placeNames;         // 5
    uint8_t opt10;              // 6
    uint8_t buildings3D;        // 7
    uint8_t opt80;              // 8, 3D only
    uint8_t opt9;               // 9, no flag
    uint8_t opt100000;          // 10
    uint8_t opt20;              // 11
    uint8_t dealerShown;        // 12
    uint8_t opt13;              // 13, no flag
    uint8_t secondCentre;       // 14, flag 0x4000
    uint8_t opt200;             // 15
    uint8_t opt16;              // 16, no flag
    uint8_t poiShown;           // 17
    uint8_t opt20000;           // 18
    uint8_t opt400000;          // 19
    uint8_t opt800000;          // 20
    uint8_t opt1000000;         // 21
    uint8_t autoDayNight;       // 22
    uint8_t autoZoom;           // 23
    uint16_t tilt;              // 24, degrees
    uint8_t opt4000000;         // 26
    uint8_t paletteMode;        // 27: 0 one code, 2 separate day and night codes
    uint8_t dayPalette;         // 28
    uint8_t nightPalette;       // 29
    uint8_t spare30[2];
    uint32_t poiMask[VIEW_POI_MASK_WORDS];   // 32
    uint8_t dayStart[3];        // 80: hour, minute, second
    uint8_t nightStart[3];      // 83
    uint8_t spare86[2];
    uint32_t sharedOption;      // 88, the same in all views
};
static_assert(sizeof(ViewSavedSettings) == VIEW_SAVED_SETTINGS_SIZE, "saved view settings");
static_assert(offsetof(ViewSavedSettings, dealerShown) == 12, "saved view settings");
static_assert(offsetof(ViewSavedSettings, autoDayNight) == 22, "saved view settings");
static_assert(offsetof(ViewSavedSettings, tilt) == 24, "saved view settings");
static_assert(offsetof(ViewSavedSettings, opt4000000) == 26, "saved view settings");
static_assert(offsetof(ViewSavedSettings, nightPalette) == 29, "saved view settings");
static_assert(offsetof(ViewSavedSettings, poiMask) == 32, "saved view settings");
static_assert(offsetof(ViewSavedSettings, dayStart) == 80, "saved view settings");
static_assert(offsetof(ViewSavedSettings, nightStart) == 83, "saved view settings");
static_assert(offsetof(ViewSavedSettings, sharedOption) == 88, "saved view settings");

// ViewPosition and ViewCourseList (display property 2) go to the engine unchanged.
struct ViewSpecialView {
    uint32_t word0;   // must be 1
    uint32_t word1;
    uint8_t style;
    uint8_t direction;
    uint8_t rest[VIEW_SPECIAL_BLOCK_SIZE - 10];
};
static_assert(sizeof(ViewSpecialView) == VIEW_SPECIAL_BLOCK_SIZE, "special view block");
static_assert(offsetof(ViewSpecialView, style) == 8, "special view block");

// Copies of pre-configuration options kept in every record, in this order.
enum ViewOptionCopy {
    VIEW_COPY_UseBkgTexture = 0,
    VIEW_COPY_UseBkgShadow,
    VIEW_COPY_MvTitleBarStyle,
    VIEW_COPY_HistoryLocus,
    VIEW_COPY_UseClearTexture,
    VIEW_COPY_D3DDeformRoad,
    VIEW_COPY_NationalBitmap,
    VIEW_COPY_VtsTextCode,
    VIEW_COPY_BackgroundFiledSmooth,
    VIEW_COPY_COUNT
};

struct ViewPropertyRecord {
    uint32_t spare;
    ViewSavedSettings saved;
    uint8_t scaleIndex;
    uint8_t viewMode;        // 1 north-up 2D, 2 heading-up 2D, 3 3D (4, 5 accepted)
    uint16_t rotation;       // 65536 = 360 degrees
    ViewPosition position;
    ViewCourseList courses;
    ViewMarkSlots marks;
    uint8_t opt40000;
    uint8_t opt80000;
    uint8_t firstCentreMode;    // 1, 2 or 4
    uint8_t inverted1000;       // 0 when display flag 0x1000 is on
    uint8_t secondCentreMode;   // 1, 2 or 4
    uint8_t guideSubViewMark;
    uint8_t spare2[2];
    ViewSpecialView special;
    uint8_t optionCopies[VIEW_COPY_COUNT];
    uint8_t colorOverrideFlag;
    uint8_t colorOverrideCode;
    uint8_t singleScreen;
};
static_assert(offsetof(ViewPropertyRecord, saved) == 4, "view property record");
static_assert(offsetof(ViewPropertyRecord, scaleIndex) == 96, "view property record");
static_assert(offsetof(ViewPropertyRecord, position) == 100, "view property record");
static_assert(offsetof(ViewPropertyRecord, courses) == 116, "view property record");
static_assert(offsetof(ViewPropertyRecord, marks) == 148, "view property record");

// The record of a view; null (after the failed-check trace) for a view id of 3 or more.
ViewPropertyRecord* ViewProp_Record(int32_t view);
// The pre-configuration loaded by ViewProp_Initialize.
ViewPreConfigBlock* ViewProp_PreConfig(void);

// ---- Lifecycle ----------------------------------------------------------------------------
void ViewProp_Initialize(void);        // loads the pre-configuration, defaults for all views
void ViewProp_LoadSaved(void);         // saved settings of views 0 and 1, defaults written when none
int ViewProp_Save(int32_t view);       // the engine database's result
void ViewProp_SetDefaults(int32_t view);
void ViewProp_ResetSettings(int32_t view);   // restore defaults of the settings screen

// ---- Display flags ----------------------------------------------------------------------------
void ViewProp_SetDispFlags(int32_t view, uint32_t mask, uint32_t value);
uint32_t ViewProp_GetDispFlags(int32_t view);

// ---- Values -------------------------------------------------------------------------------------
uint8_t ViewProp_GetScaleIndex(int32_t view);
void ViewProp_SetScaleIndex(int32_t view, int32_t index);   // also computes the change flags
uint32_t ViewProp_GetScaleValue(int32_t view);
uint8_t ViewProp_GetViewMode(int32_t view);
uint8_t ViewProp_GetViewModeChecked(int32_t view);
void ViewProp_StoreViewMode(int32_t view, int32_t mode);
void ViewProp_SetViewMode(int32_t view, int32_t mode);
// {3D switched, mode changed} of the last mode store.
int ViewProp_GetModeChangeFlags(int32_t view, uint8_t* out2);
uint16_t ViewProp_GetRotation(int32_t view);
void ViewProp_SetRotation(int32_t view, uint16_t rotation);
uint16_t ViewProp_GetTilt(int32_t view);
void ViewProp_SetTilt(int32_t view, uint16_t tilt);
void ViewProp_SetFirstCentreMode(int32_t view, int32_t mode);    // 1, 2 or 4
void ViewProp_SetSecondCentreMode(int32_t view, int32_t mode);   // 1, 2 or 4
int ViewProp_GetPosition(int32_t view, ViewPosition* out);
void ViewProp_SetScreenRect(int32_t view, uint16_t x, uint16_t y, uint16_t w, uint16_t h, int32_t* changed);
void ViewProp_SetDrawArea(int32_t view, uint16_t x, uint16_t y, uint16_t w, uint16_t h, int32_t* changed);
void ViewProp_SetVehicleOffset(int32_t view, int32_t height, int32_t follow, int32_t* changed);
void ViewProp_SetAreaXAndOffset(int32_t view, int32_t height, int32_t follow, uint16_t x, int32_t* changed);
void ViewProp_SetCourses(int32_t view, int32_t count, const int32_t* ids);
int ViewProp_GetSpecialView(int32_t view, ViewSpecialView* out);
int ViewProp_SetSpecialView(int32_t view, const ViewSpecialView* block);
int ViewProp_GetSharedOption(int32_t view, uint32_t* word);
void ViewProp_SetSharedOption(uint32_t word);
uint8_t ViewProp_GetSingleScreen(int32_t view);
void ViewProp_SetSingleScreen(uint8_t value);
uint8_t ViewProp_GetAutoDayNight(int32_t view);
uint8_t ViewProp_GetAutoZoom(int32_t view);
int ViewProp_GetDayNightTimes(int32_t view, uint8_t* day3, uint8_t* night3);
int ViewProp_SetDayNightTimes(int32_t view, const uint8_t* day3, const uint8_t* night3);
int ViewProp_GetPaletteBytes(int32_t view, uint8_t* out3);   // mode, day code, night code
uint8_t ViewProp_MakePalette(uint32_t schemeCode, uint32_t dayNightCode);
uint8_t ViewProp_SetFixedPalette(int32_t view, uint32_t schemeCode, uint32_t dayNightCode, int32_t* changed);
void ViewProp_SetAutoPalette(int32_t view, uint32_t schemeCode, int32_t* changed);
int ViewProp_GetPalette(int32_t view, int32_t* isAuto, uint8_t* schemeCode, uint8_t* dayNightCode);
int ViewProp_GetColorOverride(int32_t view, uint8_t* flag, uint8_t* code);
uint8_t ViewProp_GetColorOverrideFlag(int32_t view);
void ViewProp_SetColorOverride(int32_t view, uint8_t flag, uint32_t schemeCode);
uint8_t ViewProp_GetGuideSubViewMark(int32_t view);
void ViewProp_SetGuideSubViewMark(int32_t view, uint8_t value);
uint8_t ViewProp_GetSecondCentreOption(int32_t view);   // the byte behind flag 0x4000
void ViewProp_SetSecondCentreOption(int32_t view, uint8_t value);
