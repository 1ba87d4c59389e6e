// What lies ahead and around while guiding: the expressway's facilities board, the
// crossing list, the safety-camera panel and road-sign warning, the parallel-road
// question, the petrol stations along the route and the parking offer near the
// destination.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Cell/Navi/Cell_FU.h"
#include "Cell/Navi/Cell_FU_Items.h"
#include "Cell/Navi/RouteCalc_Keep.h"
#include "Cell/UICheck.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/ImageBox.h"
#include "Form/Components/Label.h"
#include "Form/Components/MultiTextButton.h"
#include "Lib/NearbyCondition.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_FilteredSearch.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIListItem.h"
#include "Lib/UIText.h"
#include "platform/vkl/VKL.h"

namespace {

// Decides what is laid over the map while guiding and when one overlay gives way to another.
// OnRoadsideEvent takes taps, timers and engine events and calls the method in charge. The camera
// panel comes before the facilities board and the crossing list: BoardsUnderCamera notes which of
// them had to wait, and CloseCameraPanel brings it back if the layout still suits. A parking offer
// passes through CheckParkingSearch, StartParkingSearch, OnParkingResults and DecideParkingOffer
// in turn, with ParkingSerial tying the answer to its request.
const char kSource[] = "..\\Cell\\Cell_FU.cpp";
constexpr int32_t kBoardForm = 8, kCrossForm = 9, kCameraForm = 90, kStationForm = 121;
constexpr uint32_t kBoardRow = 0x8000000, kCrossRow = 0x9000000, kCrossRoad = 0x9000004, kCamera = 0x5A000000,
                   kCameraBar = 0x5A000001, kCompass = 0x6000022, kSign = 0x6000021, kBirdMap = 0x600000D,
                   kPetrol = 0x600000C, kParking = 0x600000F, kCharging = 0x6000000;
constexpr uint32_t kStationQuestion = 0x79000000, kStationRow = 0x79000001, kStationWaypoint = 0x79000004,
                   kStationCancel = 0x79000005, kStationCancel2 = 0x79000007;
constexpr uint32_t kYes = 0x14000001, kNo = 0x14000002, kNotAgain = 0x14000003, kDismiss = 0x14000005;
constexpr uint32_t kParallelTimer = 0x1001A, kCameraTimer = 0x1001E, kParkingTimer = 0x10023;
constexpr uint8_t kTagParallel = 6;
constexpr int32_t kNoServiceArea = 5, kNearbyLibrary = 7, kParkingCategory = 8576, kParkingRadius = 500;
constexpr uint32_t kParkingNear = 2001;
constexpr uint32_t kDestNoParking = 0x4;   // destination flag: no parking offer wanted

UILib_Route& Route() { return UILib_Route::Instance(); }
UILib_Status& Status() { return UILib_Status::Instance(); }

UIString TextOf(int32_t id) {
    UIString t;
    return UIText::GetText(t, id);
}

// A distance of 0 gives an empty text, so unused rows of the lists stay blank instead of reading
// as zero metres.
UIString DistanceText(uint32_t metres) {
    UIString d;
    if (metres == 0) return d;
    return UILib_Common::FormatDistance(d, 0, metres);
}

// Brand names of the petrol stations (GBK).
struct Brand {
    int16_t code;
    const char* name;
};
const Brand kBrands[] = {
    {0x2080, "\xBC\xD3\xD3\xCD\xD5\xBE"},                                  // 加油站
    {0x2081, "\xD6\xD0\xB9\xFA\xCA\xAF\xBB\xAF\xBC\xD3\xD3\xCD\xD5\xBE"},  // 中国石化加油站
    {0x2082, "\xD6\xD0\xB9\xFA\xCA\xAF\xD3\xCD\xBC\xD3\xD3\xCD\xD5\xBE"},  // 中国石油加油站
    {0x2083, "\xBF\xC7\xC5\xC6\xBC\xD3\xD3\xCD\xD5\xBE"},                  // 壳牌加油站
    {0x2084, "\xC3\xC0\xC3\xDA\xBC\xD3\xD3\xCD\xD5\xBE"},                  // 美孚加油站
    {0x2085, "BP\xBC\xD3\xD3\xCD\xD5\xBE"},                                // BP加油站
    {0x2086, "\xC6\xE4\xCB\xFB\xBC\xD3\xD3\xCD\xD5\xBE"},                  // 其他加油站
};
// A code outside the table gives an empty string, not null, so the result can go straight into a
// text field or StrCopy.
const char* BrandName(int16_t code) {
    for (const Brand& b : kBrands)
        if (b.code == code) return b.name;
    return "";
}

// The station record's fields, in order.
uint32_t StationDistance(const UG_GuidanceEntry& s) { return s.words[0]; }
uint32_t StationFlag(const UG_GuidanceEntry& s) { return s.words[1]; }
int32_t StationX(const UG_GuidanceEntry& s) { return static_cast<int32_t>(s.words[2]); }
int32_t StationY(const UG_GuidanceEntry& s) { return static_cast<int32_t>(s.words[3]); }
// The brand sits in the low 16 bits of its word. Code 0 means an empty row, which is what a zeroed
// record gives.
int16_t BrandCode(const UG_GuidanceEntry& s) { return static_cast<int16_t>(s.words[4] & 0xFFFF); }

// Facility kinds (GBK) by flag, the first that applies.
const char kEntrance[] = "\xB8\xDF\xCB\xD9\xC8\xEB\xBF\xDA";              // 高速入口
const char kToll[] = "\xCA\xD5\xB7\xD1\xD5\xBE";                          // 收费站
const char kServiceArea[] = "\xB7\xFE\xCE\xF1\xC7\xF8";                   // 服务区
const char kParkingArea[] = "\xCD\xA3\xB3\xB5\xC7\xF8";                   // 停车区
const char kJunction[] = "\xB8\xDF\xCB\xD9\xBD\xBB\xBB\xE3\xC2\xB7\xBF\xDA";   // 高速交汇路口
const char kDestination[] = "\xC4\xBF\xB5\xC4\xB5\xD8";                   // 目的地
const char kWaypoint[] = "\xCD\xBE\xBE\xAD\xB5\xD8";                      // 途经地
const char kNextServiceArea[] =
    "\xBE\xE0\xC0\xEB\xCF\xC2\xD2\xBB\xB7\xFE\xCE\xF1\xC7\xF8\xBB\xB9\xD3\xD0";   // 距离下一服务区还有

// Null comes back when the form, the child or the conversion is missing, so callers must test the
// result.
template <class T>
T* On(Cell* cell, int32_t form, uint32_t id, T* (UIComponent::*as)()) {
    Form* f = cell->GetForm(form);
    UIComponent* c = f ? f->FindChild(id) : nullptr;
    return c ? (c->*as)() : nullptr;
}

// Falls back to the alternative name when the facility's own is empty. Both can be empty, and then
// the board hides the row.
UIString FacilityName(const GuideListEntry& f) {
    return UIString(fu_item::FacilityName(f)[0] ? fu_item::FacilityName(f) : fu_item::AltName(f));
}

}  // namespace

