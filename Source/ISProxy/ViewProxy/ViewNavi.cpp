// View navigation workers: layout, following, centring, turning, fitting, scrolling, dragging,
// scale and mode changes, highlights, picks and coordinate conversion.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Source/ISProxy/ViewProxy/GuideViewProxy.h"
#include "Source/ISProxy/ViewProxy/ViewProxyInternal.h"
#include "Source/Library/SF_Assert.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL.h"

using namespace viewproxy;

namespace {

// One buffer shared by all views; ISP_VIEW_GetPickedObjects fills and reads it while it holds the
// ViewLock, so the copying must stay under that lock.
IS_ViewPickItem s_pickBuffer[IS_VIEW_MAX_PICKS];

// Clears both bits before setting one, so a view leaves this function in point mode and not
// following.
void SetPointMode(ViewRecord* r) { r->state = (r->state & ~(VIEW_ST_FOLLOWING | VIEW_ST_POINT)) | VIEW_ST_POINT; }

// Starts from 0, so the speed is 0 when the property store writes nothing for the id.
uint32_t SpeedOf(uint16_t id) {
    uint16_t speed = 0;
    ViewProp_GetScrollSpeed(id, &speed);
    return speed;
}

// Calls GFX_StartMotion only when the moving bit is off. The stop functions test the same bit,
// which keeps one GFX_StopMotion to each start, however often a scroll or drag is started.
void StartMotion(ViewRecord* r) {
    if (!(r->state & VIEW_ST_MOVING)) GFX_StartMotion(60);
    r->state |= VIEW_ST_MOVING;
}

// Centre mode 4 and the view state, then a redraw with the flag.
int MoveRequest(uint32_t view, uint8_t reason, const void* data) {
    ViewRecord* r = CreatedRecord(view);
    ViewProp_SetFirstCentreMode((int32_t)view, 4);
    if (!r) return -1;
    // The engine gets the new centre mode with the view state, so this push has to come before the
    // redraw that relies on it.
    ISP_VIEW_PushViewState(r);
    return ISP_VIEW_RequestRedraw(r, reason, data);
}

}  // namespace

// ---- Layout ---------------------------------------------------------------------------------------

int ISP_VIEW_PauseView(uint32_t view) {
    ViewLock lock;
    ViewRecord* r = CreatedRecord(view);
    if (!r) return -1;
    // The paused bit makes a repeated pause return 0 without another engine call.
    // ISP_VIEW_ResumeView tests the same bit, so a view that was not paused is not resumed either.
    if (r->state & VIEW_ST_PAUSED) return 0;
    r->state |= VIEW_ST_PAUSED;
    return IS_View_Pause(r->engineView);
}

int ISP_VIEW_ResumeView(uint32_t view) {
    ViewLock lock;
    ViewRecord* r = CreatedRecord(view);
    if (!r) return -1;
    if (!(r->state & VIEW_ST_PAUSED)) return 0;
    r->state &= ~VIEW_ST_PAUSED;
    return IS_View_Resume(r->engineView);
}

static void PushSingleScreenFlag(uint8_t value) {
    // The store is updated first, as the loop then pushes the display property of each created
    // view.
    ViewProp_SetSingleScreen(value);
    for (uint32_t v = 0; v < VIEW_COUNT; ++v)
        if (ViewRecord* r = CreatedRecord(v)) ISP_VIEW_PushDisplayProperty(r, 256);
}

int ISP_VIEW_SetScreenMode(uint32_t mode) {
    // Mode 3 is turned away before the lock and leaves the layout as it was.
    if (mode == 3) {
        SF_ASSERT_FAIL();
        return 0;
    }
    // The pause and resume functions called below take a ViewLock again, so the lock has to admit
    // the thread that already holds it.
    ViewLock lock;
    if (mode == s_screenMode) return 0;
    s_screenMode = mode;
    if (mode == 0) {
        // Mode 0 runs views 0 and 2 and pauses view 1. Mode 1 runs all views, and any other
        // accepted mode pauses them all.
        PushSingleScreenFlag(1);
        GFX_SetScreenLayout(0);
        ISP_VIEW_ResumeView(0);
        ISP_VIEW_PauseView(1);
        ISP_VIEW_ResumeView(2);
    } else if (mode == 1) {
        for (uint32_t v = 0; v < VIEW_COUNT; ++v) ISP_VIEW_ResumeView(v);
        PushSingleScreenFlag(0);
        GFX_SetScreenLayout(1);
    } else {
        for (uint32_t v = 0; v < VIEW_COUNT; ++v) ISP_VIEW_PauseView(v);
        PushSingleScreenFlag(1);
        GFX_SetScreenLayout(2);
    }
    return 0;
}

// Stores the screen rectangle; a created view whose rectangle changed takes the position
// through `push` (the map or its sub-view), grown ones with flag 1. No redraw is requested.
static int ApplyRect(uint32_t view, const uint16_t* rect,
                     int (*push)(uint32_t, const ViewPosition*, uint32_t)) {
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    if (!r || !rect) return -1;
    // The old rectangle must be read before the new one is stored, since the tests below compare
    // the two.
    ViewPosition old{};
    ViewProp_GetPosition((int32_t)view, &old);
    int32_t changed = 0;
    ViewProp_SetScreenRect((int32_t)view, rect[0], rect[1], rect[2], rect[3], &changed);
    // For a view that is not created yet, storing the rectangle is all there is to do; the engine
    // has no view to move.
    if (!(r->state & VIEW_ST_CREATED)) return 0;
    if (rect[0] != old.screenX || rect[1] != old.screenY || rect[2] != old.screenW || rect[3] != old.screenH)
        GFX_NoteViewAreaChange();
    if (changed) {
        r->redrawFlag = 1;
        // While this lock flag is set, ISP_VIEW_FitRect leaves redrawFlag alone, so the 1 set here
        // survives a fit that follows.
        r->flagLock = 1;
        ViewPosition pos{};
        ViewProp_GetPosition((int32_t)view, &pos);
        // Growth in one direction is enough for flag 1: from 400x240 to 480x200 passes 1, from
        // 400x240 to 320x240 passes 0.
        push(r->engineView, &pos, rect[2] > old.screenW || rect[3] > old.screenH ? 1 : 0);
    }
    return 0;
}

