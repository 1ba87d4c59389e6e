// View display workers: display flags and settings, POI-mark mask, map marks, displayed
// courses, result icons, overlays and switches, day and night palettes with their colour
// schemes, the shared option, the road name at a point and the area query.
#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>

#include "Source/ISProxy/ViewProxy/ViewProxyInternal.h"
#include "Source/Library/SF_Assert.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL.h"
#include "platform/wince/wince.h"

using namespace viewproxy;

// ---- Display flags ----------------------------------------------------------------------------

int ISP_VIEW_ChangeDispFlags(uint32_t view, uint32_t mask, uint32_t on) {
    // The old word is kept so that a call which changes no stored flag ends before touching the
    // engine. A view that is not created keeps the new flags in the store and gets no push.
    // Callers take ViewLock first.
    const uint32_t old = ViewProp_GetDispFlags((int32_t)view);
    ViewProp_SetDispFlags((int32_t)view, mask, on ? 1 : 0);
    ViewRecord* r = CreatedRecord(view);
    if (old == ViewProp_GetDispFlags((int32_t)view) || !r) return 0;
    bool pushed = false;
    auto push = [&](uint32_t bits, uint32_t kind) {
        // Selection goes by the mask, not by the bits that differ: once one flag has changed, each
        // group named in the mask is sent again. Mask 0x600 sends kind 4 for its 0x400 bit and
        // kind 8 for its 0x200 bit.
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
    // Starts or stops the time check too. SetAutoDayNight takes ViewLock again while the caller
    // holds it, so the lock must admit its own holder. A mask of just 0x10000 leaves pushed false
    // and asks for no redraw here.
    if (mask & 0x10000) ISP_VIEW_SetAutoDayNight(view, on);
    // A single redraw after the last push covers the groups together.
    if (pushed) ISP_VIEW_RequestRedrawFixed(r, 7, nullptr, 1);
    return 0;
}

// An unknown view is ignored and still gives 0. The save runs even when ChangeDispFlags found
// nothing new.
int ISP_VIEW_SetDispFlags(uint32_t view, uint32_t mask, uint32_t on) {
    ViewLock lock;
    if (!ISP_VIEW_FindRecord(view)) return 0;
    ISP_VIEW_ChangeDispFlags(view, mask, on);
    ViewProp_Save((int32_t)view);
    return 0;
}

int ISP_VIEW_CheckDispFlags(uint32_t view, uint32_t mask) {
    ViewLock lock;
    // Every bit of the mask must be set: flags 0x300 against mask 0x600 leave 0x200 and give 0. An
    // empty mask gives 1.
    return (ViewProp_GetDispFlags((int32_t)view) & mask) == mask ? 1 : 0;
}

// 512 is 0x200 in decimal, as 1024 in the functions below is 0x400.
int ISP_VIEW_SetDispFlag512(uint32_t view, uint32_t on) { return ISP_VIEW_SetDispFlags(view, 0x200, on); }

int ISP_VIEW_CheckDispFlag512(uint32_t view) { return ISP_VIEW_CheckDispFlags(view, 0x200); }

int ISP_VIEW_CheckDispFlag1024(uint32_t view) { return ISP_VIEW_CheckDispFlags(view, 0x400); }

// Stores and saves the flag without telling the engine. Changing the same bit through
// ISP_VIEW_SetDispFlags would push kind 4 and redraw a created view.
int ISP_VIEW_StoreDispFlag1024(uint32_t view, uint32_t on) {
    ViewLock lock;
    if (!ISP_VIEW_FindRecord(view)) return 0;
    ViewProp_SetDispFlags((int32_t)view, 0x400, on ? 1 : 0);
    ViewProp_Save((int32_t)view);
    return 0;
}

int ISP_VIEW_ApplySettings(uint32_t view, const uint8_t* bytes) {
    if (!bytes || !ISP_VIEW_FindRecord(view)) return 0;
    ViewSettingsBlock settings;
    // The copy gives the fields proper alignment wherever the caller's bytes lie. The caller must
    // supply at least sizeof(ViewSettingsBlock) bytes.
    std::memcpy(&settings, bytes, sizeof settings);
    const ViewSettingsBlock* block = &settings;
    ISP_VIEW_SetScaleIndex(view, block->scaleIndex & 0xFF, 0);
    ISP_VIEW_SetViewMode(view, block->viewMode);
    {
        ViewLock lock;
        const struct {
            uint32_t mask;
            uint32_t on;
        } flags[] = {{0x20, block->flag20}, {0x200, block->flag200}, {0x1, block->flag1}, {0x10, block->flag10},
                     {0x8, block->flag8},   {0x40, block->flag40},   {0x400, block->flag400}};
        // ChangeDispFlags gives one on value to its whole mask, so flags with differing values
        // need a call each. It does not save, which leaves one save for the whole table.
        for (const auto& f : flags) ISP_VIEW_ChangeDispFlags(view, f.mask, f.on);
        ViewProp_Save((int32_t)view);
    }
    ISP_VIEW_SetPOIMarkMask(view, block->poiMarkMask);
    return 0;
}

// The store is reset first because the pushes that follow send what it then holds. A view not yet
// created gets the reset and the save alone.
int ISP_VIEW_RestoreDefaults(uint32_t view) {
    ViewLock lock;
    if (!ISP_VIEW_FindRecord(view)) return 0;
    ViewProp_ResetSettings((int32_t)view);
    if (ViewRecord* r = CreatedRecord(view)) {
        // Kind 2, which ISP_VIEW_SetCourse uses for displayed courses, is not in this list.
        for (uint32_t kind : {1u, 4u, 8u, 16u, 32u, 128u}) ISP_VIEW_PushDisplayProperty(r, kind);
        ISP_VIEW_PushPalette(r);
        ISP_VIEW_PushViewState(r);
        ISP_VIEW_PushPosition(r, 1);
        ISP_VIEW_RequestRedraw(r, 7, nullptr);
    }
    ViewProp_Save((int32_t)view);
    return 0;
}

// The result is 0 in every case, so it does not tell whether the mask was written.
int ISP_VIEW_GetPOIMarkMask(uint32_t view, uint32_t* mask) {
    ViewLock lock;
    if (mask) ViewProp_GetPOIMarkMask((int32_t)view, mask);
    return 0;
}

int ISP_VIEW_SetPOIMarkMask(uint32_t view, uint32_t mask) {
    ViewLock lock;
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    if (!r) return 0;
    // Both fields are set even if the mask turns out unchanged. The redraw flag must be up before
    // ISP_VIEW_RequestRedraw, which works with the flag as it stands.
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

int ISP_VIEW_StoreMarkItem(ViewRecord* r, uint32_t mask, const int32_t* data, uint32_t extra, const char* label) {
    // One function both sets and clears: null data turns into count 0 with null pointers, which
    // empties the slot. The view need not be created, since this touches the store and not the
    // engine; StoreMarksInViews does the push.
    if (!r) return -1;
    const int32_t v = (int32_t)r->viewId;
    const int32_t n = data ? 1 : 0;
    // data holds two values, x then y. The point and extra are locals handed on by address, valid
    // for the length of the store call.
    const ViewMarkPoint point = data ? ViewMarkPoint{data[0], data[1]} : ViewMarkPoint{0, 0};
    const ViewMarkPoint* p = data ? &point : nullptr;
    const uint32_t* x = data ? &extra : nullptr;
    // The mask selects exactly one slot. A combination such as 0x3 matches no case and ends in the
    // assertion with -1. The label reaches slot 0x2 alone, and extra just the slots that are
    // passed x.
    switch (mask) {
        case 0x1: return ViewProp_StoreMark1(v, n, p, x);
        case 0x2: return ViewProp_StoreMark2(v, n, p, label);
        case 0x40: return ViewProp_StoreMark40(v, n, p);
        case 0x80: return ViewProp_StoreMark80(v, n, p, x);
        case 0x100: return ViewProp_StoreMark100(v, n, p);
        case 0x200: return ViewProp_StoreMark200(v, n, p);
        case 0x400: return ViewProp_StoreMark400(v, n, p);
        case 0x800: return ViewProp_StoreMark800(v, n, p);
        case 0x1000: return ViewProp_StoreMark1000(v, n, p);
        case 0x2000: return ViewProp_StoreMark2000(v, n, p);
        case 0x4000: return ViewProp_StoreMark4000(v, n, p, x);
        case 0x8000: return ViewProp_StoreMark8000(v, n, p);
        case 0x10000: return ViewProp_StoreMark10000(v, n, p, x);
        case 0x20000: return ViewProp_StoreMark20000(v, n, p, x, nullptr);
        case 0x40000: return ViewProp_StoreMark40000(v, n, p);
        case 0x100000: return ViewProp_StoreMark100000(v, n, p);
        default: SF_ASSERT_FAIL(); return -1;
    }
}

namespace {

// How a mark change redraws the views that accepted it: with the redraw flag set first and a
// fixed 1, or with the flag as it is.
enum MarkRedraw { kRedrawFixed, kRedrawWithFlag };

// Stores in every view, pushes the marks, redraws the views that accepted them and do not move.
template <typename Store>
int StoreMarksInViews(MarkRedraw how, Store store) {
    // The lock is held over the whole loop, so the callbacks run under it and the views change
    // together. The result is 0 even when a store or push fails.
    ViewLock lock;
    for (uint32_t v = 0; v < VIEW_COUNT; ++v) {
        ViewRecord* r = ISP_VIEW_FindRecord(v);
        // Views that are not created also store the mark, though nothing is pushed for them. The
        // value returned by the store call is dropped.
        store(r);
        if (!(r->state & VIEW_ST_CREATED) || ISP_VIEW_PushMarks(r) != 0) continue;
        // Set before the moving test, so a moving view keeps the raised flag although no redraw is
        // requested for it here.
        if (how == kRedrawFixed) r->redrawFlag = 1;
        if (r->engineMoving) continue;
        if (how == kRedrawFixed) ISP_VIEW_RequestRedrawFixed(r, 7, nullptr, 1);
        else ISP_VIEW_RequestRedraw(r, 7, nullptr);
    }
    return 0;
}

// A caller's list in the slot's form: its first `room` entries, the rest zeroed.
struct MarkListCopy {
    int32_t count = 0;
    ViewMarkPoint points[VIEW_MARK_LIST_ROOM] = {};
    uint32_t valuesA[VIEW_MARK_LIST_ROOM] = {};
    uint32_t valuesB[VIEW_MARK_LIST_ROOM] = {};
    // room must not exceed VIEW_MARK_LIST_ROOM, the size of the arrays. A null list leaves count
    // 0.
    MarkListCopy(const ViewMarkList* list, uint32_t room) {
        if (!list) return;
        // The comparison is made unsigned, before the cast, so a huge count is cut too and cannot
        // turn negative. A count of 7 with room 4 gives 4.
        count = (int32_t)std::min(list->count, room);   // longer lists are cut
        for (int32_t i = 0; i < count; ++i) {
            points[i] = ViewMarkPoint{list->entries[i].x, list->entries[i].y};
            valuesA[i] = list->entries[i].valueA;
            valuesB[i] = list->entries[i].valueB;
        }
    }
};

}  // namespace

// Null data is refused because StoreMarkItem would take it as a request to clear. A mask it does
// not know still yields 0 here, as its result is not passed on.
int ISP_VIEW_SetMarkItem(uint32_t mask, const int32_t* data, uint32_t extra) {
    if (!data) return -1;
    return StoreMarksInViews(kRedrawFixed, [&](ViewRecord* r) { ISP_VIEW_StoreMarkItem(r, mask, data, extra); });
}

// extra has no effect: StoreMarkItem passes it on only together with data.
int ISP_VIEW_ClearMarkItem(uint32_t mask, uint32_t extra) {
    return StoreMarksInViews(kRedrawFixed, [&](ViewRecord* r) { ISP_VIEW_StoreMarkItem(r, mask, nullptr, extra); });
}

// 64 is slot 0x40. It redraws with the flag as it stands, unlike ISP_VIEW_SetMarkItem, which
// raises the flag for the same slot.
int ISP_VIEW_SetMarkItem64(const int32_t* data) {
    if (!data) return -1;
    return StoreMarksInViews(kRedrawWithFlag, [&](ViewRecord* r) { ISP_VIEW_StoreMarkItem(r, 0x40, data, 0); });
}

int ISP_VIEW_SetMarkItem64(int32_t x, int32_t y) {
    // The array may live on the stack because the point is copied into a ViewMarkPoint before this
    // call returns.
    const int32_t point[2] = {x, y};
    return ISP_VIEW_SetMarkItem64(point);
}

int ISP_VIEW_ClearMarkItem64(void) {
    return StoreMarksInViews(kRedrawWithFlag, [](ViewRecord* r) { ISP_VIEW_StoreMarkItem(r, 0x40, nullptr, 0); });
}

int ISP_VIEW_SetMarkItem2(const int32_t* data, uint32_t extra1, uint32_t extra2) {
    if (!data) return -1;
    // The extras are not stored; they just decide whether the mark appears. With both 0 the slot
    // is cleared even though data is given; 0 and 1 store the point.
    const int32_t* shown = (extra1 != 0 || extra2 != 0) ? data : nullptr;
    return StoreMarksInViews(kRedrawFixed, [&](ViewRecord* r) { ISP_VIEW_StoreMarkItem(r, 0x2, shown, 0); });
}

int ISP_VIEW_ClearMarkItem2(void) {
    return StoreMarksInViews(kRedrawWithFlag, [](ViewRecord* r) { ISP_VIEW_StoreMarkItem(r, 0x2, nullptr, 0); });
}

int ISP_VIEW_SetMarkItem10000(const void* data) {
    const ViewMarkList* list = static_cast<const ViewMarkList*>(data);
    // An empty list is an error here, not a way to clear; ISP_VIEW_ClearMarkItem10000 does that.
    if (!list || list->count == 0) return -1;
    // The slot takes at most four entries, fewer than the copy has room for. Their second values
    // are copied but not passed on. Copying once before the loop gives each view the same list.
    const MarkListCopy copy(list, 4);
    return StoreMarksInViews(kRedrawWithFlag, [&](ViewRecord* r) {
        ViewProp_StoreMark10000((int32_t)r->viewId, copy.count, copy.points, copy.valuesA);
    });
}

int ISP_VIEW_ClearMarkItem10000(void) {
    return StoreMarksInViews(kRedrawWithFlag, [](ViewRecord* r) {
        ViewProp_StoreMark10000((int32_t)r->viewId, 0, nullptr, nullptr);
    });
}

int ISP_VIEW_SetMarkItem20000(const void* data) {
    const ViewMarkList* list = static_cast<const ViewMarkList*>(data);
    // A first entry at 0, 0 rejects the whole list. Later entries are not tested, so a zero point
    // further down is stored.
    if (!list || list->count == 0 || (list->entries[0].x == 0 && list->entries[0].y == 0)) return -1;
    const MarkListCopy copy(list, VIEW_MARK_LIST_ROOM);
    return StoreMarksInViews(kRedrawWithFlag, [&](ViewRecord* r) {
        ViewProp_StoreMark20000((int32_t)r->viewId, copy.count, copy.points, copy.valuesA, copy.valuesB);
    });
}

int ISP_VIEW_ClearMarkItem20000(void) {
    return StoreMarksInViews(kRedrawWithFlag, [](ViewRecord* r) {
        ViewProp_StoreMark20000((int32_t)r->viewId, 0, nullptr, nullptr, nullptr);
    });
}

int ISP_VIEW_SetMarkPoints(int32_t count, const ViewMarkPoint* points, const uint32_t* flags) {
    // Cutting the count first bounds what is read from points and flags. A count of 0 or below
    // needs no points and is handed on as it is.
    if (count > VIEW_MARK_POINT_ROOM) count = VIEW_MARK_POINT_ROOM;
    if (count > 0 && !points) return -1;
    return StoreMarksInViews(kRedrawWithFlag, [&](ViewRecord* r) {
        ViewProp_StoreMarkPoints((int32_t)r->viewId, count, points, flags);
    });
}

int ISP_VIEW_ClearMarkPoints(void) {
    return StoreMarksInViews(kRedrawWithFlag, [](ViewRecord* r) {
        ViewProp_StoreMarkPoints((int32_t)r->viewId, 0, nullptr, nullptr);
    });
}

int ISP_VIEW_SetCourse(uint32_t count, const int32_t* ids) {
    ViewLock lock;
    for (uint32_t v = 0; v < VIEW_COUNT; ++v) {
        ViewRecord* r = ISP_VIEW_FindRecord(v);
        r->redrawFlag = 1;
        // Null ids count as an empty list whatever count says, so passing null removes the
        // courses. Views not yet created store the list too.
        ViewProp_SetCourses((int32_t)v, ids ? (int32_t)count : 0, ids);
        if (!(r->state & VIEW_ST_CREATED)) continue;
        ISP_VIEW_PushDisplayProperty(r, 2);
        // A moving view has received the courses by now; its redraw flag stays raised and no
        // request is made.
        if (!r->engineMoving) ISP_VIEW_RequestRedraw(r, 7, nullptr);
    }
    return 0;
}

int ISP_VIEW_SetResultIcons(uint32_t view, const IS_ViewIconList* list) {
    if (!list) return -1;
    // The assertion reports an oversized list; the cut below keeps the copy within the buffer if
    // execution goes on.
    if (list->count > IS_VIEW_MAX_ICONS) SF_ASSERT_FAIL();
    ViewLock lock;
    ViewRecord* r = CreatedRecord(view);
    if (!r) return -1;
    // One static buffer serves all calls, so it may be touched only under ViewLock. It is emptied
    // each time so that a shorter list leaves no icons of an earlier one behind its end.
    static IS_ViewIconList s_icons;
    s_icons = IS_ViewIconList{};
    s_icons.count = (uint16_t)std::min<int>(list->count, IS_VIEW_MAX_ICONS);   // longer lists are cut
    std::memcpy(s_icons.icons, list->icons, s_icons.count * sizeof(IS_ViewIcon));
    const int rc = IS_View_SetResultIcons(r->engineView, &s_icons);
    if (rc != 0) return rc;
    // Marked as shown only once the engine has accepted the icons, since ISP_VIEW_ClearResultIcons
    // goes by this field.
    r->resultIconsShown = 1;
    r->redrawFlag = 1;
    return r->engineMoving ? 0 : ISP_VIEW_RequestRedrawFixed(r, 7, nullptr, 1);
}

int ISP_VIEW_ClearResultIcons(uint32_t view) {
    ViewLock lock;
    ViewRecord* r = CreatedRecord(view);
    // Without icons on show there is nothing to undo: the call gives 0 and reaches neither the
    // engine nor the redraw.
    if (!r || !r->resultIconsShown) return 0;
    r->resultIconsShown = 0;
    const int rc = IS_View_ClearResultIcons(r->engineView);
    if (rc != 0) return rc;
    r->redrawFlag = 1;
    return r->engineMoving ? 0 : ISP_VIEW_RequestRedrawFixed(r, 7, nullptr, 1);
}

int ISP_VIEW_ResetGuideInfo(void) { return IS_View_SetGuideDisplay(0x100000); }

// ---- Overlays and switches ---------------------------------------------------------------------------

int ISP_VIEW_ShowAreaRect(const int32_t* rect4) {
    if (!rect4) return -1;
    int32_t copy[4];
    std::memcpy(copy, rect4, sizeof copy);
    return IS_View_ShowAreaRect(1, copy);
}

int ISP_VIEW_HideAreaRect(void) { return IS_View_ShowAreaRect(0, nullptr); }

int ISP_VIEW_ShowItems(const void* data, const uint32_t* list) {
    // A list whose first word is 0 is refused; ISP_VIEW_HideItems is the way to take items away.
    if (!data || !list || list[0] == 0) return -1;
    return IS_View_ShowItems(1, data, list);
}

int ISP_VIEW_HideItems(void) { return IS_View_ShowItems(0, nullptr, nullptr); }

int ISP_VIEW_SetLayerSwitch(uint32_t on) {
    GFX_SetLayerSwitch(4, 2, (int)on);
    return 0;
}

int ISP_VIEW_SetEngineSwitch(uint32_t view, uint32_t value) {
    ViewLock lock;
    // The record is enough here; the view need not be created. For view 0 without an engine view
    // the switch goes to number 1.
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    if (!r) return -1;
    // A view that was never created has no engine view yet; its number is fixed by its id.
    IS_View_SetSwitch(r->engineView ? r->engineView : view + 1, value);
    return 0;
}

int ISP_VIEW_SetEngineOption(uint32_t view, uint32_t on) {
    ViewLock lock;
    // The engine's values are 2 for on and 1 for off, not 1 and 0. A view that is not created is
    // skipped and the result is still 0.
    if (ViewRecord* r = CreatedRecord(view)) IS_View_SetOption(r->engineView, on ? 2 : 1);
    return 0;
}

int ISP_VIEW_Probe(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return IS_View_Probe(a, b, c, d) != 0 ? 1 : 0; }

// ---- Day and night ---------------------------------------------------------------------------------

int ISP_VIEW_ApplyPalette(uint32_t view, uint32_t scheme, uint32_t code) {
    // Stores the scheme and code, then sends them to a created view. Setting the palette already
    // in the store ends early, without a push or a save, so the repeated day and night checks cost
    // little.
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
            // Gives the resumed view 50 ms with the new palette before it is paused again.
            // ViewLock stays held meanwhile, so other users of the lock wait.
            Sleep(50);
            IS_View_Pause(r->engineView);
        } else {
            ISP_VIEW_PushPalette(r);
        }
    }
    ViewProp_Save((int32_t)view);
    return 0;
}

