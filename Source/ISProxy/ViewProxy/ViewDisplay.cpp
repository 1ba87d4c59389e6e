// View display workers: display flags, POI-mark mask, mark points, displayed courses, result
// icons, day and night palettes, the shared option and the road name at a point.
#include <algorithm>
#include <cstring>

#include "Source/ISProxy/ViewProxy/ViewProxyInternal.h"
#include "Source/Library/SF_Assert.h"
#include "platform/vkl/VKL.h"
#include "platform/wince/wince.h"

using namespace viewproxy;

// ---- Display flags ----------------------------------------------------------------------------

int ISP_VIEW_ChangeDispFlags(uint32_t view, uint32_t mask, uint32_t on) {
    const uint32_t old = ViewProp_GetDispFlags((int32_t)view);
    ViewProp_SetDispFlags((int32_t)view, mask, on ? 1 : 0);
    ViewRecord* r = CreatedRecord(view);
    if (old == ViewProp_GetDispFlags((int32_t)view) || !r) return 0;
    bool pushed = false;
    auto push = [&](uint32_t bits, uint32_t kind) {
        if (!(mask & bits)) return;
        ISP_VIEW_PushDisplayProperty(r, kind);
        pushed = true;
    };
    push(0x1C220FF, 1);
    push(0x100000, 128);
    push(0x500, 4);
    push(0x200, 8);
    if (mask & 0x800) ISP_VIEW_PushPalette(r), pushed = true;
    if (mask & 0x4204000) ISP_VIEW_PushViewState(r), pushed = true;
    if (mask & 0x10000) ISP_VIEW_SetAutoDayNight(view, on);
    if (pushed) ISP_VIEW_RequestRedrawFixed(r, 7, nullptr, 1);
    return 0;
}

int ISP_VIEW_SetDispFlags(uint32_t view, uint32_t mask, uint32_t on) {
    ViewLock lock;
    if (!ISP_VIEW_FindRecord(view)) return 0;
    ISP_VIEW_ChangeDispFlags(view, mask, on);
    ViewProp_Save((int32_t)view);
    return 0;
}

int ISP_VIEW_CheckDispFlags(uint32_t view, uint32_t mask) {
    ViewLock lock;
    return (ViewProp_GetDispFlags((int32_t)view) & mask) == mask ? 1 : 0;
}

int ISP_VIEW_GetPOIMarkMask(uint32_t view, uint32_t* mask) {
    ViewLock lock;
    if (mask) ViewProp_GetPOIMarkMask((int32_t)view, mask);
    return 0;
}

int ISP_VIEW_SetPOIMarkMask(uint32_t view, uint32_t mask) {
    ViewLock lock;
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    if (!r) return 0;
    r->redrawFlag = 1;
    r->flagLock = 1;
    int32_t changed = 0;
    ViewProp_SetPOIMarkMask((int32_t)view, mask, &changed);
    if (changed && (r->state & VIEW_ST_CREATED)) {
        ISP_VIEW_PushDisplayProperty(r, 4);
        ISP_VIEW_RequestRedraw(r, 7, nullptr);
    }
    ViewProp_Save((int32_t)view);
    return 0;
}

// ---- Marks, courses, icons -----------------------------------------------------------------------

// Stores in every view, pushes the marks, redraws the views that accepted them and do not move.
static int StoreMarksInViews(int (*store)(int32_t, int32_t, const ViewMarkPoint*, const uint32_t*), int32_t count,
                             const ViewMarkPoint* points, const uint32_t* flags) {
    ViewLock lock;
    for (uint32_t v = 0; v < VIEW_COUNT; ++v) {
        store((int32_t)v, count, points, flags);
        ViewRecord* r = CreatedRecord(v);
        if (r && ISP_VIEW_PushMarks(r) == 0 && !r->engineMoving) ISP_VIEW_RequestRedraw(r, 7, nullptr);
    }
    return 0;
}

int ISP_VIEW_SetMarkPoints(int32_t count, const ViewMarkPoint* points, const uint32_t* flags) {
    if (count > VIEW_MARK_POINT_ROOM) count = VIEW_MARK_POINT_ROOM;
    return StoreMarksInViews(ViewProp_StoreMarkPoints, count, points, flags);
}

int ISP_VIEW_ClearMarkPoints(void) { return StoreMarksInViews(ViewProp_StoreMarkPoints, 0, nullptr, nullptr); }