// The given rectangle, or the whole surface of the view when its width or height is 0.
static int SetRect(uint32_t view, const uint16_t* rect, int (*apply)(uint32_t, const uint16_t*)) {
    ViewLock lock;
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    uint16_t use[4];
    if (rect && rect[2] != 0 && rect[3] != 0) {
        std::memcpy(use, rect, sizeof use);
    } else {
        int x = 0, y = 0, w = 0, h = 0;
        // Without a surface there is nothing to take the size from, so the call fails and the
        // stored rectangle stays.
        if (!r || !r->surface || GFX_GetSurfaceInfo(r->surface, &x, &y, &w, &h) != 0) return -1;
        use[0] = (uint16_t)x, use[1] = (uint16_t)y, use[2] = (uint16_t)w, use[3] = (uint16_t)h;
    }
    return apply(view, use);
}

// Takes no ViewLock itself. SetRect and ISP_VIEW_InitGuideSubView call it with the lock held, and
// any other caller should do the same.
int ISP_VIEW_ApplyViewRect(uint32_t view, const uint16_t* rect) { return ApplyRect(view, rect, IS_View_SetPosition); }

int ISP_VIEW_ApplySubViewRect(uint32_t view, const uint16_t* rect) {
    return ApplyRect(view, rect, IS_View_SetSubViewPosition);
}

int ISP_VIEW_SetViewRect(uint32_t view, const uint16_t* rect) { return SetRect(view, rect, ISP_VIEW_ApplyViewRect); }

int ISP_VIEW_SetSubViewRect(uint32_t view, const uint16_t* rect) {
    return SetRect(view, rect, ISP_VIEW_ApplySubViewRect);
}

int ISP_VIEW_InitGuideSubView(uint32_t view, const uint16_t* rect) {
    if (view != 2 || !rect) {
        SF_ASSERT_FAIL();
        return 0;
    }
    ViewLock lock;
    // ISP_VIEW_GetDirectionInfo compares its view with this number to decide whether a direction
    // may be told.
    s_guideSubView = view;
    ViewProp_SetGuideSubViewMark((int32_t)view, 1);
    ISP_VIEW_ApplyViewRect(view, rect);
    // Runs after the rectangle is set, so the position it pushes for a created view already has
    // the new size.
    ISP_VIEW_FollowVehicle(view, 0);
    return 0;
}

uint32_t ISP_VIEW_GetGuideSubView(void) { return s_guideSubView; }

int ISP_VIEW_MoveViewWindow(uint32_t view, int32_t x, int32_t y) {
    ViewLock lock;
    // Graphics layer of each view: view 0 lies on layer 4, view 1 on layer 3 and view 2 on layer
    // 2.
    static const int kLayer[VIEW_COUNT] = {4, 3, 2};
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    if (!r) {
        SF_ASSERT_FAIL();
        return -1;
    }
    int ax = x, ay = y;
    // Changes ax and ay in place. A view without a surface is moved to the coordinates as given.
    if (r->surface) GFX_AdjustLayerPosition(r->surface, &ax, &ay);
    GFX_MoveLayer(kLayer[view], ax, ay);
    return ISP_VIEW_Redraw(view);
}

GFX_Surface* ISP_VIEW_GetSurface(uint32_t view) {
    ViewLock lock;
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    return r ? r->surface : nullptr;
}

uint32_t ISP_VIEW_GetViewOfSurface(GFX_Surface* surface) {
    ViewLock lock;
    for (uint32_t v = 0; v < VIEW_COUNT; ++v)
        if (surface && ISP_VIEW_FindRecord(v)->surface == surface) return v;
    // The value 3 means that no view owns the surface. A null surface ends here too, even when
    // some view has none.
    return 3;
}

// ---- Centre and direction ---------------------------------------------------------------------

int ISP_VIEW_SyncVehicleOffset(ViewRecord* r) {
    int w = 0, h = 0;
    if (!r || !r->surface || GFX_GetSurfaceSize(r->surface, &w, &h, 0) != 0) return -1;
    // The following bit is read from the state, so callers must set or clear it before they call
    // this function; otherwise the offset is worked out for the old mode.
    ViewProp_SetVehicleOffset((int32_t)r->viewId, h, (r->state & VIEW_ST_FOLLOWING) ? 1 : 0, nullptr);
    return 0;
}