// code is read as well as written: it brings the present code and changes only if the decision
// differs. changed is never reset here, so the caller must start it at 0.
int ISP_VIEW_DecideDayNight(uint32_t view, uint8_t* scheme, uint8_t* code, int32_t* changed) {
    if (view >= VIEW_COUNT || !code || !changed) return -1;
    (void)scheme;
    VKL_Fenrik_Time now{};
    VKL_Fenrik_GetLocalTime(&now);
    // Times are compared as minutes since midnight, so 6:30 becomes 390. The third byte of a start
    // time plays no part.
    const int t = now.hour * 60 + now.minute;
    const int day = s_dayStart[view][0] * 60 + s_dayStart[view][1];
    const int night = s_nightStart[view][0] * 60 + s_nightStart[view][1];
    // Code 1 is day and 3 is night. Day includes its first minute and excludes the first of night:
    // with starts at 6:30 and 18:00, t = 1079 gives 1 and t = 1080 gives 3. The day start must be
    // the earlier of the two.
    const uint8_t decided = (day <= t && t < night) ? 1 : 3;
    if (decided != *code) {
        *code = decided;
        *changed = 1;
    }
    return 0;
}

int ISP_VIEW_CheckAutoDayNight(void) {
    for (uint32_t v = 0; v < VIEW_COUNT; ++v) {
        // Goes by the working switch, not the stored automatic flag, because
        // ISP_VIEW_SetColorOverride can suspend a view whose stored flag stays on.
        if (s_autoActive[v] != 1) continue;
        int32_t isAuto = 0, changed = 0;
        uint8_t scheme = 0, code = 0;
        ViewProp_GetPalette((int32_t)v, &isAuto, &scheme, &code);
        ISP_VIEW_DecideDayNight(v, &scheme, &code, &changed);
        // The scheme goes back as it was read, so just the day or night code changes. A view under
        // a colour override keeps its palette.
        if (changed && !ViewProp_GetColorOverrideFlag((int32_t)v)) ISP_VIEW_ApplyPalette(v, scheme, code);
    }
    return 0;
}

