/*
 * Brings the program up and then gives way to the next screen. The constructor loads settings and
 * skin, which the form and pictures in OnCreate depend on. OnShow then runs the four start phases
 * in line, moving the progress bar between them, and arms a timeout. After that, events decide:
 * the start-done event leads to Boot_OnFinished, which prepares views, search and callbacks and
 * replaces this screen, while the timeout leads to a notice and the program's exit.
 */
#include "Cell/Navi/Cell_Boot.h"

#include <cstdio>
#include <cstring>

#include "Cell/UICheck.h"
#include "Form/Components/Form.h"
#include "Form/Components/ImageBox.h"
#include "Form/FormManager.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/ImageResource.h"
#include "Form/SkinManager/SkinManager.h"
#include "Lib/GpsLog.h"
#include "Lib/UILib_CallBack.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Source/Proxy/SF_SysDirector.h"
#include "platform/vkl/VKL.h"
#include "platform/wince/wince.h"
#include "shell/Shell.h"
#include "shell/ShellState.h"
#include "shell/SysUtil.h"

namespace {

constexpr uint32_t kStartDone = 0x30101;
constexpr int32_t kNorthUpAbove = 27;
// How long the start may take before the driver is told it failed, and how long
// the notice stays before the program ends.
constexpr uint32_t kStartTimeoutMs = 120000, kExitAfterNoticeMs = 5000;
// "导航服务未能启动 / The navigation services did not start" (GBK).
const char kStartFailed[] =
    "\xB5\xBC\xBA\xBD\xB7\xFE\xCE\xF1\xCE\xB4\xC4\xDC\xC6\xF4\xB6\xAF / The navigation services did not start";

ImageBox* StepControl(Cell* cell) {
    Form* form = cell->GetForm(BOOT_FORM);
    UIComponent* c = form ? form->FindChild(BOOT_STEP) : nullptr;
    return c ? c->AsImageBox() : nullptr;
}

// Loads the file into the image resource the control already uses, so the control itself is not
// changed. A missing control or one without an image gives 0, which callers treat as not loaded.
int LoadPicture(Cell* cell, uint32_t control, const UIString& path) {
    Form* form = cell->GetForm(BOOT_FORM);
    UIComponent* c = form ? form->FindChild(control) : nullptr;
    ImageBox* box = c ? c->AsImageBox() : nullptr;
    if (!box || box->GetImage() < 0) return 0;
    return ResourceManager::GetInstance().LoadBitmapFile(static_cast<uint32_t>(box->GetImage()), path.c_str());
}

}  // namespace

Cell_Boot::CallbackHolder* Cell_Boot::GetCallbackHolder() {
    // Being static, the holder outlives this screen, which is replaced soon after the callbacks
    // are registered for it.
    static CallbackHolder holder;
    return &holder;
}

Cell_Boot::Cell_Boot() {
    UILib_Status& status = UILib_Status::Instance();
    status.LoadSettings();
    // One byte is held back so that the slash added next still fits. If the directory cannot be
    // read, the path is just that slash.
    if (VKL_Fenrik_Get_Program_Dir(ProgramDir, sizeof ProgramDir - 1) != 0) ProgramDir[0] = 0;
    std::snprintf(ProgramDir + std::strlen(ProgramDir), sizeof ProgramDir - std::strlen(ProgramDir), "/");
    char res[300];
    std::snprintf(res, sizeof res, "%s/Res%dx%d", ProgramDir, VKL_Get_Screen_Width(), VKL_Get_Screen_Height());
    ResolutionDir = res;
    // The folder number is one above the setting: value 1 picks Skin2, and other values pick
    // Skin1.
    const char* skin = status.Block.Skin == 1 ? "/Skin2/" : "/Skin1/";
    const UIString rss = ResolutionDir + skin + "UI.rss", fss = ResolutionDir + skin + "UI.fss",
                   pss = ResolutionDir + skin + "UI.pss";
    // Forms loaded already (a boot screen made again in the same run) change skin instead.
    SkinManager& skins = SkinManager::GetInstance();
    const int loaded = FormManager::GetInstance().IsLoaded() ? skins.ChangeSkin(rss.c_str(), fss.c_str(), pss.c_str())
                                                             : skins.LoadSkin(rss.c_str(), fss.c_str(), pss.c_str());
    if (loaded == 0) {
        Shell_SetStopServicesFlag(1);
    } else {
        UICheckFailed("..\\Cell\\Cell_Boot.cpp", 140);
    }
}