bool Cell_FU::RoadsideFormShown(int32_t form) { return FormIsShown(form); }

void Cell_FU::SetTextOn(int32_t form, uint32_t id, const UIString& text) {
    UIComponent* c = ControlAt(form, id);
    if (!c) return;
    // The control's kind is found by trying one conversion after another. A multi-text button gets
    // its first text; any other kind is left alone.
    if (Label* l = c->AsLabel()) {
        l->SetText(text, 1);
    } else if (Button* b = c->AsButton()) {
        b->SetText(text, 1);
    } else if (MultiTextButton* m = c->AsMultiTextButton()) {
        m->SetText1(text, 1);
    }
}

// ---- Highway board ------------------------------------------------------------------------

UIString Cell_FU::FacilityKindText(const GuideListEntry* record) {
    if (!record) {
        UICheckFailed(kSource, 3019);
        return UIString();
    }
    // An entry can carry several flags and the order of the tests decides. With 0x1100 set, 0x100
    // is met before 0x1000, so the text is the toll station's. Changing the order also changes
    // what FindServiceArea finds, since it compares these texts.
    const uint32_t flags = fu_item::Flags(*record);
    if (flags & 0x10) return UIString(kEntrance);
    if (flags & 0x20) return UIString(fu_item::AltName(*record));
    if (flags & 0x100) return UIString(kToll);
    if (flags & 0x1000) return UIString(kServiceArea);
    if (flags & 0x100000) return UIString(kParkingArea);
    if (flags & 0x800) return UIString(kJunction);
    if (flags & 0x40000) return UIString(fu_item::AltName(*record));
    if (flags & 0x1) return UIString(kDestination);
    if (flags & 0x2) return UIString(kWaypoint);
    return UIString();
}

// Gives the index of the first service area among the five facilities, or 5 when there is none.
// Callers must compare with kNoServiceArea before indexing, because 5 lies past the last entry.
int32_t Cell_FU::FindServiceArea() {
    for (int32_t i = 0; i < 5; ++i)
        if (FacilityKindText(&Facilities[i]) == UIString(kServiceArea)) return i;
    return kNoServiceArea;
}

void Cell_FU::ShowHighwayBoard() {
    if (RoadsideFormShown(kBoardForm) || !OnHighway || !Visible || GuideViewMode) return;
    // The camera panel lies over the board's right part: the board waits for the warning's end.
    if (CameraPanelShown) {
        // Bit 1 stands for the board and bit 2 for the crossing list, so both can wait under the
        // camera panel at once.
        BoardsUnderCamera |= 1;
        return;
    }
    // The form is shown before it is filled, because FillHighwayBoard covers the map buttons only
    // when it finds the board up.
    ShowForm(kBoardForm, 302, 1);
    FillHighwayBoard();
}

