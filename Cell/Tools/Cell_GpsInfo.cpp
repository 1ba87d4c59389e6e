/*
 * Fills a GPS status page from the receiver, the route library and the shared UI status, and lets
 * the user change the settings behind it. OnShow reads the bar length, fills the form and starts a
 * timer, whose event comes back through OnEvent to Refresh, which takes new readings. The click
 * handlers change state kept outside the page, such as the receiver's mode or the SatelliteGps
 * flag, and then rewrite the texts that depend on it. Controls are looked up by id at each use,
 * and one that isn't found is skipped.
 */
#include "Cell/Tools/Cell_GpsInfo.h"

#include <cstdio>
#include <cstring>

#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/ImageBox.h"
#include "Form/Components/Label.h"
#include "Form/Components/SkyPlot.h"
#include "Form/ResourceManager.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "Source/TGProxy/MMProxy/RMProxy.h"
#include "platform/vkl/VKL.h"

namespace {
constexpr uint32_t kClick = 0x4a801;
// Refresh reaches two runs of controls by offset: twelve bars from kFirstBar (0x0A00000B to
// 0x0A000016) and eight text fields from kDate (0x0A000017 to 0x0A00001E). They touch, so a
// thirteenth bar would land on kDate.
constexpr uint32_t kTrack = 0x0A000000, kModeLabel = 0x0A000001, kPrev = 0x0A000002, kNext = 0x0A000003,
                   kFixText = 0x0A000004, kFixPicture = 0x0A000005, kGoToMap = 0x0A000006, kReturn = 0x0A000007,
                   kView = 0x0A000008, kNumbers = 0x0A000009, kStrengths = 0x0A00000A, kFirstBar = 0x0A00000B,
                   kDate = 0x0A000017, kSky = 0x0A00001F, kHeading = 0x0A000021, kBlink = 0x0A000024;
constexpr int32_t kNoFix = 49;
// The fix pictures: 3D, 2D, none. The skin keeps them at 1926 to 1928, since its lane arrows
// hold 317 to 338.
constexpr int32_t kFix3D = 1926, kFix2D = 1927, kFixNone = 1928;
constexpr uint32_t kBars = 12;

UIComponent* Find(Cell* screen, uint32_t id) {
    Form* form = screen->GetForm(Cell_GpsInfo::FORM);
    return form ? form->FindChild(id) : nullptr;
}

UIString Num(uint32_t n) {
    // A 32-bit number has at most ten digits, so sixteen bytes hold it with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%u", n);
    return UIString(text);
}
}  // namespace

int Cell_GpsInfo::OnCreate(int32_t) {
    AttachForm(FORM);
    // -1 stands for an unknown kind. A failed call puts it back, and the controls below then keep
    // the visibility the form gave them.
    int32_t kind = -1;
    if (VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, VKL_GPS_IOCTL_KIND, nullptr, 0, &kind, 4) != 0) kind = -1;
    // Kinds 0 and 1 lose the arrows and the mode label; kind 1 gets the satellite-view button in
    // exchange, kind 0 has neither.
    if (kind == 0 || kind == 1) {
        for (uint32_t id : {kPrev, kNext, kModeLabel})
            if (UIComponent* c = Find(this, id)) c->SetVisible(0, 2);
        if (UIComponent* view = Find(this, kView)) {
            view->SetVisible(kind == 1 ? 1 : 0, 2);
            if (kind == 1) SetButtonText(kView, UILib_Status::Instance().SatelliteGps ? 503 : 504);
        }
    }
    // The arrows step from the mode the receiver has, not from an assumed one.
    uint32_t mode = 2;
    // A mode above 2 is refused because the mode is added to text id 505: a 3 would give 508,
    // which is a text of the track button. After a failed call systemMode keeps its value.
    if (VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, VKL_GPS_IOCTL_MODE, nullptr, 0, &mode, 4) == 0 && mode <= 2) systemMode = mode;
    return 0;
}

int Cell_GpsInfo::OnShow(int32_t) {
    if (!IsVisible()) return 0;
    UILib_View::Instance().ChangeViewMode(0);
    ParamResource* record = ResourceManager::GetInstance().GetParamRecord(11);
    // Has to come before Refresh, which scales the bars by it. Without the record the length is 0
    // and so is the width of every bar.
    barFullLength = record ? record->GetI16(2) : 0;   // 16-bit index 4 of the record: its data start at 4
    Refresh();
    SetTexts();
    RefreshClock();
    ShowForm(FORM, 301, 1);
    // If the page is shown twice without a hide between, the old timer must go first, since its id
    // is overwritten on the next line and it could no longer be killed.
    if (refreshTimer) KillTimer(refreshTimer);
    refreshTimer = SetTimer(REFRESH_EVENT, 1000, -1, 2);
    return 0;
}

int Cell_GpsInfo::OnHide(int32_t) {
    if (!IsVisible()) return 0;
    if (refreshTimer) KillTimer(refreshTimer);
    // Zero means that no timer runs; OnShow, OnHide and OnDestroy test for it before killing.
    refreshTimer = 0;
    HideForm(FORM, 0);
    return 0;
}