int ISP_VIEW_FollowVehicle(uint32_t view, uint32_t word) {
    ViewLock lock;
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    if (!r) return -1;
    // A view that already follows keeps its state bits, but its centre modes, position and redraw
    // are still renewed below.
    if (!(r->state & VIEW_ST_FOLLOWING)) {
        // The moving bit must be tested before the next line clears it, or a running motion would
        // never be stopped.
        if (r->state & VIEW_ST_MOVING) GFX_StopMotion();
        r->state = (r->state & ~(VIEW_ST_POINT | VIEW_ST_MOVING | VIEW_ST_HIGHLIGHT)) | VIEW_ST_FOLLOWING;
    }
    ISP_VIEW_SyncVehicleOffset(r);
    ViewProp_SetFirstCentreMode((int32_t)view, 2);
    ViewProp_SetSecondCentreMode((int32_t)view, 2);
    if (!(r->state & VIEW_ST_CREATED)) return 0;
    // Position and view state go to the engine before the redraw, so that the redraw shows the
    // vehicle at its new place.
    ISP_VIEW_PushPosition(r, 1);
    ISP_VIEW_PushViewState(r);
    const uint32_t data = word;
    ISP_VIEW_RequestRedrawFixed(r, 1, &data, 1);
    return 0;
}

int ISP_VIEW_ResetToCarPosition(uint32_t view, uint32_t word) {
    ViewLock lock;
    // The result is dropped, so this function returns 0 for an unknown view as well.
    ISP_VIEW_FollowVehicle(view, word);
    return 0;
}

int ISP_VIEW_SetCenterPoint(uint32_t view, const IS_ViewPoint* point) {
    // A coordinate of 0 on either axis stands for no point.
    if (!point || point->x == 0 || point->y == 0) return -1;
    {
        ViewLock lock;   // the scale entry is read under the lock
        const int32_t index = ViewProp_GetScaleIndex((int32_t)view);
        // Where the map has no data at the current scale, the view stays where it is and the
        // result is still 0, so 0 does not prove that the centre moved.
        if (IS_View_HasData(point->x, point->y, ViewProp_ScaleValueAt(index), ViewProp_ScaleZoomAt(index)) != 1)
            return 0;
    }
    ViewLock lock;
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    if (!r) return -1;
    // From here on the view no longer follows the vehicle; the offset below is therefore set with
    // follow flag 0.
    SetPointMode(r);
    int w = 0, h = 0;
    if (r->surface && GFX_GetSurfaceSize(r->surface, &w, &h, 0) == 0)
        ViewProp_SetVehicleOffset((int32_t)view, h, 0, nullptr);
    ViewProp_SetSecondCentreMode((int32_t)view, 1);
    ViewProp_SetFirstCentreMode((int32_t)view, 2);
    if (r->state & VIEW_ST_CREATED) {
        ISP_VIEW_PushPosition(r, 0);
        ISP_VIEW_PushViewState(r);
        ISP_VIEW_RequestRedraw(r, 2, point);
    }
    return 0;
}

int ISP_VIEW_MoveToPoint(uint32_t view, const IS_ViewPoint* point) {
    if (!point) return -1;
    ViewLock lock;
    ViewRecord* r = CreatedRecord(view);
    if (!r) return -1;
    // The request carries a point and a direction together. The current direction is sent along so
    // that only the centre changes; ISP_VIEW_TurnToDirection does the reverse with the same reason
    // 6.
    uint16_t direction = 0;
    IS_View_GetDirection(r->engineView, &direction);
    // Bytes 0 to 7 hold the point, 8 and 9 the direction, and the last two stay 0.
    uint8_t data[12] = {};
    std::memcpy(data, point, 8);
    std::memcpy(data + 8, &direction, 2);
    return MoveRequest(view, 6, data);
}

int ISP_VIEW_TurnToDirection(uint32_t view, uint16_t direction) {
    ViewLock lock;
    ViewRecord* r = CreatedRecord(view);
    if (!r) return -1;
    // Sends the present centre with the new direction, so the view turns on the spot.
    IS_ViewPoint centre{};
    IS_View_GetCenter(r->engineView, &centre);
    uint8_t data[12] = {};
    std::memcpy(data, &centre, 8);
    std::memcpy(data + 8, &direction, 2);
    return MoveRequest(view, 6, data);
}

int ISP_VIEW_RotateStep(uint32_t view, uint32_t sense, uint16_t amount) {
    ViewLock lock;
    if (!CreatedRecord(view)) return -1;
    // Any nonzero sense becomes 2 and zero becomes 1.
    const uint16_t data[2] = {(uint16_t)(sense ? 2 : 1), amount};
    return MoveRequest(view, 5, data);
}

int ISP_VIEW_SetRotation(uint32_t view, int16_t angle) {
    ViewLock lock;
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    // A rotation is taken only in point mode with view mode 3, and only when it differs from the
    // stored one; otherwise the call returns 0 with no effect. Angles are stored unsigned with
    // 65536 to the full circle, so -16384 is compared and kept as 49152.
    if (!r || !(r->state & VIEW_ST_POINT) || ViewProp_GetViewMode((int32_t)view) != 3 ||
        (uint16_t)angle == ViewProp_GetRotation((int32_t)view))
        return 0;
    ViewProp_SetRotation((int32_t)view, (uint16_t)angle);
    if (r->state & VIEW_ST_CREATED) {
        ISP_VIEW_PushViewState(r);
        ISP_VIEW_RequestRedraw(r, 7, nullptr);
    }
    return 0;
}

int16_t ISP_VIEW_GetRotation(uint32_t view) {
    ViewLock lock;
    return (int16_t)ViewProp_GetRotation((int32_t)view);
}

int ISP_VIEW_GetCenter(uint32_t view, IS_ViewPoint* point) {
    ViewLock lock;
    ViewRecord* r = CreatedRecord(view);
    return r && point ? IS_View_GetCenter(r->engineView, point) : -1;
}

int ISP_VIEW_GetDirection(uint32_t view, int16_t* direction) {
    ViewLock lock;
    ViewRecord* r = CreatedRecord(view);
    uint16_t d = 0;
    if (!r || !direction) return -1;
    const int rc = IS_View_GetDirection(r->engineView, &d);
    // The caller's value is written only when the engine succeeds.
    if (rc == 0) *direction = (int16_t)d;
    return rc;
}

