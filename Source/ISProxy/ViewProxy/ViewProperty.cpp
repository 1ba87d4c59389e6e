/*
 * Keeps one record per map view in static memory, together with the pre-configuration that
 * supplies many of the default values. ViewProp_Initialize has to run first, because defaults and
 * reset both read the pre-configuration; ViewProp_LoadSaved then lays the stored settings of views
 * 0 and 1 over those defaults. After that the getters and setters work on the records in memory,
 * and changed settings reach the engine database through ViewProp_Save. The accessors for a single
 * view look up its record with ViewProp_Record and do nothing, or return 0 or -1, when the view id
 * is out of range. Setters with a "changed" output compare old and new values before storing.
 */
#include "Source/ISProxy/ViewProxy/ViewProperty.h"

#include <cstring>

#include "Source/ISProxy/ViewProxy/ViewScale.h"
#include "Source/Library/SF_Assert.h"
#include "platform/edbs/EDBS.h"
#include "platform/vkl/VKL.h"

namespace {

// Static storage starts as zero, so fields that ViewProp_SetDefaults leaves alone, such as the
// position and the colour override, are zero until their setters run.
ViewPropertyRecord s_records[VIEW_COUNT];
ViewPreConfigBlock s_preConfig;
// Describes just the last mode store of a view: ViewProp_StoreViewMode rewrites both flags, and
// reading them does not clear them.
uint8_t s_modeFlags[VIEW_COUNT][2];   // {3D switched, mode changed}
// Shared by all views and incremented before use, so the first stamp is 1 and two views do not get
// the same stamp until the counter wraps.
uint32_t s_changeCounter;             // stamped into every new course list

// Indices into the scale table for views 0, 1 and 2, not scale values; ViewProp_ScaleValueAt turns
// an index into a value.
constexpr uint8_t kDefaultScale[VIEW_COUNT] = {4, 8, 2};
constexpr uint16_t kDefaultTilt = 76;
constexpr uint32_t kPOIGroupsDefault = 0xC01;
// The same groups as the plain default plus bit 0x40: 0xC01 | 0x40 = 0xC41.
constexpr uint32_t kPOIGroupsWithDriverService = 0xC41;

// Display-flag bits that stand for one byte of the saved settings.
struct FlagByte {
    // The offset counts from the start of ViewSavedSettings, not from the start of the whole
    // record.
    uint32_t bit;
    size_t offset;
};
// Bits 0x800, 0x1000, 0x40000, 0x80000, 0x200000 and 0x2000000 are left out because they are not
// plain bytes of the saved settings or need a conversion; the flag functions treat them one by
// one. A new plain option needs just a row here to work in both directions.
constexpr FlagByte kFlagBytes[] = {
    {0x1, offsetof(ViewSavedSettings, institutionNames)},
    {0x2, offsetof(ViewSavedSettings, roadNames)},
    {0x4, offsetof(ViewSavedSettings, icNames)},
    {0x8, offsetof(ViewSavedSettings, placeNames)},
    {0x10, offsetof(ViewSavedSettings, opt10)},
    {0x20, offsetof(ViewSavedSettings, opt20)},
    {0x40, offsetof(ViewSavedSettings, buildings3D)},
    {0x80, offsetof(ViewSavedSettings, opt80)},
    {0x100, offsetof(ViewSavedSettings, poiShown)},
    {0x200, offsetof(ViewSavedSettings, opt200)},
    {0x400, offsetof(ViewSavedSettings, dealerShown)},
    {0x2000, offsetof(ViewSavedSettings, opt2000)},
    {0x4000, offsetof(ViewSavedSettings, secondCentre)},
    {0x8000, offsetof(ViewSavedSettings, autoZoom)},
    {0x10000, offsetof(ViewSavedSettings, autoDayNight)},
    {0x20000, offsetof(ViewSavedSettings, opt20000)},
    {0x100000, offsetof(ViewSavedSettings, opt100000)},
    {0x400000, offsetof(ViewSavedSettings, opt400000)},
    {0x800000, offsetof(ViewSavedSettings, opt800000)},
    {0x1000000, offsetof(ViewSavedSettings, opt1000000)},
    {0x4000000, offsetof(ViewSavedSettings, opt4000000)},
};

// Source option of each copy kept in the records.
constexpr int kCopySource[VIEW_COPY_COUNT] = {
    VPC_OPT_UseBkgTexture, VPC_OPT_UseBkgShadow,  VPC_OPT_MvTitleBarStyle,
    VPC_OPT_HistoryLocus,  VPC_OPT_UseClearTexture, VPC_OPT_D3DDeformRoad,
    VPC_OPT_NationalBitmap, VPC_OPT_VtsTextCode,  VPC_OPT_BackgroundFiledSmooth,
};

// The options are signed bytes; the cast keeps the bit pattern, so -1 in the block becomes 255 in
// a record.
uint8_t Option(int option) { return static_cast<uint8_t>(s_preConfig.options[option]); }

void CopyOptions(ViewPropertyRecord* r) {
    // The index is a ViewOptionCopy value, so kCopySource must stay in the order of that enum.
    for (int i = 0; i < VIEW_COPY_COUNT; ++i) r->optionCopies[i] = Option(kCopySource[i]);
}

uint8_t Config3DBuildings() {
    return static_cast<uint8_t>(VKL_Config_Get_Int("COMMON", "SET_3DBUILDING_DEF", 0));
}

// Any non-zero setting selects the mask with bit 0x40.
uint32_t DefaultPOIGroups() {
    return VKL_Config_Get_Int("VIEW", "POIMARK_DRIVERSERVICE_DISP_DEF", 0) ? kPOIGroupsWithDriverService
                                                                           : kPOIGroupsDefault;
}

// The values the defaults and the reset give alike.
void SetCommonSettings(int32_t view, ViewPropertyRecord* r) {
    ViewSavedSettings& s = r->saved;
    s.opt200000 = 0;
    s.institutionNames = Option(VPC_OPT_DrawInstitutionName);
    s.roadNames = Option(VPC_OPT_DrawRoadName);
    s.opt2000 = 1;
    s.icNames = Option(VPC_OPT_DrawICName);
    s.placeNames = Option(VPC_OPT_DrawPlaceName);
    s.opt10 = 0;
    // One configuration value feeds both bytes, so display flags 0x40 and 0x80 start out equal.
    s.buildings3D = s.opt80 = Config3DBuildings();
    s.opt9 = 0;
    s.opt20 = 0;
    // Holds the number of dealer categories, not just 0 or 1: with 12 categories the byte is 12,
    // and flag 0x400 still reads as on because ViewProp_GetDispFlags tests for non-zero. The list
    // has room for 64 codes, so its count fits the byte.
    s.dealerShown = static_cast<uint8_t>(s_preConfig.dealerCodeCount);
    s.opt13 = 1;
    s.secondCentre = 1;
    s.opt200 = 1;
    s.opt16 = 1;
    s.poiShown = 1;
    s.opt20000 = 1;
    s.autoDayNight = 1;
    s.autoZoom = 0;
    s.tilt = kDefaultTilt;
    s.opt4000000 = 0;
    // Mode 0 means one fixed code; the palette codes themselves differ between defaults and reset
    // and are set by the two callers.
    s.paletteMode = 0;
    ViewProp_SetPOIMarkMask(view, DefaultPOIGroups(), nullptr);

    r->opt40000 = 0;
    r->opt80000 = 1;
    r->secondCentreMode = 2;
    r->special.word0 = 1;
    r->special.word1 = 0;
    // These assignments cover the four leading fields; the rest of the special-view block keeps
    // what the last ViewProp_SetSpecialView put there.
    r->special.style = 0x21;
    r->special.direction = 2;
    r->singleScreen = 1;
    CopyOptions(r);
}

}  // namespace

