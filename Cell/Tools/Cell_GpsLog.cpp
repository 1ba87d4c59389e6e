/*
 * Drives the replay of GPS logs and switches the two floating snapshot buttons. OnShow loads the
 * log index and Refresh then copies the state of the GpsLog object into the form; a click goes
 * through OnEvent to a handler that changes GpsLog and rewrites just the controls concerned.
 * PlayState decides what the handlers may do: logs can be changed only while it is STOPPED, and
 * the play button starts, pauses or continues by it. The floating buttons sit on a form of their
 * own, which is up while at least one of them is switched on.
 */
#include "Cell/Tools/Cell_GpsLog.h"

#include <cstdio>
#include <cstring>

#include "Cell/Tools/ToolControls.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Lib/GpsLog.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"
#include "Lib/UIText.h"
#include "Source/TGProxy/MMProxy/RMProxy.h"
#include "platform/vkl/VKL.h"

namespace {
constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kId = 0x5B000000;
// The low byte of kId is zero, so OR just puts the control's number in: kGoToMap is 0x5B00000A.
constexpr uint32_t kRcSnap = kId | 0x00, kRcSnapLabel = kId | 0x01, kVersionLabel = kId | 0x02,
                   kVersion = kId | 0x03, kSnapOff = kId | 0x04, kScaleOff = kId | 0x05, kSnapOn = kId | 0x06,
                   kScaleOn = kId | 0x07, kPlay = kId | 0x08, kStop = kId | 0x09, kGoToMap = kId | 0x0A,
                   kReturn = kId | 0x0B, kHeading = kId | 0x0C, kPrev = kId | 0x0E, kNext = kId | 0x0F,
                   kLogName = kId | 0x10, kDown = kId | 0x11, kUp = kId | 0x12, kInterval = kId | 0x13,
                   kLogLabel = kId | 0x14, kSnapLabel = kId | 0x15, kScaleLabel = kId | 0x16;
// These two are children of HOTSPOT_FORM, not of the page's form, and are found through HotSpot.
constexpr uint32_t kShotButton = 0x2E640001, kExportButton = 0x2E640000;
constexpr int32_t kTextNoLog = 562, kTextPlay = 554, kTextStop = 555, kTextPause = 556, kTextResume = 557;

UIComponent* HotSpot(Cell* screen, uint32_t id) {
    Form* form = screen->GetForm(Cell_GpsLog::HOTSPOT_FORM);
    return form ? form->FindChild(id) : nullptr;
}
}  // namespace

int Cell_GpsLog::OnCreate(int32_t) {
    AttachForm(FORM);
    return 0;
}

int Cell_GpsLog::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    // The index has to be loaded before Refresh, which reads the current log name and enables the
    // replay buttons by it.
    GpsLog::Instance().LoadLogIndex();
    Refresh();
    ShowForm(FORM, FORM_LAYER, 1);
    return 0;
}

// Hiding doesn't touch the replay or the floating buttons; they go on while other screens are
// shown.
int Cell_GpsLog::OnHide(int32_t) {
    if (IsVisible()) HideForm(FORM, 0);
    return 0;
}

int Cell_GpsLog::OnDestroy(int32_t) {
    DetachForm();
    return 0;
}

// Without a log the field says so, on one line, rather than standing empty.
void Cell_GpsLog::ShowLogName() {
    UIString name = GpsLog::Instance().GetCurrentLogName();
    if (name.empty()) {
        UIText::GetText(name, kTextNoLog);
        // Each pass turns one line break into a space, and a space is never found again, so the
        // loop ends when no break is left. "No\nlog" becomes "No log".
        for (size_t at = 0; (at = name.find("\n")) != UIString::npos;) name.erase(at, 1).insert(at, " ");
    }
    ToolControls::SetText(this, kLogName, name);
}

void Cell_GpsLog::ShowInterval() {
    char text[16];
    std::snprintf(text, sizeof text, "%d", GpsLog::Instance().PlayInterval);
    ToolControls::SetText(this, kInterval, UIString(text));
}