// Repacks the engine's block into the caller's layout, which needs 44 bytes, and steadies the
// direction at byte 16 while the view follows the vehicle.
int ISP_VIEW_GetDirectionInfo(uint32_t view, uint8_t* out) {
    if (!out) return -1;
    ViewLock lock;
    ViewRecord* r = CreatedRecord(view);
    uint8_t block[48] = {};
    // The guidance sub-view has no direction to tell while no guide picture is on it.
    const bool bareSubView = view == s_guideSubView && !GVP_IsGuidePictureShown();
    if (!r || bareSubView || IS_View_GetDirectionInfo(r->engineView, block) != 0) {
        // On failure only bytes 0 to 3 and 20 to 23 are cleared; the others keep what the caller
        // had there.
        std::memset(out, 0, 4);
        std::memset(out + 20, 0, 4);
        return -1;
    }
    auto copy = [&](size_t to, size_t from, size_t n) { std::memcpy(out + to, block + from, n); };
    // Arguments are target offset, source offset and length. Bytes 4 to 7 and 24 to 27 of the
    // output are not written.
    copy(0, 0, 4), copy(8, 4, 4), copy(12, 8, 4), copy(16, 14, 2), copy(18, 16, 2), copy(20, 20, 4);
    copy(28, 32, 4), copy(32, 36, 4), copy(36, 40, 4), copy(40, 44, 4);
    uint16_t d;
    std::memcpy(&d, out + 16, 2);
    if ((r->state & VIEW_ST_FOLLOWING) && ViewProp_GetViewMode((int32_t)view) != 1) {
        auto circular = [](uint16_t a, uint16_t b) {
            // Shorter way round the circle between two directions: for 65000 and 100 the
            // difference is 64900, which is over half a turn, so the distance is 65536 - 64900 =
            // 636.
            const uint16_t diff = (uint16_t)(a - b);
            return diff > 32768 ? 65536 - diff : diff;
        };
        const uint32_t dist = circular(d, 16384);
        // Directions within 4096 of 16384 snap to it. Between 4096 and 8192 the last value is held
        // while the new one stays within 2048 of it. After 25000, a direction of 24000 is still
        // told as 25000, but 22000 is 3000 away and becomes 16384. This keeps the direction from
        // flickering near the border.
        if (dist < 4096) d = 16384;
        else if (dist < 8192) d = circular(d, s_lastDirection[view]) < 2048 ? s_lastDirection[view] : 16384;
        std::memcpy(out + 16, &d, 2);
    }
    // Keeps the direction as told to the caller, after any snapping, because the next call
    // compares against it.
    s_lastDirection[view] = d;
    return 0;
}

// ---- Fitting ---------------------------------------------------------------------------------------

int ISP_VIEW_FitRect(uint32_t view, const IS_ViewPoint* c1, const IS_ViewPoint* c2, const uint16_t* rect,
                     uint8_t minIndex, uint8_t maxIndex) {
    if (!c1 || !c2 || !rect || c1->x == 0 || c1->y == 0 || c2->x == 0 || c2->y == 0) return -1;
    uint16_t d = 0;
    // Direction of the line through the two corners; it is used further down only when the view
    // mode is 2.
    IS_View_DirectionBetween(&d, c1, c2);
    ViewLock lock;
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    if (!r) return -1;
    ViewPosition pos{};
    // The area size is read first because the draw area is then set back to start at 0, 0 with
    // this full size.
    ViewProp_GetPosition((int32_t)view, &pos);
    // Has to run before SetPointMode, which sets the tested bit; the other way round the flag
    // would come out as 1 each time.
    if (!r->flagLock) r->redrawFlag = (r->state & VIEW_ST_POINT) ? 1 : 0;
    SetPointMode(r);
    int32_t areaChanged = 0;
    ViewProp_SetDrawArea((int32_t)view, 0, 0, pos.areaW, pos.areaH, &areaChanged);
    ViewProp_SetFirstCentreMode((int32_t)view, 2);
    ViewProp_SetSecondCentreMode((int32_t)view, 1);
    const bool headingUp = ViewProp_GetViewMode((int32_t)view) == 2;
    // Turns the map so that the line between the corners points to 16384. A direction of 20000
    // gives 16384 - 20000 = -3616, stored as 61920.
    if (headingUp) ViewProp_SetRotation((int32_t)view, (uint16_t)(16384 - d));
    // Extent: the bounding box of the turned rectangle in heading-up mode.
    IS_ViewPoint e1 = *c1, e2 = *c2;
    if (headingUp) {
        const uint16_t rot = ViewProp_GetRotation((int32_t)view);
        // Dividing by 8192 brings the engine's integer sine and cosine to fractions. Their
        // absolute values keep the box size positive for any angle.
        const double C = std::abs(IS_View_Cos(rot)) / 8192.0, S = std::abs(IS_View_Sin(rot)) / 8192.0;
        const double dx = std::fabs((double)c2->x - c1->x), dy = std::fabs((double)c2->y - c1->y);
        // For a rectangle of 300 by 400 turned by a quarter, C is 0 and S is 1, so the box becomes
        // 400 by 300.
        e2 = IS_ViewPoint{c1->x + (int32_t)(dx * C + dy * S), c1->y + (int32_t)(dx * S + dy * C)};
    }
    const int32_t sx = std::abs(e2.x - e1.x), sy = std::abs(e2.y - e1.y);
    const int32_t size[2] = {sx, sy}, screen[2] = {rect[2], rect[3]};
    // The middle is the smaller coordinate plus half the extent, which avoids adding two large
    // coordinates.
    const IS_ViewPoint centre{std::min(e1.x, e2.x) + sx / 2, std::min(e1.y, e2.y) + sy / 2};
    uint32_t value = ViewProp_CourseScaleValueFor(IS_View_FitScale(size, screen, centre.y));
    // Above 50000 the fit is worked out again at the y value the engine adjusts. The second result
    // replaces the first unless it falls to 50000 or less: from 80000 a second value of 60000 is
    // taken, while 40000 leaves 80000 in place.
    if (value > 50000) {
        int32_t out[2] = {};
        IS_View_AdjustFit(value, &centre, out);
        const uint32_t second = ViewProp_CourseScaleValueFor(IS_View_FitScale(size, screen, out[1]));
        if (!(second < value && second <= 50000)) value = second;
    }
    int32_t index = ViewProp_CourseScaleIndexFor(value);
    if (index < minIndex) index = minIndex;
    // The upper limit is applied last, so it wins if the two limits contradict each other.
    if (index > maxIndex) index = maxIndex;
    ViewProp_SetScaleIndex((int32_t)view, index);
    if (r->state & VIEW_ST_CREATED) {
        if (areaChanged) ISP_VIEW_PushPosition(r, 1);
        // Middle of the corners as given, not of the turned box, so the redraw centres on the real
        // rectangle.
        const IS_ViewPoint mid{std::min(c1->x, c2->x) + std::abs(c2->x - c1->x) / 2,
                               std::min(c1->y, c2->y) + std::abs(c2->y - c1->y) / 2};
        ISP_VIEW_PushChangedProperties(r);
        ISP_VIEW_PushViewState(r);
        ISP_VIEW_PushDisplayProperty(r, 1);
        ISP_VIEW_RequestRedraw(r, 23, &mid);
        // The rotation served this fit only. It is reset after the pushes and the redraw request,
        // which needed it.
        ViewProp_SetRotation((int32_t)view, 0);
    }
    return 0;
}