void Cell_FU::FillHighwayBoard() {
    HighwayRows = SecondStyle() ? 2 : 3;
    // With two rows the loop below no longer reaches the third, so it is hidden here or it would
    // keep its old facility.
    if (HighwayRows == 2) SetVisibleOn(kBoardForm, kBoardRow + 2, false);
    auto fillRow = [&](int32_t row, const GuideListEntry& f, const UIString& kind) {
        MultiTextButton* b = On(this, kBoardForm, kBoardRow + static_cast<uint32_t>(row), &UIComponent::AsMultiTextButton);
        if (!b) return;
        // An entry whose Present value is not 1 gives empty texts, and an empty name hides the
        // whole row. A facility without any name is therefore hidden even if its kind and distance
        // are known.
        const UIString name = fu_item::Present(f) == 1 ? FacilityName(f) : UIString();
        b->SetText1(name, 1);
        b->SetText2(fu_item::Present(f) == 1 ? kind : UIString(), 1);
        b->SetText3(fu_item::Present(f) == 1 ? DistanceText(fu_item::Distance(f)) : UIString(), 1);
        b->SetVisible(name.empty() ? 0 : 1, 1);
    };
    for (int32_t i = 0; i < HighwayRows; ++i) fillRow(i, Facilities[i], FacilityKindText(&Facilities[i]));
    // Example: with three rows and the service area at index 4, row 2 first gets Facilities[2] and
    // is then overwritten with Facilities[4]. An index below HighwayRows is already on the board
    // and needs nothing more.
    const int32_t s = FindServiceArea();
    // The next service area is always on the board, in the last row when it lies further.
    if (s != kNoServiceArea && s >= HighwayRows && fu_item::Present(Facilities[s]) == 1)
        fillRow(HighwayRows - 1, Facilities[s], UIString(kServiceArea));
    // The offers of the bottom band under its last row give way until it goes.
    if (RoadsideFormShown(kBoardForm)) CoverMapButtons(kBoardForm);
}

// Writes the distance for speech in steps that grow with it: metres at first, then kilometres with
// one decimal where needed, then whole kilometres. For example 47 gives 50 m, since 52 / 10 * 10
// is 50, and 137 gives 140 m, since 147 / 20 * 20 is 140.
UIString Cell_FU::ServiceAreaDistanceText(uint32_t metres) {
    // Wide enough that the rounding of the largest distances cannot wrap round.
    const uint64_t d = metres;
    const char* const kMetres = "%u \xC3\xD7 ";          // 米
    const char* const kKilometres = "%u \xB9\xAB\xC0\xEF";   // 公里
    char text[20] = {};
    // The cast is needed because %u expects an unsigned int while the sums here are 64 bits wide.
    auto put = [&](const char* format, uint64_t v) { std::snprintf(text, sizeof text, format, static_cast<unsigned>(v)); };
    if (d + 5 < 100) {
        put(kMetres, (d + 5) / 10 * 10);
    } else if (d + 10 < 200) {
        put(kMetres, (d + 10) / 20 * 20);
    } else if (d + 25 < 1000) {
        put(kMetres, (d + 25) / 25 * 25);
    } else if (d + 50 < 10000) {
        const uint64_t k = (d + 50) / 1000 * 1000;
        // Within 50 m of a full kilometre the decimal is dropped. 3020 gives k = 3000 and reads 3;
        // 3400 also gives k = 3000 but lies beyond 3050, so it reads 3.4.
        if (k - 50 <= d && d < k + 50) {
            put(kKilometres, (d + 50) / 1000);
        } else {
            std::snprintf(text, sizeof text, "%.1f \xB9\xAB\xC0\xEF", static_cast<double>((d + 50) / 100 * 100) * 0.001);
        }
    } else {
        // From 9950 m on the text is rounded to whole kilometres, so 12600 reads 13. The cap at
        // 9999 keeps the number to four digits.
        put(kKilometres, std::min<uint64_t>((d + 500) / 1000, 9999));
    }
    return UIString(text);
}

void Cell_FU::SpeakServiceArea() {
    const int32_t s = FindServiceArea();
    // Nothing is spoken without a service area, as the sentence would otherwise lack its distance.
    if (s == kNoServiceArea || fu_item::Present(Facilities[s]) != 1) return;
    const UIString text = UIString(kNextServiceArea) + ServiceAreaDistanceText(fu_item::Distance(Facilities[s]));
    UILib_Common::Instance().SpeakText(text.c_str(), 0);
}

// ---- Crossing list ------------------------------------------------------------------------

void Cell_FU::ShowCrossList() {
    // Opens the list unless it is up or something lies over its place. A request that comes too
    // early is noted, in BoardsUnderCamera or ListUnderVolumePanel, rather than lost.
    if (RoadsideFormShown(kCrossForm)) return;
    if (CameraPanelShown) {   // the panel lies over the list's lower right
        BoardsUnderCamera |= 2;
        return;
    }
    if (VolumePanelOpen) {   // and the volume panel over its last row
        ListUnderVolumePanel = 1;
        return;
    }
    ShowForm(kCrossForm, 302, 1);
    HideLanes();   // the list lies over them and names the manoeuvres itself
    CoverMapButtons(kCrossForm);   // the offers under its last row give way until it goes
    FillCrossList();
}

void Cell_FU::FillCrossList() {
    for (uint32_t i = 0; i < 4; ++i) {
        MultiTextButton* b = On(this, kCrossForm, kCrossRow + i, &UIComponent::AsMultiTextButton);
        if (!b) continue;
        // Four rows match the four entries ReadManeuvers asks for. Entries past the engine's count
        // are zeroed there, which leaves the distance of their row empty.
        const GuideListEntry& m = Maneuvers[i];
        b->SetText1(fu_item::AltName(m), 1);
        b->SetPicture(UILib_Common::GetManeuverIcon(fu_item::IconCode(m), fu_item::Flags(m), fu_item::Direction(m), 1));
        b->SetText2(DistanceText(fu_item::Distance(m)), 1);
    }
    // Here the guidance name replaces the current road's name, while UpdateRoadNames joins the
    // two.
    SetTextOn(kCrossForm, kCrossRoad, GuideRoadName.empty() ? CurrentRoadName : GuideRoadName);
}

// ---- Safety camera and road sign ----------------------------------------------------------

