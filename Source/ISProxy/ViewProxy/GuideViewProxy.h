// Guide-view overlays: the junction pictures of the points ahead on the route. The
// guidance engine announces each point (UG_NotifyMVGuideInfo) and reports progress;
// up to 16 points are kept, their roads fetched from the road data service, the
// picture of the nearest one prepared by the map-view engine, drawn into the
// guidance sub-view and redrawn as the vehicle approaches. Model event 347 asks the
// interface to show the sub-view, 348 to hide it. A smaller guide-display list
// switches an engine guide display at fixed distances before announced positions.
// Everything runs under "ViewProxySema".
#pragma once

#include <cstdint>

#include "platform/engines/RoadDataService.h"
#include "platform/engines/UG.h"

// ---- Guidance-engine callbacks (handlers 26, 28, 29), on the engine's threads --------------
int32_t GVP_OnProgressNotice(CourseID course, int32_t routePosition, const uint32_t* positionA,
                             const uint32_t* positionB, int16_t value);
int32_t GVP_OnDisplayNotice(const UG_GuideDisplayItem* item);
int32_t UG_NotifyMVGuideInfo(const UG_MVGuideInfo* info);

// ---- From the view notification handler ----------------------------------------------------
void ViewGuideDataCHG(void);      // the engine reports changed guide data (status bit 0x8000)
void GVP_OnRedrawComplete(void);  // the sub-view has drawn the picture

// ---- From the interface ----------------------------------------------------------------------
int GVP_IsGuideViewReady(void);   // 0 when point 0 is announced and not withdrawn, else -1
int GVP_ShowGuideLayer(void);     // 0 when it acted, else -1
int GVP_HideGuideLayer(void);

// ---- For the view proxy ----------------------------------------------------------------------
int GVP_IsGuidePictureShown(void);   // 1 / 0

// ---- Road data service ------------------------------------------------------------------------
// A road record of the road data service (92 bytes; the overlays read fields by offset).
struct RoadDataRecord {
    uint8_t bytes[92];
};

// ---- Reading aids for tests and diagnosis ---------------------------------------------------
struct GVP_PointView {
    uint32_t pointId;
    uint32_t sequenceA;
    uint32_t type;
    int32_t prepareDistance;
    int32_t displayDistance;
    int32_t showDistance;
    int32_t remaining;
    int32_t lastRedraw;   // remaining distance at the last picture redraw
    uint8_t dataRequested, dataReady, shown, drawn, announced, onScreen, toDelete, withdrawn, released,
        positionLost, continues, roadsDone;
    char name[128];
};
int32_t GVP_GetPointCount(void);
int GVP_GetPoint(int32_t index, GVP_PointView* out);   // 0, or -1 outside the table
// Empties both tables (tests only: the running system never clears them as a whole).
void GVP_Test_Reset(void);
