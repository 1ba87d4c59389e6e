// Scale table, view state and display properties of the view property store: scale
// steps and course fits over the pre-configured scale table, the flags that say which
// display properties a scale change made stale, the view-state block and the display
// property blocks handed to the map-view engine. Nothing here calls the engine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Source/ISProxy/ViewProxy/ViewPreConfig.h"
#include "platform/engines/IS_ViewRecords.h"   // ViewStateBlock

enum {
    VIEW_CHANGE_FLAG_COUNT = 7,   // properties 1, 4, 8, 16, 32, the marks, property 128
    VIEW_DISP_BLOCK_SIZE = 56,    // room a display-property block must have
};

// ---- Scale table -------------------------------------------------------------------------
int32_t ViewProp_GetScaleCount(void);
uint32_t ViewProp_ScaleValueAt(int32_t index);   // beyond the count: the last entry; empty: 0
uint32_t ViewProp_ScaleZoomAt(int32_t index);
int16_t ViewProp_GetCourseScaleFirst(void);
int16_t ViewProp_GetCourseScaleLast(void);
// attribute 0 steps over Normal entries, other over FreeZoom ones; direction nonzero
// toward larger indexes. 1 found (index in *out), 0 none.
int ViewProp_FindNextScaleIndex(uint8_t current, int32_t direction, int32_t attribute, uint8_t* out);
int ViewProp_NextScaleWithMask(uint8_t current, uint32_t mask, uint8_t* out);
int ViewProp_PrevScaleWithMask(uint8_t current, uint32_t mask, uint8_t* out);
uint32_t ViewProp_CourseScaleValueFor(uint32_t size);
uint8_t ViewProp_CourseScaleIndexFor(uint32_t size);

// ---- Change flags -----------------------------------------------------------------------------
void ViewProp_SetAllChangeFlags(int32_t view);   // all seven 1
void ViewProp_NoteScaleChange(int32_t view, uint32_t oldValue, uint32_t newValue);
int ViewProp_GetChangeFlags(int32_t view, uint8_t* out7);

// ---- Blocks for the engine ----------------------------------------------------------------------
void ViewProp_GetViewState(int32_t view, ViewStateBlock* block);
// Each writes its part of a display-property block of VIEW_DISP_BLOCK_SIZE bytes.
void ViewProp_BuildProperty1(int32_t view, uint8_t* block);
void ViewProp_BuildProperty2(int32_t view, uint8_t* block);
void ViewProp_BuildProperty4(int32_t view, uint8_t* block);
void ViewProp_BuildProperty8(int32_t view, uint8_t* block);
void ViewProp_BuildProperty16(int32_t view, uint8_t* block);
void ViewProp_BuildProperty32(int32_t view, uint8_t* block);
void ViewProp_BuildProperty128(int32_t view, uint8_t* block);

// ---- Pre-configuration accessors ------------------------------------------------------------------
int ViewProp_GetScrollRange(int32_t* out4);   // left, bottom, right, top
int ViewProp_GetNBRange500(int32_t* out4);
int ViewProp_GetNBRange1000(int32_t* out4);
int ViewProp_GetPOICodeTable(const uint32_t** address, int32_t* count);
int ViewProp_GetParamTag(uint32_t* word);
int ViewProp_GetScrollSpeed(uint16_t id, uint16_t* speed);
uint8_t ViewProp_GetOnRoadScaleLevel(uint32_t roadKind);
uint8_t ViewProp_GetAtCrossScaleLevel(uint32_t roadKind);