int ISP_VIEW_ApplyAutoDayNight(void) {
    // The stored flag of view 0 decides whether the check runs at all; the check then looks at
    // each view's own switch.
    if (ViewProp_GetAutoDayNight(0)) ISP_VIEW_CheckAutoDayNight();
    return 0;
}

int ISP_VIEW_SetAutoDayNight(uint32_t view, uint32_t on) {
    ViewLock lock;
    if (view >= VIEW_COUNT) return -1;
    // Read before the change so that the end of the function can save only on a real difference.
    const uint8_t old = ViewProp_GetAutoDayNight((int32_t)view);
    ViewProp_SetDispFlags((int32_t)view, VIEW_DISP_AUTO_DAYNIGHT, on ? 1 : 0);
    if (on) {
        // The start times must be loaded before the check, since ISP_VIEW_DecideDayNight reads
        // these working copies and not the store.
        ViewProp_GetDayNightTimes((int32_t)view, s_dayStart[view], s_nightStart[view]);
        s_autoActive[view] = 1;
        ISP_VIEW_CheckAutoDayNight();
    } else {
        // The palette in use stays; switching off just ends the time check for this view.
        s_autoActive[view] = 0;
    }
    if (old != ViewProp_GetAutoDayNight((int32_t)view)) ViewProp_Save((int32_t)view);
    return 0;
}

