/*
 * Answers the events the navigation screens share: status and clock refresh, GPS and vehicle
 * changes, the outcome of a route calculation, screenshots and the help bubbles. Events come in
 * through OnEvent, which picks a handler by id and hands what is left to CellFW. The handlers read
 * and write the UILib singletons, and NaviWatch decides when a GPS or fatigue notice is due. The
 * bubbles have one state for the whole program: a request starts a delay timer, its event shows
 * the bubble and starts a second timer, whose event hides it again.
 */
#include "Cell/Base/CellNavi.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "Cell/Base/NaviWatch.h"
#include "Cell/Tools/XmlPages.h"
#include "Cell/UICheck.h"
#include "Cell/UIFW.h"
#include "Form/Components/BirdViewPanel.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/PicturePanel.h"
#include "Form/FormManager.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/ParamResource.h"
#include "Lib/GpsLog.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"
#include "Lib/UIText.h"
#include "Source/Proxy/UserData.h"
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Files.h"
#include "shell/Shell.h"
#include "shell/SysUtil.h"

namespace {

constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kPromptDelayEvent = 0x10021, kPromptShowEvent = 0x10022;
constexpr int32_t kPromptForm = 113;
constexpr uint32_t kPromptPanel = 0x71000000;
constexpr uint8_t kPromptStarts = 4;
constexpr uint32_t kStatusTimerEvent = 0x10002, kClockTimerEvent = 0x10007, kCalcTimeoutEvent = 0x10008;
constexpr int32_t kDayClockStyles = 166, kNightClockStyles = 275;
constexpr int32_t kMainMapForm = 6, kOverviewRecord = 28;
constexpr uint32_t kOverviewPanel = 0x06000026;
constexpr int32_t kPickupLibrary = 11;

// "长时间驾驶，非常危险，请您在合适地点休息一会再继续行驶"
const char kFatigueWarning[] =
    "\xb3\xa4\xca\xb1\xbc\xe4\xbc\xdd\xca\xbb\xa3\xac\xb7\xc7\xb3\xa3\xce\xa3\xcf\xd5\xa3\xac\xc7\xeb\xc4\xfa\xd4"
    "\xda\xba\xcf\xca\xca\xb5\xd8\xb5\xe3\xd0\xdd\xcf\xa2\xd2\xbb\xbb\xe1\xd4\xd9\xbc\xcc\xd0\xf8\xd0\xd0\xca\xbb";
const char kGpsRegained[] = "GPS" "\xd0\xc5\xba\xc5\xd5\xfd\xb3\xa3";                               // "GPS信号正常"
const char kGpsLost[] = "GPS" "\xd0\xc5\xba\xc5\xc8\xf5\xa3\xac\xc7\xeb\xd7\xa2\xd2\xe2\xbc\xdd\xca\xbb";   // "GPS信号弱，请注意驾驶"

// One help bubble. Its position counts from the top left corner of the prompt panel, and shown,
// once set, keeps later requests for it from doing anything.
struct Prompt {
    int32_t x, y, width, height, style;
    char text[64];
    uint8_t shown;
};

// Shared by all screens. A timer handle of 0 means that timer is not running, which is how late
// timer events are told from current ones.
struct PromptState {
    bool loaded = false;
    std::map<std::string, Prompt> table;   // in name order
    // The shown flags from unload to the next load. They are matched by position in name order,
    // not by name, so they fit as long as the prompt file keeps the same names.
    std::vector<bool> backup;
    // Held as a name and looked up again when the delay ends, so clearing or reloading the table
    // in between leaves no dangling reference.
    std::string pending;
    uint32_t pendingTimer = 0;
    uint32_t showTimer = 0;
    bool formShown = false;
};

// A local static is built on first use, so it does not depend on the order in which other files'
// globals are built.
PromptState& Prompts() {
    static PromptState state;
    return state;
}

// Bubbles belong to the first starts: a HelpPromptCount of 3 still allows them, 4 no longer does.
bool PromptsActive() {
    return Prompts().loaded && UILib_Status::Instance().Block.HelpPromptCount < kPromptStarts;
}

PicturePanel* PromptPanel() {
    Form* form = FormManager::GetInstance().GetForm(kPromptForm);
    UIComponent* c = form ? form->FindChild(kPromptPanel) : nullptr;
    return c ? c->AsPicturePanel() : nullptr;
}

// Acts just when the bubble form is up, so callers may hide at any time without checking first.
void HidePromptForm(Cell* screen) {
    if (!Prompts().formShown) return;
    screen->HideForm(kPromptForm, 1);
    Prompts().formShown = false;
}

// An attribute that is missing or not a number leaves the 0 set here.
int IntAttribute(const TiXmlElement* e, const char* name) {
    int value = 0;
    e->QueryIntAttribute(name, &value);
    return value;
}

}  // namespace

