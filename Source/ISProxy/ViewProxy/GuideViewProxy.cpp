// Guide-view overlays (see GuideViewProxy.h).
#include "Source/ISProxy/ViewProxy/GuideViewProxy.h"

#include <cstddef>
#include <cstring>

#include "Source/ISProxy/ViewProxy/ViewProxy.h"
#include "Source/ISProxy/ViewProxy/ViewProxyInternal.h"
#include "Source/Library/SF_Assert.h"
#include "platform/engines/IS_View.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL.h"

namespace {

const char kSource[] = "GuideViewProxy";
void AssertLine(int line) { SF_AssertFail(kSource, line); }

// kMaxPoints and kDisplayItems size the two static tables; the road counts also fix the layout of
// the request and of the road list, so they cannot change alone.
enum { kMaxPoints = 16, kRoadsBehind = 15, kRoadsAhead = 5, kMaxFetchAttempts = 3, kDisplayItems = 16 };

// Goes into the data request as raw bytes, so its 36 bytes and field order are part of that
// layout.
struct GuideRoad {
    // The last four bytes, at offset 20, hold the road id that ShowGuideView passes to the main
    // view.
    uint8_t data24[24];   // record bytes 48..71
    uint16_t value14;
    uint16_t value6;
    uint32_t value72;     // roads ahead only
    uint32_t value76;
};
static_assert(sizeof(GuideRoad) == 36, "guide road");

struct GuideRoadSummary {
    uint16_t value6, value8, value12, value14;
    uint32_t value32;
};
static_assert(sizeof(GuideRoadSummary) == 12, "guide road summary");

// One guide point with everything learned about it. It is cleared with memset and moved by plain
// assignment when the list closes up, so it must stay free of members that own anything.
struct GuidePoint {
    uint32_t type;   // 0 none, 1, 2, 3
    UG_MVGuideInfo info;
    GuideRoad behind[kRoadsBehind];
    GuideRoadSummary behindSummary[kRoadsBehind];
    GuideRoad ahead[kRoadsAhead];
    GuideRoad next;
    GuideRoadSummary aheadSummary[kRoadsAhead];
    uint32_t behindCount, aheadCount;
    // The usual path is prepareReached, dataRequested, dataReady, shown, drawn, announced,
    // onScreen, withdrawn, released. withdrawn means that the hide event was sent or the next
    // point took over; released means that the engine was told to drop the data. toDelete asks for
    // removal, which waits until onScreen is 0.
    uint8_t dataRequested, dataReady, prepareReached, displayReached, shown, drawn, announced, onScreen, toDelete,
        withdrawn, released, positionLost, continues, paired, secondReached, roadsDone, fetchAttempts, nextTaken,
        nextTries;
    // All are distances along the route in the unit of routePosition. remaining counts down to the
    // point and can go negative after it.
    int32_t prepareDistance, displayDistance, showDistance, remaining, lastRedraw;
    uint32_t position[4];
    int16_t value;
    // This record and the three distances after it stay zero unless paired is set.
    UG_MVGuideInfo second;
    int32_t secondPrepare, secondDisplay, secondShow;
};

// The 36-byte data of redraw reasons 20 and 19.
struct GuideViewBlock {
    // The id and sequence are those of the first record even for a paired point, matching the ids
    // in the data request.
    uint32_t pointId;
    uint32_t sequenceA;
    int32_t remaining;
    uint32_t type;
    uint32_t position[4];
    int16_t value;
    uint8_t secondReached;
    uint8_t spare;
};
static_assert(sizeof(GuideViewBlock) == 36, "guide view block");

// Roads pushed to the main view with the picture.
struct GuideRoadList {
    // The counts say how many leading entries of each array are valid; the rest stay zero.
    uint32_t behindCount;
    uint32_t aheadCount;
    uint32_t behind[kRoadsBehind];
    uint32_t ahead[kRoadsAhead];
    uint32_t is3D;
};
static_assert(sizeof(GuideRoadList) == 92, "guide road list");

// The last field written starts at 1268 and takes four bytes, which gives 1272.
enum { kRequestSize = 1272 };

// Slots are reused in any order, so the table is searched by position and not read as a queue.
struct DisplayItem {
    uint32_t used;
    uint32_t shown;
    int32_t position;
    uint32_t type;
};

// Entries 0 to s_count - 1 are in use, and entry 0 is the one the interface sees. The functions
// called from outside hold ViewLock while they touch the state below; the helpers here rely on
// that.
int32_t s_count = 0;
GuidePoint s_points[kMaxPoints];
// Counts progress notices in a row that came without a position, so that only the first of them
// acts.
uint32_t s_noPosition = 0;

int32_t s_displayCount = 0;
DisplayItem s_display[kDisplayItems];
CourseID s_displayRoute = -1;

// memcpy reads the value at any offset, without asking the record bytes to be aligned.
uint16_t U16(const RoadDataRecord& r, size_t offset) {
    uint16_t v;
    std::memcpy(&v, r.bytes + offset, sizeof v);
    return v;
}
uint32_t U32(const RoadDataRecord& r, size_t offset) {
    uint32_t v;
    std::memcpy(&v, r.bytes + offset, sizeof v);
    return v;
}
void Put32(uint8_t* block, size_t offset, uint32_t v) { std::memcpy(block + offset, &v, sizeof v); }

// The record that names a point in notices: the second one of a paired point.
const UG_MVGuideInfo& KeyInfo(const GuidePoint& p) { return p.paired ? p.second : p.info; }

void Print(const char* what, int32_t index, const UG_MVGuideInfo& info) {
    if (index < 0)
        VKL_Fenrik_DebugPrintf("[MV] %s (%d, %d, %d) \n", what, (int)info.pointId, (int)info.sequenceA, (int)info.kind);
    else
        VKL_Fenrik_DebugPrintf("[MV] %s %d (%d, %d, %d) \n", what, (int)index, (int)info.pointId, (int)info.sequenceA,
                               (int)info.kind);
}

int32_t ShowDistanceOf(uint32_t roadClass) { return roadClass == 0 ? 1000 : roadClass == 1 ? 500 : 300; }

// Display starts at the smaller of base and the record's limit, and preparation starts one show
// distance earlier. For road class 1, type 2 and a limit of 400, show is 500, display is 400 and
// prepare is 900.
void ComputeDistances(const UG_MVGuideInfo& info, uint32_t type, int32_t* show, int32_t* display, int32_t* prepare) {
    *show = ShowDistanceOf(info.roadClassShow);
    // Type 3 widens the base by the stretch between offset208 and the point: position 5000, offset
    // 4800 and show 500 give 700.
    const int32_t base = type == 3 ? info.routePosition - info.offset208 + *show : *show;
    *display = base < info.displayLimit ? base : info.displayLimit;
    *prepare = *show + *display;
}

// The order of the tests decides when several bits are set: 0x50 with 0x80 in flags32 gives 1, not
// 3. Bit 0x40 without a matching bit in flags32 ends at 0 and does not fall through to the later
// tests. AddPoint still stores a point of type 0.
uint32_t TypeOf(const UG_MVGuideInfo& info, bool paired) {
    if (paired) return 2;
    const uint32_t f = info.flags28;
    if (f & (0x200 | 0x4)) return 1;
    if (f & 0x40) {
        if (info.flags32 & (0x80 | 0x100 | 0x40)) return 1;
        AssertLine(__LINE__);
        return 0;
    }
    if (f & 0x10) return 3;
    if (f & (0x1 | 0x1000000)) return 2;
    AssertLine(__LINE__);
    return 0;
}

void FillDefaultName(UG_MVGuideInfo* info) {
    // A name sent by the engine is kept; only an empty one is filled from the road class.
    if (info->name[0] != 0) return;
    // GBK: expressway, urban expressway, ordinary road.
    static const char kExpressway[] = "\xB8\xDF\xCB\xD9\xB5\xC0\xC2\xB7";
    static const char kUrban[] = "\xB3\xC7\xCA\xD0\xBF\xEC\xCB\xD9\xB5\xC0";
    static const char kOrdinary[] = "\xD2\xBB\xB0\xE3\xB5\xC0\xC2\xB7";
    const char* name = info->roadClassName == 0 ? kExpressway : info->roadClassName == 1 ? kUrban : kOrdinary;
    std::strncpy(info->name, name, sizeof info->name - 1);
}

ViewRecord* SubViewRecord() { return ISP_VIEW_FindRecord(ISP_VIEW_GetGuideSubView()); }

// Redraw reason 7 of view 0 after a change of its guide roads, unless it is moving.
void RedrawMainAfterRoads(int result) {
    ViewRecord* main = CreatedRecord(0);
    if (result == 0 && main && !main->engineMoving) ISP_VIEW_RequestRedrawFixed(main, 7, nullptr, 1);
}

void FireEvent(uint32_t id) { UIFW_fireModelEvent(id, 0, 256); }

GuideViewBlock BlockOf(const GuidePoint& p) {
    GuideViewBlock b;
    std::memset(&b, 0, sizeof b);
    b.pointId = p.info.pointId;
    b.sequenceA = p.info.sequenceA;
    b.remaining = p.remaining;
    b.type = p.type;
    std::memcpy(b.position, p.position, sizeof b.position);
    b.value = p.value;
    b.secondReached = p.secondReached;
    return b;
}

void CheckPointStatus(int32_t i, int32_t* deleted);

void NoticeUIDisplay(int32_t i) {
    GuidePoint& p = s_points[i];
    if (p.announced) {
        AssertLine(__LINE__);
        return;
    }
    // For the first point, GVP_IsGuideViewReady and GVP_ShowGuideLayer accept it from here on. The
    // flag is set before the event goes out, so whoever reacts to the event finds the point ready.
    p.announced = 1;
    Print("NoticeUIDisplay", i, p.info);
    FireEvent(347);
}

void NoticeUIHide(int32_t i) {
    GuidePoint& p = s_points[i];
    if (!p.announced || p.withdrawn) {
        AssertLine(__LINE__);
        return;
    }
    // Only the notice is done here. The layer stays on, and the point stays in the list, until
    // onScreen is cleared.
    p.withdrawn = 1;
    Print("NoticeUIHide", i, p.info);
    FireEvent(348);
}

void FetchRoads(int32_t i) {
    GuidePoint& p = s_points[i];
    if (p.roadsDone) {
        AssertLine(__LINE__);
        return;
    }
    // A repeated attempt starts from empty lists, so roads from an incomplete answer do not mix
    // with the new ones.
    std::memset(p.behind, 0, sizeof p.behind);
    std::memset(p.behindSummary, 0, sizeof p.behindSummary);
    std::memset(p.ahead, 0, sizeof p.ahead);
    std::memset(p.aheadSummary, 0, sizeof p.aheadSummary);
    p.behindCount = p.aheadCount = 0;
    ++p.fetchAttempts;
    // For a paired point the roads are those around its second half.
    const UG_MVGuideInfo& info = KeyInfo(p);
    RoadDataRecord records[kRoadsBehind];
    std::memset(records, 0, sizeof records);
    uint32_t n = 0;
    // A failure or an empty answer leaves behindCount at 0 and does not cause another attempt;
    // only the roads ahead decide whether the fetch is finished.
    if (RoadDataService_GetRoadsAhead(info.pointId, info.roadArgs[0], -1, kRoadsBehind, &n, records) == 0 && n >= 1) {
        if (n > kRoadsBehind) n = kRoadsBehind;
        for (uint32_t k = 0; k < n; ++k) {
            GuideRoad& road = p.behind[k];
            std::memcpy(road.data24, records[k].bytes + 48, sizeof road.data24);
            road.value14 = U16(records[k], 14);
            road.value6 = U16(records[k], 6);
            p.behindSummary[k] = {U16(records[k], 6), U16(records[k], 8), U16(records[k], 12), U16(records[k], 14),
                                  U32(records[k], 32)};
        }
        p.behindCount = n;
    }
    std::memset(records, 0, sizeof records);
    n = 0;
    bool done = false;
    if (RoadDataService_GetRoadsAhead(info.pointId, info.roadArgs[1], 1, kRoadsAhead, &n, records) == 0) {
        if (n > kRoadsAhead) n = kRoadsAhead;
        for (uint32_t k = 0; k < n && !done; ++k) {
            GuideRoad& road = p.ahead[k];
            std::memcpy(road.data24, records[k].bytes + 48, sizeof road.data24);
            road.value14 = U16(records[k], 14);
            road.value6 = U16(records[k], 6);
            road.value72 = U32(records[k], 72);
            road.value76 = U32(records[k], 76);
            p.aheadSummary[k] = {U16(records[k], 6), U16(records[k], 8), U16(records[k], 12), U16(records[k], 14),
                                 U32(records[k], 32)};
            p.aheadCount = k + 1;
            // A record with either of these bits ends the list. If the second of three records has
            // one, aheadCount is 2 and the third is not taken.
            if (U16(records[k], 4) & 0x05) done = true;
        }
        if (n == kRoadsAhead) done = true;
    }
    // Without an end mark or a full list the fetch is repeated on a later step. The third attempt
    // accepts whatever has arrived, so the point does not wait forever.
    if (!done && p.fetchAttempts >= kMaxFetchAttempts) {
        AssertLine(__LINE__);
        done = true;
    }
    p.roadsDone = done ? 1 : 0;
}

void TakeNextRoad(int32_t i) {
    GuidePoint& p = s_points[i];
    if (i + 1 < s_count) {
        GuidePoint& next = s_points[i + 1];
        if (next.info.pointId == p.info.pointId && next.continues) {
            // The following point's first road behind it serves as this point's next road. If that
            // fetch is unfinished, nextTaken stays 0 and a later step tries again.
            if (!next.roadsDone) FetchRoads(i + 1);
            if (next.roadsDone) {
                p.next = next.behind[0];
                p.nextTaken = 1;
            }
        } else {
            p.nextTaken = 1;   // no following road
        }
    } else if (++p.nextTries >= 2) {
        p.nextTaken = 1;
    }
}

void MakeGuideData(int32_t i) {
    GuidePoint& p = s_points[i];
    // CheckPointStatus decides by the sticky prepareReached flag; this also checks the present
    // distance and refuses a second request.
    if (p.dataRequested || p.remaining > p.prepareDistance) {
        AssertLine(__LINE__);
        return;
    }
    uint8_t request[kRequestSize];
    // Fields that a type or a single point does not use are sent as zero.
    std::memset(request, 0, sizeof request);
    const UG_MVGuideInfo& a = p.info;
    Put32(request, 0, a.pointId);
    Put32(request, 4, a.sequenceA);
    Put32(request, 8, p.type);
    Put32(request, 12, uint32_t(p.displayDistance + (p.paired ? p.second.displayLimit : 0)));
    Put32(request, 16, uint32_t(p.showDistance));
    Put32(request, 20, uint32_t(p.remaining));
    if (p.paired) {
        // Each coordinate is halved before adding, because the sum of two large 32-bit values
        // could overflow. The midpoint can be off by one: 7 and 9 give 3 + 4 = 7.
        Put32(request, 24, uint32_t(a.x / 2 + p.second.x / 2));
        Put32(request, 28, uint32_t(a.y / 2 + p.second.y / 2));
    } else {
        Put32(request, 24, uint32_t(a.x));
        Put32(request, 28, uint32_t(a.y));
    }
    // The blocks follow one another without gaps: 15 roads of 36 bytes from 32 end at 572, 5 more
    // end at 752, and the next road ends at 788.
    std::memcpy(request + 32, p.behind, sizeof p.behind);
    std::memcpy(request + 572, p.ahead, sizeof p.ahead);
    std::memcpy(request + 752, &p.next, sizeof p.next);
    Put32(request, 788, p.paired ? 1 : 0);
    Put32(request, 792, a.values60[0]);
    Put32(request, 796, a.values60[1]);
    Put32(request, 800, a.values60[2]);
    std::memcpy(request + 804, a.name, sizeof a.name);
    Put32(request, 932, a.value24);
    if (p.type == 3) {
        Put32(request, 936, a.values212[0]);
        Put32(request, 940, a.values212[1]);
        Put32(request, 944, uint32_t(a.offset208));
        std::memcpy(request + 948, a.data220, sizeof a.data220);
        std::memcpy(request + 1068, a.data340, sizeof a.data340);
        Put32(request, 1092, a.value364);
    }
    if (p.paired) {
        Put32(request, 1096, uint32_t(p.second.displayLimit));
        Put32(request, 1100, uint32_t(a.x));
        Put32(request, 1104, uint32_t(a.y));
        Put32(request, 1108, uint32_t(p.second.x));
        Put32(request, 1112, uint32_t(p.second.y));
        std::memcpy(request + 1116, a.data372, sizeof a.data372);
        std::memcpy(request + 1140, p.second.name, sizeof p.second.name);
    }
    Put32(request, 1268, a.roadClassName);
    // Guards against a second request; ViewGuideDataCHG polls the engine's state for points with
    // this flag.
    p.dataRequested = 1;
    IS_View_GuideDataCommand(18, request);
}

void ReleaseGuideData(int32_t i) {
    GuidePoint& p = s_points[i];
    if (!p.dataRequested || p.released) {
        AssertLine(__LINE__);
        return;
    }
    // The same pair that opened the request, which is why a paired point uses its first record
    // here too.
    const uint32_t ids[2] = {p.info.pointId, p.info.sequenceA};
    IS_View_GuideDataCommand(21, ids);
    p.released = 1;
}

void ShowGuideView(int32_t i, bool withCounter) {
    GuidePoint& p = s_points[i];
    if (!p.dataReady || p.shown) {
        AssertLine(__LINE__);
        return;
    }
    GuideRoadList list;
    std::memset(&list, 0, sizeof list);
    for (uint32_t k = 0; k < p.behindCount; ++k) {
        uint32_t id;
        std::memcpy(&id, p.behind[k].data24 + 20, sizeof id);
        // A zero id ends the list, so the count passed on can be smaller than the number of roads
        // fetched.
        if (id == 0) break;
        list.behind[list.behindCount++] = id;
    }
    for (uint32_t k = 0; k < p.aheadCount; ++k) {
        uint32_t id;
        std::memcpy(&id, p.ahead[k].data24 + 20, sizeof id);
        if (id == 0) break;
        list.ahead[list.aheadCount++] = id;
    }
    list.is3D = p.type == 3 ? 1 : 0;
    if (ViewRecord* main = CreatedRecord(0))
        RedrawMainAfterRoads(IS_View_SetGuideRoads(main->engineView, &list, list.aheadCount, list.is3D));
    const GuideViewBlock block = BlockOf(p);
    ViewRecord* sub = SubViewRecord();
    // shown is still 0 here, so the next step for the first point tries the whole display again,
    // main-view roads included.
    if (!sub) {
        AssertLine(__LINE__);
        return;
    }
    if (withCounter) {
        // The counter is read before the redraw below, so the record keeps its value from before
        // this picture.
        ViewStatus status{};
        IS_View_GetStatus(sub->engineView, &status);
        sub->guideRedrawPending = 1;
        sub->guideRedrawCounter = status.guideCounter;
    }
    p.shown = 1;
    IS_View_Redraw(sub->engineView, 20, &block, 1);
}

void UpdateGuideView() {
    GuidePoint& p = s_points[0];
    if (p.released) return;
    // displayReached stays set once reached, so a distance that grows again does not stop the
    // updates.
    if (p.remaining > p.displayDistance && !p.displayReached) return;
    const bool changed = p.onScreen && p.remaining != p.lastRedraw;
    // On screen, any change of distance redraws. Off screen the point must come at least 31
    // closer: after a redraw at 400, 380 is skipped and 369 is drawn.
    if (!changed && p.lastRedraw - p.remaining < 31) return;
    p.lastRedraw = p.remaining;
    ViewRecord* sub = SubViewRecord();
    if (!sub) return;
    const GuideViewBlock block = BlockOf(p);
    IS_View_Redraw(sub->engineView, 19, &block, 1);
}

void RemovePoint(int32_t i) {
    const GuidePoint& p = s_points[i];
    Print("CheckPointStatus point deleted", i, p.info);
    // These checks only report; the point is removed in any case.
    if (p.dataRequested && !p.released) AssertLine(__LINE__);
    if (p.announced && !p.withdrawn) AssertLine(__LINE__);
    if (p.remaining > 0) AssertLine(__LINE__);
    // The following points move down by one, so index i names another point afterwards and a
    // reference taken earlier no longer means the removed one.
    for (int32_t k = i; k + 1 < s_count; ++k) s_points[k] = s_points[k + 1];
    --s_count;
    std::memset(&s_points[s_count], 0, sizeof s_points[s_count]);
}

// The one step that moves a point on.
void CheckPointStatus(int32_t i, int32_t* deleted) {
    // deleted tells loops over the list that the next point has slid into index i, so they must
    // not advance.
    if (deleted) *deleted = 0;
    if (i < 0 || i >= s_count) {
        AssertLine(__LINE__);
        return;
    }
    GuidePoint& p = s_points[i];
    if (i == 0 && (p.toDelete || p.positionLost) && p.announced && !p.withdrawn) {
        GuidePoint* next = s_count > 1 ? &s_points[1] : nullptr;
        // The handover needs the picture on screen, a following point that continues this one, and
        // its data ready. Otherwise the interface gets the hide event.
        if (!p.positionLost && p.onScreen && next && next->continues && next->dataReady) {
            // Hand the sub-view over to the next point without hiding it.
            GFX_SetLayerSwitch(2, 0, 0);
            GFX_SetLayerSwitch(2, 1, 0);
            if (!next->shown) ShowGuideView(1, true);
            // The next point takes over the state of one already on screen, so neither event 347
            // nor event 348 is sent and the interface sees no gap.
            next->drawn = 1;
            next->displayReached = 1;
            next->announced = 1;
            next->onScreen = 1;
            p.withdrawn = 1;
            // Clearing this lets the release and the removal further down happen in this same
            // step.
            p.onScreen = 0;
        } else {
            NoticeUIHide(0);
        }
        // With the position lost but the point kept, both flags go back to 0 so that it can be
        // announced again once positions return.
        if (p.positionLost && !p.toDelete) p.announced = p.withdrawn = 0;
    }
    // Data stays with the engine while the picture is on screen; GVP_HideGuideLayer runs this step
    // again after clearing onScreen.
    if (p.toDelete && p.dataRequested && !p.released && !p.onScreen) ReleaseGuideData(i);
    if (p.prepareReached && !p.dataRequested && !p.toDelete) {
        if (!p.roadsDone) FetchRoads(i);
        if (!p.nextTaken) TakeNextRoad(i);
        // Only the first two points request data. Later ones may fetch their roads but wait here
        // until they move up.
        if (p.roadsDone && p.nextTaken && i <= 1) MakeGuideData(i);
    }
    if (i == 0) {
        if (p.dataReady && !p.toDelete && !p.shown)
            ShowGuideView(0, true);
        else if (p.shown && !p.released)
            UpdateGuideView();
        if (p.displayReached && p.drawn && p.shown && !p.toDelete && !p.announced && !p.positionLost)
            NoticeUIDisplay(0);
    }
    // This has to stay last: after the removal p refers to a different or a cleared entry.
    if (p.toDelete && !p.onScreen) {
        RemovePoint(i);
        if (deleted) *deleted = 1;
    }
}

void SetupPoint(GuidePoint* p, const UG_MVGuideInfo& info, const UG_MVGuideInfo* second, uint32_t type) {
    std::memset(p, 0, sizeof *p);
    p->type = type;
    p->info = info;
    FillDefaultName(&p->info);
    p->remaining = info.routePosition;
    ComputeDistances(p->info, type, &p->showDistance, &p->displayDistance, &p->prepareDistance);
    // Starting from the prepare distance lets the first redraw inside the display range pass the
    // 31 threshold in the usual case.
    p->lastRedraw = p->prepareDistance;
    if (second) {
        p->paired = 1;
        p->second = *second;
        FillDefaultName(&p->second);
        ComputeDistances(p->second, type, &p->secondShow, &p->secondDisplay, &p->secondPrepare);
    }
    // Runs before s_count grows, so the last entry is still the predecessor. The point continues
    // it when the ids chain up and its display distance equals the record's own limit.
    if (s_count > 0) {
        const UG_MVGuideInfo& prev = KeyInfo(s_points[s_count - 1]);
        p->continues = prev.pointId == info.pointId && prev.sequenceA == info.sequenceB &&
                       p->displayDistance == info.displayLimit;
    }
}

void AddPoint(const UG_MVGuideInfo& info) {
    for (int32_t i = 0; i < s_count;) {
        GuidePoint& p = s_points[i];
        // Only earlier points of the same id survive. With sequences 10, 11 and 12 stored, a new
        // 11 marks 11 and 12; a new point id marks them all.
        if (!(p.info.pointId == info.pointId && p.info.sequenceA < info.sequenceA)) {
            p.toDelete = 1;
            Print("CheckPointListByNewGPoint ArriveHideTiming", -1, p.info);
        }
        int32_t deleted = 0;
        CheckPointStatus(i, &deleted);
        if (!deleted) ++i;
    }
    // A full list gives up its first point. If that one is still on screen it stays for now, which
    // is why the size is tested again below.
    if (s_count == kMaxPoints) {
        s_points[0].toDelete = 1;
        Print("CheckPointListByBufferOverflow ArriveHideTiming", -1, s_points[0].info);
        CheckPointStatus(0, nullptr);
    }
    if (s_count > 0) {
        const GuidePoint& last = s_points[s_count - 1];
        // The record is already held as the second half of the last point, so its own notice adds
        // nothing.
        if (last.paired && last.second.pointId == info.pointId && last.second.sequenceA == info.sequenceA) return;
    }
    if (s_count == kMaxPoints) {
        AssertLine(__LINE__);
        return;
    }
    const UG_MVGuideInfo* second = nullptr;
    if (info.paired) {
        second = static_cast<const UG_MVGuideInfo*>(UG_AttachedBuffer(info.second));
        if (!second) AssertLine(__LINE__);   // a pair without its second half: taken as one point
    }
    const uint32_t type = TypeOf(info, second != nullptr);
    SetupPoint(&s_points[s_count], info, second, type);
    ++s_count;
}

void RemoveByNotice(const UG_MVGuideInfo& info) {
    for (int32_t i = 0; i < s_count; ++i) {
        const UG_MVGuideInfo& key = KeyInfo(s_points[i]);
        if (key.pointId == info.pointId && key.sequenceA == info.sequenceA) {
            s_points[i].toDelete = 1;
            // Counts the point as reached, so RemovePoint does not report a distance still to go.
            s_points[i].remaining = 0;
            CheckPointStatus(i, nullptr);
            return;
        }
    }
}

// A type of 4 or more gets 0, and PickDisplayItem then does not accept the item at any distance.
int32_t TriggerDistance(uint32_t type) {
    static const int32_t kDistances[] = {1000, 800, 500, 300};
    return type < 4 ? kDistances[type] : 0;
}

// The nearest unshown item within its trigger distance ahead of p is marked shown.
bool PickDisplayItem(int32_t p) {
    DisplayItem* best = nullptr;
    for (DisplayItem& item : s_display)
        if (item.used && (!best || item.position < best->position)) best = &item;
    // The nearest item alone is considered. Once shown, it holds back the ones behind it until a
    // notice of kind 3 frees its slot.
    if (!best || best->shown) return false;
    // Widened to 64 bits so the subtraction cannot overflow. A type 2 item at 3000 is refused at
    // 2500, where 500 is left, and shown at 2501.
    const int64_t ahead = int64_t(best->position) - p;
    if (ahead < 0 || ahead >= TriggerDistance(best->type)) return false;
    best->shown = 1;
    return true;
}

}  // namespace