int Cell_GpsInfo::OnDestroy(int32_t) {
    // OnHide returns early when the page isn't visible, so a timer may still be running here.
    if (refreshTimer) KillTimer(refreshTimer);
    refreshTimer = 0;
    DetachForm();
    return 0;
}

void Cell_GpsInfo::SetControlText(uint32_t id, const UIString& text) {
    UIComponent* c = Find(this, id);
    if (!c) return;
    if (c->AsLabel()) {
        c->AsLabel()->SetText(text, 1);
    } else if (c->AsButton()) {
        c->AsButton()->SetText(text, 1);
    }
}

void Cell_GpsInfo::SetButtonText(uint32_t id, int32_t textId) {
    UIString text;
    SetControlText(id, UIText::GetText(text, textId));
}

void Cell_GpsInfo::SetTexts() {
    SetButtonText(kHeading, 494);
    SetButtonText(kReturn, 47);
    SetButtonText(kGoToMap, 48);
    SetButtonText(kTrack, UILib_Route::Instance().TrackQuery311() ? 509 : 508);
    // Modes 0, 1 and 2 take texts 505, 506 and 507.
    SetButtonText(kModeLabel, 505 + static_cast<int32_t>(systemMode));
    SetButtonText(kView, UILib_Status::Instance().SatelliteGps ? 503 : 504);
}

void Cell_GpsInfo::SetBarWidth(uint32_t id, int16_t width) {
    UIComponent* bar = Find(this, id);
    // Refresh comes round every second, so a bar that already has its width returns here and costs
    // no redraw.
    if (!bar || bar->GetRelWidth() == width) return;
    bar->SetRelWidth(width);
    bar->UpdateAbsoluteRect();
    bar->Invalidate(1);
}

void Cell_GpsInfo::Refresh() {
    UILib_Common& common = UILib_Common::Instance();
    VKL_GPS_SatelliteInfo info;
    // Zeroed first, so that whatever the query doesn't fill reads as 0 and not as old stack
    // contents.
    std::memset(&info, 0, sizeof info);
    if (UILib_Status::Instance().SatelliteGps) {
        common.GpsQuery5(&info);
    } else {
        common.GpsQuery17(&info);
    }
    // More satellites may be in view than there are bars. With 15 in view twelve are listed, while
    // the count field further down still says 15.
    const uint32_t shown = info.inView < kBars ? info.inView : kBars;
    UIString numbers, strengths;
    for (uint32_t i = 0; i < shown; ++i) {
        const VKL_GPS_Satellite& sat = info.satellites[i];
        // Strength 50 is a full bar and anything above is capped. With a full length of 100,
        // strength 25 gives 50, and strength 60 gives 120, cut to 100.
        int32_t w = static_cast<int16_t>(static_cast<int32_t>(barFullLength) * sat.strength / 50);
        if (barFullLength < w) w = barFullLength;
        SetBarWidth(kFirstBar + i, static_cast<int16_t>(w));
        numbers.append((Num(sat.number) + UIString("\n")).c_str());
        strengths.append((Num(sat.strength) + UIString("\n")).c_str());
    }
    // Bars beyond the satellites shown may still have a width from the previous refresh.
    for (uint32_t i = shown; i < kBars; ++i) SetBarWidth(kFirstBar + i, 0);
    SetControlText(kNumbers, numbers);
    SetControlText(kStrengths, strengths);

    VKL_Fenrik_Time time;
    std::memset(&time, 0, sizeof time);
    common.GetGpsTime(&time);
    // The remainder keeps the weekday text within 495 to 501; 502 is already the heading of the
    // location code.
    const int32_t weekday = (VKL_Fenrik_DayOfWeek(time.year, time.month, time.day) & 0xFF) % 7;
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", time.hour, time.minute, time.second);
    UIString date;
    // The date is packed into one number: year in the low 16 bits, month from bit 16, day from bit
    // 24. 17 May 2024 becomes 0x110507E8.
    UILib_Common::FormatDate(date, static_cast<uint32_t>(time.year & 0xFFFF) | static_cast<uint32_t>(time.month) << 16 |
                                       static_cast<uint32_t>(time.day) << 24);

    CurrentRoadInfo road;
    std::memset(&road, 0, sizeof road);
    UILib_Route::Instance().GetCurrentRoadInfo(&road);
    VKL_MapPos position = {road.x, road.y};
    UIString code;
    common.EncodeLocationCode(code, &position);

    SkySatellites sky;
    std::memset(&sky, 0, sizeof sky);
    // Runs over all twelve slots, not just those shown. Tracking 3, 2 and 1 turn into states 0, 1
    // and 2; any other value, such as the 0 of an unfilled slot, becomes state 3.
    for (uint32_t i = 0; i < kBars; ++i) {
        const VKL_GPS_Satellite& sat = info.satellites[i];
        sky.number[i] = sat.number;
        sky.elevation[i] = sat.elevation;
        sky.azimuth[i] = sat.azimuth;
        sky.state[i] = sat.tracking == 3 ? 0 : sat.tracking == 2 ? 1 : sat.tracking == 1 ? 2 : 3;
    }

    if (UIComponent* blink = Find(this, kBlink)) {
        blink->SetVisible(0, 2);
        blink->SetVisible(1, 2);
    }
    UIString prefix;
    UIText::GetText(prefix, 495 + weekday);
    // Without a time from the receiver (no fix yet) its zeros are no date: the fields say so.
    const bool timeGiven = time.year > 0 && time.month >= 1 && time.month <= 12 && time.day >= 1 && time.day <= 31;
    if (!timeGiven) date = prefix = UIString("--"), std::snprintf(clock, sizeof clock, "--:--:--");
    // The order is fixed by the loop below: entry k goes to control kDate + k behind heading text
    // 485 + k. Entry 3, the count in view, goes to 0x0A00001A with text 488.
    const UIString values[5] = {date, prefix, UIString(clock), Num(info.inView), Num(info.used)};
    for (uint32_t k = 0; k < 5; ++k) {
        UIString head;
        SetControlText(kDate + k, UIText::GetText(head, 485 + static_cast<int32_t>(k)) + values[k]);
    }
    SetButtonText(kDate + 5, 490);

    const int32_t state = common.GetGpsState();
    // -1 means leave as it is: a state other than 49, 50 or 51 keeps the last picture and text.
    // Dead reckoning counts as no fix even when the state is 50 or 51.
    int32_t picture = -1, fixText = -1;
    if (state == kNoFix || UILib_Status::Instance().DeadReckoning) {
        picture = kFixNone, fixText = 493;
    } else if (state == 50) {
        picture = kFix2D, fixText = 492;
    } else if (state == 51) {
        picture = kFix3D, fixText = 492;
    }
    if (picture >= 0) {
        UIComponent* c = Find(this, kFixPicture);
        if (ImageBox* box = c ? c->AsImageBox() : nullptr) {
            if (box->GetImage() != picture) box->SetImage(picture, 1);
        }
        SetButtonText(kFixText, fixText);
    }
    UIString speed, head;
    SetControlText(kDate + 6, UIText::GetText(head, 491) + UILib_Common::FormatCurrentSpeed(speed));
    SetControlText(kDate + 7, UIText::GetText(head, 502) + code);
    UIComponent* plot = Find(this, kSky);
    if (SkyPlot* skyPlot = plot ? plot->AsSkyPlot() : nullptr) skyPlot->SetSatellites(sky, 2);
}

