// View interface: the map-view operations that the interface calls on the UI thread.
// Nearly all of them are doors to one view-proxy worker or to the guide-view
// overlays; the course-fitting and route-point operations combine the route
// proxy's route details with the view workers. No lock of their own: the workers
// take "ViewProxySema".
#pragma once

#include <cstdint>

#include "Source/ISProxy/ViewProxy/ViewProxy.h"
#include "platform/engines/IS_View.h"
#include "platform/edbs/EDBS_Records.h"

// Declares the calls by which the interface drives numbered map views, from creation and layout
// through position, scale, scrolling, picking and marks to day/night colours and course fitting. A
// call about one view takes its number first, while calls without that number, such as the
// guide-view and mark ones, leave the caller no choice of view. Results come back through pointers
// or, for a few getters, as the return value itself. Since locking happens inside the workers, two
// calls in a row are two separate steps, and another thread may change the view between a read and
// the write that follows. Surfaces pass only as pointers, so the forward declaration is enough
// here.
struct GFX_Surface;

// rect4: x, y, width, height (pixels); bounds4: west x, south y, east x, north y.

// ---- Lifecycle and layout ---------------------------------------------------------------
int PIF_VIEW_CreateView(uint32_t view, GFX_Surface* surface);
int PIF_VIEW_DeleteView(uint32_t view);
int PIF_VIEW_PauseView(uint32_t view);
int PIF_VIEW_ResumeView(uint32_t view);
int PIF_VIEW_SetScreenMode(uint32_t mode);
// The four values are unsigned 16-bit pixels with a size, not a second corner: {100, 50, 800, 480}
// covers x 100 to 899 and y 50 to 529. A negative origin cannot be expressed, as -1 would arrive
// as 65535.
int PIF_VIEW_SetViewRect(uint32_t view, const uint16_t* rect4);
int PIF_VIEW_SetSubViewRect(uint32_t view, const uint16_t* rect4);
// Takes signed coordinates, unlike the rectangles above, and no size.
int PIF_VIEW_MoveViewWindow(uint32_t view, int32_t x, int32_t y);
GFX_Surface* PIF_VIEW_GetSurface(uint32_t view);
// Goes the opposite way to PIF_VIEW_GetSurface. The return value is the view number, not a status.
uint32_t PIF_VIEW_GetViewOfSurface(GFX_Surface* surface);
int PIF_VIEW_InitGuideSubView(uint32_t view, const uint16_t* rect4);
int PIF_VIEW_IsGuideViewReady(void);
int PIF_VIEW_ShowGuideView(void);
int PIF_VIEW_HideGuideView(void);
int PIF_VIEW_Redraw(uint32_t view);

// ---- Position, direction and scale ------------------------------------------------------
int PIF_VIEW_ResetToCarPosition(uint32_t view, uint32_t word);
int PIF_VIEW_SetCenterPoint(uint32_t view, const IS_ViewPoint* point);
int PIF_VIEW_MoveToPoint(uint32_t view, const IS_ViewPoint* point);
int PIF_VIEW_TurnToDirection(uint32_t view, uint16_t direction);
// The amount is unsigned, so the way to turn has to come from sense; a negative amount would wrap
// to a large positive one.
int PIF_VIEW_RotateStep(uint32_t view, uint32_t sense, uint16_t amount);
// Returns the angle itself, so zero here is an angle and must not be read as the status that
// PIF_VIEW_SetRotation returns.
int16_t PIF_VIEW_GetRotation(uint32_t view);
int PIF_VIEW_SetRotation(uint32_t view, int16_t angle);
int PIF_VIEW_GetCenter(uint32_t view, IS_ViewPoint* point);
int PIF_VIEW_GetDirection(uint32_t view, int16_t* direction);
// The compiler does not check the size of an array passed as a pointer; the number in the
// parameter name is the only hint of the room needed. The same holds for block84, name54, info24,
// day3 and night3 below.
int PIF_VIEW_GetDirectionInfo(uint32_t view, uint8_t* record44);
int PIF_VIEW_ScreenToMap(uint32_t view, int32_t x, int32_t y, int32_t* mx, int32_t* my);
int PIF_VIEW_MapToScreen(uint32_t view, int32_t x, int32_t y, int32_t* sx, int32_t* sy);
int PIF_VIEW_HasDataAtScale(int32_t x, int32_t y, int32_t index);
int32_t PIF_VIEW_GetViewMode(uint32_t view);
int PIF_VIEW_SetViewMode(uint32_t view, int32_t mode);
uint16_t PIF_VIEW_GetTiltAngle(uint32_t view);
int PIF_VIEW_SetTiltAngle(uint32_t view, uint16_t tilt);
int32_t PIF_VIEW_GetScaleIndex(uint32_t view);
int PIF_VIEW_SetScaleIndex(uint32_t view, int32_t index);   // never animated
// Passes mode and scale in one call, so the caller need not make two calls with a gap between them
// in which the view has the new mode but still the old scale.
int PIF_VIEW_SetModeAndScale(uint32_t view, int32_t mode, int32_t index);
// The index is 8 bits wide here but 32 bits in PIF_VIEW_SetScaleIndex, so a value past 255 is cut
// silently: 256 arrives as 0. The neighbour comes back through out, leaving the return value for
// the status.
int PIF_VIEW_GetNextScaleIndex(uint8_t index, int32_t direction, int32_t attribute, uint8_t* out);
int PIF_VIEW_GetScaleRatio(int32_t a, int32_t b, double* out);
// Despite its name, out is an input that picks the zoom direction, not a result pointer.
int PIF_VIEW_ZoomAnimStart(uint32_t view, uint32_t out);   // out 0: zoom in, otherwise out
int PIF_VIEW_ZoomAnimStop(uint32_t view);
// The two corners are map points, while rect4 is the pixel area they are to be fitted into. The
// two indexes carry the caller's scale limits; PIF_VIEW_FitRectCourseScale has no such parameters.
int PIF_VIEW_FitRect(uint32_t view, const IS_ViewPoint* c1, const IS_ViewPoint* c2, const uint16_t* rect4,
                     uint8_t minIndex, uint8_t maxIndex);