int ISP_VIEW_SetDayNightMode(uint32_t view, uint32_t mode) {
    if (mode == 0) return ISP_VIEW_SetAutoDayNight(view, 1);
    // Automatic goes off first; otherwise a later time check could replace the chosen code.
    ISP_VIEW_SetAutoDayNight(view, 0);
    int32_t isAuto = 0;
    uint8_t scheme = 0, code = 0;
    if (ViewProp_GetPalette((int32_t)view, &isAuto, &scheme, &code) != 0) return -1;
    // Mode 1 gives code 1 and mode 2 gives code 3, the same codes the time check uses. A mode
    // above 2 keeps the present code, so it does no more than end the automatic change.
    if (mode == 1) code = 1;
    if (mode == 2) code = 3;
    if (!ViewProp_GetColorOverrideFlag((int32_t)view)) ISP_VIEW_ApplyPalette(view, scheme, code);
    return 0;
}

int ISP_VIEW_GetDayNightMode(uint32_t view, uint32_t* mode) {
    if (!mode) return 0;
    // Automatic has to be tested first: the palette also holds code 1 or 3 then, which would read
    // as a fixed mode.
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
    // The working copies follow at once only for a view under the time check, which may then
    // switch its palette straight away. Otherwise the times are just stored, and
    // ISP_VIEW_SetAutoDayNight loads them when it turns automatic on.
    if (s_autoActive[view] == 1) {
        std::memcpy(s_dayStart[view], day3, 3);
        std::memcpy(s_nightStart[view], night3, 3);
        ISP_VIEW_CheckAutoDayNight();
    }
    ViewProp_Save((int32_t)view);
    return 0;
}