void Cell_GpsLog::Refresh() {
    GpsLog& log = GpsLog::Instance();
    // These four members are copies for the page; GpsLog holds the real values, so a change has to
    // be made there.
    logName = log.GetCurrentLogName();
    playInterval = static_cast<uint32_t>(log.PlayInterval);
    snapShotOn = log.SnapShotButton;
    everyScaleOn = log.EveryScaleButton;

    ToolControls::SetTextId(this, kStop, kTextStop);
    ToolControls::SetTextId(this, kPlay, log.PlayState == GpsLog::PLAYING ? kTextPause : kTextPlay);
    ToolControls::SetRadio(this, kSnapOn, snapShotOn);
    ToolControls::SetRadio(this, kSnapOff, !snapShotOn);
    ToolControls::SetRadio(this, kScaleOn, everyScaleOn);
    ToolControls::SetRadio(this, kScaleOff, !everyScaleOn);
    // The two On buttons share text 49 and the two Off buttons share text 50.
    for (uint32_t id : {kSnapOn, kScaleOn}) ToolControls::SetTextId(this, id, 49);
    for (uint32_t id : {kSnapOff, kScaleOff}) ToolControls::SetTextId(this, id, 50);

    const struct {
        uint32_t id;
        int32_t text;
    } texts[] = {{kRcSnap, 573}, {kLogLabel, 550}, {kSnapLabel, 558}, {kHeading, 549},
                 {kReturn, 47},  {kGoToMap, 48},   {kScaleLabel, 571}, {kRcSnapLabel, 572}};
    for (const auto& t : texts) ToolControls::SetTextId(this, t.id, t.text);
    ShowLogName();
    ShowInterval();

    // Without a log there is nothing to step through, play or stop.
    for (uint32_t id : {kPrev, kNext, kStop, kPlay}) ToolControls::SetPressable(this, id, !logName.empty());

    VKL_SoftwareVersion software;
    std::memset(&software, 0, sizeof software);
    VKL_Get_Software_Version(&software);
    // The platform's texts are bounded by their fields, terminated or not.
    software.version[sizeof software.version - 1] = 0;
    software.build[sizeof software.build - 1] = 0;
    ToolControls::SetTextId(this, kVersionLabel, 568);
    // Version "1.2" with build "3" is shown as "1.2.V3".
    UIString version(software.version);
    version.append(".V");
    version.append(software.build);
    ToolControls::SetText(this, kVersion, version);
}

int Cell_GpsLog::OnPrevLog() {
    GpsLog& log = GpsLog::Instance();
    // While a log is playing or paused the click does nothing, so the log in use isn't changed
    // under the replay.
    if (log.PlayState != GpsLog::STOPPED) return 0;
    log.PrevLog();
    ShowLogName();
    return 0;
}

int Cell_GpsLog::OnNextLog() {
    GpsLog& log = GpsLog::Instance();
    if (log.PlayState != GpsLog::STOPPED) return 0;
    log.NextLog();
    ShowLogName();
    return 0;
}

int Cell_GpsLog::OnIntervalDown() {
    GpsLog::Instance().DecreaseInterval();
    // The value is read back from GpsLog, so the field shows what the object really holds after
    // the step.
    ShowInterval();
    return 0;
}

int Cell_GpsLog::OnIntervalUp() {
    GpsLog::Instance().IncreaseInterval();
    ShowInterval();
    return 0;
}

int Cell_GpsLog::OnPlay() {
    GpsLog& log = GpsLog::Instance();
    // One button serves three states, and its text names what the next click does: Pause after a
    // start or a continue, Resume after a pause.
    switch (log.PlayState) {
    case GpsLog::STOPPED:
        log.StartPlaying();
        ToolControls::SetTextId(this, kPlay, kTextPause);
        // Back to the map to watch the replay, whether or not it started.
        JumpCell(2, -1);
        break;
    case GpsLog::PLAYING:
        log.PausePlaying();
        ToolControls::SetTextId(this, kPlay, kTextResume);
        break;
    case GpsLog::PAUSED:
        log.ContinuePlaying();
        ToolControls::SetTextId(this, kPlay, kTextPause);
        break;
    default:
        break;
    }
    return 0;
}

int Cell_GpsLog::OnStop() {
    GpsLog& log = GpsLog::Instance();
    // Playing and paused replays are both ended here; once stopped, the button goes back to the
    // Play text.
    if (log.PlayState == GpsLog::STOPPED) return 0;
    log.StopPlaying();
    ToolControls::SetTextId(this, kPlay, kTextPlay);
    return 0;
}

