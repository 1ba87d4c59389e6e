// The settings screen's restore-defaults popup and version page.
#include <cstring>

#include "Cell/Tools/Cell_SettingMain.h"
#include "Form/Components/Label.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_CateMenu.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "Source/Proxy/SF_SysDirector.h"
#include "Source/Proxy/UserData.h"
#include "platform/vkl/VKL.h"

namespace {

// The four choice boxes have consecutive ids, 0x2d000000 to 0x2d000003, so a box id minus
// kChoiceFirst is its index in RestoreChoices. Confirm starts right after them at 0x2d000004,
// which leaves no room for a fifth box.
constexpr uint32_t kChoiceFirst = 0x2d000000, kConfirm = 0x2d000004, kCancel = 0x2d000005;
constexpr uint32_t kSystemTab = 0x23000008, kNaviTab = 0x23000009, kVersionTab = 0x2300000a;
constexpr uint32_t kGestureA = 0x2c000000, kGestureB = 0x2c000001, kLongPressArea = 0x2c00000f;
constexpr uint32_t kEdition = 0x2c000002, kApproval = 0x2c000003, kBook = 0x2c000004, kProvider = 0x2c000005,
                   kSoftware = 0x2c00000a, kMapVersion = 0x2c00000b, kPicture = 0x2c000014;
constexpr const char* kEditionMark = "\xa3\xa8" "01" "\xa3\xa9";   // （01）
constexpr int32_t kTapsToReveal = 5;

enum { OWN_CAMERAS = 24, SAVED_ROUTES = 23, START_HISTORY = 3, DEST_HISTORY = 2, ROUTE_HISTORY = 22,
       ADDRESS_BOOK = 4, BLOCKED_AREAS = 14, CATEGORY_MENU = 5 };
constexpr int32_t TRACKS = 2;   // the user-data kind of the track list

// A library that is not there is skipped, so one missing library does not stop the rest of the
// restore.
void DeleteAllOf(int32_t libraryId) {
    if (UILib_SearchBase* library = UILib_SearchMgr::Instance().GetLibrary(libraryId)) library->DeleteAll();
}

}  // namespace

// ---- Restore defaults ---------------------------------------------------------------------------

void Cell_SettingMain::DrawRestoreBoxes() {
    for (uint32_t i = 0; i < 4; ++i) Check(kChoiceFirst + i, RestoreChoices[i] != 0);
}

// The boxes are redrawn from RestoreChoices even when the popup is already up. PopupShown then
// keeps ShowForm from running twice, and it tells confirm and cancel whether there is a form to
// hide.
void Cell_SettingMain::OpenRestorePopup() {
    DrawRestoreBoxes();
    if (PopupShown) return;
    ShowForm(POPUP_FORM, 305, 1);
    PopupShown = 1;
}

// Returns 0 when the click belonged to the popup and 1 when the caller has to look further. Cancel
// only closes the popup; the ticks in RestoreChoices stay as they were.
int Cell_SettingMain::OnRestoreClick(uint32_t control) {
    if (control >= kChoiceFirst && control < kChoiceFirst + 4) {
        // Control 0x2d000002, for example, is index 2, the address book. Any nonzero choice turns
        // to 0, and 0 turns to 1.
        uint8_t& choice = RestoreChoices[control - kChoiceFirst];
        choice = choice ? 0 : 1;
        Check(control, choice != 0);
        return 0;
    }
    if (control == kCancel) {
        if (PopupShown) HideForm(POPUP_FORM, 1);
        PopupShown = 0;
        return 0;
    }
    if (control != kConfirm) return 1;
    // The defaults must be written before LoadValues and the refreshes run; earlier, those could
    // only pick up the old settings.
    RestoreDefaults();
    if (PopupShown) HideForm(POPUP_FORM, 1);
    PopupShown = 0;
    LoadValues();
    RefreshMapDisplay();
    RefreshRoute();
    RefreshTips();
    RefreshSound();
    RefreshMapTips();
    RefreshOthers();
    RefreshPoi();
    RefreshVehicleIcon();
    return 0;
}