int ISP_VIEW_FitRectCourseScale(uint32_t view, const IS_ViewPoint* c1, const IS_ViewPoint* c2, const uint16_t* rect) {
    return ISP_VIEW_FitRect(view, c1, c2, rect, (uint8_t)ViewProp_GetCourseScaleFirst(),
                            (uint8_t)ViewProp_GetCourseScaleLast());
}

// ---- Moving ---------------------------------------------------------------------------------------

int ISP_VIEW_ScrollStart(uint32_t view, const IS_ViewPoint* offset, uint16_t speedId, uint32_t noDirection) {
    {
        ViewLock lock;
        ViewRecord* r = ISP_VIEW_FindRecord(view);
        if (r && offset) {
            // Cleared before ISP_VIEW_SyncVehicleOffset, which reads this bit.
            r->state &= ~VIEW_ST_FOLLOWING;
            ISP_VIEW_SyncVehicleOffset(r);
            if (r->state & VIEW_ST_CREATED) {
                ISP_VIEW_PushPosition(r, 0);
                StartMotion(r);
                r->scroll = ViewScrollBlock{};
                // The speed is or-ed into a fixed pattern: a speed of 5 gives 0xFF005.
                r->scroll.speed = SpeedOf(speedId) | 0xFF000;
                r->scroll.directionOrKind = noDirection ? 0 : VKL_Fenrik_VectorDirection(offset->x, offset->y);
                r->scroll.offsetX = offset->x, r->scroll.offsetY = offset->y;
                // View mode 3 has its own pair of reasons, 10 to start and 11 to stop; the other
                // modes use 3 and 4.
                ISP_VIEW_RequestRedrawFixed(r, ViewProp_GetViewMode((int32_t)view) == 3 ? 10 : 3, &r->scroll, 0);
            }
        }
    }
    // Called after the lock is released, and also when the view or the offset was missing.
    GFX_ScrollStarted();
    return 0;
}

int ISP_VIEW_ScrollStop(uint32_t view) {
    {
        ViewLock lock;
        ViewRecord* r = CreatedRecord(view);
        // Without the moving bit there is no motion to stop, so a second stop sends no redraw. The
        // following bit is not set again: the map stays where the scroll left it.
        if (r && (r->state & VIEW_ST_MOVING)) {
            GFX_StopMotion();
            r->state &= ~VIEW_ST_MOVING;
            r->scroll = ViewScrollBlock{};
            r->scroll.speed = SpeedOf(0);
            ISP_VIEW_RequestRedrawFixed(r, ViewProp_GetViewMode((int32_t)view) == 3 ? 11 : 4, nullptr, 0);
        }
    }
    GFX_ScrollStopped();
    return 0;
}

int ISP_VIEW_IsScrolling(void) {
    ViewLock lock;
    for (uint32_t v = 0; v < VIEW_COUNT; ++v)
        if (ViewRecord* r = CreatedRecord(v))
            if (r->engineMoving) return 1;
    return 0;
}

int ISP_VIEW_DragStart(uint32_t view, int32_t x, int32_t y) {
    ViewLock lock;
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    if (!r) return -1;
    // Dragging ends following. The bit goes first because the vehicle offset set two lines below
    // depends on it.
    r->state &= ~VIEW_ST_FOLLOWING;
    StartMotion(r);
    ISP_VIEW_SyncVehicleOffset(r);
    if (!(r->state & VIEW_ST_CREATED)) return -1;
    ISP_VIEW_PushPosition(r, 1);
    const int32_t data[2] = {x, y};
    return ISP_VIEW_RequestRedraw(r, 14, data);
}