int NaviPrompt_Load(Cell* screen) {
    PromptState& s = Prompts();
    s.table.clear();
    // Set before the file is read: even if that fails, the prompts count as loaded with an empty
    // table, and IsPromptDone answers 1 for any name.
    s.loaded = true;
    char folder[256];
    if (VKL_Get_Program_Folder(folder, sizeof folder) != 0) folder[0] = 0;
    // Skin value 1 picks the folder Skin2 and any other value Skin1; on an 800 x 480 screen with
    // value 1 the path ends in /Res800x480/Skin2/Help/.
    char help[384];
    std::snprintf(help, sizeof help, "%s/Res%dx%d/%s/Help/", folder, SysUtil_GetScreenWidth(),
                  SysUtil_GetScreenHeight(), UILib_Status::Instance().Block.Skin == 1 ? "Skin2" : "Skin1");
    const std::string dir = help;
    // The background is set before the file is read, so it follows the current skin even when no
    // bubbles can be loaded.
    if (PicturePanel* panel = PromptPanel()) {
        panel->SetImageFile(UIString((dir + "Prompt_Bkg_Image.bmp").c_str()), 0);
        panel->ClearTexts();
        panel->SetSelectedText(-1);
    }
    (void)screen;
    // Read as the help pages are: only a regular file of a sane size and depth, refused
    // whole (and reported once per load) otherwise; the bubbles then stay away.
    XmlPages doc;
    if (!doc.Load(dir, "NaviPrompt.xml")) return 0;
    const TiXmlElement* root = doc.Section("NaviPrompt");
    // The positions must be the first element under the root; if something else comes first, the
    // table stays empty.
    const TiXmlElement* pos = root ? root->FirstChildElement() : nullptr;
    if (pos && std::string(pos->Value()) != "Pos") pos = nullptr;
    for (const TiXmlElement* item = pos ? pos->FirstChildElement("Item") : nullptr; item;
         item = item->NextSiblingElement("Item")) {
        const char* id = item->Attribute("id");
        if (!id) continue;
        Prompt p = {};
        p.x = IntAttribute(item, "x");
        p.y = IntAttribute(item, "y");
        p.width = IntAttribute(item, "w");
        p.height = IntAttribute(item, "h");
        p.style = IntAttribute(item, "d");
        if (const char* text = item->Attribute("s")) UILib_Common::CopyWholeChars(p.text, text, sizeof p.text);
        s.table.emplace(id, p);   // a name given twice keeps its first record
    }
    size_t i = 0;
    for (auto& entry : s.table) {
        // A table longer than the backup leaves its last entries unshown; on the first load the
        // backup is empty and no entry is touched.
        if (i >= s.backup.size()) break;
        entry.second.shown = s.backup[i++] ? 1 : 0;
    }
    return 0;
}

// Saves the shown flags before dropping the table, so a bubble already seen does not come back
// after the next load.
int NaviPrompt_Unload() {
    PromptState& s = Prompts();
    s.backup.clear();
    for (const auto& entry : s.table) s.backup.push_back(entry.second.shown != 0);
    s.table.clear();
    s.loaded = false;
    return 0;
}

int CellNavi::RequestPrompt(const UIString& name) {
    if (!PromptsActive()) return 0;
    // Runs before the name is looked up, so the newest request ends an earlier bubble or delay
    // even when its own name is unknown or already shown.
    PromptTimer(0);
    PromptState& s = Prompts();
    auto it = s.table.find(name.c_str());
    if (it == s.table.end() || it->second.shown) return 0;
    s.pending = name.c_str();
    s.pendingTimer = SetTimer(kPromptDelayEvent, 2000, 1, 2);
    if (!s.pendingTimer) UICheckFailed("..\\Cell\\CellNavi.cpp", 439);
    return 0;
}