// ---- Guidance-engine callbacks ---------------------------------------------------------------

int32_t UG_NotifyMVGuideInfo(const UG_MVGuideInfo* info) {
    if (!info) {
        AssertLine(__LINE__);
        return 0;
    }
    ViewLock lock;
    VKL_Fenrik_DebugPrintf("[MV] UG_NotifyMVGuideInfo (%d, %d, %d) \n", (int)info->pointId, (int)info->sequenceA,
                           (int)info->kind);
    // Other kinds are logged and otherwise ignored.
    if (info->kind == 1)
        AddPoint(*info);
    else if (info->kind == 3)
        RemoveByNotice(*info);
    return 0;
}

int32_t GVP_OnProgressNotice(CourseID course, int32_t routePosition, const uint32_t* positionA,
                             const uint32_t* positionB, int16_t value) {
    ViewLock lock;
    if (!positionA) {
        // Later notices without a position change nothing, so the hide step runs once for each
        // loss.
        if (++s_noPosition == 1 && s_count > 0) {
            GuidePoint& p = s_points[0];
            p.positionLost = 1;
            // A point already reached is dropped; one still ahead is kept for when positions
            // return.
            if (p.remaining == 0) p.toDelete = 1;
            CheckPointStatus(0, nullptr);
        }
        return 0;
    }
    if (s_noPosition >= 1 && s_count > 0) {
        s_points[0].positionLost = 0;
        CheckPointStatus(0, nullptr);
    }
    s_noPosition = 0;
    for (int32_t i = 0; i < s_count;) {
        GuidePoint& p = s_points[i];
        (void)course;   // the route id and the point id name the same route here
        int32_t remaining = p.info.routePosition - routePosition;
        // Past the first half, the distance runs to the second: with halves at 1000 and 1200,
        // position 1000 gives 200 instead of 0.
        if (p.paired && remaining <= 0) {
            remaining = p.second.routePosition - routePosition;
            p.secondReached = 1;
        }
        // The last three units count as arrived, so 5000 - 4998 = 2 is stored as 0.
        if (remaining >= 1 && remaining <= 3) remaining = 0;
        if (remaining <= p.prepareDistance) p.prepareReached = 1;
        if (remaining <= p.displayDistance) p.displayReached = 1;
        // The interface was told to hide the picture but has not done so more than 100 past the
        // point. The layer is switched off here, so a point marked for deletion is no longer held
        // back.
        if (remaining < -100 && p.withdrawn && p.onScreen) {
            p.onScreen = 0;
            GFX_SetGuideLayer(0, 2, 0, 0);
        }
        p.remaining = remaining;
        p.position[0] = positionA[0];
        p.position[1] = positionA[1];
        p.position[2] = positionB ? positionB[0] : 0;
        p.position[3] = positionB ? positionB[1] : 0;
        p.value = value;
        int32_t deleted = 0;
        CheckPointStatus(i, &deleted);
        if (!deleted) ++i;
    }
    if (s_displayCount > 0 && PickDisplayItem(routePosition)) IS_View_SetGuideDisplay(0x40000);
    return 0;
}