// Scheme n (0 to 3) as palette bits; -1 for any other n.
static int32_t SchemeBits(uint32_t n) { return n <= 3 ? (int32_t)(n * 4) : -1; }

int ISP_VIEW_SetColorScheme(uint32_t view, uint32_t n) {
    ViewLock lock;
    if (!ISP_VIEW_FindRecord(view)) return -1;
    int32_t isAuto = 0;
    uint8_t scheme = 0, code = 0;
    ViewProp_GetPalette((int32_t)view, &isAuto, &scheme, &code);
    const int32_t bits = SchemeBits(n);
    // Scheme 2 becomes bits 8. A number above 3 asserts and keeps the scheme just read.
    if (bits < 0) SF_ASSERT_FAIL();
    else scheme = (uint8_t)bits;
    // The scheme is recorded for the override as well, with the override flag written back
    // unchanged.
    ViewProp_SetColorOverride((int32_t)view, ViewProp_GetColorOverrideFlag((int32_t)view), scheme);
    return ISP_VIEW_ApplyPalette(view, scheme, code);
}

int ISP_VIEW_GetColorScheme(uint32_t view, uint32_t* n) {
    ViewLock lock;
    int32_t isAuto = 0;
    uint8_t scheme = 0, code = 0;
    if (!n || ViewProp_GetPalette((int32_t)view, &isAuto, &scheme, &code) != 0) return -1;
    // Valid bits are 0, 4, 8 and 12, read back as 0 to 3. Other values assert and leave n
    // unwritten.
    if (scheme % 4 != 0 || scheme > 12) SF_ASSERT_FAIL();
    else *n = scheme / 4u;
    return 0;
}

