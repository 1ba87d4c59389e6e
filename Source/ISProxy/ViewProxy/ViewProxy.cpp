// View proxy: lifecycle, views, the redraw step, property pushes, scale changes and the
// engine's notifications turned into model events.
#include "Source/ISProxy/ViewProxy/ViewProxy.h"

#include <cstring>
#include <initializer_list>

#include "Source/ISProxy/ViewProxy/GuideViewProxy.h"
#include "Source/ISProxy/ViewProxy/ViewProxyInternal.h"
#include "Source/Library/SF_Assert.h"
#include "Source/Proxy/SF_ProxyThread.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL.h"

namespace {

// Keeps one record per map view and turns calls and engine notifications into property updates,
// redraws and model events. A scale change is written to the ViewProp store first and pushed from
// there, so the store holds it even while the view has no surface. In the other direction the
// engine callback posts a message, a registered handler names the engine view, and HandleNotify
// reads its status and acts on the bits. CreateView, DeleteView and HandleNotify hold the lock;
// the push and scale helpers take none themselves, although they share the records and the mark
// buffer. Initialize has to run before Start, and views are created after that.
VKL_FenrikLock s_sema = nullptr;
ViewRecord s_records[VIEW_COUNT];
ViewParamBlock s_params;
MapMarkItem s_markBuffer[VIEW_MARK_ITEM_COUNT];
// Result of the last AutoZoom that ran, shared by the three views; status bit 0x2000 repeats the
// zoom with it because that bit does not tell whether a crossing is near.
uint8_t s_atCrossing = 0;

// Indexed by view number: view 0 is engine view 1, view 2 is engine view 3. Zero is left out
// because a record uses it for "not attached".
const uint32_t kEngineView[VIEW_COUNT] = {1, 2, 3};

// Events without a value of their own go out with 256; event 336 is the one here that passes a
// real value, the highlighted item's id.
void Fire(uint32_t id, uint32_t value = 256) { UIFW_fireModelEvent(id, 0, value); }

// Automatic zoom toward the level the pre-configuration gives for the road kind.
void AutoZoom(ViewRecord* r, uint32_t roadKind, bool atCrossing) {
    const int32_t view = (int32_t)r->viewId;
    if (!ViewProp_GetAutoZoom(view)) return;
    // Road kinds beyond the filled entries keep the current scale.
    const ViewPreConfigBlock* pre = ViewProp_PreConfig();
    // 39 stands for "no level": it survives when the road kind has no entry, and a level of 39 or
    // more read from the table is treated the same way. The target then equals the current index,
    // so ScaleStepTo returns without a change.
    uint8_t level = 39;
    if (pre && roadKind < (uint32_t)pre->autoZoomCount && roadKind < VPC_MAX_AUTO_ZOOM)
        level = atCrossing ? ViewProp_GetAtCrossScaleLevel(roadKind) : ViewProp_GetOnRoadScaleLevel(roadKind);
    const int32_t target = level >= 39 ? ViewProp_GetScaleIndex(view) : level;
    // Makes just the first step. With the scale at 5 and a level of 8 it starts a stepped zoom,
    // and later 0x800 notifications carry it on.
    ISP_VIEW_ScaleStepTo(r, target);
    s_atCrossing = atCrossing ? 1 : 0;
}

}  // namespace

// ---- Module access for the workers ----------------------------------------------------------

namespace viewproxy {
uint32_t s_screenMode = 3;
// Both this and the screen mode are set again in Initialize, so a restart of the proxy does not
// inherit the last values.
uint32_t s_guideSubView = 2;
uint16_t s_lastDirection[VIEW_COUNT];
// Cleared for the view by DeleteView and for all views by Initialize.
uint32_t s_autoActive[VIEW_COUNT];
uint8_t s_dayStart[VIEW_COUNT][3];
uint8_t s_nightStart[VIEW_COUNT][3];
}  // namespace viewproxy

using namespace viewproxy;

void ISP_VIEW_SemaLock(void) {
    // Without a lock object this does nothing, so calls before Initialize or after UnInitialize
    // run unlocked instead of failing.
    if (s_sema) VKL_Fenrik_Lock_Acquire(s_sema);
}

void ISP_VIEW_SemaUnlock(void) {
    if (s_sema) VKL_Fenrik_Lock_Release(s_sema);
}