// The range test covers negative ids too and comes before the array is indexed. Callers must still
// test for null, since execution goes on after the failed check.
ViewPropertyRecord* ViewProp_Record(int32_t view) {
    if (view < 0 || view >= VIEW_COUNT) {
        SF_ASSERT_FAIL();
        return nullptr;
    }
    return &s_records[view];
}

// Hands out the live block: a change made through the pointer shows in the next defaults or reset,
// while option copies already in the records stay as they are.
ViewPreConfigBlock* ViewProp_PreConfig(void) { return &s_preConfig; }

// ---- Lifecycle ------------------------------------------------------------------------------

void ViewProp_Initialize(void) {
    // Must come before the loop, because the defaults take drawing options and the dealer count
    // from this block.
    VPC_LoadPreConfig(&s_preConfig);
    for (int32_t view = 0; view < VIEW_COUNT; ++view) {
        ViewProp_SetAllChangeFlags(view);
        // ViewProp_SetDefaults writes the mode directly and leaves these flags alone, so the first
        // query after start reports both changes.
        s_modeFlags[view][0] = s_modeFlags[view][1] = 1;
        ViewProp_SetDefaults(view);
    }
}

// Needs ViewProp_Initialize to have run, since a failed read falls back on defaults built from the
// pre-configuration. View 2 is not read from the database and keeps its defaults apart from the
// values shared below.
void ViewProp_LoadSaved(void) {
    for (int32_t view = 0; view < 2; ++view) {
        ViewPropertyRecord* r = &s_records[view];
        const int result = EDBS_ReadViewRecord(view, &r->saved, VIEW_SAVED_SETTINGS_SIZE);
        if (result != 0) {
            // Resets more than the saved part: scale, mode, rotation and courses of the view go
            // back to their defaults as well.
            ViewProp_SetDefaults(view);
            // Only a view with nothing stored gets the defaults written; a failed read
            // must not overwrite the driver's saved settings.
            if (result == EDBS_NOT_STORED) EDBS_WriteViewRecord(view, &r->saved, VIEW_SAVED_SETTINGS_SIZE, 0);
        }
    }
    // One day/night switch and palette for all views, the main view's.
    const ViewSavedSettings& main = s_records[0].saved;
    // Runs after both reads so that view 0 holds its final values, whether loaded or default. View
    // 1 loses its own stored switch and palette in memory, but nothing is written back here. The
    // day and night start times are not copied and stay separate for each view.
    for (int32_t view = 1; view < VIEW_COUNT; ++view) {
        ViewSavedSettings& s = s_records[view].saved;
        s.autoDayNight = main.autoDayNight;
        s.paletteMode = main.paletteMode;
        s.dayPalette = main.dayPalette;
        s.nightPalette = main.nightPalette;
    }
}

