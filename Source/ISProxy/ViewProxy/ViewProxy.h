// View proxy: the service layer's single door to the map-view engine. Three views (0 main map,
// 1 assistant map, 2 guidance sub-view) behind the recursive lock "ViewProxySema"; lifecycle,
// views, the redraw step, property pushes, scale changes and the engine's notifications, and
// the navigation (ViewNavi.cpp) and display (ViewDisplay.cpp) workers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Source/ISProxy/ViewProxy/ViewMark.h"
#include "Source/ISProxy/ViewProxy/ViewProperty.h"
#include "platform/engines/IS_View.h"

// Gives callers view numbers 0 to 2 and keeps the engine's numbers 1 to 3 inside the record that
// joins the two. Functions with a view number are meant for outside callers, while those with a
// record pointer are steps shared by the workers and expect a record from FindRecord. The blocks
// have fixed layouts, checked at compile time where their size matters, because several are passed
// as plain byte or void pointers. Lifecycle calls answer 1 or 2, whereas the view, push and scale
// functions answer with 0 or -1, so the two sorts of result must not be tested alike.
struct GFX_Surface;

// Lifecycle results: 1 success, 2 failure.
enum { ISP_VIEW_OK = 1, ISP_VIEW_FAILED = 2 };

// State bits of a view record.
enum : uint32_t {
    // Set by CreateView after the engine accepted the surface and cleared by DeleteView. Scale
    // changes test it before they call the engine.
    VIEW_ST_CREATED = 0x1,
    VIEW_ST_FOLLOWING = 0x2,
    VIEW_ST_POINT = 0x4,
    // HandleNotify clears it when a highlighted view comes to rest, and stops the graphics motion
    // at the same time.
    VIEW_ST_MOVING = 0x8,
    VIEW_ST_PAUSED = 0x10,
    // While set, HandleNotify records the item id from the engine status and reports it with event
    // 336.
    VIEW_ST_HIGHLIGHT = 0x20,
};

struct ViewScrollBlock {
    uint8_t mode;
    // Explicit filler, so the 32-bit fields start at offset 4 and no hidden padding arises.
    uint8_t spare[3];
    uint32_t speed;
    uint32_t directionOrKind;
    uint32_t value;
    int32_t offsetX;
    int32_t offsetY;
};
// One byte, three spare bytes and five words: 4 + 5 * 4 = 24.
static_assert(sizeof(ViewScrollBlock) == 24, "scroll block");

// Lives in a static array with one element per view, so a pointer to it stays valid after
// DeleteView; test the created bit, not the pointer. Read and change it under the lock.
struct ViewRecord {
    // Equals the record's place in the array. It is set by Initialize and outlives DeleteView.
    uint32_t viewId;
    GFX_Surface* surface;        // the surface the view draws into; null when none
    // Assigned from the view number at creation, for example 2 for view 1. FindRecordByEngineView
    // depends on the 0 of detached views never matching.
    uint32_t engineView;         // 1..3 while attached, 0 otherwise
    // Reason of the latest redraw request. The value 13 keeps HandleNotify from firing event 334
    // when the motion starts or stops.
    uint8_t lastReason;
    // 0 after creation and 1 after the first redraw request or scale change. RequestRedraw hands
    // the value it finds to the engine.
    uint32_t redrawFlag;
    // Every redraw request sets this back to 0, so a value put here lasts until the next redraw at
    // most.
    uint32_t flagLock;
    uint32_t state;
    // Status bit 0x20 as last seen, kept as 0 or 1. HandleNotify needs the old value to notice a
    // start or a stop.
    uint32_t engineMoving;
    ViewScrollBlock scroll;
    uint16_t zoomState;          // 0 idle, 1 stepping to the target, 2 engine zoom by the interface
    // Has a meaning just in zoomState 1; ending the zoom does not clear it.
    uint8_t targetIndex;
    // 1 from the start of the stepped zoom to its stop. It keeps the engine from being stopped
    // twice, and is also set for a view without a surface, where no engine zoom was started.
    uint8_t engineZoomRunning;
    // Set while a junction picture waits for its redraw. HandleNotify clears it once and then
    // informs the overlays.
    uint32_t guideRedrawPending;
    // The engine's drawn counter must exceed this value: with 7 stored, a status of 7 is still the
    // old picture and 8 completes the new one.
    uint32_t guideRedrawCounter;
    // Stored from the engine status just before event 336 is fired with it, so a reader of the
    // event finds the same id here.
    uint16_t highlightId;
    uint32_t resultIconsShown;
};

