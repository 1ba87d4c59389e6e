// The map-view facade: the map screens speak of screen layouts (view modes 0 to 9) and of
// twelve remembered per-view entries, each bound to one of the service's three views and
// to one screen rectangle of the skin; the facade switches between them, applies the
// program's zoom and tilt rules, keeps the map-browse point and names places. UI thread only.
#pragma once

#include <cstdint>

#include "Cell/UIObject.h"
#include "Cell/UIString.h"
#include "Lib/UIListItem.h"
#include "Lib/ViewLayoutCalls.h"
#include "platform/vkl/VKL.h"

// Three 128-byte texts of a map point: road, place 1, place 2.
struct GuidanceText16 {
    char road[128];
    char place1[128];
    char place2[128];
};
static_assert(sizeof(GuidanceText16) == 384, "three 128-byte texts");

class UILib_View : public UIObject {
public:
    enum { ENTRY_COUNT = 12, NO_ENTRY = 12, NO_MODE = 10 };

    struct ViewEntry {
        int32_t view;
        int32_t scale;
        int32_t tilt;          // -1 not set
        int32_t displayMode;   // 1 north-up 2D, 2 heading-up 2D, 3 3D; -1 not set
        int32_t savedMode;     // mode to return to after a forced north-up; -1 none
        uint16_t rect[4];      // x, y, width, height
    };

    static UILib_View& Instance();
    UILib_View();
    ~UILib_View() override;   // takes its views off their surfaces and frees them

    // Layout. The views draw into surfaces of the facade's own, freed with it; views
    // created already are refused.
    int CreateViews();
    int ChangeViewMode(int32_t mode);
    int OnWindowActivate(int32_t inactive);
    int SetCurrentView(int32_t entry);
    int InitGuideSubView();
    int LoadViewLayout();
    int ShowGuideSubView();
    int HideGuideSubView();
    int ApplyAutoDayNight();
    int IsGuideViewReady();   // 0 when a guidance sub-view can be shown
    int RestoreGuideWindowPos();
    int RestoreAssistWindowPos();
    int32_t GetViewMode() const { return ViewMode; }
    int32_t GetCurrentEntry() const { return CurrentEntry; }
    const ViewEntry& GetEntry(int32_t entry) const;
    // Tests lay the modes out over a recording; null restores the view service.
    void SetLayoutCalls(const ViewLayoutCalls* calls);

    // Per-entry state.
    int SetScaleLevel(int32_t level);
    int SetScaleLevelOf(int32_t entry, int32_t level);
    int32_t GetScaleLevel();
    int32_t GetScaleLevelOf(int32_t entry);
    int SetDisplayModeOf(int32_t entry, int32_t mode);
    int32_t GetDisplayModeOf(int32_t entry);
    int32_t GetDisplayMode2Of(int32_t entry);
    int SetViewParamOf(int32_t entry, int32_t tilt);
    int32_t GetViewParamOf(int32_t entry);
    int32_t QueryView();   // the current entry's view's scale index, as the service has it
    int32_t GetScaleIndexOfView(int32_t view);
    int SetViewStateOf(int32_t entry, int32_t mode, int32_t scale, int32_t tilt);
    int ReapplyViewStateOf(int32_t entry);
    int SetAuxViewState(int32_t mode, int32_t scale);
    void GetMainViewState(int32_t* mode, int32_t* scale, int32_t* tilt);
    void GetAssistViewState(int32_t* mode, int32_t* scale, int32_t* tilt);

    // Zoom, tilt and mode steps on the current entry.
    int SetScaleLevelAndMode(int32_t level);
    int ZoomInStep();
    int ZoomOutStep();
    int ZoomInAnimated();
    int ZoomOutAnimated();
    int FlushRedraw();
    // 1 when the map has data at the centre for the next finer scale after the level (-1: the
    // current entry's level).
    int CheckScaleLevel(int32_t level);
    int CycleDisplayMode();
    int TiltUp();
    int TiltDown();
    int SetTiltAll(int32_t tilt);
    void SyncScale();
    void SyncDisplayMode();
    void SyncTilt();
    void SetScaleAll(int32_t level);
    void SyncDisplayModeFromMain();   // entry 0's display modes to the other main-map entries
    int ForceNorthUp(int32_t entry);
    int RestoreDisplayMode(int32_t entry);

    // Scrolling.
    int ScrollStart(int32_t x, int32_t y, int32_t speed, int32_t remember);
    int ScrollContinue(int32_t x, int32_t y);
    int ScrollStop(int32_t arg);
    int IsScrolling();
    void DragStart(int32_t x, int32_t y);
    void DragMove(int32_t x, int32_t y);
    void DragPause(int32_t x, int32_t y);
    void DragEnd();

    // Positions.
    int SetCenter(const VKL_MapPos* point);
    int GetCenter(VKL_MapPos* out);
    int ScreenToMap(int32_t x, int32_t y, VKL_MapPos* out);
    int GetScreenCenterPosition(VKL_MapPos* out);
    int ApplyViewArea();   // the course fitted into the current entry's rectangle
    // On the browse entry's view (entry 8).
    int16_t GetDirection();
    int MoveToPoint(const VKL_MapPos* point);
    int TurnToDirection(int32_t direction);
    int RotateStep0(int32_t amount);
    int RotateStep1(int32_t amount);
    // 65536 = 360 degrees.
    int16_t GetRotation(int32_t view);
    int SetRotation(int32_t view, int32_t rotation);
    int16_t GetCompassAngle(int32_t entry);