// Answers 1 as well when prompts are inactive or the name is unknown, so a caller waiting for a
// bubble is not held up by one that cannot come. 0 means known and not yet shown.
int CellNavi::IsPromptDone(const UIString& name) {
    if (!PromptsActive()) return 1;
    auto it = Prompts().table.find(name.c_str());
    if (it == Prompts().table.end()) return 1;
    return it->second.shown ? 1 : 0;
}

// The two directions differ: on starts the 13 second display timer alone, off stops both the delay
// and the display timer and takes the bubble down.
int CellNavi::PromptTimer(int on) {
    PromptState& s = Prompts();
    if (on) {
        s.showTimer = SetTimer(kPromptShowEvent, 13000, 1, 2);
        if (!s.showTimer) UICheckFailed("..\\Cell\\CellNavi.cpp", 450);
        return 0;
    }
    if (s.showTimer) KillTimer(s.showTimer);
    if (s.pendingTimer) KillTimer(s.pendingTimer);
    s.showTimer = s.pendingTimer = 0;
    HidePromptForm(this);
    return 0;
}

int CellNavi::ResetPrompts() {
    PromptState& s = Prompts();
    if (!s.loaded) return 0;
    // Without this, a load not preceded by an unload would bring the old shown flags back.
    s.backup.clear();
    for (auto& entry : s.table) entry.second.shown = 0;
    HidePromptForm(this);
    return 0;
}

int CellNavi::ShowPrompt() {
    PromptState& s = Prompts();
    // No handle means the request was cancelled after its event had been raised, so there is
    // nothing to show.
    if (!s.pendingTimer) return 0;
    KillTimer(s.pendingTimer);
    s.pendingTimer = 0;
    auto it = s.table.find(s.pending);
    if (it == s.table.end()) return 0;
    Prompt& p = it->second;
    // Marked before the drawing, so the bubble counts as shown even if the panel is missing and it
    // is not asked for again.
    p.shown = 1;
    if (PicturePanel* panel = PromptPanel()) {
        // The panel holds this bubble alone: the hit below would find an earlier bubble's
        // item first, which lies in the same place, and show its text again.
        panel->GetTexts().clear();
        panel->AppendText(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), static_cast<int16_t>(p.width),
                          static_cast<int16_t>(p.height), static_cast<int16_t>(p.style), UIString(p.text));
        // The hit point lies one pixel inside the bubble: with the panel's left edge at 100 and x
        // = 20 it falls on 121, within the text item just added.
        panel->HitText(static_cast<int16_t>(panel->GetLeft() + p.x + 1), static_cast<int16_t>(panel->GetTop() + p.y + 1),
                       1);
    }
    // OnBeforePrompt is called just when the form is about to appear; a form that is already up
    // gets its new text without it.
    if (!s.formShown) {
        OnBeforePrompt();
        ShowForm(kPromptForm, 310, 1);   // the skin keeps the bubble above the map panels
        s.formShown = true;
    }
    PromptTimer(1);
    return 0;
}

int CellNavi::OnPromptTimeout() {
    PromptState& s = Prompts();
    // As in ShowPrompt, a zero handle marks a late event; acting on it could hide a bubble that
    // belongs to a newer request.
    if (!s.showTimer) return 0;
    KillTimer(s.showTimer);
    s.showTimer = 0;
    HidePromptForm(this);
    return 0;
}

// The comma drops the result of BackCell and returns 0, so the event counts as consumed however
// the step back went. Several handlers here use the same form.
int CellNavi::OnBack(uint32_t, uint32_t, uint32_t) { return BackCell(), 0; }

int CellNavi::OnMessageConfirm(uint32_t, uint32_t, uint32_t) { return CloseMessage(MSG_CHANNEL_QUESTION, 0), 0; }

int CellNavi::OnMessageCancel(uint32_t, uint32_t, uint32_t) { return CloseMessage(MSG_CHANNEL_QUESTION, 0), 0; }

void CellNavi::OnDrivingStart() {
    // The jump to cell 2 depends on the user's driving lock setting; with it off, the screen stays
    // where it is when driving starts.
    if (UILib_Status::Instance().Block.DrivingLock) JumpCell(2, -1);
}