struct PickedObject {
    uint32_t kind;
    uint32_t id;
    uint8_t data8[8];
    uint8_t data64[64];
    uint8_t data256[256];
};
// Two words and three byte arrays: 8 + 8 + 64 + 256 = 336, without padding.
static_assert(sizeof(PickedObject) == 336, "picked object");

// ---- Lifecycle (service director) ----------------------------------------------------------
int ISP_VIEW_Initialize(uint32_t mode);
// Call after Initialize, which prepares the records and the engine parameters; this one loads the
// saved properties and opens the notification path.
int ISP_VIEW_Start(void);
int ISP_VIEW_OnSysStart(void);
int ISP_VIEW_OnSysStop(void);
// Deletes the views itself, so callers need not do so first. The lock stays in place until
// UnInitialize.
int ISP_VIEW_Stop(void);
int ISP_VIEW_UnInitialize(void);

// Returns -1 for a null surface, a surface held by another view, a view already created or a
// number above 2.
int ISP_VIEW_CreateView(uint32_t view, GFX_Surface* surface);
// Returns -1 when the view was not created, otherwise the engine's answer to the detach. The
// record is cleared whatever that answer is.
int ISP_VIEW_DeleteView(uint32_t view);

// ---- Shared machinery ---------------------------------------------------------------------
void ISP_VIEW_SemaLock(void);
// Releases one level of the recursive lock, so each call must match one SemaLock.
void ISP_VIEW_SemaUnlock(void);
// Null for a number of 3 or more. A record comes back even for a view that is not created.
ViewRecord* ISP_VIEW_FindRecord(uint32_t view);
ViewRecord* ISP_VIEW_FindRecordByEngineView(uint32_t engineView);
int ISP_VIEW_RequestRedraw(ViewRecord* record, uint8_t reason, const void* data);
// The caller chooses the fourth engine argument here, while RequestRedraw takes it from
// redrawFlag.
int ISP_VIEW_RequestRedrawFixed(ViewRecord* record, uint8_t reason, const void* data, uint32_t fourth);
int ISP_VIEW_PushChangedProperties(ViewRecord* record);
// Accepts 1, 2, 4, 8, 16, 32, 128 and 256, one kind per call: these are not combined as a mask, so
// 5 gives -1. The record must not be null.
int ISP_VIEW_PushDisplayProperty(ViewRecord* record, uint32_t kind);
int ISP_VIEW_PushViewState(ViewRecord* record);
int ISP_VIEW_PushPosition(ViewRecord* record, uint32_t flag);
int ISP_VIEW_PushPalette(ViewRecord* record);
int ISP_VIEW_PushMarks(ViewRecord* record);
// Goes straight to the index and leaves a stepped zoom running; ScaleJumpTo ends it first.
int ISP_VIEW_ApplyScaleIndex(ViewRecord* record, int32_t index, int32_t redraw);
// Returns 0 also when the scale is already there or no next index was found, so 0 does not prove a
// change. It returns -1 while the interface runs its own zoom.
int ISP_VIEW_ScaleStepTo(ViewRecord* record, int32_t target);
int ISP_VIEW_ScaleJumpTo(ViewRecord* record, int32_t index, int32_t redraw);

// ---- Notification road --------------------------------------------------------------------
void ISP_VIEW_OnEngineNotify(uint32_t message);
int proxy_VIEW_Notify16(void);
int proxy_VIEW_Notify17(void);
int proxy_VIEW_Notify18(void);
// Takes the engine's number 1 to 3, not the view number; the three handlers above pass it in as
// constants.
void ISP_VIEW_HandleNotify(uint32_t engineView);