// The choices guard only part of the user data. Blocked areas, the category menu, the search
// history and all the settings below are reset on every confirm, even with no box ticked.
void Cell_SettingMain::RestoreDefaults() {
    UILib_Status& status = UILib_Status::Instance();
    UILib_View& view = UILib_View::Instance();
    UILib_Route& route = UILib_Route::Instance();
    UILib_SearchMgr& libraries = UILib_SearchMgr::Instance();
    // User data.
    if (RestoreChoices[0]) DeleteAllOf(OWN_CAMERAS);
    // The index is not the order of deletion: 0 is the own cameras, 1 the histories and tracks, 2
    // the address book, 3 the saved routes.
    if (RestoreChoices[3]) DeleteAllOf(SAVED_ROUTES);
    if (RestoreChoices[1]) {
        DeleteAllOf(START_HISTORY);
        DeleteAllOf(DEST_HISTORY);
        DeleteAllOf(ROUTE_HISTORY);
        // The stored tracks go; the one being recorded stays and goes on recording.
        route.UserDataOp413(0, TRACKS);
    }
    if (RestoreChoices[2]) {
        // Quick points and home have delete calls of their own beside DeleteAll. The cast relies
        // on library 4 being a UILib_AddrBook.
        if (UILib_SearchBase* book = libraries.GetLibrary(ADDRESS_BOOK)) {
            PIF_AddrBook_DeleteAllQuickPoints();
            static_cast<UILib_AddrBook*>(book)->DeleteHome();
            book->DeleteAll();
        }
    }
    DeleteAllOf(BLOCKED_AREAS);
    if (UILib_SearchBase* menu = libraries.GetLibrary(CATEGORY_MENU)) static_cast<UILib_CateMenu*>(menu)->Reset();
    UILib_SearchBase::ClearSearchHistory();
    // Settings, in the order the service expects them.
    status.SetDrivingLock(0);
    view.SetDisplayFlag(0x200000, 0);
    view.SetColorScheme(1);
    view.SetDayNightMode(0);
    // The two masks differ only in bit 0x40, which any nonzero configuration value turns on.
    view.SetPoiMarkMask(VKL_Config_Get_Int("VIEW", "POIMARK_DRIVERSERVICE_DISP_DEF", 0) != 0 ? 0xC41 : 0xC01);
    status.SetCalcCondition(0);
    status.SetRouteCondition(1);
    status.SetGuideSetting215(1);
    status.SetSpeedLimit(1, 120);
    status.SetSpeedLimit(2, 90);
    status.SetSpeedLimit(3, 60);
    status.SetGuideSetting425(1);
    for (int32_t k = 1; k <= 5; ++k) status.SetGuideOption(k, 1);
    status.SetSystemSetting34(2);
    status.SetParkingPrompt(1);
    status.SetSystemSetting32(0);
    // The scaling by 100 / 100 leaves the number unchanged: the default 70 stays 70.
    status.SetVolume(VKL_Config_Get_Int("COMMON", "SET_VOLUME_DEF", 70) * 100 / 100);
    status.SetSystemSetting443(0);
    status.SetSystemSetting18(0);
    status.SetLanguage(1);
    status.SetWarningAccepted(0);
    status.SetSettingByte34(0);
    status.SetSystemSetting316(0);
    status.SetSystemSetting318(1);
    status.SetShowCompass(1);
    status.SetGuideSetting212(1);
    status.SetSettingByte38(0);
    status.SetSettingByte45(1);
    status.SetSettingByte46(1);
    status.SetAirBubbleDisplay(1);
    status.SetSteerStatsDisplay(1);
    view.SetDisplayFlag(0x8000, 0);
    view.SetTiltAll(76);
    view.SetGlobalViewOption(0);
    // Only exactly 1 counts as on, so a configured 2 gives 0; a missing key gives 1.
    status.SetTimeCalibration(VKL_Config_Get_Int("COMMON", "SET_TIME_CALIBRATION_DEF", 1) == 1 ? 1 : 0);
    // One value feeds both display flags, 0x80 and 0x40, so they are switched together.
    const int32_t buildings = VKL_Config_Get_Int("COMMON", "SET_3DBUILDING_DEF", 0) == 1 ? 1 : 0;
    view.SetDisplayFlag(0x80, buildings);
    view.SetDisplayFlag(0x40, buildings);
    // Without this switch the restore leaves the running calculation, guidance and course alone.
    // Both activities are stopped before the course they work on is cleared.
    if (VKL_Config_Get_Int("COMMON", "FUNC_INIT_ALL_CLEAR", 0) == 1) {
        route.StopCalculate();
        route.StopGuide();
        route.ClearCourse();
        // The vehicle goes back to the platform's start position; a platform without one
        // (0, 0) leaves it where it is rather than on the road nearest to 0 degrees.
        VKL_InitPosition start = {0, 0, 90};
        // The platform must report success with 0. A single zero coordinate is still accepted,
        // since only the pair (0, 0) means no start position. The angle is preset to 90 in case
        // the platform fills in only the coordinates.
        if (VKL_Get_Init_Position(&start) == 0 && (start.x != 0 || start.y != 0)) {
            const VKL_MapPos position = {start.x, start.y};
            route.SetCarPosition(&position, start.angle);
        }
        route.UserData447();
    }
    UILib_KeyBoard::Instance().SetInputMode(0);
    status.SetMapLayoutMode(0);
    // Only entries 0 and 2 are set, with the same 76 that SetTiltAll received above. The three
    // sync calls follow once the view values are in place.
    for (int32_t entry : {0, 2}) view.SetViewStateOf(entry, 2, 4, 76);
    view.SyncDisplayMode();
    view.SyncScale();
    view.SyncTilt();
    status.SetHelpPromptCount(0);
    ResetPrompts();
    UILib_Common::Instance().ResetLogo();
    // The texts are set again at the end, when SetLanguage has already put the default language in
    // force.
    SetTexts();
}