int ISP_VIEW_SetCourse(uint32_t count, const int32_t* ids) {
    ViewLock lock;
    for (uint32_t v = 0; v < VIEW_COUNT; ++v) {
        ViewRecord* r = ISP_VIEW_FindRecord(v);
        r->redrawFlag = 1;
        ViewProp_SetCourses((int32_t)v, ids ? (int32_t)count : 0, ids);
        if (!(r->state & VIEW_ST_CREATED)) continue;
        ISP_VIEW_PushDisplayProperty(r, 2);
        if (!r->engineMoving) ISP_VIEW_RequestRedraw(r, 7, nullptr);
    }
    return 0;
}

int ISP_VIEW_SetResultIcons(uint32_t view, const IS_ViewIconList* list) {
    if (!list) return -1;
    if (list->count > IS_VIEW_MAX_ICONS) SF_ASSERT_FAIL();
    ViewLock lock;
    ViewRecord* r = CreatedRecord(view);
    if (!r) return -1;
    static IS_ViewIconList s_icons;
    s_icons = IS_ViewIconList{};
    s_icons.count = (uint16_t)std::min<int>(list->count, IS_VIEW_MAX_ICONS);   // longer lists are cut
    std::memcpy(s_icons.icons, list->icons, s_icons.count * sizeof(IS_ViewIcon));
    const int rc = IS_View_SetResultIcons(r->engineView, &s_icons);
    if (rc != 0) return rc;
    r->resultIconsShown = 1;
    r->redrawFlag = 1;
    return r->engineMoving ? 0 : ISP_VIEW_RequestRedrawFixed(r, 7, nullptr, 1);
}

int ISP_VIEW_ClearResultIcons(uint32_t view) {
    ViewLock lock;
    ViewRecord* r = CreatedRecord(view);
    if (!r || !r->resultIconsShown) return 0;
    r->resultIconsShown = 0;
    const int rc = IS_View_ClearResultIcons(r->engineView);
    if (rc != 0) return rc;
    r->redrawFlag = 1;
    return r->engineMoving ? 0 : ISP_VIEW_RequestRedrawFixed(r, 7, nullptr, 1);
}

// ---- Day and night ---------------------------------------------------------------------------------

int ISP_VIEW_ApplyPalette(uint32_t view, uint32_t scheme, uint32_t code) {
    ViewLock lock;
    if (!ISP_VIEW_FindRecord(view)) return -1;
    int32_t changed = 0;
    ViewProp_SetFixedPalette((int32_t)view, scheme, code, &changed);
    if (!changed) return 0;
    if (ViewRecord* r = CreatedRecord(view)) {
        if (r->state & VIEW_ST_PAUSED) {
            // A paused view takes the palette only while it runs.
            IS_View_Resume(r->engineView);
            ISP_VIEW_PushPalette(r);
            Sleep(50);
            IS_View_Pause(r->engineView);
        } else {
            ISP_VIEW_PushPalette(r);
        }
    }
    ViewProp_Save((int32_t)view);
    return 0;
}

int ISP_VIEW_DecideDayNight(uint32_t view, uint8_t* scheme, uint8_t* code, int32_t* changed) {
    if (view >= VIEW_COUNT || !code || !changed) return -1;
    (void)scheme;
    VKL_Fenrik_Time now{};
    VKL_Fenrik_GetLocalTime(&now);
    const int t = now.hour * 60 + now.minute;
    const int day = s_dayStart[view][0] * 60 + s_dayStart[view][1];
    const int night = s_nightStart[view][0] * 60 + s_nightStart[view][1];
    const uint8_t decided = (day <= t && t < night) ? 1 : 3;
    if (decided != *code) {
        *code = decided;
        *changed = 1;
    }
    return 0;
}

int ISP_VIEW_CheckAutoDayNight(void) {
    for (uint32_t v = 0; v < VIEW_COUNT; ++v) {
        if (s_autoActive[v] != 1) continue;
        int32_t isAuto = 0, changed = 0;
        uint8_t scheme = 0, code = 0;
        ViewProp_GetPalette((int32_t)v, &isAuto, &scheme, &code);
        ISP_VIEW_DecideDayNight(v, &scheme, &code, &changed);
        if (changed && !ViewProp_GetColorOverrideFlag((int32_t)v)) ISP_VIEW_ApplyPalette(v, scheme, code);
    }
    return 0;
}

int ISP_VIEW_ApplyAutoDayNight(void) {
    if (ViewProp_GetAutoDayNight(0)) ISP_VIEW_CheckAutoDayNight();
    return 0;
}