ViewRecord* ISP_VIEW_FindRecord(uint32_t view) { return view < VIEW_COUNT ? &s_records[view] : nullptr; }

ViewRecord* ISP_VIEW_FindRecordByEngineView(uint32_t engineView) {
    // Engine view 0 must be refused: detached records hold 0 and the first of them would match.
    for (ViewRecord& r : s_records)
        if (engineView != 0 && r.engineView == engineView) return &r;
    return nullptr;
}

// ---- Lifecycle -----------------------------------------------------------------------------

int ISP_VIEW_Initialize(uint32_t mode) {
    // Has to come first, since the POI codes, ranges and scroll range below are read from the
    // property store.
    ViewProp_Initialize();
    for (uint32_t& a : s_autoActive) a = 0;
    // A second Initialize keeps the existing lock, because a new one would leave earlier holders
    // on another object.
    if (!s_sema) VKL_Fenrik_Lock_Create(&s_sema, "ViewProxySema");
    for (uint32_t i = 0; i < VIEW_COUNT; ++i) {
        s_records[i] = ViewRecord{};
        // The record was just cleared, so its number is put back; the property calls and the
        // duplicate-surface test in CreateView depend on it.
        s_records[i].viewId = i;
    }
    std::memset(&s_params, 0, sizeof s_params);
    s_params.word4 = 4;
    const uint32_t* codes = nullptr;
    int32_t count = 0;
    ViewProp_GetPOICodeTable(&codes, &count);
    s_params.poiCodeCount = (uint32_t)count;
    s_params.poiCodeList = IS_View_RegisterCodeList(codes);   // a handle: the field is 32 bits
    s_params.tag = 346;
    ViewProp_GetNBRange500(s_params.range500);
    ViewProp_GetNBRange1000(s_params.range1000);
    s_screenMode = 3;
    s_guideSubView = 2;
    // The block must be complete by now: ranges, POI list and tag are filled in above and go to
    // the engine in this one call.
    IS_View_SetParams(&s_params);
    int32_t range[4] = {};
    ViewProp_GetScrollRange(range);
    if (IS_View_Initialize(mode, range) == -1) {
        SF_ASSERT_FAIL();
        return ISP_VIEW_FAILED;
    }
    return ISP_VIEW_OK;
}

int ISP_VIEW_Start(void) {
    ViewProp_LoadSaved();
    if (IS_View_Start() == -1) {
        SF_ASSERT_FAIL();
        return ISP_VIEW_FAILED;
    }
    // Handlers are registered before the engine may notify, so the first posted message already
    // finds its receiver. Engine view 1 posts message 16, view 2 posts 17 and view 3 posts 18.
    SF_PT_RegisterHandler(16, proxy_VIEW_Notify16, 0);
    SF_PT_RegisterHandler(17, proxy_VIEW_Notify17, 0);
    SF_PT_RegisterHandler(18, proxy_VIEW_Notify18, 0);
    for (uint32_t ev = 1; ev <= 3; ++ev) IS_View_RegisterNotify(ev, 15 + ev, ISP_VIEW_OnEngineNotify);
    return ISP_VIEW_OK;
}

int ISP_VIEW_OnSysStart(void) { return ISP_VIEW_OK; }
int ISP_VIEW_OnSysStop(void) { return ISP_VIEW_OK; }

int ISP_VIEW_Stop(void) {
    // Views are detached while the engine still runs. DeleteView returns -1 for a view that was
    // never created, which is harmless here and ignored.
    for (uint32_t v = 0; v < VIEW_COUNT; ++v) ISP_VIEW_DeleteView(v);
    if (IS_View_Stop() == -1) {
        SF_ASSERT_FAIL();
        return ISP_VIEW_FAILED;
    }
    VKL_Fenrik_DebugPrintf("IS_View have stoped success!");
    // Reverse of Start: the sources of messages are cut before the handlers go away.
    for (uint32_t ev = 1; ev <= 3; ++ev) IS_View_UnregisterNotify(ev, 15 + ev, ISP_VIEW_OnEngineNotify);
    SF_PT_UnregisterHandler(16, proxy_VIEW_Notify16);
    SF_PT_UnregisterHandler(17, proxy_VIEW_Notify17);
    SF_PT_UnregisterHandler(18, proxy_VIEW_Notify18);
    static const int kItems[16][2] = {{1, 0}, {1, 1}, {1, 3}, {1, 2}, {4, 0}, {4, 1}, {4, 3}, {4, 2},
                                      {3, 0}, {3, 1}, {3, 3}, {3, 2}, {2, 0}, {2, 1}, {2, 3}, {2, 2}};
    // Turns off the 16 pairs of a first number 1 to 4 with a second number 0 to 3, each pair once.
    for (const auto& item : kItems) GFX_SetLayerSwitch(item[0], item[1], 0);
    return ISP_VIEW_OK;
}