int32_t Cell_FU::CameraPicture(uint32_t type, uint8_t limit) {
    // Maps the camera type to a picture, with -1 for types that have none. Type 2 depends on the
    // limit: 60 gives (60 - 20) / 10 + 164 = 168, while a limit of 0 uses the same picture as type
    // 3.
    switch (type) {
    case 1: return 160;
    case 2:
        if (limit == 0) return 159;
        // Below 20 km/h the arithmetic would give the picture of another camera type.
        if (limit < 20) return 164;
        return (limit - 20) / 10 + 164;
    case 3: return 159;
    case 4:
    case 5: return 161;
    case 10: return 163;
    default: return -1;
    }
}

// Brings the camera panel and the sign in line with CameraWarningActive and SignWarningActive. It
// does nothing while panel 16 is open or the map is covered, so code that must take the panel down
// in those states calls CloseCameraPanel itself.
void Cell_FU::UpdateCameraAndSign() {
    if (IsPanelShown(16) || !Visible) return;
    if (!CameraWarningActive) {
        CloseCameraPanel();
        SetVisibleOn(FU_FORM, kCompass, Status().Block.ShowCompass != 0);
        SetVisibleOn(FU_FORM, kBirdMap, false);
    } else if (!CameraPanelShown) {
        SetVisibleOn(FU_FORM, kCompass, false);
        // The boards at its place give way (they come back when it closes).
        if (RoadsideFormShown(kBoardForm)) {
            HideFormIfShown(kBoardForm);
            BoardsUnderCamera |= 1;
        }
        if (RoadsideFormShown(kCrossForm)) {
            HideFormIfShown(kCrossForm);
            // This must follow the hiding of the list, because ShowLanes refuses while that form
            // is up.
            ShowLanes();
            BoardsUnderCamera |= 2;
        }
        FillCameraPanel();
        ShowForm(kCameraForm, 306, 1);
        CameraPanelShown = 1;
        if (CameraTimer) KillTimer(CameraTimer);
        // This timer is not started again by its handler, unlike the parallel-road countdown, so
        // it has to be stopped with KillTimer. CloseCameraPanel does that.
        CameraTimer = SetTimer(kCameraTimer, 1000, -1, 2);
    }
    static const struct {
        uint8_t code;
        int32_t image;
    } kSigns[] = {{14, 205}, {19, 202}, {20, 201}, {23, 203}, {28, 206}, {34, 204}, {36, 200}, {40, 207}};
    // Stays -1 when no warning is active or the code is not in the table, and the sign is then
    // hidden. Code 19 gives picture 202, while 255, set before each new sign is read, matches
    // nothing.
    int32_t image = -1;
    if (SignWarningActive)
        for (const auto& s : kSigns)
            if (s.code == SignCode) image = s.image;
    if (image >= 0)
        if (ImageBox* i = On(this, FU_FORM, kSign, &UIComponent::AsImageBox)) i->SetImage(image, 1);
    SetVisibleOn(FU_FORM, kSign, image >= 0);
}

// The panel alone: a warning still current comes back with the next refresh of the display.
void Cell_FU::CloseCameraPanel() {
    if (CameraPanelShown) HideForm(kCameraForm, 1);
    // Must be 0 before the boards are reopened below, or ShowHighwayBoard and ShowCrossList would
    // find the panel still up and put themselves back on the waiting list.
    CameraPanelShown = 0;
    if (CameraTimer) KillTimer(CameraTimer);
    CameraTimer = 0;
    // Each board comes back in the layout that shows it: the board on the single map, the
    // crossing list on the cross map.
    const uint8_t boards = BoardsUnderCamera;
    // The notes are cleared whether or not a board returns. If the layout has changed meanwhile,
    // the request lapses and the new layout decides for itself.
    BoardsUnderCamera = 0;
    if ((boards & 1) && LayoutMode == 0) ShowHighwayBoard();
    if ((boards & 2) && LayoutMode == 3) ShowCrossList();
}

void Cell_FU::FillCameraPanel() {
    UGD_ZoneRecord camera;
    std::memset(&camera, 0, sizeof camera);
    if (Route().GetGuideRecordC(&camera) != 0) return;
    if (UIComponent* bar = ControlAt(kCameraForm, kCameraBar)) {
        // Taken once, before UpdateCameraBar changes the bar for the first time. Reading it again
        // later would take a shortened bar for the full height.
        if (CameraBarHeight == 0) {   // the skin's bar is the full one
            CameraBarHeight = bar->GetRelHeight();
            CameraBarBottom = bar->GetRelTop() + CameraBarHeight;
        }
    }
    const int32_t picture = CameraPicture(camera.byte24, camera.byte28);
    // A type without a picture leaves the panel's former picture, bar and distance as they are.
    if (picture < 0) return;
    if (MultiTextButton* b = On(this, kCameraForm, kCamera, &UIComponent::AsMultiTextButton)) b->SetPicture(picture);
    UpdateCameraBar(camera.remaining);
}