int ISP_VIEW_SetAutoDayNight(uint32_t view, uint32_t on) {
    ViewLock lock;
    if (view >= VIEW_COUNT) return -1;
    const uint8_t old = ViewProp_GetAutoDayNight((int32_t)view);
    ViewProp_SetDispFlags((int32_t)view, VIEW_DISP_AUTO_DAYNIGHT, on ? 1 : 0);
    if (on) {
        ViewProp_GetDayNightTimes((int32_t)view, s_dayStart[view], s_nightStart[view]);
        s_autoActive[view] = 1;
        ISP_VIEW_CheckAutoDayNight();
    } else {
        s_autoActive[view] = 0;
    }
    if (old != ViewProp_GetAutoDayNight((int32_t)view)) ViewProp_Save((int32_t)view);
    return 0;
}

int ISP_VIEW_SetDayNightMode(uint32_t view, uint32_t mode) {
    if (mode == 0) return ISP_VIEW_SetAutoDayNight(view, 1);
    ISP_VIEW_SetAutoDayNight(view, 0);
    int32_t isAuto = 0;
    uint8_t scheme = 0, code = 0;
    if (ViewProp_GetPalette((int32_t)view, &isAuto, &scheme, &code) != 0) return -1;
    if (mode == 1) code = 1;
    if (mode == 2) code = 3;
    if (!ViewProp_GetColorOverrideFlag((int32_t)view)) ISP_VIEW_ApplyPalette(view, scheme, code);
    return 0;
}

int ISP_VIEW_GetDayNightMode(uint32_t view, uint32_t* mode) {
    if (!mode) return 0;
    if (ViewProp_GetAutoDayNight((int32_t)view)) {
        *mode = 0;
        return 0;
    }
    int32_t isAuto = 0;
    uint8_t scheme = 0, code = 0;
    ViewProp_GetPalette((int32_t)view, &isAuto, &scheme, &code);
    if (code == 1) *mode = 1;
    else if (code == 3) *mode = 2;
    else SF_ASSERT_FAIL();
    return 0;
}

int ISP_VIEW_SetDayNightTimes(uint32_t view, const uint8_t* day3, const uint8_t* night3) {
    if (view >= VIEW_COUNT || !day3 || !night3) return -1;
    ViewProp_SetDayNightTimes((int32_t)view, day3, night3);
    if (s_autoActive[view] == 1) {
        std::memcpy(s_dayStart[view], day3, 3);
        std::memcpy(s_nightStart[view], night3, 3);
        ISP_VIEW_CheckAutoDayNight();
    }
    ViewProp_Save((int32_t)view);
    return 0;
}

// ---- Shared option and road names -------------------------------------------------------------------

int ISP_VIEW_SetSharedOption(uint32_t word) {
    {
        ViewLock lock;
        ViewProp_SetSharedOption(word);
    }
    IS_View_SetSharedOption(word);
    for (int32_t v = 0; v < VIEW_COUNT; ++v) ViewProp_Save(v);
    return 0;
}

int ISP_VIEW_GetRoadNameAtPoint(uint32_t view, const IS_ViewPoint* point, uint16_t roadKind, uint8_t* name54,
                                uint8_t* info24, int8_t useScale) {
    if (!point || !name54) return -1;
    ViewLock lock;
    std::memset(name54, 0, 54);
    uint8_t info[24] = {};
    if (info24) std::memset(info24, 0, 24);
    const uint32_t half = (useScale ? ViewProp_GetScaleValue((int32_t)view) : 20000) / 1000;
    int32_t hw = 0, hh = 0;
    VKL_Fenrik_MetersToLongitude(&hw, (int32_t)half, point->y);
    VKL_Fenrik_MetersToLatitude(&hh, (int32_t)half, point->y);
    ViewRecord* r = CreatedRecord(view);
    if (!r) return -1;
    const IS_ViewRoadQuery q{roadKind, 0, point->x, point->y, point->x - hw, point->y - hh, point->x + hw, point->y + hh};
    std::memcpy(info, &half, 4);
    IS_ViewRoadName name{};
    const int rc = IS_View_GetRoadName(r->engineView, &q, &name, info);
    if (rc != 0) return rc;
    std::memcpy(name54, &name, sizeof name);
    if (info24) {
        std::memcpy(info24, info, 12);
        uint32_t cls = 0, mapped = 0;
        std::memcpy(&cls, info + 12, 4);
        if (cls <= 3) mapped = 3 - cls;
        std::memcpy(info24 + 12, &mapped, 4);
        std::memcpy(info24 + 16, info + 16, 5);
    }
    return 0;
}