// Returns -1 for a bad view id, otherwise whatever the database write returns.
int ViewProp_Save(int32_t view) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r) return -1;
    return EDBS_WriteViewRecord(view, &r->saved, VIEW_SAVED_SETTINGS_SIZE, 0);
}

// Writes the fields directly instead of going through the setters, so no scale or mode change is
// noted. Position and colour override are not touched.
void ViewProp_SetDefaults(int32_t view) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r) return;
    r->scaleIndex = kDefaultScale[view];
    r->viewMode = 1;
    r->rotation = 0;

    ViewSavedSettings& s = r->saved;
    s.opt100000 = 0;
    s.opt400000 = 0;
    s.opt800000 = 0;
    s.opt1000000 = 0;
    // Code 4 is scheme 4 with day/night code 0, as ViewProp_MakePalette(4, 0) would give.
    s.dayPalette = 4;
    s.nightPalette = 4;
    // Hour, minute, second: day from 06:00:00, night from 18:00:00.
    const uint8_t day[3] = {6, 0, 0};
    const uint8_t night[3] = {18, 0, 0};
    memcpy(s.dayStart, day, sizeof day);
    memcpy(s.nightStart, night, sizeof night);
    s.sharedOption = 0;
    SetCommonSettings(view, r);

    r->firstCentreMode = 2;
    r->inverted1000 = 0;
    r->guideSubViewMark = 0;

    // The empty list gets a new stamp too, so that comparing stamps also reveals that the courses
    // were cleared.
    r->courses.changeCounter = ++s_changeCounter;
    r->courses.count = 0;
    for (int32_t& id : r->courses.ids) id = -1;
    r->courses.tag = 4;
    r->marks.counts[0] = 0;   // the slot of mask 0x40
}