int Cell_Boot::OnCreate(int32_t) {
    AttachForm(BOOT_FORM);
    // The driver's start-up picture when one was chosen; the program's own if that one fails.
    UIString logo;
    LogoLoaded = LoadPicture(this, BOOT_PICTURE, UILib_Common::BootPicture(logo)) == 1 ? 1 : 0;
    if (!LogoLoaded) LogoLoaded = LoadPicture(this, BOOT_PICTURE, UILib_Common::DefaultLogo(logo)) == 1 ? 1 : 0;
    // The step picture comes from Skin1 whichever skin is in use.
    StepLoaded = LoadPicture(this, BOOT_STEP, ResolutionDir + "/Skin1/step.bmp") == 1 ? 1 : 0;
    return 0;
}

// Both drawn and left are the caller's variables, so each call continues where the last one
// stopped. From x 100 with width 10 and interval 2, the steps stand at 100, 112 and 124. Without a
// step picture the counting still goes on, just with nothing drawn.
void Cell_Boot::StepBar(int32_t& drawn, int32_t target, int32_t& left) {
    while (drawn < target) {
        ++drawn;
        if (StepLoaded) {
            if (ImageBox* step = StepControl(this)) {
                if (step->GetRelLeft() != left) {
                    step->SetRelLeft(static_cast<int16_t>(left));
                    step->Invalidate(1);
                }
            }
            // The start phases run on this same call path, so each step is flushed to the screen
            // at once.
            FlushScreen();
        }
        left += StepWidth + BarInterval;
    }
}

int Cell_Boot::OnShow(int32_t) {
    if (!Visible) return 0;
    FormManager::GetInstance().SetUpdatesEnabled(1);
    char section[32];
    // The bar's settings are kept per resolution, in a section named like 800x480; the numbers
    // below apply when an entry is missing.
    std::snprintf(section, sizeof section, "%dx%d", VKL_Get_Screen_Width(), VKL_Get_Screen_Height());
    const int32_t x = VKL_Config_Get_Int(section, "PROGRESS_BAR_X", 217);
    const int32_t y = VKL_Config_Get_Int(section, "PROGRESS_BAR_Y", 403);
    const int32_t count = VKL_Config_Get_Int(section, "PROGRESS_BAR_COUNT", 31);
    BarInterval = VKL_Config_Get_Int(section, "BAR_INTERVAL", 0);
    ImageBox* step = StepControl(this);
    // Stays 0 when the image is missing, and the bar then advances by the interval alone.
    StepWidth = 0;
    if (step) {
        if (ImageResource* image = ResourceManager::GetInstance().GetImage(step->GetImage())) StepWidth = image->GetWidth();
        if (step->GetRelTop() != y) {
            step->SetRelTop(static_cast<int16_t>(y));
            step->Invalidate(1);
        }
        if (step->GetRelLeft() != x) {
            step->SetRelLeft(static_cast<int16_t>(x));
            step->Invalidate(1);
        }
    }
    ShowForm(BOOT_FORM, 301, 1);
    // The phases start the engines whatever became of the skin: the shell must stop them at exit.
    Shell_SetStopServicesFlag(1);
    // The division drops the remainder: 31 steps give 7 a phase, so the bar reaches 28 after four
    // phases and the last call draws the other 3.
    const int32_t quarter = count / 4;
    int32_t drawn = 0, target = 0, left = x;
    for (int32_t phase = 0; phase < 4; ++phase) {
        SF_SysDirector_Initialize(phase);
        VKL_Fenrik_DebugPrintf("[UIFW] boot phase %d done\n", phase);
        target += quarter;
        StepBar(drawn, target, left);
    }
    SF_SysDirector_Start();
    VKL_Fenrik_DebugPrintf("[UIFW] boot start step done\n");
    StepBar(drawn, count, left);
    VKL_VDD_GPS_Ioctl(4273, 10, nullptr, 0, nullptr, 0);
    // Armed after the phases have returned, so the two minutes cover just the wait for the
    // start-done event.
    TimeoutTimer = SetTimer(BOOT_TIMEOUT_TIMER, kStartTimeoutMs, 1, 2);
    return 0;
}

int Cell_Boot::OnHide(int32_t) {
    if (Visible) HideForm(BOOT_FORM, 0);
    return 0;
}

int Cell_Boot::OnDestroy(int32_t) {
    if (TimeoutTimer) KillTimer(TimeoutTimer);
    TimeoutTimer = 0;
    // The images are found through the form's controls, so this comes before DetachForm.
    Form* form = GetForm(BOOT_FORM);
    for (uint32_t id : {BOOT_PICTURE, BOOT_STEP}) {
        UIComponent* c = form ? form->FindChild(id) : nullptr;
        ImageBox* box = c ? c->AsImageBox() : nullptr;
        if (box && box->GetImage() >= 0)
            ResourceManager::GetInstance().LoadBitmapFile(static_cast<uint32_t>(box->GetImage()), "");
    }
    DetachForm();
    return 0;
}