int32_t GVP_OnDisplayNotice(const UG_GuideDisplayItem* item) {
    if (!item) return -1;
    ViewLock lock;
    if (item->kind == 1) {
        // Items belong to one route; the first item of another route empties the table.
        if (item->routeId != s_displayRoute) {
            std::memset(s_display, 0, sizeof s_display);
            s_displayCount = 0;
            s_displayRoute = item->routeId;
        }
        for (DisplayItem& d : s_display) {
            // The item takes the first free slot, and is left out when all 16 are in use.
            if (d.used) continue;
            d = {1, 0, item->routePosition, item->type};
            ++s_displayCount;
            break;
        }
    } else if (item->kind == 3 && s_displayCount > 0) {
        for (DisplayItem& d : s_display) {
            // Everything at or behind the given position goes, not just the item the notice names.
            if (d.used && d.position <= item->routePosition) {
                d = {0, 0, 0, 0};
                --s_displayCount;
            }
        }
        // If an unshown item is already near enough it takes over without a new command; otherwise
        // 0x80000 is sent.
        if (!PickDisplayItem(item->routePosition)) IS_View_SetGuideDisplay(0x80000);
    }
    return 0;
}

// ---- From the view notification handler ---------------------------------------------------------

void ViewGuideDataCHG(void) {
    ViewLock lock;
    for (int32_t i = 0; i < s_count;) {
        GuidePoint& p = s_points[i];
        int32_t deleted = 0;
        if (p.dataRequested && !p.dataReady) {
            uint8_t block[kRequestSize];
            int32_t state = 0;
            IS_View_GetGuideDataState(block, &state, p.info.sequenceA, p.info.pointId);
            // State 2 means the data is ready and state 1 leaves the point waiting. Anything else
            // gives the point up.
            if (state == 2) {
                p.dataReady = 1;
            } else if (state != 1) {
                p.toDelete = 1;
                Print("ViewGuideDataCHG make data failure", -1, p.info);
            }
            CheckPointStatus(i, &deleted);
        }
        if (!deleted) ++i;
    }
}