void Cell_GpsInfo::OnSystemArrow(uint32_t controlId) {
    // Adding 2 modulo 3 steps back by one without the unsigned value passing below zero: 0 goes to
    // 2, 2 to 1. Forwards, 2 wraps to 0.
    systemMode = controlId == kPrev ? (systemMode + 2) % 3 : (systemMode + 1) % 3;
    VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, VKL_GPS_IOCTL_MODE, &systemMode, 4, nullptr, 0);
    SetButtonText(kModeLabel, 505 + static_cast<int32_t>(systemMode));
}

void Cell_GpsInfo::OnSatelliteViewButton() {
    UILib_Status& status = UILib_Status::Instance();
    // The flag must flip before Refresh, which picks GpsQuery5 or GpsQuery17 by it.
    status.SatelliteGps = status.SatelliteGps ? 0 : 1;
    SetButtonText(kView, status.SatelliteGps ? 503 : 504);
    Refresh();
}

void Cell_GpsInfo::OnTrackButton() {
    UILib_Route& route = UILib_Route::Instance();
    const bool recording = route.TrackQuery311();
    if (route.TrackQuery304() && !recording) {
        ShowMessage(MSG_CHANNEL_NOTICE, 510, MSG_NO_TAG);
    } else if (recording) {
        route.StopTrackRecord();
        SetButtonText(kTrack, 508);
        UILib_View::Instance().SetDisplayFlag(0x20, 0);
    } else {
        route.AddTrack();
        SetButtonText(kTrack, 509);
        UILib_View::Instance().SetDisplayFlag(0x20, 1);
    }
}

void Cell_GpsInfo::OnUserDataChanged() {
    Refresh();
    SetTexts();
    UILib_View::Instance().SetDisplayFlag(0x20, 0);
}

int Cell_GpsInfo::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        if (param1 == kReturn) return OnBack(id, param1, param2);
        if (param1 == kGoToMap) return ReturnToMap();
        if (param1 == kView) return OnSatelliteViewButton(), 0;
        if (param1 == kTrack) return OnTrackButton(), 0;
        if (param1 == kPrev || param1 == kNext) return OnSystemArrow(param1), 0;
    }
    if (id == REFRESH_EVENT) return Refresh(), 0;
    if (id == USER_DATA_EVENT) return OnUserDataChanged(), 0;
    return CellNavi::OnEvent(id, param1, param2) ? 1 : 0;
}