// Copies the saved view settings into the live views. View 2 is set just when the assist map is
// on, while view 7 takes the assist scale and tilt regardless, with mode 1.
void Cell_Boot::RestoreViewStates() {
    UILib_Status& status = UILib_Status::Instance();
    UILib_View& view = UILib_View::Instance();
    const UIStatusBlock& block = status.Block;
    status.MapLayoutMode = block.MapLayoutMode;
    for (int32_t entry : {0, 1, 6, 3, 5})
        view.SetViewStateOf(entry, block.MainViewMode, block.MainViewScale, block.MainViewTilt);
    if (status.AssistMapOn) view.SetViewStateOf(2, block.AssistViewMode, block.AssistViewScale, block.AssistViewTilt);
    view.SetViewStateOf(7, 1, block.AssistViewScale, block.AssistViewTilt);
    // Scale 27 keeps its saved mode and 28 is forced to north up. This follows the calls above, so
    // it acts on the restored states.
    if (block.MainViewScale > kNorthUpAbove)
        for (int32_t entry : {0, 1, 6}) view.ForceNorthUp(entry);
    if (block.AssistViewScale > kNorthUpAbove) {
        if (status.AssistMapOn) view.ForceNorthUp(2);
        view.ForceNorthUp(7);
    }
}

int Cell_Boot::Boot_OnFinished() {
    if (!Visible) return 0;
    if (TimeoutTimer) KillTimer(TimeoutTimer);
    TimeoutTimer = 0;
    if (VKL_Config_Get_Int("COMMON", "BOOT_VOICE_ONOFF", 1) != 0) {
        // ProgramDir already ends in a slash. A path over 255 characters is skipped without a
        // sound.
        const UIString wave = UIString(ProgramDir) + "welcome.wav";
        if (wave.length() <= 255) UILib_Common::Instance().PlayWave(wave.c_str(), 1);
    }
    SetTimer(0x10007, 20000, -1, 2);
    // The saved states go in before the views are created.
    RestoreViewStates();
    UILib_View::Instance().CreateViews();
    UILib_View::Instance().InitGuideSubView();
    {
        UILib_SearchBase library;   // the search state block is loaded through a library base
        (void)library;
        UILib_SearchBase::InitSearchState();
    }
    UILibCallBack_Register(GetCallbackHolder());
    if (VKL_Config_Get_Int("COMMON", "BOOT_HZ_LOAD", 0) != 0) {
        UILib_KeyBoard::Instance().OpenRecognizerFile();
        UILib_KeyBoard::Instance().LoadRecognizerData();
    }
    char marker[300];
    std::snprintf(marker, sizeof marker, "%sautosavelog", ProgramDir);
    // A result of 0 counts as found, so placing a file of this name in the program folder turns on
    // recording; a recording already running is left alone.
    if (VKL_OS::file_or_dir_is_exist(marker) == 0 && !GpsLog::Instance().IsRecording()) GpsLog::Instance().StartRecord();
    std::snprintf(marker, sizeof marker, "%sautosavevddlog", ProgramDir);
    if (VKL_OS::file_or_dir_is_exist(marker) == 0) GpsLog::Instance().StartDeviceLog();
    SetTimer(0x10002, 3000, -1, 2);
    if (VKL_OS::event_open("Tervalo") == 0) VKL_OS::event_signal("Tervalo");
    // Windows gives every program that registers this string the same message number, so others
    // can recognise the broadcast. Zero means registration failed, and nothing is posted.
    const UINT started = RegisterWindowMessageW(u"MOLTA_NAVI_START");
    if (started) PostMessageW(HWND_BROADCAST, started, 0, 0);
    Shell_SetActivateHandling(1);
    // Comes last because it puts another screen in this one's place.
    return ReplaceCell(1);
}

// The notice brings its own text instead of a text number, and the second timer ends the program
// five seconds later.
void Cell_Boot::OnStartTimeout() {
    if (TimeoutTimer) KillTimer(TimeoutTimer);
    TimeoutTimer = 0;
    VKL_Fenrik_DebugPrintf("[UIFW] the service start did not report its end\n");
    MessageParts parts(1);
    parts[0].text = kStartFailed;
    ShowMessageParts(MSG_CHANNEL_LASTING, parts, MSG_NO_TAG);
    SetTimer(BOOT_EXIT_TIMER, kExitAfterNoticeMs, 1, 2);
}

int Cell_Boot::OnEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    switch (id) {
    case 1:
        return 0;
    case kStartDone:
        return Boot_OnFinished();
    case 0x3014B:
        UILib_Common::Instance().BootFlag = 1;
        return 0;
    case 0x30129:
        UILib_Status::Instance().PositionReady = 1;
        return 0;
    case BOOT_TIMEOUT_TIMER:
        return OnStartTimeout(), 0;
    case BOOT_EXIT_TIMER:
        return Shell_ExitProgram(0), 0;
    default:
        break;
    }
    // Reduces the base class's answer to 0 for handled and 1 for not handled.
    return CellFW::OnEvent(id, p1, p2) == 0 ? 0 : 1;
}