// With the setting off, 0 is passed whatever was asked, so a lock left from before is released at
// the next change.
void CellNavi::SetDrivingLock(uint8_t on) { UIFW_SetTouchLock(UILib_Status::Instance().Block.DrivingLock ? on : 0); }

int CellNavi::ReturnToMap() { return JumpCell(2, -1), 0; }

int CellNavi::ExitProgram() { return Shell_ExitProgram(0), 0; }

int CellNavi::SwitchAway() {
    Shell_HideMainWindow();
    Shell_ActivateNextWindow();
    return 0;
}

// ---- Controls of the screen on top ---------------------------------------------------

namespace {
// The top byte of a control id is its form number: 0x06000026 belongs to form 6 and 0x71000000 to
// form 113. The shift is done unsigned so that a set top bit is not smeared into the number. Id -1
// stands for a screen without that control.
UIComponent* ControlOf(Cell* screen, int32_t id) {
    if (id == -1) return nullptr;
    Form* form = screen->GetForm(static_cast<int32_t>(static_cast<uint32_t>(id) >> 24));
    return form ? form->FindChild(static_cast<uint32_t>(id)) : nullptr;
}

Button* ButtonOf(Cell* screen, int32_t id) {
    UIComponent* c = ControlOf(screen, id);
    return c ? c->AsButton() : nullptr;
}

// Minutes since local midnight, 0 to 1439: 14:30 gives 870.
int32_t MinuteOfDay() {
    VKL_Fenrik_Time now = {};
    VKL_Fenrik_GetLocalTime(&now);
    return now.hour * 60 + now.minute;
}

std::string ProgramFile(const char* name) {
    char folder[128];
    if (VKL_Get_Program_Folder(folder, sizeof folder) != 0) folder[0] = 0;
    return std::string(folder) + "/" + name;
}
}  // namespace

bool CellNavi::IsDayNow() {
    UILib_View& view = UILib_View::Instance();
    uint8_t day[3] = {0, 0, 0}, night[3] = {0, 0, 0};
    const int32_t mode = view.GetDayNightMode();
    // The switching times are fetched in mode 0 alone; for other modes zeros go along with the
    // mode.
    if (mode == 0) view.GetDayNightTimes(day, night);
    return NaviWatch::IsDay(mode, MinuteOfDay(), day, night);
}

// ---- The two periodic timers ----------------------------------------------------------

int CellNavi::OnStatusTimer() { return RefreshGpsStatus(); }

int CellNavi::RefreshGpsStatus() {
    // A screen without a status control skips the query but still reaches the fatigue check below,
    // which shares this timer.
    if (Button* status = ButtonOf(this, GetGpsStatusControlId())) {
        uint32_t answer[62] = {};   // 248 bytes
        UILib_Common& common = UILib_Common::Instance();
        const int read = UILib_Status::Instance().SatelliteGps ? common.GpsQuery5(answer) : common.GpsQuery17(answer);
        // A failed query leaves the previous text standing.
        if (read == 0) {
            char text[16];
            std::snprintf(text, sizeof text, "%u", answer[0]);
            status->SetText(UIString(text), 1);
        }
    }
    return FatigueCheck();
}

int CellNavi::FatigueCheck() {
    uint32_t counter = 0;
    // An unreadable counter is taken as 0, and the check still runs, so NaviWatch gets its regular
    // call with vehicle state and tick count.
    if (UILib_Common::Instance().GetTravelCounter(&counter) != 0) counter = 0;
    const int32_t vehicle = UILib_Status::Instance().GetVehicleState();
    if (NaviWatch::Shared().OnFatigueCheck(counter, vehicle, VKL_Fenrik_GetTickCount()))
        UILib_Common::Instance().SpeakText(kFatigueWarning, 0);
    return 0;
}