void Cell_FU::UpdateCameraBar(uint32_t d) {
    // The range divides below, so without one the bar and the distance text stay as they are.
    if (CameraBarRange == 0) return;
    // The engine may report more than the range taken at the start of the zone. Without this limit
    // the unsigned subtraction below would wrap to a huge height.
    if (d > CameraBarRange) d = CameraBarRange;
    // The bar grows from its bottom edge as the camera comes nearer. With a range of 500, 125 left
    // and a full height of 80, it is 375 * 80 / 500 = 60 high and its top lies 60 above
    // CameraBarBottom. At the full range the height is 0 and the bar is hidden.
    const uint32_t height = (CameraBarRange - d) * static_cast<uint32_t>(CameraBarHeight) / CameraBarRange;
    if (UIComponent* bar = ControlAt(kCameraForm, kCameraBar)) {
        bar->SetRelTop(static_cast<int16_t>(CameraBarBottom - static_cast<int32_t>(height)));
        bar->SetRelHeight(static_cast<int16_t>(height));
        bar->SetVisible(height > 0 ? 1 : 0, 1);
    }
    UIString text;
    if (MultiTextButton* b = On(this, kCameraForm, kCamera, &UIComponent::AsMultiTextButton))
        b->SetText1(UILib_Common::FormatDistance(text, 0, d), 1);
}

// ---- Parallel roads -----------------------------------------------------------------------

void Cell_FU::RelabelParallelYes() {
    // The seconds left are written into the label of the yes button, so this has to run again
    // after each change of AmbiguityCountdown.
    UIString count;
    UILib_Common::FormatInt(count, AmbiguityCountdown);
    SetTextOn(20, kYes, TextOf(43) + " ( " + count + " )");
}

void Cell_FU::AskParallelRoad() {
    if (!Visible || !Guiding()) return;
    int32_t a = 1, b = 0;
    Route().GetMatchOption2025(&a, &b);
    CloseMessage(MSG_CHANNEL_QUESTION, 0);
    CloseLayoutPanel();
    CloseVolumePanel();
    HideFormIfShown(95);
    HideFormIfShown(96);
    // The two match options choose one of several questions. The defaults 1 and 0 give 19 + 1 + 4
    // = 24, while 1 and 1 give 20. The same number serves the message and the speech, so both ask
    // the same thing.
    const int32_t t = 19 + a + (b ? 0 : 4);
    ShowMessage(MSG_CHANNEL_YESNO, static_cast<uint32_t>(t), kTagParallel);
    UILib_Common::Instance().SpeakText(TextOf(t).c_str(), 1);
    AmbiguityCountdown = 6;
    // A question still counting is stopped first, otherwise two timers would count down the same
    // number.
    if (ParallelTimer) KillTimer(ParallelTimer);
    ParallelTimer = SetTimer(kParallelTimer, 1000, 1, 2);
    RelabelParallelYes();
}

void Cell_FU::CountDownParallelRoad() {
    // The timer that fired is spent, so its handle is dropped before anything can try to stop it.
    // The next second needs a new one, started at the end.
    ParallelTimer = 0;
    // Starting from 6, five ticks relabel the button with 5 down to 1 and the sixth closes the
    // question.
    if (--AmbiguityCountdown <= 0) {
        AmbiguityCountdown = 0;
        CloseMessage(MSG_CHANNEL_YESNO, 0);   // no answer: the matching keeps its choice
        return;
    }
    RelabelParallelYes();
    ParallelTimer = SetTimer(kParallelTimer, 1000, 1, 2);
}

int Cell_FU::OnParallelRoadAnswer(uint32_t control) {
    // The yes/no channel serves other questions too. The tag tells whose answer this is, and 1
    // lets the caller offer the tap to the trip statistics.
    if (GetMessageTag(MSG_CHANNEL_YESNO) != kTagParallel) return 1;
    if (control != kYes && control != kNo && control != kNotAgain && control != kDismiss) return 1;
    if (ParallelTimer) KillTimer(ParallelTimer);
    ParallelTimer = 0;
    CloseMessage(MSG_CHANNEL_YESNO, 0);
    if (control == kYes || control == kNo) {
        int32_t a = 1, b = 0;
        Route().GetMatchOption2025(&a, &b);
        // Yes with the second option set and no with it clear both choose road 1; the two mixed
        // cases choose road 2. The options are read again here, so the answer goes by their state
        // at the tap.
        const bool firstRoad = (control == kYes) == (b != 0);
        Route().SetMatchOption2024(firstRoad ? 1 : 2);
    } else if (control == kNotAgain) {
        // The "not again" button switches the setting off and leaves the matching alone, as does a
        // plain dismissal.
        Status().SetSystemSetting318(0);
    }
    return 0;
}

// ---- Petrol stations ----------------------------------------------------------------------

void Cell_FU::ReadStations() {
    std::memset(Stations, 0, sizeof Stations);
    StationCount = 0;
    Route().GetGuidanceData239(3, &StationCount, Stations);
    // The count later limits the selection into Stations, so it must not exceed the three entries
    // asked for.
    if (StationCount > 3) StationCount = 3;
}

// The petrol button gives way to a parking offer and to the function panel, and it is not shown on
// the expressway or in simulation. Code that changes one of these conditions has to call this
// again.
void Cell_FU::UpdatePetrolButton() {
    SetVisibleOn(FU_FORM, kPetrol,
                 StationsAvailable && !ParkingOffered && !Simulating && Status().RouteReady && !FuncPanelOpen &&
                     !OnHighway);
}

void Cell_FU::OpenStationList() {
    if (StationListShown) return;
    SetTextOn(kStationForm, kStationQuestion, TextOf(760));
    SetTextOn(kStationForm, kStationWaypoint, TextOf(761));
    SetTextOn(kStationForm, kStationCancel, TextOf(762));
    const int32_t points = Route().CountRoutePoints();
    // The route has five slots, so a further waypoint fits with one to four points in use. With
    // none there is no route to add to, and with five it is full.
    if (Button* b = ButtonAt(kStationForm, kStationWaypoint)) b->SetPressable(points >= 1 && points <= 4 ? 1 : 0, 1);
    SelectedStation = 0;
    FillStationList(0);
    ShowForm(kStationForm, 305, 1);
    StationListShown = 1;
}

