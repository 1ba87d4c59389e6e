// The base of every navigation screen: the event table all screens share after
// their own handler passed an event on, and the help bubbles.
#pragma once

#include <cstdint>

#include "Cell/Base/CellFW.h"
#include "Cell/UIString.h"

class UIListItem;

// Posted by a screen that leaves for the main map with a notice up (the failed
// calculation's): the notice (text id in the first parameter) is shown there.
enum : uint32_t { NAVI_NOTICE_AFTER_JUMP = 0x20010 };

class CellNavi : public CellFW {
public:
    CellNavi() {}
    ~CellNavi() override {}

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;

    virtual int OnBack(uint32_t id, uint32_t param1, uint32_t param2);
    virtual int OnMessageConfirm(uint32_t id, uint32_t param1, uint32_t param2);
    virtual int OnMessageCancel(uint32_t id, uint32_t param1, uint32_t param2);
    virtual int OnStopHook() { return 0; }
    virtual int32_t GetGpsStatusControlId() { return -1; }
    virtual int32_t GetClockControlId() { return -1; }
    virtual void SetTexts() {}
    virtual void OnDrivingStart();
    virtual void OnDrivingStop() {}
    virtual void SetDrivingLock(uint8_t on);
    virtual void OnBeforePrompt() {}

    int ReturnToMap();
    int ExitProgram();
    // A full-screen page without a map: shown (map view mode 0, SetTexts, the clock, the
    // form on layer 301) and hidden only while the screen is visible.
    int ShowPage(int32_t form);
    int HidePage(int32_t form);
    int SwitchAway();
    int RefreshClock();
    int ToggleClockFormat();
    int IsOwnCameraAt(const UIListItem& item);

    // Shared handlers a screen may also call when it takes the event first.
    int OnGpsStateChanged(uint32_t id, uint32_t param1, uint32_t param2);
    int OnRouteCalcDone(uint32_t id, uint32_t param1, uint32_t param2);
    int OnRouteCalcTimeout(uint32_t id, uint32_t param1, uint32_t param2);
    // A course that could not be made, or a calculation that did not start, is told to the
    // driver as a failed calculation (and leaves guidance and calculation stopped); result 0.
    int OnRouteCalcNotStarted() { return OnRouteCalcFailed(); }
    // A new course the driver asked for is not calculated: start and destination too close
    // (text 28), or no calculation could be started (text 106). A notice on channel 0.
    virtual void SayCourseRefused(uint32_t textId);
    // Jumps back to the main map; the notice shown just now (a hidden screen's messages are
    // closed) is shown again there. Result 0.
    int ReturnToMapWithNotice();

    // Help bubbles.
    int RequestPrompt(const UIString& name);
    int IsPromptDone(const UIString& name);
    int PromptTimer(int on);
    int ResetPrompts();

protected:
    // Day by the view's day/night mode, or in automatic mode by the local time.
    static bool IsDayNow();
    int ShowPrompt();
    int OnPromptTimeout();

    int OnStatusTimer();
    int RefreshGpsStatus();
    int FatigueCheck();
    int OnClockTimer();
    int SaveScreenShot();
    int EnterSnapFileMode();
    int OnColorOverride(int32_t on);
    int SpeakText(int32_t textId);
    int OnPositionReady();
    int OnRouteCalcSucceeded();
    int OnRouteCalcFailed();
    // Course overview on the main map, shared by the screens that show a new route.
    bool DisplayCourseOverview(const char* source, int32_t missingLine, int32_t emptyLine);
    // Guidance was started here: the just-started flag and the length of the whole route.
    void NoteGuideStarted();
    int OnDrivingStateChanged();
    int OnUserDataChanged();
    int OnCalcNotice();
    int OnActivate(uint32_t active);
    int OnPickupDone();

    // The calculation this screen started last: kept by NoteOwnCalc once it has started, so
    // that the screen takes the result of that one only.
    void NoteOwnCalc();
    bool IsOwnCalcAnswer() const;
    // That calculation is still the latest and unanswered: only then does its time-out count.
    bool IsOwnCalcPending() const;

    uint32_t calcTimeoutTimer_ = 0;
    uint32_t calcSerial_ = 0;
};

// The main map screen loads the bubbles when it is created and unloads them
// when it goes; the shown flags outlive it for the run.
int NaviPrompt_Load(Cell* screen);
int NaviPrompt_Unload();
