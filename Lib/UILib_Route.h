// The route facade: the screens' one door to route planning, destination editing,
// guidance, the driving simulator and the saved routes. Most members wrap one service
// operation; what it keeps of its own is a copy of the six destination-edit slots that
// screens fill point by point and commit in one step, the road-list page that ends in
// the destination row, and a five-entry list of destination information.
#pragma once

#include <cstdint>

#include "Cell/UIObject.h"
#include "Cell/UIString.h"
#include "Lib/UILib_Singleton.h"
#include "Source/Proxy/TravelPlan.h"
#include "Source/Proxy/TravelPlan_Result.h"
#include "Source/Proxy/UserData.h"
#include "Source/Proxy/UserGuide.h"

class UILib_SavedRoute;

typedef RoutePoint DEPointRec;        // one destination-edit slot
typedef DestInfoEntry DEDestInfoRec;  // one destination-information entry
typedef RGP_RoadListRow RoadListRow;

enum {
    ROUTE_SLOT_COUNT = 6,
    ROUTE_DEST_SLOT = 5,
    ROUTE_DEST_INFO_COUNT = 5,
    ROUTE_ROLE_MASK = 0x03,        // 0 start, 1 waypoint, 2 destination
    ROUTE_ROLE_DEST = 0x02,
    ROUTE_FLAG_PLACE_KIND = 0x40,  // the point is of one of the place kinds below
    ROUTE_PLACE_KIND = 0x3380,     // what a saved route stores for such a point
    ROUTE_SHORT_METRES = 100,
    ROAD_ROW_LAST = 4,             // the destination row
    ROAD_ROW_ONLY = 3,             // the single road before the destination
};

// A point as the screens hand it over to be placed in a slot.
struct UIPointRec {
    char name[SF_TEXT_SIZE];
    char name2[SF_TEXT_SIZE];
    uint16_t kind;
    uint16_t reserved258;
    int32_t x, y;            // position
    int32_t roadX, roadY;    // second position
    int32_t flags;           // kind flags, as the slot keeps them
};
static_assert(sizeof(UIPointRec) == 280 && offsetof(UIPointRec, kind) == 256 && offsetof(UIPointRec, x) == 260 &&
                  offsetof(UIPointRec, flags) == 276,
              "point record layout");

class UILib_Route : public UIObject {
public:
    static UILib_Route& Instance();
    ~UILib_Route() override {}

    // ROUTE_FLAG_PLACE_KIND for a point of one of the place kinds, else 0.
    static uint32_t PlaceKindFlag(uint16_t kind);

    void SetTargetSlot(int32_t slot) { TargetSlot = slot; }
    int32_t GetTargetSlot() const { return TargetSlot; }

    // ---- Calculation and course selection: 0, or -1 after a trace ----------------
    int RegularCalculate();
    int MultiRouteCalculate();
    int Recalculate();
    int CircuityCalculate();
    // The calculation-result event being handled reports the calculation this facade started
    // last (not an earlier one, nor one started elsewhere).
    bool IsOwnCalcResult();
    // The serial of the calculation started last (0 before the first): a screen keeps it to
    // know the result of its own calculation from another's.
    uint32_t GetCalcSerial() const { return CalcSerial; }
    // The calculation-result event being handled reports the calculation of `serial`.
    bool AnswersCalc(uint32_t serial);
    // The calculation of `serial` is still the latest and has had no answer yet.
    bool IsCalcPending(uint32_t serial);
    int SetTravelSetting45(int32_t value);
    int StopCalculate();
    int SelectCourse(uint32_t type);
    int SelectCourseID(uint32_t type, uint32_t id);
    int GetMultiRouteConditions(RouteConditionRecord* buffer);
    int SelectMultiRoute(int32_t condition);   // the interface's numbering
    bool RestoreCalculate(uint32_t kind);

    // ---- Guidance and simulator ---------------------------------------------------
    bool IsGuiding();
    int StartGuide(int32_t arg);
    int StopGuide();
    int StopGuidance(int32_t keep);
    int TouchSound();
    uint32_t GetGuideState1();                 // 1 when unreadable
    int StartDrivingSimulator();
    int StopDrivingSimulator();
    int PauseDrivingSimulator();
    int ContinueDrivingSimulator();
    int SetSimulatorSpeed(uint32_t level);     // 1 to 6
    int SetSimulatorFlag(uint32_t value);      // the drive's flag word; it repeats nothing
    uint32_t GetSimulatorState();              // 0 when unreadable
    bool IsSimulatorLoop();                    // a simulated drive runs (paused too)
    // The vehicle put at the position heading `direction` (the main map's, 65536 a turn): the
    // start-up position; a failure is traced.
    void SetCarPosition(const VKL_MapPos* position, int16_t direction);
    bool IsCarPositionSet() const { return MatchedPositionValid != 0; }