// ---- Navigation workers -----------------------------------------------------------------------
int ISP_VIEW_SetScreenMode(uint32_t mode);
int ISP_VIEW_PauseView(uint32_t view);
int ISP_VIEW_ResumeView(uint32_t view);
int ISP_VIEW_SetViewRect(uint32_t view, const uint16_t* rect4);
int ISP_VIEW_ApplyViewRect(uint32_t view, const uint16_t* rect4);
int ISP_VIEW_MoveViewWindow(uint32_t view, int32_t x, int32_t y);
GFX_Surface* ISP_VIEW_GetSurface(uint32_t view);
uint32_t ISP_VIEW_GetViewOfSurface(GFX_Surface* surface);
// Works on a record, so the caller has looked it up and, like the push functions, this takes no
// view number.
int ISP_VIEW_SyncVehicleOffset(ViewRecord* record);
int ISP_VIEW_FollowVehicle(uint32_t view, uint32_t word);
int ISP_VIEW_ResetToCarPosition(uint32_t view, uint32_t word);
int ISP_VIEW_SetCenterPoint(uint32_t view, const IS_ViewPoint* point);
int ISP_VIEW_MoveToPoint(uint32_t view, const IS_ViewPoint* point);
int ISP_VIEW_TurnToDirection(uint32_t view, uint16_t direction);
int ISP_VIEW_RotateStep(uint32_t view, uint32_t sense, uint16_t amount);
int ISP_VIEW_SetRotation(uint32_t view, int16_t angle);
int16_t ISP_VIEW_GetRotation(uint32_t view);
int ISP_VIEW_GetCenter(uint32_t view, IS_ViewPoint* point);
int ISP_VIEW_GetDirection(uint32_t view, int16_t* direction);
int ISP_VIEW_GetDirectionInfo(uint32_t view, uint8_t* record44);
int ISP_VIEW_FitRect(uint32_t view, const IS_ViewPoint* c1, const IS_ViewPoint* c2, const uint16_t* rect4,
                     uint8_t minIndex, uint8_t maxIndex);
int ISP_VIEW_FitRectCourseScale(uint32_t view, const IS_ViewPoint* c1, const IS_ViewPoint* c2, const uint16_t* rect4);
int ISP_VIEW_ScrollStart(uint32_t view, const IS_ViewPoint* offset, uint16_t speedId, uint32_t noDirection);
int ISP_VIEW_ScrollStop(uint32_t view);
int ISP_VIEW_IsScrolling(void);
int ISP_VIEW_DragStart(uint32_t view, int32_t x, int32_t y);
int ISP_VIEW_DragMove(uint32_t view, int32_t x, int32_t y);
int ISP_VIEW_DragPause(uint32_t view, int32_t x, int32_t y);
int ISP_VIEW_DragEnd(uint32_t view);
int ISP_VIEW_StartRouteScroll(uint32_t view, int8_t speedId, uint8_t mode, uint32_t kind, uint32_t value);
int ISP_VIEW_StopRouteScroll(uint32_t view);
int ISP_VIEW_SetScaleIndex(uint32_t view, int32_t index, int32_t animated);
int ISP_VIEW_SetModeAndScale(uint32_t view, int32_t mode, int32_t index);
int32_t ISP_VIEW_GetScaleIndex(uint32_t view);
int ISP_VIEW_GetNextScaleIndex(uint8_t current, int32_t direction, int32_t attribute, uint8_t* out);
int ISP_VIEW_ZoomAnimStart(uint32_t view, uint32_t out);
int ISP_VIEW_ZoomAnimStop(uint32_t view);
int32_t ISP_VIEW_GetViewMode(uint32_t view);
int ISP_VIEW_SetViewMode(uint32_t view, int32_t mode);
int ISP_VIEW_ApplyViewMode(ViewRecord* record, int32_t mode, int32_t redraw);
uint16_t ISP_VIEW_GetTiltAngle(uint32_t view);
int ISP_VIEW_SetTiltAngle(uint32_t view, uint16_t tilt);
int ISP_VIEW_GetScaleRatio(int32_t a, int32_t b, double* out);
int ISP_VIEW_HasDataAtScale(int32_t x, int32_t y, int32_t index);
int ISP_VIEW_Redraw(uint32_t view);
int ISP_VIEW_HighlightRouteItem(uint32_t view, int32_t a, int32_t b, int16_t index, const IS_ViewPoint* point,
                                uint8_t id);