int ISP_VIEW_UnInitialize(void) {
    if (IS_View_Uninitialize() == -1) {
        SF_ASSERT_FAIL();
        return ISP_VIEW_FAILED;
    }
    if (s_sema) {
        VKL_Fenrik_Lock_Destroy(s_sema);
        // The null pointer makes the lock functions idle again and lets the next Initialize create
        // a fresh lock.
        s_sema = nullptr;
    }
    VKL_Fenrik_DebugPrintf("IS_View have UnInitialized success!");
    return ISP_VIEW_OK;
}

// ---- Views ------------------------------------------------------------------------------------

int ISP_VIEW_CreateView(uint32_t view, GFX_Surface* surface) {
    ViewLock lock;
    if (!surface) return -1;
    // A surface belongs to at most one view. The view's own record is skipped here; creating it
    // twice is caught by the state test below.
    for (const ViewRecord& r : s_records)
        if (r.viewId != view && r.surface == surface) return -1;
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    if (!r || (r->state & VIEW_ST_CREATED)) return -1;
    const uint32_t ev = kEngineView[view];
    // Attached before the record is touched, so a refusal by the engine leaves the view uncreated.
    if (IS_View_AttachSurface(ev, surface) != 0) return -1;
    r->state |= VIEW_ST_CREATED;
    r->surface = surface;
    // From here on the pushes below can address the engine, as they take the number from the
    // record.
    r->engineView = ev;
    r->engineMoving = 0;
    int x = 0, y = 0, w = 0, h = 0;
    GFX_GetSurfaceInfo(surface, &x, &y, &w, &h);
    ViewProp_SetScreenRect((int32_t)view, (uint16_t)x, (uint16_t)y, (uint16_t)w, (uint16_t)h, nullptr);
    // The draw area is relative to the surface and so starts at 0, 0, while the screen rectangle
    // keeps the surface's own x and y. A surface of 800 by 480 at 0, 60 gives a draw area of 0, 0,
    // 800, 480.
    ViewProp_SetDrawArea((int32_t)view, 0, 0, (uint16_t)w, (uint16_t)h, nullptr);
    // Zero makes the first plain redraw request tell the engine 0 as its fourth argument; later
    // ones pass 1.
    r->redrawFlag = 0;
    ViewProp_SetFirstCentreMode((int32_t)view, 2);
    ViewProp_SetSecondCentreMode((int32_t)view, 1);
    if (ViewProp_GetAutoDayNight((int32_t)view)) ISP_VIEW_SetAutoDayNight(view, 1);
    ISP_VIEW_PushPalette(r);
    for (uint32_t kind : {1u, 4u, 8u, 16u}) ISP_VIEW_PushDisplayProperty(r, kind);
    uint32_t word = 0;
    ViewProp_GetSharedOption(0, &word);
    // The word is read, stored again and sent, so the store and the engine hold the same option.
    ViewProp_SetSharedOption(word);
    IS_View_SetSharedOption(word);
    for (uint32_t kind : {32u, 128u, 2u}) ISP_VIEW_PushDisplayProperty(r, kind);
    ISP_VIEW_PushMarks(r);
    return 0;
}

int ISP_VIEW_DeleteView(uint32_t view) {
    ViewLock lock;
    int rc = -1;
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    if (r && (r->state & VIEW_ST_CREATED)) {
        GFX_NoteViewAreaChange();
        rc = IS_View_DetachView(r->engineView);
        r->surface = nullptr;
        r->engineView = 0;
        // Clears the whole word, so following, moving and highlight bits end together with the
        // created bit.
        r->state = 0;
        r->flagLock = 0;
        // A view created again starts without a zoom or a motion of the old one.
        r->zoomState = 0;
        r->engineZoomRunning = 0;
        r->engineMoving = 0;
    }
    // Done even when the view was not created, but not for a number outside the array.
    if (view < VIEW_COUNT) s_autoActive[view] = 0;
    return rc;
}