// Unlike ViewProp_SetDefaults this keeps scale, view mode, rotation, courses, start times and the
// shared option, and it picks palette code 0 instead of 4. It changes memory only; storing the
// result takes a ViewProp_Save.
void ViewProp_ResetSettings(int32_t view) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r) return;
    ViewSavedSettings& s = r->saved;
    s.opt100000 = 1;
    s.dayPalette = 0;
    s.nightPalette = 0;
    SetCommonSettings(view, r);
    // Has to follow SetCommonSettings, which copies the pre-configured value into this same byte
    // and would undo the 1.
    r->optionCopies[VIEW_COPY_HistoryLocus] = 1;
}

// ---- Display flags -----------------------------------------------------------------------------

void ViewProp_SetDispFlags(int32_t view, uint32_t mask, uint32_t value) {
    if (value > 1) SF_ASSERT_FAIL();
    if (mask == 0) SF_ASSERT_FAIL();
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r) return;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&r->saved);
    for (const FlagByte& f : kFlagBytes)
        if (mask & f.bit) bytes[f.offset] = static_cast<uint8_t>(value);
    // Reduced to 0 or 1 because ViewProp_GetDispFlags reports this bit just for a stored 1.
    if (mask & 0x200000) r->saved.opt200000 = value != 0;
    // Scheme 0 gives day code 1 and night code 3; null because no change report is wanted.
    if (mask & VIEW_DISP_AUTO_PALETTE) ViewProp_SetAutoPalette(view, 0, nullptr);
    // Stored the other way round: switching the flag on stores 0, and ViewProp_GetDispFlags turns
    // it back.
    if (mask & VIEW_DISP_INVERTED_1000) r->inverted1000 = value ? 0 : 1;
    if (mask & 0x40000) r->opt40000 = static_cast<uint8_t>(value);
    if (mask & 0x80000) r->opt80000 = static_cast<uint8_t>(value);
}

// Rebuilds the word from the bytes on each call, so changes made by other setters, such as
// ViewProp_SetSecondCentreOption, show up here without further work.
uint32_t ViewProp_GetDispFlags(int32_t view) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r) return 0;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&r->saved);
    uint32_t word = 0;
    for (const FlagByte& f : kFlagBytes)
        if (bytes[f.offset]) word |= f.bit;
    if (r->saved.paletteMode == 2) word |= VIEW_DISP_AUTO_PALETTE;
    if (r->inverted1000 != 1) word |= VIEW_DISP_INVERTED_1000;
    if (r->opt40000) word |= 0x40000;
    if (r->opt80000) word |= 0x80000;
    if (r->saved.opt200000 == 1) word |= 0x200000;
    // Comes from the option copy in the record, which defaults and reset set, not from the saved
    // settings.
    if (r->optionCopies[VIEW_COPY_HistoryLocus]) word |= VIEW_DISP_HISTORY_LOCUS;
    return word;
}

// ---- Scale and mode ------------------------------------------------------------------------------

uint8_t ViewProp_GetScaleIndex(int32_t view) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    return r ? r->scaleIndex : 0;
}