int ISP_VIEW_HideHighlight(uint32_t view);
int ISP_VIEW_GetHighlightID(uint32_t view, uint16_t* id);
int ISP_VIEW_GetRouteItemA(uint32_t view, int32_t* out2, uint16_t* index);
int ISP_VIEW_GetRouteItemB(uint32_t view, int32_t* out2, uint16_t* index);
int ISP_VIEW_PickObjects(uint32_t view, const IS_ViewPoint* point, uint32_t flags);
int ISP_VIEW_GetPickedObjects(uint32_t view, int32_t* count, PickedObject* out);
int ISP_VIEW_EndPick(uint32_t view);
int ISP_VIEW_ScreenToMap(uint32_t view, int32_t x, int32_t y, int32_t* mx, int32_t* my);
int ISP_VIEW_MapToScreen(uint32_t view, int32_t x, int32_t y, int32_t* sx, int32_t* sy);
int ISP_VIEW_SetSubViewRect(uint32_t view, const uint16_t* rect4);
int ISP_VIEW_ApplySubViewRect(uint32_t view, const uint16_t* rect4);
int ISP_VIEW_InitGuideSubView(uint32_t view, const uint16_t* rect4);
uint32_t ISP_VIEW_GetGuideSubView(void);
// The 84-byte special view block (ViewSpecialView).
int ISP_VIEW_SetSpecialView(uint32_t view, const uint8_t* block84);
int ISP_VIEW_GetSpecialView(uint32_t view, uint8_t* block84);

// ---- Display workers ------------------------------------------------------------------------

// Settings block of ISP_VIEW_ApplySettings: view mode, scale index (low byte), then the
// states of display flags and the POI-mark mask.
struct ViewSettingsBlock {
    uint16_t viewMode;
    uint16_t scaleIndex;
    // The number in a spare's name is its byte offset; the number in a flag's name is not. This
    // one at 4 puts flag20 at 8, and removing a spare would shift all later fields.
    uint32_t spare4;
    uint32_t flag20;      // 8
    uint32_t flag200;     // 12
    uint32_t flag8;       // 16
    uint32_t flag10;      // 20
    uint32_t flag1;       // 24
    uint32_t spare28;
    uint32_t flag400;     // 32
    uint32_t spare36;
    uint32_t flag40;      // 40
    uint32_t spare44;
    uint32_t poiMarkMask; // 48
};
// ApplySettings receives the block as bytes, so the compiler cannot notice a changed layout there;
// this check does. Two 16-bit fields and twelve words make 52, with the mask last at 48.
static_assert(sizeof(ViewSettingsBlock) == 52 && offsetof(ViewSettingsBlock, poiMarkMask) == 48, "settings block");

// Mark lists of masks 0x10000 (count up to 4, value A only) and 0x20000 (count up to 6).
enum { VIEW_MARK_LIST_ROOM = 6 };
// Both lists share this entry, so valueB takes its place in the 0x10000 list too and the spacing
// stays at 16 bytes.
struct ViewMarkEntry {
    int32_t x;
    int32_t y;
    uint32_t valueA;
    uint32_t valueB;   // mask 0x20000 only
};
struct ViewMarkList {
    // Number of entries in use. The array always has its full six places, whichever of the two
    // lists it is.
    uint32_t count;
    ViewMarkEntry entries[VIEW_MARK_LIST_ROOM];
};
// Entry i lies at 4 + 16 * i, so the sixth starts at 84 and the whole list takes 100 bytes.
static_assert(sizeof(ViewMarkEntry) == 16 && offsetof(ViewMarkList, entries) == 4, "mark list");

int ISP_VIEW_ChangeDispFlags(uint32_t view, uint32_t mask, uint32_t on);
int ISP_VIEW_SetDispFlags(uint32_t view, uint32_t mask, uint32_t on);
int ISP_VIEW_CheckDispFlags(uint32_t view, uint32_t mask);
int ISP_VIEW_GetPOIMarkMask(uint32_t view, uint32_t* mask);
int ISP_VIEW_SetPOIMarkMask(uint32_t view, uint32_t mask);
int ISP_VIEW_SetDispFlag512(uint32_t view, uint32_t on);
int ISP_VIEW_CheckDispFlag512(uint32_t view);
int ISP_VIEW_CheckDispFlag1024(uint32_t view);
int ISP_VIEW_StoreDispFlag1024(uint32_t view, uint32_t on);
int ISP_VIEW_ApplySettings(uint32_t view, const uint8_t* block);   // a ViewSettingsBlock
int ISP_VIEW_RestoreDefaults(uint32_t view);
// data: the mark's position {x, y}; label: the text of a mask 0x2 item, or null.
int ISP_VIEW_StoreMarkItem(ViewRecord* record, uint32_t mask, const int32_t* data, uint32_t extra,
                           const char* label = nullptr);