// ---- Redraw step and pushes -------------------------------------------------------------------

int ISP_VIEW_RequestRedrawFixed(ViewRecord* r, uint8_t reason, const void* data, uint32_t fourth) {
    if (!r) return -1;
    // RequestRedraw has already read the old flag for its fourth argument when this line sets it,
    // so the first request passes 0 and the second 1.
    r->redrawFlag = 1;
    r->flagLock = 0;
    r->lastReason = reason;
    return IS_View_Redraw(r->engineView, reason, data, fourth);
}

int ISP_VIEW_RequestRedraw(ViewRecord* r, uint8_t reason, const void* data) {
    if (!r) return -1;
    return ISP_VIEW_RequestRedrawFixed(r, reason, data, r->redrawFlag);
}

int ISP_VIEW_PushDisplayProperty(ViewRecord* r, uint32_t kind) {
    // Zeroed because kind 256 fills just the first byte and the whole block goes to the engine.
    uint8_t block[VIEW_DISP_BLOCK_SIZE] = {};
    const int32_t v = (int32_t)r->viewId;
    switch (kind) {
        case 1: ViewProp_BuildProperty1(v, block); break;
        case 2: ViewProp_BuildProperty2(v, block); break;
        case 4: ViewProp_BuildProperty4(v, block); break;
        case 8: ViewProp_BuildProperty8(v, block); break;
        case 16: ViewProp_BuildProperty16(v, block); break;
        case 32: ViewProp_BuildProperty32(v, block); break;
        case 128: ViewProp_BuildProperty128(v, block); break;
        case 256: block[0] = ViewProp_GetSingleScreen(v); break;
        // An unknown kind is refused before the engine is called.
        default: return -1;
    }
    return IS_View_SetDisplayProperty(r->engineView, kind, block);
}

int ISP_VIEW_PushViewState(ViewRecord* r) {
    ViewStateBlock block{};
    ViewProp_GetViewState((int32_t)r->viewId, &block);
    return IS_View_SetViewState(r->engineView, &block);
}

int ISP_VIEW_PushPosition(ViewRecord* r, uint32_t flag) {
    ViewPosition pos{};
    ViewProp_GetPosition((int32_t)r->viewId, &pos);
    return IS_View_SetPosition(r->engineView, &pos, flag);
}

int ISP_VIEW_PushChangedProperties(ViewRecord* r) {
    uint8_t flags[VIEW_CHANGE_FLAG_COUNT] = {};
    ViewProp_GetChangeFlags((int32_t)r->viewId, flags);
    // Position in the flag array gives the kind: flag 2 pushes kind 8, flag 6 pushes kind 128. The
    // 0 at position 5 is no kind but marks the slot for the mark list, which has its own push.
    static const uint32_t kKinds[VIEW_CHANGE_FLAG_COUNT] = {1, 4, 8, 16, 32, 0, 128};
    for (int i = 0; i < VIEW_CHANGE_FLAG_COUNT; ++i) {
        if (!flags[i]) continue;
        if (kKinds[i] == 0) ISP_VIEW_PushMarks(r);
        else ISP_VIEW_PushDisplayProperty(r, kKinds[i]);
    }
    return 0;
}

int ISP_VIEW_PushPalette(ViewRecord* r) {
    uint8_t bytes[3] = {};
    ViewProp_GetPaletteBytes((int32_t)r->viewId, bytes);
    uint8_t flag = 0, code = 0;
    ViewProp_GetColorOverride((int32_t)r->viewId, &flag, &code);
    // An active override replaces the second and third bytes with its code; the first byte stays
    // as stored.
    if (flag) bytes[1] = bytes[2] = code;
    return IS_View_SetPalette(r->engineView, bytes);
}

int ISP_VIEW_PushMarks(ViewRecord* r) {
    int32_t count = 0;
    // The buffer is one static array for all views, so it is refilled on every push and its
    // contents are valid just until the next one. Callers therefore need the lock around this.
    ViewProp_BuildMarkBlock((int32_t)r->viewId, &count, s_markBuffer);
    return IS_View_SetMarks(r->engineView, s_markBuffer, count);
}