void ViewProp_SetScaleIndex(int32_t view, int32_t index) {
    if (index < 0 || index >= ViewProp_GetScaleCount()) SF_ASSERT_FAIL();
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r) return;
    uint8_t stored = static_cast<uint8_t>(index);
    // Must run before the new index is stored, as the old scale value is read through
    // r->scaleIndex.
    ViewProp_NoteScaleChange(view, ViewProp_ScaleValueAt(r->scaleIndex), ViewProp_ScaleValueAt(stored));
    r->scaleIndex = stored;
}

uint32_t ViewProp_GetScaleValue(int32_t view) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    return r ? ViewProp_ScaleValueAt(r->scaleIndex) : 0;
}

uint8_t ViewProp_GetViewMode(int32_t view) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    return r ? r->viewMode : 0;
}

// Anything outside 1 to 5 reads as mode 1, including the 0 that ViewProp_GetViewMode returns for a
// bad view id.
uint8_t ViewProp_GetViewModeChecked(int32_t view) {
    uint8_t mode = ViewProp_GetViewMode(view);
    return mode >= 1 && mode <= 5 ? mode : 1;
}

void ViewProp_StoreViewMode(int32_t view, int32_t mode) {
    if (mode < 1 || mode > 5) SF_ASSERT_FAIL();
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r) return;
    uint8_t stored = static_cast<uint8_t>(mode);
    // Cleared first, so storing the same mode again wipes the report of an earlier change; whoever
    // needs the flags must fetch them before the next store.
    s_modeFlags[view][0] = s_modeFlags[view][1] = 0;
    if (stored != r->viewMode) {
        s_modeFlags[view][1] = 1;
        // True when exactly one of the old and new modes is 3. Going from 2 to 3 gives {1, 1},
        // from 1 to 2 gives {0, 1}, and from 3 to 3 gives {0, 0}.
        if ((stored == 3) != (r->viewMode == 3)) s_modeFlags[view][0] = 1;
    }
    r->viewMode = stored;
}

// Replaces an out-of-range mode before storing it: 7 is traced and then stored as 1.
void ViewProp_SetViewMode(int32_t view, int32_t mode) {
    if (mode < 1 || mode > 5) {
        SF_ASSERT_FAIL();
        mode = 1;
    }
    ViewProp_StoreViewMode(view, mode);
}

int ViewProp_GetModeChangeFlags(int32_t view, uint8_t* out2) {
    if (!out2) SF_ASSERT_FAIL();
    if (!ViewProp_Record(view) || !out2) return -1;
    out2[0] = s_modeFlags[view][0];
    out2[1] = s_modeFlags[view][1];
    return 0;
}

uint16_t ViewProp_GetRotation(int32_t view) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    return r ? r->rotation : 0;
}

// A full turn is 65536, so the 16-bit value wraps by itself and needs no range check; 16384 is 90
// degrees.
void ViewProp_SetRotation(int32_t view, uint16_t rotation) {
    if (ViewPropertyRecord* r = ViewProp_Record(view)) r->rotation = rotation;
}

uint16_t ViewProp_GetTilt(int32_t view) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    return r ? r->saved.tilt : 0;
}

void ViewProp_SetTilt(int32_t view, uint16_t tilt) {
    if (ViewPropertyRecord* r = ViewProp_Record(view)) r->saved.tilt = tilt;
}

namespace {
// The modes are not consecutive: a range test from 1 to 4 would let 3 through.
bool IsCentreMode(int32_t mode) { return mode == 1 || mode == 2 || mode == 4; }
}  // namespace

void ViewProp_SetFirstCentreMode(int32_t view, int32_t mode) {
    if (!IsCentreMode(mode)) SF_ASSERT_FAIL();
    if (ViewPropertyRecord* r = ViewProp_Record(view)) r->firstCentreMode = static_cast<uint8_t>(mode);
}