void Cell_FU::FillStationList(int32_t sel) {
    // Read afresh so that rows, count and selection come from the same answer. StationAsWaypoint
    // later takes its station from this array.
    ReadStations();
    for (uint32_t i = 0; i < 3; ++i) {
        MultiTextButton* b = On(this, kStationForm, kStationRow + i, &UIComponent::AsMultiTextButton);
        if (!b) continue;
        const UG_GuidanceEntry& s = Stations[i];
        if (BrandCode(s) == 0) {
            b->SetText1("", 1);
            b->SetText2("", 1);
            // An empty row cannot be pressed, which keeps a tap from selecting a station that is
            // not there.
            b->SetPressable(0, 1);
        } else {
            b->SetText1(BrandName(BrandCode(s)), 1);
            b->SetText2(DistanceText(StationDistance(s)), 1);
            b->SetPressable(1, 1);
        }
    }
    // The selection stays within the stations there are.
    if (sel >= static_cast<int32_t>(StationCount)) sel = StationCount > 0 ? static_cast<int32_t>(StationCount) - 1 : 0;
    if (sel < 0) sel = 0;
    // Example: row 2 was selected and the engine now has two stations, so the selection moves to
    // row 1. With no stations it is 0.
    SelectedStation = sel;
    for (uint32_t i = 0; i < 3; ++i)
        if (MultiTextButton* b = On(this, kStationForm, kStationRow + i, &UIComponent::AsMultiTextButton))
            b->SetSelected(static_cast<int32_t>(i) == sel ? 1 : 0, 1);
}

void Cell_FU::CloseStationList() {
    if (!StationListShown) return;
    HideForm(kStationForm, 1);
    StationListShown = 0;
}

// Turns the selected station into a route point. For a route being planned it goes back to the
// planning cell; during guidance it is inserted ahead of the other waypoints and the route is
// calculated again.
void Cell_FU::StationAsWaypoint() {
    HideForm(kStationForm, 0);
    StationListShown = 0;
    const UG_GuidanceEntry& s = Stations[SelectedStation];
    // A zeroed entry has no coordinates. The check stops it here, before the route has been
    // touched.
    if (StationX(s) <= 0 || StationY(s) <= 0) {
        UICheckFailed(kSource, 3490);
        return;
    }
    UIPointRec point;
    std::memset(&point, 0, sizeof point);
    UILib_Common::StrCopy(point.name, BrandName(BrandCode(s)), 128);
    UILib_Common::StrCopy(point.name2, BrandName(BrandCode(s)), 128);
    point.x = point.roadX = StationX(s);
    point.y = point.roadY = StationY(s);
    point.flags = 1 | (StationFlag(s) == 1 ? ROUTE_FLAG_PLACE_KIND : 0);
    UILib_Status& status = Status();
    // A picked station fills slot 1 of the loaded plan and the method ends, so neither the start
    // step nor the calculation below runs.
    if (status.PickForRoutePlan) {
        Route().LoadRoutePoints(1, nullptr);
        Route().FillRoutePoint(1, &point, 0);
        JumpCell(55, -1);
        return;
    }
    RouteCalc_StartFrom(ROUTE_START_UNDER_WAY);
    // The station goes in before the waypoints ahead; the destination stays the destination.
    const int result = Route().InsertFirstWaypoint(&point, 0);
    // A negative result means nothing was started. Zero needs no further call here, just the
    // notice and the clean-up, while a positive one still needs MultiRouteCalculate and the cell
    // that follows it.
    if (result < 0) {
        OnRouteCalcNotStarted();
        return;
    }
    if (result == 0) {
        UpdateRoadNames();
        SetVisibleOn(FU_FUNC_FORM, 0x7000002, status.RouteReady && !Simulating);
        ShowMessage(MSG_CHANNEL_NOTICE, 28, MSG_NO_TAG);
        HideSecondTurn();
        HideProgressStrip();
        return;
    }
    if (Route().MultiRouteCalculate() != 0) {
        OnRouteCalcNotStarted();
        return;
    }
    PushCell(53);
}

// ---- Parking near the destination ---------------------------------------------------------

bool Cell_FU::CheckParkingSearch(int32_t* x, int32_t* y) {
    // Decides whether a new parking search is worth starting and hands out the destination's
    // position. After the arrival the guidance figures are skipped, so distance stays 0 and passes
    // the limit below.
    uint32_t time = 0, distance = 0;
    if (!ParkingAfterArrival) {
        if (!Guiding() || !Route().IsRoutePointSet(5)) return false;
        if (Route().GetLastPointGuidance(&time, &distance) != 0 || time == 0 || distance == 0) return false;
    }
    UILib_Status& status = Status();
    if (Simulating || !status.Block.ParkingPrompt) return false;
    DEPointRec dest;
    std::memset(&dest, 0, sizeof dest);
    Route().GetCachedPoint(5, &dest);
    // Starts as true so that the first search, with no library chosen yet, is not taken for a
    // repeat.
    bool differs = true;
    if (auto* nearby = dynamic_cast<UILib_FilteredSearch*>(ParkingLibrary)) {
        NearbyCondition c;
        std::memset(&c, 0, sizeof c);
        nearby->GetNearbyCondition128(&c);
        differs = c.categoryCode != kParkingCategory || c.secondCode != 0 || c.wordC != kParkingRadius ||
                  static_cast<int32_t>(c.wordA) != dest.x || static_cast<int32_t>(c.wordB) != dest.y;
    }
    const int32_t* kept = UILib_Common::Instance().ParkingPoint;
    const bool otherPoint = kept[0] != dest.x || kept[1] != dest.y;
    // A search is refused when both the kept point and the library's condition already match the
    // destination. This matters because the callers run on frequent events and would otherwise
    // restart the same search again and again. A distance of 2000 still passes, 2001 does not.
    if ((dest.flags & kDestNoParking) || distance >= kParkingNear || !(otherPoint || differs)) return false;
    *x = dest.x;
    *y = dest.y;
    return true;
}