// ---- Scale changes ------------------------------------------------------------------------------

int ISP_VIEW_ApplyScaleIndex(ViewRecord* r, int32_t index, int32_t redraw) {
    if (!r || index < 0 || index >= ViewProp_GetScaleCount()) {
        SF_ASSERT_FAIL();
        if (!r) return -1;   // nothing to change without a record
    }
    const int32_t view = (int32_t)r->viewId;
    const int32_t old = ViewProp_GetScaleIndex(view);
    ViewProp_SetScaleIndex(view, index);
    // The index is stored even without a surface. The engine calls are skipped then, and also when
    // the index did not change.
    if (old == index || !(r->state & VIEW_ST_CREATED)) return 0;
    ISP_VIEW_PushChangedProperties(r);
    ISP_VIEW_PushViewState(r);
    // Set even when no redraw is wanted now, so the next plain request passes 1.
    r->redrawFlag = 1;
    if (redraw) ISP_VIEW_RequestRedrawFixed(r, 7, nullptr, 1);
    return 0;
}

int ISP_VIEW_ScaleStepTo(ViewRecord* r, int32_t target) {
    if (!r || target < 0 || target >= ViewProp_GetScaleCount()) {
        SF_ASSERT_FAIL();
        if (!r) return -1;
    }
    // A zoom run by the interface has priority over stepping.
    if (r->zoomState == 2) return -1;
    const int32_t current = ViewProp_GetScaleIndex((int32_t)r->viewId);
    if (target == current) return 0;
    uint8_t found = 0;
    // One step toward the target: direction 1 searches upward, 0 downward. No usable index between
    // here and there is not an error, so the scale stays and 0 is returned.
    if (ViewProp_FindNextScaleIndex((uint8_t)current, target > current ? 1 : 0, 1, &found) != 1) return 0;   // 1: found
    if ((target > current && (found < current || found > target)) ||
        (target < current && (found > current || found < target)))
        SF_ASSERT_FAIL();
    const bool created = (r->state & VIEW_ST_CREATED) != 0;
    // Either the step already lands on the target and the zoom ends, or more steps follow. From 5
    // to 6 with a next index of 6 there is no stepping; from 5 to 8 the view goes to 6 now and 8
    // is kept as target.
    if (found == target) {
        r->zoomState = 0;
        if (r->engineZoomRunning) {
            if (created) IS_View_ZoomAnimStop(r->engineView);
            r->engineZoomRunning = 0;
        }
    } else {
        r->zoomState = 1;
        // The second argument gives the sense: 2 for a rising index, 1 for a falling one.
        if (created) IS_View_ZoomAnimStart(r->engineView, found > current ? 2 : 1);
        r->engineZoomRunning = 1;
        r->targetIndex = (uint8_t)target;
    }
    ISP_VIEW_ApplyScaleIndex(r, found, 1);
    Fire(342);
    return 0;
}

int ISP_VIEW_ScaleJumpTo(ViewRecord* r, int32_t index, int32_t redraw) {
    if (!r || index < 0 || index >= ViewProp_GetScaleCount()) {
        SF_ASSERT_FAIL();
        if (!r) return -1;
    }
    // A stepped zoom must be ended before the jump, otherwise the next 0x800 notification would
    // walk the scale back toward the old target. State 2 is left as it is.
    if (r->zoomState == 1) {
        if (r->engineZoomRunning) {
            IS_View_ZoomAnimStop(r->engineView);
            r->engineZoomRunning = 0;
        }
        r->zoomState = 0;
    }
    return ISP_VIEW_ApplyScaleIndex(r, index, redraw);
}

// ---- Notification road ----------------------------------------------------------------------

void ISP_VIEW_OnEngineNotify(uint32_t message) { SF_PT_PostRequest(message); }

int proxy_VIEW_Notify16(void) {
    ISP_VIEW_HandleNotify(1);
    return 0;
}
int proxy_VIEW_Notify17(void) {
    ISP_VIEW_HandleNotify(2);
    return 0;
}
int proxy_VIEW_Notify18(void) {
    ISP_VIEW_HandleNotify(3);
    return 0;
}