// Common part of the later drag steps. Start, move, pause and end use the reasons 14, 15, 16 and
// 17, and the end passes no point.
static int DragRequest(uint32_t view, uint8_t reason, int32_t x, int32_t y, bool withPoint) {
    ViewLock lock;
    ViewRecord* r = CreatedRecord(view);
    if (!r) return -1;
    const int32_t data[2] = {x, y};
    return ISP_VIEW_RequestRedraw(r, reason, withPoint ? data : nullptr);
}

int ISP_VIEW_DragMove(uint32_t view, int32_t x, int32_t y) { return DragRequest(view, 15, x, y, true); }
int ISP_VIEW_DragPause(uint32_t view, int32_t x, int32_t y) {
    VKL_Fenrik_DebugPrintf("ISP_VIEW_DragPause\n");
    return DragRequest(view, 16, x, y, true);
}
int ISP_VIEW_DragEnd(uint32_t view) { return DragRequest(view, 17, 0, 0, false); }

int ISP_VIEW_StartRouteScroll(uint32_t view, int8_t speedId, uint8_t mode, uint32_t kind, uint32_t value) {
    ViewLock lock;
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    if (!r) return 0;
    r->state &= ~VIEW_ST_FOLLOWING;
    ISP_VIEW_SyncVehicleOffset(r);
    if (!(r->state & VIEW_ST_CREATED)) return 0;
    ISP_VIEW_PushPosition(r, 1);
    // Only kind 8 starts the motion and sets the moving bit, and ISP_VIEW_StopRouteScroll acts
    // only when that bit is set.
    if (kind == 8) StartMotion(r);
    // The block is shared with ISP_VIEW_ScrollStart, so it is cleared to keep an old offset out of
    // a route scroll.
    r->scroll = ViewScrollBlock{};
    r->scroll.mode = mode;
    r->scroll.speed = SpeedOf((uint16_t)speedId);
    r->scroll.directionOrKind = kind;
    r->scroll.value = value;
    ISP_VIEW_RequestRedrawFixed(r, 12, &r->scroll, 0);
    return 0;
}

int ISP_VIEW_StopRouteScroll(uint32_t view) {
    ViewLock lock;
    ViewRecord* r = CreatedRecord(view);
    if (!r || !(r->state & VIEW_ST_MOVING)) return 0;
    GFX_StopMotion();
    r->state &= ~VIEW_ST_MOVING;
    // Same course as ISP_VIEW_ScrollStop, but the block is left with kind 4 and the redraw has
    // reason 13.
    r->scroll = ViewScrollBlock{};
    r->scroll.directionOrKind = 4;
    r->scroll.speed = SpeedOf(0);
    ISP_VIEW_RequestRedrawFixed(r, 13, nullptr, 0);
    return 0;
}

// ---- Scale, mode, tilt ---------------------------------------------------------------------------

int ISP_VIEW_SetScaleIndex(uint32_t view, int32_t index, int32_t animated) {
    ViewLock lock;
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    if (!r || index < 0 || index >= ViewProp_GetScaleCount()) return -1;
    // Indexes below 24 are accepted only when the map has data for that scale at the present
    // centre. ISP_VIEW_GetCenter fails for a view that is not created, so such a view is refused
    // here too; from 24 on, neither check applies.
    if (index < 24) {
        IS_ViewPoint c{};
        if (ISP_VIEW_GetCenter(view, &c) != 0 ||
            IS_View_HasData(c.x, c.y, ViewProp_ScaleValueAt(index), ViewProp_ScaleZoomAt(index)) != 1)
            return -1;
    }
    return animated ? ISP_VIEW_ScaleStepTo(r, index) : ISP_VIEW_ScaleJumpTo(r, index, 1);
}

int ISP_VIEW_SetModeAndScale(uint32_t view, int32_t mode, int32_t index) {
    ViewLock lock;
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    if (!r) return -1;
    // An index out of range skips only the scale; the mode below is still applied.
    if (index >= 0 && index < ViewProp_GetScaleCount()) ISP_VIEW_ScaleJumpTo(r, index, 0);
    if (mode != ViewProp_GetViewMode((int32_t)view)) ISP_VIEW_ApplyViewMode(r, mode, 1);
    return 0;
}

int32_t ISP_VIEW_GetScaleIndex(uint32_t view) {
    ViewLock lock;
    return ViewProp_GetScaleIndex((int32_t)view);
}

int ISP_VIEW_GetNextScaleIndex(uint8_t current, int32_t direction, int32_t attribute, uint8_t* out) {
    // Turns the store's 1 for found into 0, and any other result into -1.
    return ViewProp_FindNextScaleIndex(current, direction, attribute, out) == 1 ? 0 : -1;
}

int ISP_VIEW_ZoomAnimStart(uint32_t view, uint32_t out) {
    ViewLock lock;
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    if (!r) return -1;
    int rc = 0;
    // The running mark keeps a second start from reaching the engine; such a call returns 0 and
    // only sets the zoom state again.
    if (!r->engineZoomRunning) {
        rc = IS_View_ZoomAnimStart(r->engineView, out ? 2 : 1);
        r->engineZoomRunning = 1;
    }
    r->zoomState = 2;
    return rc;
}

int ISP_VIEW_ZoomAnimStop(uint32_t view) {
    ViewLock lock;
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    if (!r) return -1;
    int rc = 0;
    // The stop reaches the engine only after a start, while the zoom state goes back to 0 in
    // either case.
    if (r->engineZoomRunning) {
        rc = IS_View_ZoomAnimStop(r->engineView);
        r->engineZoomRunning = 0;
    }
    r->zoomState = 0;
    return rc;
}