void GVP_OnRedrawComplete(void) {
    ViewLock lock;
    // A redraw that completes before the picture was requested says nothing about this point.
    if (s_count == 0 || !s_points[0].shown) return;
    s_points[0].drawn = 1;
    CheckPointStatus(0, nullptr);
    // Looks at the list afresh, because the step above may have removed the first point. The call
    // takes ViewLock while it is already held, so the lock must allow the same thread to enter
    // again.
    const int shown = GVP_IsGuidePictureShown();
    GFX_SetLayerSwitch(2, 0, shown);
    GFX_SetLayerSwitch(2, 1, shown);
}

// ---- From the interface -----------------------------------------------------------------------

int GVP_IsGuideViewReady(void) {
    ViewLock lock;
    return s_count > 0 && s_points[0].announced && !s_points[0].withdrawn ? 0 : -1;
}

int GVP_ShowGuideLayer(void) {
    ViewLock lock;
    if (s_count == 0 || !s_points[0].announced || s_points[0].withdrawn) return -1;
    GuidePoint& p = s_points[0];
    // A repeated call while the layer is on changes nothing and still answers 0.
    if (!p.onScreen) {
        p.onScreen = 1;
        if (SubViewRecord())
            GFX_SetGuideLayer(0, 2, 0, 1);
        else
            AssertLine(__LINE__);
        ViewRecord* assistant = CreatedRecord(1);
        if (assistant && !(assistant->state & VIEW_ST_PAUSED)) ISP_VIEW_SetScreenMode(0);
        CheckPointStatus(0, nullptr);
    }
    return 0;
}