void ViewProp_SetSecondCentreMode(int32_t view, int32_t mode) {
    if (!IsCentreMode(mode)) SF_ASSERT_FAIL();
    if (ViewPropertyRecord* r = ViewProp_Record(view)) r->secondCentreMode = static_cast<uint8_t>(mode);
}

// ---- Position and courses -----------------------------------------------------------------------

int ViewProp_GetPosition(int32_t view, ViewPosition* out) {
    if (!out) SF_ASSERT_FAIL();
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r || !out) return -1;
    *out = r->position;
    return 0;
}

namespace {
// Treats field as the first of four adjacent 16-bit values, so the members behind screenX and
// areaX in ViewPosition must keep their order and size. The comparison has to come before the
// copy, and changed may be null.
void StoreFour(uint16_t* field, uint16_t x, uint16_t y, uint16_t w, uint16_t h, int32_t* changed) {
    const uint16_t values[4] = {x, y, w, h};
    int32_t differs = memcmp(field, values, sizeof values) != 0;
    memcpy(field, values, sizeof values);
    if (changed) *changed = differs;
}
}  // namespace

// With a bad view id *changed is not written, so the caller should give it a starting value.
void ViewProp_SetScreenRect(int32_t view, uint16_t x, uint16_t y, uint16_t w, uint16_t h, int32_t* changed) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (r) StoreFour(&r->position.screenX, x, y, w, h, changed);
}

void ViewProp_SetDrawArea(int32_t view, uint16_t x, uint16_t y, uint16_t w, uint16_t h, int32_t* changed) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (r) StoreFour(&r->position.areaX, x, y, w, h, changed);
}

// The offset depends on the view mode at the time of the call, so it has to be computed again
// after a mode change.
void ViewProp_SetVehicleOffset(int32_t view, int32_t height, int32_t follow, int32_t* changed) {
    if (height < 1) SF_ASSERT_FAIL();
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r) return;
    // Following in heading-up or 3D puts the vehicle below the centre of the drawing area.
    bool shifted = follow && (r->viewMode == 2 || r->viewMode == 3);
    // 15 percent of the height, rounded down: 480 gives 1440 / 20 = 72, and 15 gives 45 / 20 = 2.
    // Without the shift the offset is 0.
    uint16_t y = shifted ? static_cast<uint16_t>(3 * height / 20) : 0;
    if (changed) *changed = y != r->position.areaY;
    r->position.areaY = y;
}

void ViewProp_SetAreaXAndOffset(int32_t view, int32_t height, int32_t follow, uint16_t x, int32_t* changed) {
    int32_t offsetChanged = 0;
    // Uses a local result so that the report below can combine both changes; passing the caller's
    // pointer on would lose the check for null and the x part.
    ViewProp_SetVehicleOffset(view, height, follow, &offsetChanged);
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r) return;
    // Compared before x is stored in the next step, otherwise the difference would be gone.
    if (changed) *changed = offsetChanged || x != r->position.areaX;
    r->position.areaX = x;
}

void ViewProp_SetCourses(int32_t view, int32_t count, const int32_t* ids) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r) return;
    // The list has room for five ids; more would run into the next field.
    if (count < 0 || count > VIEW_COURSE_ROOM || (count > 0 && !ids)) {
        SF_ASSERT_FAIL();
        // A missing list counts as empty whatever the count says; a count of 7 with a valid list
        // keeps the first five ids.
        if (count < 0 || !ids) count = 0;
        if (count > VIEW_COURSE_ROOM) count = VIEW_COURSE_ROOM;
    }
    // Ids behind the new count are not reset to -1: after three courses and then one, slots 1 and
    // 2 still hold old ids. Readers must go by count.
    for (int32_t i = 0; i < count; ++i) r->courses.ids[i] = ids[i];
    r->courses.count = static_cast<uint32_t>(count);
    // A new stamp is given even when the ids are the same as before.
    r->courses.changeCounter = ++s_changeCounter;
}

// ---- Special view, shared option, single screen ---------------------------------------------------