int ISP_VIEW_SetColorOverride(uint32_t view, uint32_t flag, uint32_t n) {
    ViewLock lock;
    if (!ISP_VIEW_FindRecord(view)) return -1;
    int32_t bits = SchemeBits(n);
    // A bad number falls back to scheme 0 here, whereas ISP_VIEW_SetColorScheme keeps the old one.
    if (bits < 0) {
        SF_ASSERT_FAIL();
        bits = 0;
    }
    // Must precede the check below, which skips views whose override flag is still set.
    ViewProp_SetColorOverride((int32_t)view, flag ? 1 : 0, (uint32_t)bits);
    // For an automatic view the override suspends the time check and its removal resumes it at
    // once. The stored automatic flag is left on, so the view still counts as automatic.
    if (ViewProp_GetAutoDayNight((int32_t)view)) {
        if (flag) {
            s_autoActive[view] = 0;
        } else {
            s_autoActive[view] = 1;
            ISP_VIEW_CheckAutoDayNight();
        }
    }
    if (ViewRecord* r = CreatedRecord(view)) ISP_VIEW_PushPalette(r);
    return 0;
}

int ISP_VIEW_GetDayNightTimes(uint32_t view, uint8_t* day3, uint8_t* night3) {
    if (!day3 || !night3) return -1;
    return ViewProp_GetDayNightTimes((int32_t)view, day3, night3);
}