// `flag` is a reference into GpsLog, so the switch takes effect there at once, while `other` is a
// copy that only decides about the shared form. Say both are off: turning Snap on shows its button
// and the form. Turning Scale on then just adds the second button. Turning Snap off hides its
// button but leaves the form up for Scale, and turning Scale off at last hides the form.
void Cell_GpsLog::SwitchHotSpot(uint8_t& flag, uint8_t other, bool on, uint32_t button, int32_t textId,
                                uint32_t onId, uint32_t offId) {
    // Clicking the side that is already on changes nothing, so the match log isn't enabled or
    // disabled a second time.
    if ((flag != 0) == on) return;
    flag = on ? 1 : 0;
    GpsLog& log = GpsLog::Instance();
    UIComponent* shot = HotSpot(this, button);
    if (on) {
        log.EnableMatchLog();
        if (shot) {
            UIString text;
            if (Button* b = shot->AsButton()) b->SetText(UIText::GetText(text, textId), 0);
            // The button gets its text and is made visible before the form comes up below.
            shot->SetVisible(1, 2);
        }
        if (!other) ShowForm(HOTSPOT_FORM, HOTSPOT_LAYER, 1);
    } else {
        // Either switch turned off ends the match log, the other one on or not.
        log.DisableMatchLog();
        if (shot) shot->SetVisible(0, 2);
        if (!other) HideForm(HOTSPOT_FORM, 0);
    }
    ToolControls::SetRadio(this, onId, on);
    ToolControls::SetRadio(this, offId, !on);
}

int Cell_GpsLog::OnSnapShot(bool on) {
    GpsLog& log = GpsLog::Instance();
    SwitchHotSpot(log.SnapShotButton, log.EveryScaleButton, on, kShotButton, 569, kSnapOn, kSnapOff);
    // The page's copy is taken after the switch, as SwitchHotSpot writes only to GpsLog's flag.
    snapShotOn = log.SnapShotButton;
    return 0;
}

int Cell_GpsLog::OnEveryScale(bool on) {
    GpsLog& log = GpsLog::Instance();
    SwitchHotSpot(log.EveryScaleButton, log.SnapShotButton, on, kExportButton, 570, kScaleOn, kScaleOff);
    everyScaleOn = log.EveryScaleButton;
    return 0;
}

int Cell_GpsLog::OnRcSnapShot() {
    UILib_Status& status = UILib_Status::Instance();
    // RouteCalcFlag marks a run in progress, so a second click is ignored.
    if (status.RouteCalcFlag) return 0;
    status.RouteCalcFlag = 1;
    UILib_Common& common = UILib_Common::Instance();
    if (!common.OpenSnapshotFile()) {
        ShowMessage(MSG_CHANNEL_NOTICE, SNAP_FAILED_TEXT, MSG_NO_TAG);
        // The flag was set before the file was opened and has to be taken back, or each later
        // click would return at the top. When the file opens, the flag stays set as the page is
        // left.
        status.RouteCalcFlag = 0;
        return 0;
    }
    CurrentRoadInfo road;
    std::memset(&road, 0, sizeof road);
    UILib_Route::Instance().GetCurrentRoadInfo(&road);
    VKL_MapPos at = {road.x, road.y};
    UILib_View& view = UILib_View::Instance();
    UIListItem item;
    // Both coordinate pairs of the item take the current road position, so the browse point and
    // its second point are the same place.
    item.x = item.x2 = road.x;
    item.y = item.y2 = road.y;
    item.address = view.DescribePoint(&at, 0, 1);
    view.SetBrowsePoint(item);
    view.SetBrowseMode(0);
    view.SetAuxViewState(view.GetDisplayModeOf(12), view.GetScaleLevel());
    // The browse point and the view state are set before the jump, so they are in place when the
    // next screen takes over.
    JumpCell(3, 2);
    return 0;
}

int Cell_GpsLog::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        switch (param1) {
        case kPrev: return OnPrevLog();
        case kNext: return OnNextLog();
        case kDown: return OnIntervalDown();
        case kUp: return OnIntervalUp();
        case kStop: return OnStop();
        case kPlay: return OnPlay();
        case kSnapOn: return OnSnapShot(true);
        case kSnapOff: return OnSnapShot(false);
        case kScaleOn: return OnEveryScale(true);
        case kScaleOff: return OnEveryScale(false);
        case kReturn: return OnBack(id, param1, param2);
        case kGoToMap: return ReturnToMap();
        case kRcSnap: return OnRcSnapShot();
        default: break;
        }
    }
    // Other events, and clicks on controls not listed above, go to the base class, whose answer is
    // reduced to 0 or 1.
    return CellNavi::OnEvent(id, param1, param2) != 0 ? 1 : 0;
}