// ---- Version page ---------------------------------------------------------------------------------

void Cell_SettingMain::CutMapVersion(const char* text, char* out, size_t size) {
    // Copies what stands between the first '[' and the first ']': "Map[12A]x" gives "12A". With
    // room for at least one byte, out is terminated at once, so null text or text without '['
    // leaves it empty.
    if (!out || size == 0) return;
    out[0] = 0;
    const char* open = text ? std::strchr(text, '[') : nullptr;
    if (!open) return;
    // The search starts at the beginning of the text, so a ']' ahead of the '[' ends the cut with
    // an empty result.
    const char* close = std::strchr(text, ']');
    if (close && close < open) return;
    // Without a ']' the rest of the text is taken, so "[12" gives "12". The length is then cut to
    // leave a byte for the terminator: with size 4, "[12345]" gives "123".
    size_t n = close ? static_cast<size_t>(close - open - 1) : std::strlen(open + 1);
    if (n >= size) n = size - 1;
    std::memcpy(out, open + 1, n);
    out[n] = 0;
}

void Cell_SettingMain::FillVersionPage() {
    RefreshClock();
    VKL_SoftwareVersion software;
    // The buffers are zeroed before the queries, so a query that writes nothing shows as empty
    // text after its caption.
    std::memset(&software, 0, sizeof software);
    VKL_Get_Software_Version(&software);
    char approval[32], book[32], data[32], mapVersion[32];
    std::memset(approval, 0, sizeof approval);
    std::memset(book, 0, sizeof book);
    std::memset(data, 0, sizeof data);
    VKL_Get_Map_Approval_No(approval);
    VKL_Get_Book_No(book);
    PIF_GetMapDataVersion(data);
    // The platform's texts are bounded by their fields, terminated or not.
    software.version[sizeof software.version - 1] = 0;
    software.build[sizeof software.build - 1] = 0;
    software.edition[sizeof software.edition - 1] = 0;
    approval[31] = book[31] = data[31] = 0;
    // This has to follow the termination of data, because the cut searches it as a C string.
    // mapVersion needs no clearing, as CutMapVersion writes its terminator first.
    CutMapVersion(data, mapVersion, sizeof mapVersion);
    UIString text;
    LabelText(kEdition, UIText::GetText(text, 687) + software.edition);
    LabelText(kApproval, UIText::GetText(text, 688) + approval);
    LabelText(kBook, UIText::GetText(text, 689) + book);
    // GetText fills the string it is given, so two texts in one expression need two strings; with
    // a shared one, one text would overwrite the other.
    UIString provider;
    LabelText(kProvider, UIText::GetText(text, 692) + UIText::GetText(provider, 547));
    LabelText(kSoftware, UIText::GetText(text, 690) + software.version + ".V" + software.build);
    LabelText(kMapVersion, UIText::GetText(text, 691) + mapVersion);
    // Both lines are filled but hidden on each fill, until the fifth tap on kGestureB shows them.
    Show(kSoftware, false);
    Show(kMapVersion, false);
    TextOf(0x2c00000c, 697);
    TextOf(0x2c00000d, 698);
    TextOf(0x2c00000e, 699);
}

void Cell_SettingMain::OpenVersionPage() {
    Highlight(kVersionTab, true);
    Highlight(kSystemTab, false);
    Highlight(kNaviTab, false);
    // The old page is hidden first and the new one is filled before it is shown, so its labels are
    // ready when it appears.
    HideCurrentPage();
    FillVersionPage();
    ShowPage(PAGE_VERSION, 1);
}

int Cell_SettingMain::OnVersionClick(uint32_t control) {
    if (control == kGestureA) {
        // The test is for equality, so only the fifth tap acts. With >= instead, the sixth and
        // later taps would each append the mark again.
        if (++TapCounters[0] == kTapsToReveal) {
            UIComponent* edition = Find(kEdition);
            if (edition && edition->AsLabel()) {
                Label* label = edition->AsLabel();
                // The mark is added to the label's present text; FillVersionPage writes the label
                // anew and so drops it.
                label->SetText(label->GetText() + kEditionMark, 1);
            }
            Show(kPicture, false);
            Show(kPicture, true);
        }
        return 0;
    }
    if (control == kGestureB) {
        if (++TapCounters[1] == kTapsToReveal) {
            Show(kSoftware, true);
            Show(kMapVersion, true);
        }
        return 0;
    }
    if (control == kLongPressArea) {
        // Released before the six seconds: no diagnostics.
        if (LongPressTimer) KillTimer(LongPressTimer);
        LongPressTimer = 0;
        return 0;
    }
    return 1;
}

int Cell_SettingMain::OnLongPress() {
    // The timer is stopped and its handle cleared before the diagnostics cell opens, so the
    // release handled in OnVersionClick finds no timer left to kill.
    if (LongPressTimer) KillTimer(LongPressTimer);
    LongPressTimer = 0;
    HideCurrentPage();
    CurrentPage = 0;
    PushCell(68);
    return 0;
}