void Cell_FU::StartParkingSearch() {
    // Covered by another screen, the map leaves the nearby library to that screen (a list may
    // be searching on it); the search runs when the map is shown again, where its offer is seen.
    if (!Visible) return;
    int32_t x = 0, y = 0;
    if (!CheckParkingSearch(&x, &y)) return;
    UILib_Status& status = Status();
    // OnRoadsideEvent takes a search answer for parking only while this is set, so each early
    // return below has to clear it again.
    status.ParkingSearchBusy = 1;
    ParkingLibrary = UILib_SearchMgr::Instance().GetLibrary(kNearbyLibrary);
    auto* nearby = dynamic_cast<UILib_FilteredSearch*>(ParkingLibrary);
    // A library with a deferred request is left alone, since a new condition would disturb that
    // request.
    if (!nearby || nearby->IsDeferredPending()) {
        status.ParkingSearchBusy = 0;
        UICheckFailed(kSource, 3620);
        return;
    }
    ParkingLibrary->SetPageSize(6);
    ParkingLibrary->SetPager(0);
    NearbyCondition c;
    std::memset(&c, 0, sizeof c);
    c.wordA = static_cast<uint32_t>(x);
    c.wordB = static_cast<uint32_t>(y);
    c.categoryCode = kParkingCategory;
    c.wordC = kParkingRadius;
    nearby->SetNearbyCondition128(&c);
    // Keeps the searched point for CheckParkingSearch, which uses it to spot repeats, and for
    // DecideParkingOffer, which measures the distance to it.
    UILib_Common::Instance().ParkingPoint[0] = x;
    UILib_Common::Instance().ParkingPoint[1] = y;
    ParkingResultsReady = 0;
    ParkingLibrary->ResetAndFill();
    // Read after the request is issued, so that the number belongs to this search and not to an
    // earlier one.
    ParkingSerial = ParkingLibrary->GetRequestSerial();
}

void Cell_FU::OnParkingResults() {
    Status().ParkingSearchBusy = 0;
    uint32_t total = 0;
    // The results count as ready only if the pages could be worked out and the total is above 0; a
    // failed step is treated like an empty result.
    ParkingResultsReady = ParkingLibrary && ParkingLibrary->RecalcPages() == 0 &&
                                  ParkingLibrary->GetTotalCount(&total) == 0 && total > 0
                              ? 1
                              : 0;
    DecideParkingOffer();
    UpdatePetrolButton();
}

void Cell_FU::DecideParkingOffer() {
    // Withdrawn first and granted again only if all conditions below hold. After the arrival it
    // stays 0 and ParkingAfterArrival alone carries the button.
    ParkingOffered = 0;
    uint32_t d2 = 0;
    CurrentRoadInfo road = {};
    Route().GetCurrentRoadInfo(&road);
    const int32_t* kept = UILib_Common::Instance().ParkingPoint;
    const VKL_MapPos here = {road.x, road.y}, parking = {kept[0], kept[1]};
    VKL_Fenrik_Distance(&d2, &here, &parking);
    // The offer after the arrival ends early when a new guidance starts or the car is 2001 or more
    // away from the parking point. The timer goes with it, so it cannot fire into a later offer.
    if (ParkingAfterArrival && (Guiding() || d2 >= kParkingNear)) {
        ParkingAfterArrival = 0;
        if (ParkingTimer) KillTimer(ParkingTimer);
        ParkingTimer = 0;
    }
    uint32_t time = 0, distance = 0;
    if (Guiding() && TargetPoint >= 1 && TargetPoint <= 5 && Route().IsRoutePointSet(TargetPoint) &&
        Route().GetLastPointGuidance(&time, &distance) == 0 && time && distance) {
        DEPointRec dest;
        std::memset(&dest, 0, sizeof dest);
        Route().GetCachedPoint(5, &dest);
        // The offer is for the final destination, slot 5, and needs both the remaining route and
        // the distance from the present position to be below 2001.
        ParkingOffered = ParkingResultsReady && !Simulating && TargetPoint == 5 && Status().Block.ParkingPrompt &&
                                 !(dest.flags & kDestNoParking) && distance < kParkingNear && d2 < kParkingNear
                             ? 1
                             : 0;
    }
    UpdateParkingButton();
}