int CellNavi::OnClockTimer() {
    if (UILib_Status::Instance().Block.TimeCalibration && UILib_Common::Instance().GetGpsState() != NaviWatch::GPS_NO_FIX) {
        // The program's own clock follows the GPS time (UTC, shown in the machine's zone); the
        // machine's clock is never set.
        VKL_Fenrik_Time gps = {};
        UILib_Common::Instance().GetGpsTime(&gps);
        // The date is checked first and then converted in place; if either step fails, the clock
        // keeps its time.
        if (VKL_Fenrik_CheckDate(&gps) == 0 && VKL_Fenrik_UtcToLocal(&gps) == 0) VKL_Fenrik_SetLocalTime(&gps);
    }
    // Comes after the correction, because the choice between day and night styles reads the local
    // time that may just have been set.
    RefreshClock();
    UILib_View::Instance().ApplyAutoDayNight();
    return 0;
}

int CellNavi::ShowPage(int32_t form) {
    // A hidden screen must not bring its form up over the one in front; the texts and the clock
    // are filled in before the form appears.
    if (!IsVisible()) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    SetTexts();
    RefreshClock();
    ShowForm(form, 301, 1);
    return 0;
}

int CellNavi::HidePage(int32_t form) {
    if (IsVisible()) HideForm(form, 0);
    return 0;
}

int CellNavi::RefreshClock() {
    Button* clock = ButtonOf(this, GetClockControlId());
    if (!clock) return 0;
    UIString text;
    clock->SetText(UILib_Common::GetClockText(text), 1);
    const int32_t styles = IsDayNow() ? kDayClockStyles : kNightClockStyles;
    // The styles are changed just on a switch between day and night, which spares a restyle and
    // its repaint on the other ticks.
    if (clock->GetTextStyles() != styles) {
        clock->SetTextStyles(styles);
        clock->Invalidate(1);
    }
    return 0;
}

int CellNavi::ToggleClockFormat() {
    UILib_Common::Instance().ToggleClockFormat();
    return RefreshClock();
}

// ---- GPS signal, vehicle, position --------------------------------------------------------

int CellNavi::OnGpsStateChanged(uint32_t, uint32_t, uint32_t) {
    // NaviWatch weighs the new state, the time and the voice setting and names the one notice due;
    // this method merely carries it out.
    UILib_Common& common = UILib_Common::Instance();
    const bool spoken = VKL_Config_Get_Int("COMMON", "SET_GPS_SIGNAL_CLEW_VOICE_PLAY", 1) == 1;
    switch (NaviWatch::Shared().OnGpsState(common.GetGpsState(), VKL_Fenrik_GetTickCount(), spoken)) {
    case NaviWatch::NOTICE_SPEAK_REGAINED:
        common.SpeakText(kGpsRegained, 0);
        break;
    case NaviWatch::NOTICE_SPEAK_LOST:
        common.SpeakText(kGpsLost, 0);
        break;
    case NaviWatch::NOTICE_SOUND: {
        const std::string wave = ProgramFile("GPSCome.wav");
        // A path longer than 255 bytes is left unplayed.
        if (wave.size() <= 255) common.PlayWave(wave.c_str(), 1);
        break;
    }
    case NaviWatch::NOTICE_NONE:
        break;
    }
    return 0;
}

int CellNavi::OnDrivingStateChanged() {
    // Negative means the vehicle has stopped, positive that it has started, 0 that nothing is to
    // be done. The hook runs before the lock changes, so on a start the jump to the map is
    // requested first.
    const int change = NaviWatch::Shared().OnVehicleState(UILib_Status::Instance().GetVehicleState());
    if (change < 0) {
        OnDrivingStop();
        SetDrivingLock(0);
    } else if (change > 0) {
        OnDrivingStart();
        SetDrivingLock(1);
    }
    return 0;
}

int CellNavi::OnPositionReady() {
    UILib_Status::Instance().PositionReady = 1;
    UILib_Common::Instance().ComputeSunTimes();
    return 0;
}

int CellNavi::OnColorOverride(int32_t on) {
    UILib_View& view = UILib_View::Instance();
    const int32_t scheme = view.GetColorScheme();
    view.SetColorOverride(1, on, scheme);
    // View 2 is the assist map's and takes the override just while that map is on; view 1 takes it
    // in either case.
    if (UILib_Status::Instance().AssistMapOn) view.SetColorOverride(2, on, scheme);
    return 0;
}

int CellNavi::SpeakText(int32_t textId) {
    UIString text;
    UILib_Common::Instance().SpeakText(UIText::GetText(text, textId).c_str(), 1);
    return 0;
}

// ---- Route calculation outcome -----------------------------------------------------------