int32_t ISP_VIEW_GetViewMode(uint32_t view) {
    ViewLock lock;
    return ISP_VIEW_FindRecord(view) ? ViewProp_GetViewMode((int32_t)view) : 0;
}

// Takes no lock, so callers hold the ViewLock. With redraw 0 the mode is stored and pushed, and
// the caller has to request the redraw.
int ISP_VIEW_ApplyViewMode(ViewRecord* r, int32_t mode, int32_t redraw) {
    if (!r) return -1;
    const int32_t view = (int32_t)r->viewId;
    ViewProp_SetViewMode(view, mode);
    uint8_t flags[2] = {};   // 3D switched, changed
    // Must follow ViewProp_SetViewMode, since the flags describe the change it has just made.
    ViewProp_GetModeChangeFlags(view, flags);
    if (flags[1]) ISP_VIEW_SyncVehicleOffset(r);
    if (!(r->state & VIEW_ST_CREATED)) return 0;
    // Position and display property are pushed only when the mode change touches them; the view
    // state is pushed each time.
    if (flags[1]) ISP_VIEW_PushPosition(r, 0);
    if (flags[0]) ISP_VIEW_PushDisplayProperty(r, 1);
    ISP_VIEW_PushViewState(r);
    if (redraw) ISP_VIEW_RequestRedrawFixed(r, 7, nullptr, 1);
    return 0;
}

int ISP_VIEW_SetViewMode(uint32_t view, int32_t mode) {
    ViewLock lock;
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    if (r && mode != ViewProp_GetViewMode((int32_t)view)) ISP_VIEW_ApplyViewMode(r, mode, 1);
    return 0;
}

uint16_t ISP_VIEW_GetTiltAngle(uint32_t view) {
    ViewLock lock;
    return ViewProp_GetTilt((int32_t)view);
}

int ISP_VIEW_SetTiltAngle(uint32_t view, uint16_t tilt) {
    ViewLock lock;
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    if (!r) return -1;
    // Read before the new tilt is stored, so that the last step saves the properties only on a
    // real change. The push and the redraw happen even when the tilt is the same.
    const uint16_t old = ViewProp_GetTilt((int32_t)view);
    ViewProp_SetTilt((int32_t)view, tilt);
    if (r->state & VIEW_ST_CREATED) {
        ISP_VIEW_PushViewState(r);
        ISP_VIEW_RequestRedrawFixed(r, 7, nullptr, 1);
    }
    if (old != tilt) ViewProp_Save((int32_t)view);
    return 0;
}

int ISP_VIEW_GetScaleRatio(int32_t a, int32_t b, double* out) {
    const uint32_t va = ViewProp_ScaleValueAt(a), vb = ViewProp_ScaleValueAt(b);
    // The divisor is checked because a scale value of 0 would make the ratio meaningless. Scale
    // values 200 and 50 give 4.0.
    if (!out || vb == 0) return -1;
    *out = (double)va / (double)vb;
    return 0;
}

int ISP_VIEW_HasDataAtScale(int32_t x, int32_t y, int32_t index) {
    return IS_View_HasData(x, y, ViewProp_ScaleValueAt(index), ViewProp_ScaleZoomAt(index));
}

int ISP_VIEW_SetSpecialView(uint32_t view, const uint8_t* block84) {
    if (!block84) return -1;
    ViewSpecialView block;
    // The bytes are copied into a typed local, so the caller's buffer needs no special alignment.
    std::memcpy(&block, block84, sizeof block);
    ViewLock lock;
    if (!ISP_VIEW_FindRecord(view)) return -1;
    ViewProp_SetSpecialView((int32_t)view, &block);
    if (ViewRecord* r = CreatedRecord(view)) {
        ISP_VIEW_PushViewState(r);
        ISP_VIEW_RequestRedraw(r, 8, nullptr);
    }
    return 0;
}

int ISP_VIEW_GetSpecialView(uint32_t view, uint8_t* block84) {
    if (!block84) return -1;
    ViewLock lock;
    ViewSpecialView block;
    // The caller's buffer is filled only after the store has delivered the block.
    if (ViewProp_GetSpecialView((int32_t)view, &block) != 0) return -1;
    std::memcpy(block84, &block, sizeof block);
    return 0;
}

int ISP_VIEW_Redraw(uint32_t view) {
    ViewLock lock;
    if (ViewRecord* r = CreatedRecord(view)) ISP_VIEW_RequestRedrawFixed(r, 7, nullptr, 1);
    return 0;
}

// ---- Highlights, picks, coordinates ---------------------------------------------------------------

int ISP_VIEW_HighlightRouteItem(uint32_t view, int32_t a, int32_t b, int16_t index, const IS_ViewPoint* point,
                                uint8_t id) {
    ViewLock lock;
    ViewRecord* r = CreatedRecord(view);
    if (!r) return 0;
    r->state |= VIEW_ST_HIGHLIGHT;
    r->highlightId = id;
    // Layout of the item: id at byte 0, index at 6, point at 16, and a and b at 24 and 28. Bytes
    // not filled stay 0, as does the point when none is given.
    uint8_t item[32] = {}, style[8] = {};
    const uint16_t id16 = id;
    std::memcpy(item, &id16, 2);
    std::memcpy(item + 6, &index, 2);
    if (point) std::memcpy(item + 16, point, 8);
    std::memcpy(item + 24, &a, 4);
    std::memcpy(item + 28, &b, 4);
    IS_View_Highlight(r->engineView, item, style);
    return 0;
}