// ---- Shared option and road names -------------------------------------------------------------------

int ISP_VIEW_SetSharedOption(uint32_t word) {
    {
        // The lock covers the store alone and is released before the engine call and the saves.
        ViewLock lock;
        ViewProp_SetSharedOption(word);
    }
    IS_View_SetSharedOption(word);
    for (int32_t v = 0; v < VIEW_COUNT; ++v) ViewProp_Save(v);
    return 0;
}

int ISP_VIEW_GetSharedOption(uint32_t* a, uint32_t* b) {
    IS_View_GetSharedOption(a, b);
    return 0;
}

int ISP_VIEW_GetRoadNameAtPoint(uint32_t view, const IS_ViewPoint* point, uint16_t roadKind, uint8_t* name54,
                                uint8_t* info24, int8_t useScale) {
    if (!point || !name54) return -1;
    ViewLock lock;
    // Both outputs are emptied before anything else can fail, so a view that is not created yields
    // a blank name. name54 must hold 54 bytes and info24, if given, 24.
    std::memset(name54, 0, 54);
    uint8_t info[24] = {};
    if (info24) std::memset(info24, 0, 24);
    // Half the side of the search box in metres: 20000 / 1000 = 20 without the scale. A scale
    // value of 50000 gives 50, and one below 1000 gives 0.
    const uint32_t half = (useScale ? ViewProp_GetScaleValue((int32_t)view) : 20000) / 1000;
    int32_t hw = 0, hh = 0;
    // The length of a degree of longitude depends on the latitude, hence point->y in the
    // conversion.
    VKL_Fenrik_MetersToLongitude(&hw, (int32_t)half, point->y);
    VKL_Fenrik_MetersToLatitude(&hh, (int32_t)half, point->y);
    ViewRecord* r = CreatedRecord(view);
    if (!r) return -1;
    const IS_ViewRoadQuery q{roadKind, 0, point->x, point->y, point->x - hw, point->y - hh, point->x + hw, point->y + hh};
    // info works in both directions: its first four bytes carry the half side in, and the engine
    // call receives the same block for its results.
    std::memcpy(info, &half, 4);
    IS_ViewRoadName name{};
    const int rc = IS_View_GetRoadName(r->engineView, &q, &name, info);
    if (rc != 0) return rc;
    std::memcpy(name54, &name, sizeof name);
    if (info24) {
        // Bytes 0 to 11 and 16 to 20 are copied as they are; the last three stay 0.
        std::memcpy(info24, info, 12);
        uint32_t cls = 0, mapped = 0;
        std::memcpy(&cls, info + 12, 4);
        // Reverses the order: 0 becomes 3 and 3 becomes 0. Values above 3 also give 0.
        if (cls <= 3) mapped = 3 - cls;
        std::memcpy(info24 + 12, &mapped, 4);
        std::memcpy(info24 + 16, info + 16, 5);
    }
    return 0;
}