int CellNavi::ReturnToMapWithNotice() {
    // Read before the jump, because hiding a screen closes its messages. The id then travels in a
    // posted event and OnEvent shows the notice again.
    const uint32_t notice = GetMessageTextId(MSG_CHANNEL_NOTICE);
    JumpCell(2, -1);
    if (notice) PostEvent(NAVI_NOTICE_AFTER_JUMP, notice, 0);
    return 0;
}

// Remembers the serial of the calculation now current. The two methods below compare against it,
// so a screen can tell its own calculation from one started elsewhere.
void CellNavi::NoteOwnCalc() { calcSerial_ = UILib_Route::Instance().GetCalcSerial(); }

bool CellNavi::IsOwnCalcAnswer() const { return UILib_Route::Instance().AnswersCalc(calcSerial_); }

bool CellNavi::IsOwnCalcPending() const { return UILib_Route::Instance().IsCalcPending(calcSerial_); }

int CellNavi::OnRouteCalcDone(uint32_t, uint32_t, uint32_t) {
    // The late result of a calculation replaced since is no outcome of the one that runs.
    if (!UILib_Route::Instance().IsOwnCalcResult()) return 0;
    CloseMessage(MSG_CHANNEL_LASTING, 0);
    // The answer is in, so the time-out must not fire any more; a left-over event is also turned
    // away in OnEvent by the zero handle.
    if (calcTimeoutTimer_) KillTimer(calcTimeoutTimer_);
    calcTimeoutTimer_ = 0;
    UILib_Route& route = UILib_Route::Instance();
    // Slot 0 is left out. The first set slot decides for the whole route: with 1 and 2 empty and 3
    // set, the state of 3 counts. If none is set there is no route to judge, and the program goes
    // to the map.
    int32_t point = 1;
    while (point < ROUTE_SLOT_COUNT && !route.IsRoutePointSet(point)) ++point;
    if (point == ROUTE_SLOT_COUNT) {
        UILib_Status::Instance().RouteReady = 0;
        return JumpCell(2, -1), 0;
    }
    return route.GetCalcState(point) == 1 ? OnRouteCalcSucceeded() : OnRouteCalcFailed();
}

// OnEvent has already made sure that this screen's own calculation is still unanswered; from here
// a time-out is treated like a failure.
int CellNavi::OnRouteCalcTimeout(uint32_t, uint32_t, uint32_t) {
    CloseMessage(MSG_CHANNEL_LASTING, 0);
    if (calcTimeoutTimer_) KillTimer(calcTimeoutTimer_);
    calcTimeoutTimer_ = 0;
    return OnRouteCalcFailed();
}

int CellNavi::OnRouteCalcSucceeded() {
    UILib_Status& status = UILib_Status::Instance();
    UILib_Route& route = UILib_Route::Instance();
    status.RouteReady = 1;
    route.SelectCourse(2);
    route.StartGuide(1);
    status.GuideJustStarted = 1;
    // Without the overview record the guidance already started goes on, but RouteTotal is not
    // brought up to date.
    if (!DisplayCourseOverview("..\\Cell\\CellNavi.cpp", 686, 687)) return 0;
    NoteGuideStarted();
    return 0;
}

void CellNavi::NoteGuideStarted() {
    UILib_Status& status = UILib_Status::Instance();
    UILib_Route& route = UILib_Route::Instance();
    status.GuideJustStarted = 1;
    // The count also gives the last index: with 5, entry 4 is asked and its total becomes
    // RouteTotal. With 0 there is no entry to ask, and the old total stays.
    const int32_t count = route.GetCourseData92();
    if (count != 0) {
        uint32_t first = 0, total = 0;
        route.GetRoutePointGuidance(count - 1, &first, &total);
        status.RouteTotal = static_cast<int32_t>(total);
    }
}