int ISP_VIEW_HideHighlight(uint32_t view) {
    ViewLock lock;
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    if (!r) return 0;
    // State and id are cleared even for a view that is not created; only the engine call depends
    // on that.
    r->state &= ~VIEW_ST_HIGHLIGHT;
    r->highlightId = 0;
    if (r->state & VIEW_ST_CREATED) IS_View_HideHighlight(r->engineView);
    return 0;
}

int ISP_VIEW_GetHighlightID(uint32_t view, uint16_t* id) {
    ViewLock lock;
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    // For an unknown view the caller's id is left as it was, and the result is 0 either way.
    if (r && id) *id = r->highlightId;
    return 0;
}

// The route item under the highlight: two course values and the link index (the first
// 16 bits of the engine's local block).
static int GetRouteItem(uint32_t view, int32_t* out2, uint16_t* index,
                        int (*get)(uint32_t, int32_t*, uint16_t*)) {
    ViewLock lock;
    ViewRecord* r = CreatedRecord(view);
    if (!r || !out2) return 0;
    // Zeroed first, so the index reads 0 when the engine writes nothing.
    uint16_t local[8] = {};
    get(r->engineView, out2, local);
    if (index) *index = local[0];
    return 0;
}

int ISP_VIEW_GetRouteItemA(uint32_t view, int32_t* out2, uint16_t* index) {
    return GetRouteItem(view, out2, index, IS_View_GetRouteItemA);
}

int ISP_VIEW_GetRouteItemB(uint32_t view, int32_t* out2, uint16_t* index) {
    return GetRouteItem(view, out2, index, IS_View_GetRouteItemB);
}

// First step of a pick: ISP_VIEW_GetPickedObjects then fetches the results and ISP_VIEW_EndPick
// closes it.
int ISP_VIEW_PickObjects(uint32_t view, const IS_ViewPoint* point, uint32_t flags) {
    ViewLock lock;
    ViewRecord* r = CreatedRecord(view);
    if (!r || !point) return -1;
    // Translates the caller's flags into the engine's kinds and drops all other bits. Flags 0x22
    // give 2 | 1 = 3, and 0x400 gives 0x80000.
    uint32_t kinds = (flags & 0x2) ? 2 : 0;
    if (flags & 0x20) kinds |= 1;
    if (flags & 0x400) kinds |= 0x80000;
    if (flags & 0x800) kinds |= 0x200000;
    int32_t block[8] = {};
    block[6] = point->x, block[7] = point->y;
    const int rc = IS_View_PickStart(r->engineView, block, kinds);
    if (rc != 0) SF_ASSERT_FAIL();
    return rc;
}

// Copies the engine's picks field by field, depending on their kind. The output needs room for
// IS_VIEW_MAX_PICKS entries, as the engine may be asked for that many.
int ISP_VIEW_GetPickedObjects(uint32_t view, int32_t* count, PickedObject* out) {
    ViewLock lock;
    ViewRecord* r = CreatedRecord(view);
    if (!r || !count || !out) return -1;
    const int rc = IS_View_PickGet(r->engineView, IS_VIEW_MAX_PICKS, count, s_pickBuffer);
    // The result code is part of the loop condition, so the count is not used after a failure.
    for (int32_t i = 0; rc == 0 && i < *count; ++i) {
        const IS_ViewPickItem& it = s_pickBuffer[i];
        PickedObject& o = out[i];
        // Cleared for each object, so fields its kind does not fill read as 0.
        std::memset(&o, 0, sizeof o);
        o.kind = it.kind;
        switch (it.kind) {
            case 1:
                o.id = it.id;
                std::memcpy(o.data8, it.data8, 4);
                break;
            case 2: o.id = it.id; break;
            case 0x80000:
                o.id = it.id;
                std::memcpy(o.data8, it.data8, 8);
                std::memcpy(o.data64, it.data64, 64);
                std::memcpy(o.data256, it.data256, 256);
                break;
            case 0x200000:
                // The engine's kind 0x200000 is told to the caller as 0x20000.
                o.kind = 0x20000;
                o.id = it.id;
                break;
            default: SF_ASSERT_FAIL(); break;
        }
    }
    return rc;
}

int ISP_VIEW_EndPick(uint32_t view) {
    ViewLock lock;
    ViewRecord* r = CreatedRecord(view);
    return r ? IS_View_PickEnd(r->engineView) : -1;
}

int ISP_VIEW_ScreenToMap(uint32_t view, int32_t x, int32_t y, int32_t* mx, int32_t* my) {
    ViewLock lock;
    ViewRecord* r = CreatedRecord(view);
    IS_ViewPoint p{};
    // Any failure leaves mx and my untouched, unlike ISP_VIEW_MapToScreen, which sets its outputs
    // to 0.
    if (!r || !mx || !my || IS_View_ScreenToMap(r->engineView, x, y, &p) != 0) return -1;
    *mx = p.x, *my = p.y;
    return 0;
}

int ISP_VIEW_MapToScreen(uint32_t view, int32_t x, int32_t y, int32_t* sx, int32_t* sy) {
    ViewLock lock;
    ViewRecord* r = CreatedRecord(view);
    // The output pointers are checked before anything else, because the failure path below writes
    // through them.
    if (!sx || !sy) return -1;
    const IS_ViewPoint p{x, y};
    IS_ViewPoint s{};
    if (!r || IS_View_MapToScreen(r->engineView, &p, &s) != 0) {
        *sx = *sy = 0;
        return -1;
    }
    *sx = s.x, *sy = s.y;
    return 0;
}