// ---- Area query ---------------------------------------------------------------------------------------

int ISP_VIEW_QueryAround(uint32_t view, const IS_ViewPoint* point, uint32_t radius, uint32_t kind, uint32_t a,
                         uint32_t b, uint32_t flag) {
    ViewLock lock;
    ViewRecord* r = CreatedRecord(view);
    // Tested before the point, so a view that is not created gives 2 even with a null point.
    if (!r) return 2;
    if (!point) return -1;
    // The product is formed in 64 bits and capped: radius 100 gives 25600, while 8388608 would
    // reach 2^31 and becomes 2147483647.
    const int32_t fine = (int32_t)std::min<uint64_t>((uint64_t)radius * 256u, INT32_MAX);   // 1/256 metre
    int32_t hw = 0, hh = 0;
    VKL_Fenrik_FineMetersToLongitude(&hw, fine, point->y);
    VKL_Fenrik_FineMetersToLatitude(&hh, fine, point->y);
    uint8_t block[36] = {};
    const int32_t words[6] = {point->x, point->y, point->x - hw, point->y - hh, point->x + hw, point->y + hh};
    // Layout of the 36 bytes: kind in 0 to 3, single bytes in 4 to 6, zeros up to 11, then the
    // centre and the two box corners as six words from 12, which fill it exactly.
    std::memcpy(block, &kind, 4);
    block[4] = 1;
    // Just the low eight bits of flag survive, so 0x100 arrives as 0.
    block[5] = (uint8_t)flag;
    block[6] = 2;
    std::memcpy(block + 12, words, sizeof words);
    return IS_View_QueryArea(r->engineView, block, a, b);
}