    // Browse point and mode.
    void SetBrowsePoint(const UIListItem& item);
    UIString& GetBrowsePointName(UIString& out) const;
    const UIListItem& GetBrowseItem() const { return BrowseItem; }
    const int32_t* GetBrowsePoint() const { return BrowsePoint; }   // its position words
    void SetBrowseMode(int32_t mode) { BrowseMode = mode; }
    int32_t GetBrowseMode() const { return BrowseMode; }
    static bool CheckBrowseMode(int32_t mode);
    void SetInsetRect(int32_t x, int32_t y, int32_t w, int32_t h);
    // The centre a nearby search from the search-way menu starts around.
    void SetNearbyCentre(int32_t x, int32_t y) { NearbyCentre[0] = x, NearbyCentre[1] = y; }
    const int32_t* GetNearbyCentre() const { return NearbyCentre; }
    int32_t NearbyCentre[2] = {0, 0};

    // Display settings: the main map, and the assistant map with it while that is on.
    int SetDayNightMode(int32_t mode);   // 0 automatic, 1 day, 2 night
    int32_t GetDayNightMode();
    int SetColorScheme(int32_t scheme);  // 0 to 3
    int32_t GetColorScheme();
    int SetColorOverride(int32_t entry, int32_t flag, int32_t palette);
    int SetDisplayFlag(uint32_t bits, int32_t on);
    int SetDisplayFlag2(uint32_t bits, int32_t mainOn, int32_t assistOn);
    int CheckDisplayFlag(uint32_t bits);   // 1 when set on the main map
    int GetDisplayFlag(uint32_t bits) { return CheckDisplayFlag(bits); }
    int SetPoiMarkMask(uint32_t mask);
    uint32_t GetPoiMarkMask();
    int SetGlobalViewOption(uint32_t value);   // shared by all views (the vehicle icon)
    uint32_t GetSharedOption();
    uint32_t GetGlobalViewOption() { return GetSharedOption(); }
    int SetLayerSwitch(int32_t on);
    int SetViewSwitch(int32_t on);
    int SetGfxFlag168(int32_t on);   // overlay updates, in the graphics layer and the form manager
    int SetDayNightTimes(const uint8_t* day3, const uint8_t* night3);
    int GetDayNightTimes(uint8_t* day3, uint8_t* night3);

    // Marks and route display; the route operations work on the route overview (entry 9).
    int SetResultIcon(const int32_t* icon);   // words 1, 2 position, word 4 icon
    int ClearResultIcons(int32_t view = 0);
    int SetViewValueAt(const int32_t* item, uint32_t value, uint32_t extra);
    int ResetViewState();
    int SetMarkItem20000(const void* list);   // null clears the mark
    int StartRouteScroll(int32_t speed, int32_t mode);
    int StopRouteScroll();
    int HideHighlight();
    int GetHighlightID(uint16_t* out);
    int GetRouteValues43(int32_t* point, int32_t* value);
    int ShowRoutePoint(int32_t point, int32_t isFirst, int32_t flag);
    int FitCourseShape(int32_t point, int32_t isFirst);

    // Place texts.
    int GetRoadNameAtPoint(int32_t arg, const VKL_MapPos* point, UIString& out, uint8_t* record24);
    UIString DescribePoint(const VKL_MapPos* point, int32_t arg, int32_t withRoad);
    int GetPlaceText(const VKL_MapPos* point, UIString& out);
    UIString GetCurrentRoadName();
    int GetGuidanceText16(const VKL_MapPos* point, GuidanceText16* out);
    static const char* ScaleLabel(int32_t level);
    const char* GetScaleLabel();
    static const char* ScaleValueText(int32_t level);

private:
    UILib_View(const UILib_View&) = delete;
    UILib_View& operator=(const UILib_View&) = delete;
    ViewEntry* EntryAt(int32_t entry);   // NO_ENTRY: the current one; null when none
    int LayOut(int32_t mode, int32_t previous);
    int RectOf(int32_t entry);
    int ResetOf(int32_t entry);
    int ApplyTilt(const ViewEntry& entry);
    bool IsMainEntry(int32_t entry) const;
    int ScrollVector(int32_t x, int32_t y, int32_t* dx, int32_t* dy);
    int ZoomBy(int32_t out, int32_t animated);
    template <class Call>
    int OnMainViews(Call call);
    uint32_t ViewOf(int32_t entry) const { return static_cast<uint32_t>(entries_[entry].view); }

    int CreateView(int32_t view, const uint16_t* rect);

    const ViewLayoutCalls* calls_;
    struct GFX_Surface* surfaces_[3] = {nullptr, nullptr, nullptr};   // of views 0, 1 and 2
    UIListItem BrowseItem;
    int32_t LastScrollSpeed = -1;
    int32_t LastScroll[2] = {0, 0};
    int32_t ViewMode = NO_MODE;
    int32_t CurrentEntry = NO_ENTRY;
    int32_t BrowsePoint[2] = {0, 0};
    int32_t BrowseMode = 0;
    uint16_t AssistRect[4] = {0, 0, 0, 0};
    uint16_t SubViewRect[4] = {0, 0, 0, 0};
    int32_t InsetRect[4] = {0, 0, 0, 0};
    uint16_t ScreenSize[2] = {800, 480};
    uint16_t CourseMargins[4] = {0, 0, 0, 0};
    uint16_t SplitMargins[4] = {0, 0, 0, 0};
    uint16_t InsetMargins[4] = {0, 0, 0, 0};
    ViewEntry entries_[ENTRY_COUNT];
};