int ViewProp_GetSpecialView(int32_t view, ViewSpecialView* out) {
    if (!out) SF_ASSERT_FAIL();
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r || !out) return -1;
    *out = r->special;
    return 0;
}

int ViewProp_SetSpecialView(int32_t view, const ViewSpecialView* block) {
    if (!block || block->word0 != 1) SF_ASSERT_FAIL();
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r || !block) return -1;
    // Replaces the whole 84-byte block, including the bytes that the defaults do not set.
    r->special = *block;
    return 0;
}

int ViewProp_GetSharedOption(int32_t view, uint32_t* word) {
    if (!word) SF_ASSERT_FAIL();
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r || !word) return -1;
    *word = r->saved.sharedOption;
    return 0;
}

// Written to all records so that reading any view gives the same word. It is part of the saved
// settings and is stored with the next save of a view.
void ViewProp_SetSharedOption(uint32_t word) {
    for (ViewPropertyRecord& r : s_records) r.saved.sharedOption = word;
}

uint8_t ViewProp_GetSingleScreen(int32_t view) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    return r ? r->singleScreen : 0;
}

// Also kept equal in all views, but outside the saved settings, so it is not stored in the
// database.
void ViewProp_SetSingleScreen(uint8_t value) {
    for (ViewPropertyRecord& r : s_records) r.singleScreen = value;
}

// Equal in all views after ViewProp_LoadSaved, but setting flag 0x10000 later changes just the
// view it is given for.
uint8_t ViewProp_GetAutoDayNight(int32_t view) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    return r ? r->saved.autoDayNight : 0;
}

uint8_t ViewProp_GetAutoZoom(int32_t view) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    return r ? r->saved.autoZoom : 0;
}

// ---- Day/night and palette ---------------------------------------------------------------------------

int ViewProp_GetDayNightTimes(int32_t view, uint8_t* day3, uint8_t* night3) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r) return -1;
    if (day3) memcpy(day3, r->saved.dayStart, 3);
    if (night3) memcpy(night3, r->saved.nightStart, 3);
    return 0;
}

// Either pointer may be null to leave that time as it is; the getter skips a null output in the
// same way.
int ViewProp_SetDayNightTimes(int32_t view, const uint8_t* day3, const uint8_t* night3) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r) return -1;
    if (day3) memcpy(r->saved.dayStart, day3, 3);
    if (night3) memcpy(r->saved.nightStart, night3, 3);
    return 0;
}

int ViewProp_GetPaletteBytes(int32_t view, uint8_t* out3) {
    if (!out3) SF_ASSERT_FAIL();
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r || !out3) return -1;
    out3[0] = r->saved.paletteMode;
    out3[1] = r->saved.dayPalette;
    out3[2] = r->saved.nightPalette;
    return 0;
}

// Packs the scheme into bits 2 and 3 and the day/night code into bits 0 and 1, so the two parts
// can be joined with OR: scheme 8 with code 3 gives 11.
uint8_t ViewProp_MakePalette(uint32_t schemeCode, uint32_t dayNightCode) {
    // The scheme is already a shifted value; anything other than 0, 4, 8 or 12 becomes 0, which
    // keeps it out of the low two bits.
    uint32_t scheme = schemeCode == 0 || schemeCode == 4 || schemeCode == 8 || schemeCode == 12 ? schemeCode : 0;
    // 0 stays 0, 1 to 3 pass, and larger codes become 1. Scheme 5 with code 7 therefore gives 0 |
    // 1 = 1.
    uint32_t code = dayNightCode >= 1 && dayNightCode <= 3 ? dayNightCode : (dayNightCode ? 1 : 0);
    return static_cast<uint8_t>(scheme | code);
}