// The overview of the route fills the main map's bird view, inside its margins; the area
// is read anew each time. False (after a check line) without the parameter record.
bool CellNavi::DisplayCourseOverview(const char* source, int32_t missingLine, int32_t emptyLine) {
    Form* map = GetForm(kMainMapForm);
    UIComponent* c = map ? map->FindChild(kOverviewPanel) : nullptr;
    BirdViewPanel* panel = c ? c->AsBirdViewPanel() : nullptr;
    ParamResource* record = ResourceManager::GetInstance().GetParamRecord(kOverviewRecord);
    // The source name and line numbers come from the caller, so the check line points to where the
    // overview was wanted.
    if (!record) return UICheckFailed(source, missingLine), false;
    if (!record->GetRecord()) return UICheckFailed(source, emptyLine), false;
    // A missing panel is no failure: the overview is not requested, yet the answer is true and the
    // caller carries on.
    if (panel) {
        // The record holds the right margin p and the top margin q; the panel's inset m serves
        // left and bottom. A panel at 0, 60 of 800 x 400 with m = 10, p = 50 and q = 30 gives the
        // area from 10, 90 to 750, 450.
        const int32_t p = record->GetI16(2), q = record->GetI16(3);
        const int32_t m = static_cast<int32_t>(panel->GetInset() & 0xFFFF);
        const int32_t left = panel->GetLeft(), top = panel->GetTop();
        const int32_t width = panel->GetWidth(), height = panel->GetHeight();
        const int32_t condition = UILib_Common::MapCalcCondition(UILib_Status::Instance().GetCalcCondition());
        UILib_Route::Instance().GetGuidanceData231(
            0, 0, static_cast<uint32_t>(condition), static_cast<uint32_t>(left + m), static_cast<uint32_t>(top + q),
            static_cast<uint32_t>(left + width - p), static_cast<uint32_t>(top + height - m),
            static_cast<uint32_t>(top));
    }
    return true;
}

void CellNavi::SayCourseRefused(uint32_t textId) { ShowMessage(MSG_CHANNEL_NOTICE, textId, MSG_NO_TAG); }

// Serves time-outs as well, when the calculation may still be running, hence the stop of the
// calculation besides that of the guidance.
int CellNavi::OnRouteCalcFailed() {
    ShowMessage(MSG_CHANNEL_NOTICE, 106, MSG_NO_TAG);
    UILib_Route& route = UILib_Route::Instance();
    route.StopGuide();
    route.StopCalculate();
    route.SelectCourse(1);
    return 0;
}

// ---- Notices of the service and the window ------------------------------------------------

int CellNavi::OnUserDataChanged() { return UILib_View::Instance().SetDisplayFlag(0x20, 0), 0; }

int CellNavi::OnCalcNotice() { return UILib_Common::Instance().BootFlag = 1, 0; }

int CellNavi::OnActivate(uint32_t active) {
    // The view is told the opposite of the status flag: 1 when the window goes inactive, 0 when it
    // becomes active.
    UILib_View::Instance().OnWindowActivate(active ? 0 : 1);
    UILib_Status::Instance().WindowActive = active ? 1 : 0;
    return 0;
}

int CellNavi::OnPickupDone() {
    if (!Visible) return 0;
    UILib_SearchBase* pickup = UILib_SearchMgr::Instance().GetLibrary(kPickupLibrary);
    // Another request's answer leaves the pending mark alone, since this library's own answer is
    // still to come.
    if (pickup && pickup->AnswersOwnRequest()) pickup->SetDeferredPending(false);
    return 0;
}

// Looks the camera up by position alone, all other fields being zero. It counts as found when the
// call succeeds and also reports a hit.
int CellNavi::IsOwnCameraAt(const UIListItem& item) {
    EEyeEntry camera;
    std::memset(&camera, 0, sizeof camera);
    camera.x = item.x;
    camera.y = item.y;
    uint32_t found = 0;
    return PIF_EEye_Find(&camera, &found) == 0 && found ? 1 : 0;
}

// ---- Screenshots and the batch map export -------------------------------------------------

int CellNavi::SaveScreenShot() {
    // Messages are closed before the capture so that they are not in the picture; the notice of
    // success waits until it is written.
    CloseAllMessages();
    VKL_Fenrik_Time now = {};
    VKL_Fenrik_GetLocalTime(&now);
    char name[96];
    // The number at the end tells apart pictures taken within the same second.
    std::snprintf(name, sizeof name, "SnapShot_%04d.%02d.%02d_%02dh%02dm%02ds_%03u.bmp", now.year, now.month, now.day,
                  now.hour, now.minute, now.second, NaviWatch::Shared().NextScreenshot());
    unsigned char* data = nullptr;
    uint32_t size = 0;
    GpsLog& log = GpsLog::Instance();
    log.CaptureScreen(&data, &size);
    // Without a picture the method ends with no notice.
    if (!data || !size) return 0;
    const bool saved = VKL_File_WriteAll(ProgramFile(name).c_str(), data, size) == 0;
    // The picture is released however the file fared.
    log.FreeCapture(data);
    if (saved) ShowMessage(MSG_CHANNEL_NOTICE, 559, MSG_NO_TAG);
    return 0;
}