int PIF_VIEW_FitRectCourseScale(uint32_t view, const IS_ViewPoint* c1, const IS_ViewPoint* c2,
                                const uint16_t* rect4);
int PIF_VIEW_SetSpecialView(uint32_t view, const uint8_t* block84);
int PIF_VIEW_GetSpecialView(uint32_t view, uint8_t* block84);

// ---- Moving the map ---------------------------------------------------------------------
int PIF_VIEW_ScrollStart(uint32_t view, const IS_ViewPoint* offset, uint16_t speedId, uint32_t noDirection);
int PIF_VIEW_ScrollStop(uint32_t view);
int PIF_VIEW_IsScrolling(void);
// The drag calls return nothing, so a caller cannot learn from them whether a step was accepted.
void PIF_VIEW_DragStart(uint32_t view, int32_t x, int32_t y);
void PIF_VIEW_DragMove(uint32_t view, int32_t x, int32_t y);
void PIF_VIEW_DragPause(uint32_t view, int32_t x, int32_t y);
void PIF_VIEW_DragEnd(uint32_t view);
int PIF_VIEW_StartRouteScroll(uint32_t view, int8_t speedId, uint8_t mode, uint32_t value);
int PIF_VIEW_StopRouteScroll(uint32_t view);

// ---- Highlights, picks and route items --------------------------------------------------
int PIF_VIEW_ShowRoutePoint(uint32_t view, int32_t ref, uint32_t alternate, uint32_t which);
int PIF_VIEW_ShowRouteLink(uint32_t view, int32_t ref, uint32_t link, uint32_t alternate, uint32_t which);
int PIF_VIEW_HideHighlight(uint32_t view);
int PIF_VIEW_GetHighlightID(uint32_t view, uint16_t* id);
int PIF_VIEW_GetRouteValuesA(uint32_t view, int32_t* out1, int32_t* out2);
int PIF_VIEW_GetRouteValuesB(uint32_t view, int32_t* out1, int32_t* out2);
int PIF_VIEW_PickObjects(uint32_t view, const IS_ViewPoint* point, uint32_t flags);
// No capacity is passed besides count, so the caller must provide an array with room for the
// objects written to it.
int PIF_VIEW_GetPickedObjects(uint32_t view, int32_t* count, PickedObject* out);
int PIF_VIEW_EndPick(uint32_t view);