    // ---- Route and guidance information ------------------------------------------
    int32_t GetCourseData92();   // route sections up to the last point, 0 on failure
    int32_t GetCourseData91();   // 1 when the course may be split into alternatives, 0 on failure
    // The multi-route calculation switched on, the course fit for it, memory enough for it and
    // the route condition not forbidding it.
    bool IsMultiRouteAllowed();
    int32_t GetGuidanceData234();   // the road the vehicle is on, as the road list numbers them; 0 on failure
    uint32_t GetCalcType();
    int32_t GetDestCalcStatus();
    uint32_t GetCalcState(int32_t kind);
    uint32_t GetCalcState118A(int32_t kind);
    int GetCourseIDPair(CourseID* current, CourseID* temporary);
    int GetRoutePoint(int32_t i, DEPointRec* record);   // 0 start, 1 to 5 destinations
    bool IsRoutePointSet(int32_t i);
    int32_t CountRoutePoints();
    int GetRoutePointDetail(int32_t* count, int32_t* detail);
    int GetLastPointGuidance(uint32_t* out1, uint32_t* out2);
    int GetRoutePointGuidance(int32_t i, uint32_t* out1, uint32_t* out2);
    int GetCurrentRoadInfo(CurrentRoadInfo* record);
    int GetMatchedPosition(void* record, uint32_t size);
    int GetGuideItemList(uint32_t first, GuideListEntry* buffer, uint32_t* count);
    int GetGuideItemList0(uint32_t first, GuideListEntry* buffer, uint32_t* count);
    int GetGuidanceData231(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, uint32_t g,
                           uint32_t h);
    int GetGuidanceData239(uint32_t first, uint32_t* count, UG_GuidanceEntry* entries);
    int GetGuideRecord(void* record);          // 160 bytes
    int GetGuideRecordA(LaneRecord* record);
    int GetGuideRecordB(UGD_SignRecord* record);
    int GetGuideRecordC(UGD_ZoneRecord* record);
    uint32_t GetGuideRecordWord1();            // 0 when unreadable
    bool IsCourseState126();
    int GetRoutePointsA(int32_t kind, void* buffer);
    int GetRouteDetailAll(EDBS_Rect* buffer);
    int GetRouteSummary(uint32_t a, uint32_t b, int32_t c, RouteSummary* out);
    UIString GetGuidanceName17();              // the place at the vehicle

    // ---- Route-point cache and editing --------------------------------------------
    void LoadRoutePoints(int32_t open, const DEPointRec* copy);
    void FillStartFromPosition();
    void FillRoutePoint(int32_t i, const UIPointRec* point, int32_t forced);
    void SetCachedPoint(int32_t i, const DEPointRec* record);
    void GetCachedPoint(int32_t i, DEPointRec* record) const;
    void ClearRoutePoint(int32_t i);
    bool IsCachedPointUsed(int32_t i) const;
    void PlaceWaypoint(const UIPointRec* point, int32_t forced);
    void SwapRoutePoints(int32_t i, int32_t j);
    void SetPointConditions(int32_t condition, const uint16_t* routeCondition);
    int32_t FirstUsedPoint(int32_t fromStart) const;
    int32_t NextUsedPoint(int32_t i) const;
    int32_t LastUsedPointBefore(int32_t n, int32_t fromStart) const;
    // Moves the used points of slots 1 to 5 down, the last one into slot 5.
    void CompactRoutePoints();
    int CommitRoutePoints(uint32_t a, uint32_t b, int32_t keepDestInfo);
    int CancelEdit();
    void ClearCourse();
    void SetStartPoint(const UIPointRec* point);
    // These three commit the course: 1 when it is committed, 0 when it is too short (then
    // nothing is committed and the course before stays), -1 when the service could not make
    // the course.
    int SetDestination(const UIPointRec* point, int32_t fillStart);
    int SetDestinationKeepStart(const UIPointRec* point, int32_t forced);
    int InsertWaypoint(const UIPointRec* point, int32_t forced);
    void ClearStartPoint();
    int CheckCourseTooShort();
    // The cached course's destination lies within the short distance of its start.
    bool IsCourseTooShort() const;
    // Commits the cached points as the three above do: 1, 0 when too short (the edit is
    // cancelled), -1 when the commit failed.
    int CommitUnlessTooShort(uint32_t startHistory, uint32_t destHistory);
    int IsNearDestination();
    int RestoreLastRoute();