int GVP_HideGuideLayer(void) {
    ViewLock lock;
    // Asks for onScreen alone, so the layer can also be hidden after the point was withdrawn or
    // its announcement was reset.
    if (s_count == 0 || !s_points[0].onScreen) return -1;
    // Cleared before CheckPointStatus runs, which can then release and remove a point that was
    // waiting for the layer to go.
    s_points[0].onScreen = 0;
    if (ViewRecord* main = CreatedRecord(0)) RedrawMainAfterRoads(IS_View_ClearGuideRoads(main->engineView));
    GFX_SetGuideLayer(0, 2, 0, 0);
    CheckPointStatus(0, nullptr);
    return 0;
}

int GVP_IsGuidePictureShown(void) {
    ViewLock lock;
    if (s_count == 0) return 0;
    const GuidePoint& p = s_points[0];
    // A point of type 1 answers 0 even when drawn, so GVP_OnRedrawComplete switches both layers
    // off for it.
    return p.shown && p.drawn && !p.released && p.type != 1 ? 1 : 0;
}

// ---- Reading aids -------------------------------------------------------------------------------

int32_t GVP_GetPointCount(void) {
    ViewLock lock;
    return s_count;
}

int GVP_GetPoint(int32_t index, GVP_PointView* out) {
    ViewLock lock;
    if (!out || index < 0 || index >= s_count) return -1;
    // The values are copied out under the lock, so they all belong to the same moment.
    const GuidePoint& p = s_points[index];
    out->pointId = p.info.pointId;
    out->sequenceA = p.info.sequenceA;
    out->type = p.type;
    out->prepareDistance = p.prepareDistance;
    out->displayDistance = p.displayDistance;
    out->showDistance = p.showDistance;
    out->remaining = p.remaining;
    out->lastRedraw = p.lastRedraw;
    out->dataRequested = p.dataRequested;
    out->dataReady = p.dataReady;
    out->shown = p.shown;
    out->drawn = p.drawn;
    out->announced = p.announced;
    out->onScreen = p.onScreen;
    out->toDelete = p.toDelete;
    out->withdrawn = p.withdrawn;
    out->released = p.released;
    out->positionLost = p.positionLost;
    out->continues = p.continues;
    out->roadsDone = p.roadsDone;
    std::memcpy(out->name, p.info.name, sizeof out->name);
    return 0;
}

void GVP_Test_Reset(void) {
    ViewLock lock;
    // Forgets the points without telling anyone: no release command goes to the engine and no hide
    // event to the interface.
    std::memset(s_points, 0, sizeof s_points);
    s_count = 0;
    s_noPosition = 0;
    std::memset(s_display, 0, sizeof s_display);
    s_displayCount = 0;
    s_displayRoute = -1;
}