// ---- Display, marks and overlays --------------------------------------------------------
int PIF_VIEW_SetDispFlags(uint32_t view, uint32_t mask, uint32_t on);
int PIF_VIEW_CheckDispFlags(uint32_t view, uint32_t mask);
int PIF_VIEW_SetDispFlag512(uint32_t view, uint32_t on);
int PIF_VIEW_CheckDispFlag512(uint32_t view);
int PIF_VIEW_StoreDispFlag1024(uint32_t view, uint32_t on);
int PIF_VIEW_CheckDispFlag1024(uint32_t view);
int PIF_VIEW_ApplySettings(uint32_t view, const uint8_t* block);
int PIF_VIEW_RestoreDefaults(uint32_t view);
int PIF_VIEW_GetPOIMarkMask(uint32_t view, uint32_t* mask);
int PIF_VIEW_SetPOIMarkMask(uint32_t view, uint32_t mask);
int PIF_VIEW_SetMarkItem(uint32_t mask, const int32_t* data, uint32_t extra);
int PIF_VIEW_ClearMarkItem(uint32_t mask, uint32_t extra);
int PIF_VIEW_SetMarkItem2(const int32_t* data, uint32_t extra1, uint32_t extra2);
int PIF_VIEW_ClearMarkItem2(void);
int PIF_VIEW_SetMarkItem64(const int32_t* data);   // data: x, y
int PIF_VIEW_ClearMarkItem64(void);
int PIF_VIEW_SetMarkItem10000(const void* list);
int PIF_VIEW_ClearMarkItem10000(void);
int PIF_VIEW_SetMarkItem20000(const void* list);
int PIF_VIEW_ClearMarkItem20000(void);
// The single count is the only length given for both points and flags.
int PIF_VIEW_SetMarkPoints(int32_t count, const ViewMarkPoint* points, const uint32_t* flags);
int PIF_VIEW_ClearMarkPoints(void);
int PIF_VIEW_ResetGuideInfo(void);
int PIF_VIEW_SetResultIcons(uint32_t view, const IS_ViewIconList* list);
int PIF_VIEW_ClearResultIcons(uint32_t view);
// Word 4 is the highest one named, so item must hold at least five 32-bit words, 20 bytes.
int PIF_VIEW_SetResultIcon(uint32_t view, const int32_t* item);   // words 1, 2: x, y; word 4: icon
int PIF_VIEW_ShowAreaRect(const int32_t* rect4);
int PIF_VIEW_HideAreaRect(void);
int PIF_VIEW_ShowItems(const void* data, const uint32_t* list);
int PIF_VIEW_HideItems(void);
int PIF_VIEW_SetLayerSwitch(uint32_t on);
int PIF_VIEW_SetEngineSwitch(uint32_t view, uint32_t value);
int PIF_VIEW_SetEngineOption(uint32_t view, uint32_t on);
int PIF_VIEW_Probe(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
int PIF_VIEW_GetRoadNameAtPoint(uint32_t view, const IS_ViewPoint* point, uint16_t roadKind, uint8_t* name54,
                                uint8_t* info24, int8_t useScale);
int PIF_VIEW_QueryAround(uint32_t view, const IS_ViewPoint* point, uint32_t radius, uint32_t kind, uint32_t a,
                         uint32_t b, uint32_t flag);

// ---- Day and night ----------------------------------------------------------------------
int PIF_VIEW_SetDayNightMode(uint32_t view, uint32_t mode);
int PIF_VIEW_GetDayNightMode(uint32_t view, uint32_t* mode);
int PIF_VIEW_SetColorScheme(uint32_t view, uint32_t scheme);
int PIF_VIEW_GetColorScheme(uint32_t view, uint32_t* scheme);
int PIF_VIEW_SetColorOverride(uint32_t view, uint32_t flag, uint32_t scheme);
int PIF_VIEW_SetDayNightTimes(uint32_t view, const uint8_t* day3, const uint8_t* night3);
int PIF_VIEW_GetDayNightTimes(uint32_t view, uint8_t* day3, uint8_t* night3);
int PIF_VIEW_ApplyAutoDayNight(void);
int PIF_VIEW_SetSharedOption(uint32_t word);
int PIF_VIEW_GetSharedOption(uint32_t* a, uint32_t* b);

// ---- Course fitting ---------------------------------------------------------------------
int PIF_VIEW_FitCourse(uint32_t view, const uint16_t* outer4, const uint16_t* inner4);
int PIF_VIEW_FitCourseShape(uint32_t view, int32_t course, const uint16_t* outer4, const uint16_t* inner4);
int PIF_VIEW_FitCourseSection(uint32_t view, int32_t a, uint32_t b, const uint16_t* outer4,
                              const uint16_t* inner4, uint32_t variant);
// The bounds are not const, unlike the rectangles, so a caller that needs its original values
// should pass a copy.
int PIF_VIEW_FitRectChecked(uint32_t view, const uint16_t* outer4, const uint16_t* inner4, int32_t* bounds4);

// ---- Without a role of their own ----------------------------------------------------------
int PIF_VIEW_ReservedA(void);
int PIF_VIEW_ReservedB(void);
int PIF_VIEW_ReservedC(void);
int PIF_VIEW_ReservedD(void);
int PIF_VIEW_ForwardA(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
int PIF_VIEW_ForwardB(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
int PIF_VIEW_ForwardC(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

// ---- Steps shared by the operations above -------------------------------------------------
// Widens bounds4 so that, once the outer rectangle is fitted, the bounds as passed fill the inner one.
int SF_VIEW_ExtendBounds(uint32_t view, const uint16_t* outer4, const uint16_t* inner4, int32_t* bounds4);
// out = count - index - 1 of the course's links; -1 (out 0) when the index is not below the count.
int SF_VIEW_ReverseLinkIndex(const EDBS_ResultPair* course, uint32_t index, int32_t flag, uint32_t* out);