int ISP_VIEW_SetMarkItem(uint32_t mask, const int32_t* data, uint32_t extra);
int ISP_VIEW_ClearMarkItem(uint32_t mask, uint32_t extra);
int ISP_VIEW_SetMarkItem64(const int32_t* data);
int ISP_VIEW_SetMarkItem64(int32_t x, int32_t y);   // the same with the position as two words
int ISP_VIEW_ClearMarkItem64(void);
// The item at data {x, y} is shown when either extra word is nonzero, else its slot is emptied.
int ISP_VIEW_SetMarkItem2(const int32_t* data, uint32_t extra1, uint32_t extra2);
int ISP_VIEW_ClearMarkItem2(void);
// The void pointer accepts anything, so a caller must make sure it passes a ViewMarkList.
int ISP_VIEW_SetMarkItem10000(const void* list);   // a ViewMarkList
int ISP_VIEW_ClearMarkItem10000(void);
int ISP_VIEW_SetMarkItem20000(const void* list);   // a ViewMarkList
int ISP_VIEW_ClearMarkItem20000(void);
int ISP_VIEW_SetMarkPoints(int32_t count, const ViewMarkPoint* points, const uint32_t* flags);
int ISP_VIEW_ClearMarkPoints(void);
int ISP_VIEW_SetCourse(uint32_t count, const int32_t* ids);
int ISP_VIEW_SetResultIcons(uint32_t view, const IS_ViewIconList* list);
int ISP_VIEW_ClearResultIcons(uint32_t view);
int ISP_VIEW_ResetGuideInfo(void);
int ISP_VIEW_ShowAreaRect(const int32_t* rect4);
int ISP_VIEW_HideAreaRect(void);
int ISP_VIEW_ShowItems(const void* data, const uint32_t* list);
int ISP_VIEW_HideItems(void);
int ISP_VIEW_SetLayerSwitch(uint32_t on);
int ISP_VIEW_SetEngineSwitch(uint32_t view, uint32_t value);
int ISP_VIEW_SetEngineOption(uint32_t view, uint32_t on);
int ISP_VIEW_Probe(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
int ISP_VIEW_SetColorScheme(uint32_t view, uint32_t scheme);
int ISP_VIEW_GetColorScheme(uint32_t view, uint32_t* scheme);
int ISP_VIEW_SetColorOverride(uint32_t view, uint32_t flag, uint32_t scheme);
int ISP_VIEW_GetDayNightTimes(uint32_t view, uint8_t* day3, uint8_t* night3);
int ISP_VIEW_GetSharedOption(uint32_t* a, uint32_t* b);
int ISP_VIEW_QueryAround(uint32_t view, const IS_ViewPoint* point, uint32_t radius, uint32_t kind, uint32_t a,
                         uint32_t b, uint32_t flag);
int ISP_VIEW_ApplyPalette(uint32_t view, uint32_t scheme, uint32_t code);
int ISP_VIEW_DecideDayNight(uint32_t view, uint8_t* scheme, uint8_t* code, int32_t* changed);
int ISP_VIEW_CheckAutoDayNight(void);
int ISP_VIEW_ApplyAutoDayNight(void);
// CreateView calls this with the lock held and the view already marked as created, so it has to
// work inside the lock.
int ISP_VIEW_SetAutoDayNight(uint32_t view, uint32_t on);
int ISP_VIEW_SetDayNightMode(uint32_t view, uint32_t mode);
int ISP_VIEW_GetDayNightMode(uint32_t view, uint32_t* mode);
int ISP_VIEW_SetDayNightTimes(uint32_t view, const uint8_t* day3, const uint8_t* night3);
int ISP_VIEW_SetSharedOption(uint32_t word);
int ISP_VIEW_GetRoadNameAtPoint(uint32_t view, const IS_ViewPoint* point, uint16_t roadKind, uint8_t* name54,
                                uint8_t* info24, int8_t useScale);