void Cell_FU::UpdateParkingButton() {
    const UILib_Status& status = Status();
    bool parking = false;
    if (ParkingAfterArrival) {
        // After the arrival the test on RouteReady is reversed, because OnArrival has cleared it
        // and a set flag means a new route.
        parking = !Simulating && !status.RouteReady;
    } else {
        parking = ParkingOffered && !Simulating && status.RouteReady && !FuncPanelOpen && ParkingResultsReady;
    }
    SetVisibleOn(FU_FORM, kParking, parking);
    // The charging button appears when parking does not, so the two are not up together.
    SetVisibleOn(FU_FORM, kCharging, !parking && PowerDataFlag != 0);
}

// ---- Events -------------------------------------------------------------------------------

// The warnings stay active: the next show brings their panel back while they last.
void Cell_FU::CloseRoadsidePanels() {
    CloseCameraPanel();
    CloseStationList();
    if (ParallelTimer) KillTimer(ParallelTimer);
    ParallelTimer = 0;
}

// Returns 0 when the event ends here and 1 when others may still need it. Taps and events unknown
// here go on to the trip statistics.
int Cell_FU::OnRoadsideEvent(uint32_t id, uint32_t p1, uint32_t p2) {
    if (id == 0x4a801) {
        if (p1 >= kBoardRow && p1 <= kBoardRow + 2) return SpeakServiceArea(), 0;
        if (p1 >= kStationRow && p1 < kStationRow + 3) return FillStationList(static_cast<int32_t>(p1 - kStationRow)), 0;
        switch (p1) {
        case kPetrol: return OpenStationList(), 0;
        case kStationWaypoint: return StationAsWaypoint(), 0;
        case kStationCancel:
        case kStationCancel2: return CloseStationList(), 0;
        case kParking: {
            UIListItem item;
            // The first parking place found becomes the browse point. If it cannot be read, the
            // cell still opens with the former point.
            if (ParkingLibrary && ParkingLibrary->GetItem(0, &item) == 0) UILib_View::Instance().SetBrowsePoint(item);
            return PushCell(85), 0;
        }
        default: return OnParallelRoadAnswer(p1) == 0 ? 0 : OnTripStatsClick(p1);
        }
    }
    switch (id) {
    case kParallelTimer: return CountDownParallelRoad(), 0;
    case 0x10018:   // the second's tick: the parking offer within five minutes after the arrival
        if (ParkingAfterArrival) DecideParkingOffer();
        // The tick is passed on even when it was used here, since other handlers may count on it.
        return 1;
    case kCameraTimer: {
        UGD_ZoneRecord camera;
        std::memset(&camera, 0, sizeof camera);
        if (Route().GetGuideRecordC(&camera) == 0) UpdateCameraBar(camera.remaining);
        return 0;
    }
    case kParkingTimer:
        ParkingTimer = 0;
        ParkingAfterArrival = 0;
        UpdateParkingButton();
        return 0;
    case 0x30137: {   // camera zone begins
        CameraWarningActive = 1;
        SetVisibleOn(FU_FORM, kCompass, false);
        UGD_ZoneRecord camera;
        std::memset(&camera, 0, sizeof camera);
        // Taken before the refresh, because FillCameraPanel draws the bar against this range. If
        // the read fails, the former range stays.
        if (Route().GetGuideRecordC(&camera) == 0) CameraBarRange = camera.remaining;
        UpdateCameraAndSign();
        return 0;
    }
    case 0x30138:   // camera zone ends
        CameraWarningActive = 0;
        UpdateCameraAndSign();
        return 0;
    case 0x30139: return AskParallelRoad(), 0;
    case 0x3013A:
        if (!Visible || !Guiding()) return 0;
        if (ParallelTimer) KillTimer(ParallelTimer);
        ParallelTimer = 0;
        CloseMessage(MSG_CHANNEL_YESNO, 0);
        return 0;
    case 0x30142: {   // road sign
        SignCode = 255;
        UGD_SignRecord sign;
        std::memset(&sign, 0, sizeof sign);
        if (Route().GetGuideRecordB(&sign) == 0 && sign.state == 1) {
            SignCode = sign.byte29;
            SignWarningActive = 1;
        } else {
            SignWarningActive = 0;
        }
        UpdateCameraAndSign();
        return 0;
    }
    case 0x30148:
        StationsAvailable = 1;
        UpdatePetrolButton();
        return 0;
    case 0x30149:
        ReadStations();
        // This event can only switch the availability on; 0x3014A below is the one that takes it
        // away when no station is left.
        if (StationCount && !StationsAvailable) {
            StationsAvailable = 1;
            UpdatePetrolButton();
        }
        // Keeps the selected row while the open list is refreshed; FillStationList moves it if
        // fewer stations remain.
        if (StationListShown) FillStationList(SelectedStation);
        return 0;
    case 0x3014A:
        ReadStations();
        if (StationCount == 0) StationsAvailable = 0;
        if (!StationsAvailable) {
            UpdatePetrolButton();
            CloseStationList();
        }
        return 0;
    case 0x3014D:
        ShowProgressStrip();
        return 0;
    case 0x30146:   // onto the expressway: the layouts take it from here
        CloseStationList();
        return 1;
    case 0x3016D:
    case 0x38009:
        if (!Status().ParkingSearchBusy) return 1;   // another screen's search
        // Another screen may use the same library, so the busy flag alone does not prove that the
        // answer is for parking.
        if (!UILib_SearchBase::IsAnswer(ParkingSerial)) return 1;   // an answer to another request
        OnParkingResults();
        return 1;   // the other screens of the stack may wait for it too
    default: return OnTripStatsEvent(id, p2);
    }
}