void ISP_VIEW_HandleNotify(uint32_t engineView) {
    ViewLock lock;
    ViewRecord* r = ISP_VIEW_FindRecordByEngineView(engineView);
    ViewStatus st{};
    // A message posted before the view was deleted can arrive afterwards. Its engine number then
    // matches no record and the message is dropped.
    if (!r || !(r->state & VIEW_ST_CREATED) || IS_View_GetStatus(engineView, &st) == -1) return;
    const uint32_t bits = st.bits;
    // Junction picture drawn since the overlays asked: its redraw is complete. The flag is
    // cleared first: the overlays may ask for the next picture's redraw from inside the step.
    // Both overlay steps run under this lock, which they take again (it is recursive); they
    // must not take "C_SF_UGD": the guidance store holds that one when it takes this lock.
    if (r->guideRedrawPending && st.drawnCounter > r->guideRedrawCounter) {
        r->guideRedrawPending = 0;
        GVP_OnRedrawComplete();
    }
    if (bits & IS_VIEW_ST_GUIDE_DATA) ViewGuideDataCHG();
    if (bits & (0x40000 | 0x100000)) AutoZoom(r, st.roadKind, true);
    if (bits & 0x80000) AutoZoom(r, st.roadKind, false);
    // Limited to view 0, and repeats the zoom with the crossing state remembered from the last
    // AutoZoom.
    if ((bits & 0x2000) && r->viewId == 0) AutoZoom(r, st.roadKind, s_atCrossing != 0);
    const bool highlight = (r->state & VIEW_ST_HIGHLIGHT) != 0;
    // Must precede the comparison below, whose last branch would otherwise still see the moving
    // bit.
    if (highlight && (bits & 0x400) && !(bits & 0x20)) {
        if (r->state & VIEW_ST_MOVING) GFX_StopMotion();
        r->state &= ~VIEW_ST_MOVING;
    }
    const uint32_t m = (bits & 0x20) ? 1 : 0;
    // Compares with the last known motion so that start and stop are each reported once. A redraw
    // with reason 13 keeps its motion silent, but the highlight event at the stop still goes out.
    if (m != r->engineMoving) {
        r->engineMoving = m;
        if (r->lastReason != 13) Fire(334);
        if (m == 0 && highlight) {
            r->highlightId = st.itemId;
            Fire(336, r->highlightId);
        }
    } else if (highlight && (bits & 0x400)) {
        // No change of motion, yet a highlight result came in: both events are fired here, since
        // the branch above did not run.
        Fire(334);
        r->highlightId = st.itemId;
        Fire(336, r->highlightId);
    } else if (m == 0 && (r->state & VIEW_ST_MOVING) && (st.kind == 3 || st.kind == 10)) {
        Fire(334);
    }
    if (bits & 0x40) Fire(345);
    if (bits & 0x100) Fire(338);
    if (bits & 0x1000) Fire(339);
    if (bits & 0x200) {
        ViewProp_SetRotation((int32_t)r->viewId, st.direction);
        Fire(341);
    }
    if (bits & 0x10000) Fire(350);
    // Next step of a stepped zoom. With scale 6 and target 8 one notification applies 7, the next
    // 8, and a third finds the target reached, stops the engine zoom and asks for a final redraw.
    // The redraw inside ApplyScaleIndex is requested for each step.
    if (bits & 0x800) {
        if (r->zoomState == 1) {
            const int32_t current = ViewProp_GetScaleIndex((int32_t)r->viewId);
            if (current == r->targetIndex) {
                if (r->engineZoomRunning) {
                    IS_View_ZoomAnimStop(r->engineView);
                    r->engineZoomRunning = 0;
                }
                r->zoomState = 0;
                ISP_VIEW_RequestRedraw(r, 7, nullptr);
            } else {
                uint8_t next = 0;
                if (ViewProp_FindNextScaleIndex((uint8_t)current, r->targetIndex > current ? 1 : 0, 1, &next) == 1) {
                    ISP_VIEW_ApplyScaleIndex(r, next, 1);
                    Fire(342);
                }
            }
        } else if (r->zoomState == 2) {
            // The interface drives this zoom, so the scale is not changed here and the model is
            // just told.
            Fire(342);
        }
    } else if (bits & 0x20000) {
        Fire(335);
    }
    if (bits & 0x4000) Fire(346);
}