int CellNavi::EnterSnapFileMode() {
    CloseAllMessages();
    // The export needs a readable SnapFile.txt in the program folder; without it a notice appears
    // and the export mode stays off.
    if (!VKL_File_IsReadable(ProgramFile("SnapFile.txt").c_str()))
        return ShowMessage(MSG_CHANNEL_NOTICE, 791, MSG_NO_TAG), 0;
    GpsLog::Instance().ExportMode = 1;
    CurrentRoadInfo road = {};
    UILib_Route::Instance().GetCurrentRoadInfo(&road);
    UIListItem item;
    // Both coordinate pairs get the current road position, so browsing starts where the vehicle
    // is.
    item.x = item.x2 = road.x;
    item.y = item.y2 = road.y;
    UILib_View& view = UILib_View::Instance();
    view.SetBrowsePoint(item);
    view.SetBrowseMode(0);
    view.SetAuxViewState(1, 2);
    return PushCell(3), 0;
}

// ---- The shared event table -------------------------------------------------------------

int CellNavi::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    // A return of 0 marks the event as consumed and 1 lets it go on. Cases that break out of the
    // switch get a second chance in CellFW, which handles the notice timer and the storage events.
    switch (id) {
    case kStatusTimerEvent:
        return OnStatusTimer();
    case kClockTimerEvent:
        return OnClockTimer();
    case 0x819602:   // key S up and down: consumed
    case 0x811602:
        return 0;
    case 0x811604:
    case 0x811605:
        return OnColorOverride(id == 0x811605 ? 1 : 0);
    case 0x3012C:
        return SpeakText(3);
    case 0x3012D:
        return SpeakText(4);
    case 0x30129:
        return OnPositionReady();
    case 0x30102:
        return OnRouteCalcDone(id, param1, param2);
    case NAVI_NOTICE_AFTER_JUMP:
        return ShowMessage(MSG_CHANNEL_NOTICE, param1, MSG_NO_TAG), 0;
    case kCalcTimeoutEvent:
        // The time-out of a calculation this screen waits for, still unanswered; another
        // screen's (or one whose answer came) goes on down the stack.
        if (!calcTimeoutTimer_ || !IsOwnCalcPending()) break;
        return OnRouteCalcTimeout(id, param1, param2);
    case 0x3011B:
        return OnGpsStateChanged(id, param1, param2);
    case 0x30120:
        return OnDrivingStateChanged();
    case 0x30140:
    case 0x30141:
        UILib_Status::Instance().DeadReckoning = id == 0x30140 ? 1 : 0;
        return 0;
    case 0x30127:
        return OnUserDataChanged();
    case 0x3014B:
        return OnCalcNotice();
    case 0x38006:
        return OnActivate(param1);
    case 0x30170:
        return OnPickupDone();
    case kClick:
        // param1 is the id of the clicked control. 0x13000001 and 0x13000002 lie on form 19, the
        // question channel, so these clicks reach the message handlers on whichever screen is on
        // top.
        if (param1 == 0x2E640001) return SaveScreenShot();
        if (param1 == 0x2E640000) return EnterSnapFileMode();
        if (param1 == 0x13000001) return OnMessageConfirm(id, param1, param2);
        if (param1 == 0x13000002) return OnMessageCancel(id, param1, param2);
        break;
    case 0x38003:
    case 0x811642:
        return OnBack(id, param1, param2);
    case kPromptDelayEvent:
        return ShowPrompt();
    case kPromptShowEvent:
        return OnPromptTimeout();
    default:
        break;
    }
    // Reduces the base's answer to 0 or 1, so an error value also reads as not handled.
    return CellFW::OnEvent(id, param1, param2) == 0 ? 0 : 1;
}