// Returns the packed code even when the view id is bad and nothing is stored.
uint8_t ViewProp_SetFixedPalette(int32_t view, uint32_t schemeCode, uint32_t dayNightCode, int32_t* changed) {
    if (schemeCode > 12) SF_ASSERT_FAIL();
    if (dayNightCode > 3) SF_ASSERT_FAIL();
    uint8_t code = ViewProp_MakePalette(schemeCode, dayNightCode);
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r) return code;
    ViewSavedSettings& s = r->saved;
    // In mode 0 the day code stands for the single palette, so the night code is not compared.
    // Setting scheme 4 with code 1 stores 5, and a second identical call reports no change.
    int32_t differs = !(s.paletteMode == 0 && s.dayPalette == code);
    if (differs) {
        s.paletteMode = 0;
        s.dayPalette = s.nightPalette = code;
    }
    if (changed) *changed = differs;
    return code;
}

// Derives both codes from one scheme, with day/night code 1 for day and 3 for night: scheme 8
// gives 9 and 11.
void ViewProp_SetAutoPalette(int32_t view, uint32_t schemeCode, int32_t* changed) {
    if (schemeCode > 12) SF_ASSERT_FAIL();
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r) return;
    uint8_t day = ViewProp_MakePalette(schemeCode, 1);
    uint8_t night = ViewProp_MakePalette(schemeCode, 3);
    ViewSavedSettings& s = r->saved;
    int32_t differs = !(s.paletteMode == 2 && s.dayPalette == day && s.nightPalette == night);
    s.paletteMode = 2;
    s.dayPalette = day;
    s.nightPalette = night;
    if (changed) *changed = differs;
}

// Splits the day code back into its parts, for example 11 into scheme 8 and code 3. In automatic
// mode this is the day half; the night code is available through ViewProp_GetPaletteBytes.
int ViewProp_GetPalette(int32_t view, int32_t* isAuto, uint8_t* schemeCode, uint8_t* dayNightCode) {
    if (!isAuto || !schemeCode || !dayNightCode) {
        SF_ASSERT_FAIL();
        return -1;
    }
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r) return -1;
    *isAuto = r->saved.paletteMode == 2;
    *schemeCode = r->saved.dayPalette & 0x0C;
    *dayNightCode = r->saved.dayPalette & 0x03;
    return 0;
}

int ViewProp_GetColorOverride(int32_t view, uint8_t* flag, uint8_t* code) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r) return -1;
    if (flag) *flag = r->colorOverrideFlag;
    if (code) *code = r->colorOverrideCode;
    return 0;
}

uint8_t ViewProp_GetColorOverrideFlag(int32_t view) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    return r ? r->colorOverrideFlag : 0;
}

void ViewProp_SetColorOverride(int32_t view, uint8_t flag, uint32_t schemeCode) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    if (!r) return;
    r->colorOverrideFlag = flag;
    // Uses the same day/night code 3 as the night half of the automatic palette, so scheme 4 gives
    // 7. The code is stored whatever the flag is, and neither is part of the saved settings.
    r->colorOverrideCode = ViewProp_MakePalette(schemeCode, 3);
}

// ---- Option bytes ------------------------------------------------------------------------------------------

uint8_t ViewProp_GetGuideSubViewMark(int32_t view) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    return r ? r->guideSubViewMark : 0;
}

void ViewProp_SetGuideSubViewMark(int32_t view, uint8_t value) {
    if (value > 1) SF_ASSERT_FAIL();
    if (ViewPropertyRecord* r = ViewProp_Record(view)) r->guideSubViewMark = value;
}

uint8_t ViewProp_GetSecondCentreOption(int32_t view) {
    ViewPropertyRecord* r = ViewProp_Record(view);
    return r ? r->saved.secondCentre : 0;
}

// Writes the byte behind display flag 0x4000; secondCentreMode is a separate field and does not
// change.
void ViewProp_SetSecondCentreOption(int32_t view, uint8_t value) {
    if (value > 1) SF_ASSERT_FAIL();
    if (ViewPropertyRecord* r = ViewProp_Record(view)) r->saved.secondCentre = value;
}