    // ---- Destination information --------------------------------------------------
    int PushDestInfo(const DEDestInfoRec* record);
    void ClearDestInfo();
    uint32_t GetDestInfoCount();
    int GetDestInfoList(uint32_t* count, DEDestInfoRec* buffer, uint32_t max);
    int SyncDestInfo();
    int32_t GetLocalDestInfoCount() const { return DestInfoCount; }
    const DEDestInfoRec& GetLocalDestInfo(int32_t i) const { return DestInfo[i]; }

    // ---- Saved routes ---------------------------------------------------------------
    int LoadSavedRoute(int32_t i);
    int SaveAsSavedRoute(UIString& name);
    int UpdateSavedRoute(UIString& name);
    int32_t GetSavedRouteIndex() const { return SavedRouteIndex; }

    // ---- The user's places and the track list ----------------------------------------
    int SaveCurrentPlace();
    int ReadUserData448Point(UIPointRec* point);   // 1 when read
    int UserData447();
    bool UserData449();
    int UserDataOp413(int32_t value, int32_t kind);
    int32_t UserDataOp414(int32_t kind);           // the flag it reads, 0 when unreadable
    // Starts a track named after the GPS time, or the local time without a fix.
    int AddTrack();
    // Stops recording the current track; 0 or -1.
    int StopTrackRecord();
    int GetTrack(uint32_t i, TrackRecord* record);
    int UpdateTrack(uint32_t i, const TrackKey* record);
    int DeleteTrack(uint32_t i);
    int DeleteAllTracks();
    int GetSortedTracks(TrackRecord* buffer, int32_t size, int32_t n);
    int ImportTracks(const char* path);
    int ExportTracks(const char* path);
    bool TrackQuery304();
    bool TrackQuery311();
    // The track the track detail shows, left here by the track history.
    int32_t GetCurrentTrackId() const { return CurrentTrackId; }
    void SetCurrentTrackId(int32_t id) { CurrentTrackId = id; }

    // ---- Road list --------------------------------------------------------------------
    // A page of the road list; a page that reaches the end of the roads gains the
    // destination as its last row (kind 4).
    int GetRoadListPage(uint32_t first, uint32_t arg, uint32_t pageSize, uint32_t* countOut, uint32_t* totalOut,
                        RoadListRow* rows);
    // The page rule on a read already made (read: the service's result), so that it can
    // be checked without a route.
    int ComposeRoadListPage(int read, uint32_t first, uint32_t pageSize, uint32_t count, uint32_t total,
                            RoadListRow* rows, uint32_t* countOut, uint32_t* totalOut);
    int32_t GetRoadListTotal() const { return RoadListTotal; }

    // ---- Route strip and parallel roads --------------------------------
    int32_t GetGuidanceData240();   // points of the route strip, 0 when unreadable
    int GetGuidanceData241(int32_t n, uint32_t (*points)[2]);   // in strip pixels
    int GetGuidanceData242(int32_t x, int32_t y, uint32_t out[2]);   // a map position in strip pixels
    // The driver's answer to the parallel-road question: 1 the first road, 2 the second.
    int SetMatchOption2024(int32_t road);
    // The question's kind into *kind and whether the first road is taken (second word 1);
    // both keep what they held when the engine cannot answer.
    int GetMatchOption2025(int32_t* kind, int32_t* first);
    // Makes `point` the next route point: the waypoints still ahead move up one slot (the
    // destination keeps slot 5); -1, nothing changed, when no waypoint slot is free. Then
    // as InsertWaypoint: 1 when the course can be calculated, 0 when it is too short.
    int InsertFirstWaypoint(const UIPointRec* point, int32_t forced);
    // ---- end of route strip -----------------------------------------------------------

private:
    bool carPositionSet_ = false;
    uint32_t CalcSerial = 0;   // the service's serial of the calculation started last
    void NoteCalcStarted();
    template <class T>
    friend class UILib_Singleton;
    UILib_Route();

    int ReadDestination(DEPointRec* dest);
    void BuildSavedRoute(RouteHistEntry* route, const UIString& name) const;
    UIString PlaceName();

    int32_t TargetSlot = ROUTE_DEST_SLOT;
    int32_t MatchedPositionValid = 0;
    // The vehicle was put somewhere else (start-up position): the course's start is where it
    // used to be, so the next course built on it starts at the vehicle instead. Cleared by a
    // commit whose start was taken from the vehicle.
    bool StartMoved = false;
    bool EditStartFromVehicle = false;   // the edit under way took its start from the vehicle
    void TakeMovedStart();
    int32_t SavedRouteIndex = 0;
    int32_t DestInfoCount = 0;
    DEPointRec Points[ROUTE_SLOT_COUNT];
    DEDestInfoRec DestInfo[ROUTE_DEST_INFO_COUNT];
    UILib_SavedRoute* SavedRouteLib = nullptr;
    int32_t RoadListTotal = 0;
    int32_t CurrentTrackId = 0;
};
