// Every control a driver sees on the main map can be tapped: in each state of the map (its
// panels open or closed, guiding in each layout, a simulated drive), a pen at the centre of
// every visible control that takes touches, on every shown form, reaches that control and
// no other lying over it; both skins.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/FormManager.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/SkinRecords.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_Status.h"
#include "Source/Proxy/UserAsisit.h"
#include "Source/TGProxy/UGProxy/RGProxy.h"
#include "Source/TGProxy/UGProxy/UGData.h"
#include "platform/vkl/VKL.h"
#include "tests/screens/mainmap/MapFixture.h"

class MapReachable : public MapFixture {
protected:
    static std::string Hex(int32_t id) {
        char text[16];
        std::snprintf(text, sizeof text, "%08X", static_cast<uint32_t>(id));
        return text;
    }
    // "control under control" for every visible control whose centre another one takes.
    std::string Covered() {
        std::string covered;
        FormManager& forms = FormManager::GetInstance();
        for (int32_t index : forms.GetShownForms()) {
            Form* form = forms.GetForm(index);
            for (size_t i = 0; form && i < form->GetChildCount(); ++i) {
                UIComponent* c = form->GetChildAt(i);
                // What a driver taps: the buttons (labels inside a slider or a row are the
                // slider's and the row's).
                if (!c->IsVisible() || (c->GetState() & 0xFFFF) != 2 || (!c->AsButton() && !c->AsMultiTextButton()))
                    continue;
                const int32_t taken = forms.ControlAt(c->GetLeft() + c->GetWidth() / 2,
                                                      c->GetTop() + c->GetHeight() / 2, nullptr);
                if (taken != static_cast<int32_t>(c->GetID()))
                    covered += " " + Hex(static_cast<int32_t>(c->GetID())) + " under " + Hex(taken);
            }
        }
        return covered;
    }
    // The charging-station data in the map folder: the map offers its button.
    void WithChargingStations() {
        char folder[260] = {};
        ASSERT_EQ(VKL_Get_MapData_Dir(folder, sizeof folder), 0);
        for (const char* name : {"power.poi", "power.map"}) std::ofstream(std::string(folder) + name) << "";
    }
    // "figure under control" for every control lying over the manoeuvre panel (its picture
    // and distance), the second manoeuvre, the next road or the lanes, which a driver reads
    // at a glance while guiding.
    std::string OverFigures() {
        std::string over;
        FormManager& forms = FormManager::GetInstance();
        for (uint32_t id : {0x6000016u, 0x6000017u, 0x6000015u, 0x6000023u}) {
            UIComponent* figure = Control(id);
            if (!figure || !Visible(id)) continue;
            for (int32_t index : forms.GetShownForms()) {
                Form* form = forms.GetForm(index);
                for (size_t i = 0; form && i < form->GetChildCount(); ++i) {
                    UIComponent* c = form->GetChildAt(i);
                    // The map, the manoeuvre panel and the second manoeuvre inside it, the
                    // road's own mark.
                    const uint32_t cid = c->GetID();
                    if (c == figure || !c->IsVisible() || cid == 0x6000027 || cid == 0x6000016 || cid == 0x6000017 ||
                        cid == 0x6000002)
                        continue;
                    if (c->GetLeft() < figure->GetLeft() + figure->GetWidth() &&
                        figure->GetLeft() < c->GetLeft() + c->GetWidth() &&
                        c->GetTop() < figure->GetTop() + figure->GetHeight() &&
                        figure->GetTop() < c->GetTop() + c->GetHeight())
                        over += " " + Hex(static_cast<int32_t>(id)) + " under " + Hex(static_cast<int32_t>(cid));
                }
            }
        }
        return over;
    }
    // "map button over panel control" for every shown button of the map lying over a
    // shown control of an open panel, the expressway board, the crossing list or the camera
    // warning: a driver would see it there and miss the panel's.
    std::string OverPanels() {
        std::string over;
        FormManager& forms = FormManager::GetInstance();
        Form* mapForm = forms.GetForm(FU_FORM);
        for (int32_t panel : {int32_t{FU_FUNC_FORM}, 5, 8, 9, 47, 48, 76, 77, 90}) {
            Form* form = FormShown(static_cast<uint32_t>(panel)) ? forms.GetForm(panel) : nullptr;
            for (size_t i = 0; form && mapForm && i < mapForm->GetChildCount(); ++i) {
                UIComponent* c = mapForm->GetChildAt(i);
                if (!c->IsVisible() || (!c->AsButton() && !c->AsMultiTextButton())) continue;
                for (size_t k = 0; k < form->GetChildCount(); ++k) {
                    UIComponent* p = form->GetChildAt(k);
                    if (p->IsVisible() && c->GetLeft() < p->GetLeft() + p->GetWidth() &&
                        p->GetLeft() < c->GetLeft() + c->GetWidth() && c->GetTop() < p->GetTop() + p->GetHeight() &&
                        p->GetTop() < c->GetTop() + c->GetHeight())
                        over += " " + Hex(static_cast<int32_t>(c->GetID())) + " over " +
                                Hex(static_cast<int32_t>(p->GetID()));
                }
            }
        }
        return over;
    }
    // "form over form" for every two shown displays of the road ahead (the expressway board,
    // the crossing list, the camera warning, the petrol stations) lying one over the other.
    std::string RoadsideOverRoadside() {
        std::string over;
        FormManager& forms = FormManager::GetInstance();
        const int32_t roadside[] = {8, 9, 90, 121};
        for (size_t i = 0; i < std::size(roadside); ++i)
            for (size_t k = i + 1; k < std::size(roadside); ++k) {
                Form* a = FormShown(static_cast<uint32_t>(roadside[i])) ? forms.GetForm(roadside[i]) : nullptr;
                Form* b = FormShown(static_cast<uint32_t>(roadside[k])) ? forms.GetForm(roadside[k]) : nullptr;
                if (a && b && a->GetLeft() < b->GetLeft() + b->GetWidth() && b->GetLeft() < a->GetLeft() + a->GetWidth() &&
                    a->GetTop() < b->GetTop() + b->GetHeight() && b->GetTop() < a->GetTop() + a->GetHeight())
                    over += " " + std::to_string(roadside[k]) + " over " + std::to_string(roadside[i]);
            }
        return over;
    }
    // "mark under form" for the compass and the driving lock lying under a shown form: the
    // form would cut them.
    std::string MarksUnderForms() {
        std::string under;
        FormManager& forms = FormManager::GetInstance();
        for (uint32_t id : {0x6000022u, 0x6000010u}) {
            UIComponent* mark = Control(id);
            if (!mark || !Visible(id)) continue;
            for (int32_t index : forms.GetShownForms()) {
                Form* form = index == FU_FORM ? nullptr : forms.GetForm(index);
                for (size_t i = 0; form && i < form->GetChildCount(); ++i) {
                    UIComponent* c = form->GetChildAt(i);
                    if (c->IsVisible() && c->GetLeft() < mark->GetLeft() + mark->GetWidth() &&
                        mark->GetLeft() < c->GetLeft() + c->GetWidth() && c->GetTop() < mark->GetTop() + mark->GetHeight() &&
                        mark->GetTop() < c->GetTop() + c->GetHeight()) {
                        under += " " + Hex(static_cast<int32_t>(id)) + " under " + std::to_string(index);
                        break;
                    }
                }
            }
        }
        return under;
    }
    // "control over the vehicle" for every shown control that takes taps lying over the
    // vehicle's place or the road just ahead of it, in the map of the layout: the skin's
    // rectangle of that map (parameter record `mapRecord`), the vehicle in the middle of it
    // 65 % down, a 48 px mark, the road ahead the 120 px above it.
    std::string OverVehicle(int32_t mapRecord) {
        const RssParam* r = ResourceManager::GetInstance().ParamRecordAt(mapRecord);
        if (!r) return "no map rectangle";
        int16_t rect[4] = {};
        std::memcpy(rect, reinterpret_cast<const uint8_t*>(r) + 4, sizeof rect);
        const int32_t vx = rect[0] + rect[2] / 2, vy = rect[1] + rect[3] * 65 / 100;
        const int32_t left = vx - 24, right = vx + 24, top = vy - 120, bottom = vy + 24;
        std::string over;
        FormManager& forms = FormManager::GetInstance();
        for (int32_t index : forms.GetShownForms()) {
            Form* form = forms.GetForm(index);
            for (size_t i = 0; form && i < form->GetChildCount(); ++i) {
                UIComponent* c = form->GetChildAt(i);
                // The guidance figures are read where they stand; the next road is one of them.
                const uint32_t cid = c->GetID();
                if (!c->IsVisible() || (!c->AsButton() && !c->AsMultiTextButton()) || cid == 0x6000015 ||
                    cid == 0x6000016 || cid == 0x6000027)
                    continue;
                if (c->GetLeft() < right && left < c->GetLeft() + c->GetWidth() && c->GetTop() < bottom &&
                    top < c->GetTop() + c->GetHeight())
                    over += " " + Hex(static_cast<int32_t>(cid));
            }
        }
        return over;
    }
    // What shows on the map with nothing in it: the share pill without its figure, the
    // strip's backdrop without the strip.
    std::string EmptyShown() {
        std::string empty;
        if (Visible(0x6000003)) {
            UIComponent* share = Control(0x6000003);
            Button* b = share ? share->AsButton() : nullptr;
            if (b && b->GetText() == "") empty += " share";
        }
        if (Visible(0x6000025) && !Visible(0x6000026)) empty += " strip backdrop";
        return empty;
    }
    // The map shown again in `layout`, then one of its panels.
    void Reshow(int32_t layout) {
        UILib_Status::Instance().SetMapLayoutMode(static_cast<uint8_t>(layout));
        map().OnHide(0);
        map().OnShow(0);
        Pump();
    }
    struct Panel {
        const char* name;
        std::function<void(Cell_FU&)> open;
    };
    void CheckPanels(const std::string& state, std::initializer_list<Panel> panels) {
        for (const Panel& p : panels) {
            p.open(map());
            Pump();
            EXPECT_EQ(Covered(), "") << state << ", " << p.name << ", forms" << ShownMapForms();
            EXPECT_EQ(OverFigures(), "") << state << ", " << p.name << ", forms" << ShownMapForms();
            // The bird map is the second style's: the first has no text for it, an empty square.
            if (FirstSkin()) {
                EXPECT_FALSE(Visible(0x600000D)) << state << ", " << p.name;
            }
        }
    }
    static Panel None() {
        return {"no panel", [](Cell_FU& m) { m.RestoreNormalButtons(); }};
    }
    static Panel Function() {
        return {"the function panel", [](Cell_FU& m) { m.GoNormalMap(); }};
    }
};

TEST_P(MapReachable, EveryShownControlTakesItsOwnTapInEveryStateOfTheMap) {
    WithChargingStations();
    ToMap(false);
    const Panel volume = {"the volume panel", [](Cell_FU& m) { m.OpenVolumePanel(); }};
    const Panel layouts = {"the layout panel", [](Cell_FU& m) { m.OpenLayoutPanel(); }};
    for (int32_t layout : {0, 1}) {
        Reshow(layout);
        CheckPanels("no route, layout " + std::to_string(layout), {None(), Function(), volume, layouts});
    }
    ASSERT_TRUE(GuideTrip());
    for (int32_t layout : {0, 1, 2, 3}) {
        Reshow(layout);
        CheckPanels("guiding, layout " + std::to_string(layout), {None(), Function(), volume, layouts});
    }
}

TEST_P(MapReachable, EveryShownControlTakesItsOwnTapDuringASimulatedDrive) {
    WithChargingStations();
    ToMap(false);
    ASSERT_TRUE(GuideTrip());
    // As the route screens start it: in loop mode, which the map reads as simulating.
    ASSERT_EQ(UILib_Route::Instance().SetSimulatorFlag(1), 0);
    ASSERT_TRUE(StartSimulator(3));
    Reshow(0);
    CheckPanels("simulating", {None(), Function(), {"the simulation panel", [](Cell_FU& m) { m.OpenSimPanel(); }}});
    UILib_Route::Instance().StopDrivingSimulator();
    UILib_Route::Instance().SetSimulatorFlag(0);   // the loop mode outlives the test's card
}

TEST_P(MapReachable, WhatAPanelCoveredComesBackWhenItClosesByItself) {
    WithChargingStations();
    ToMap(false);
    struct Case {
        const char* panel;
        void (*open)(Cell_FU&);
        uint32_t closesAfterMs;
        bool overClock;
    } cases[] = {
        {"function", [](Cell_FU& m) { m.GoNormalMap(); }, 15000, true},
        {"volume", [](Cell_FU& m) { m.OpenVolumePanel(); }, 6000, true},
        {"layout", [](Cell_FU& m) { m.OpenLayoutPanel(); }, 6000, false},
    };
    for (const Case& c : cases) {
        map().RestoreNormalButtons();
        c.open(map());
        Pump();
        EXPECT_EQ(Visible(FU_CLOCK_BUTTON), !c.overClock) << c.panel;
        EXPECT_EQ(Covered(), "") << c.panel;
        Tick(c.closesAfterMs + 500);
        EXPECT_EQ(ShownMapForms(), " 6") << c.panel;
        EXPECT_TRUE(Visible(FU_CLOCK_BUTTON)) << c.panel;
        EXPECT_TRUE(Visible(0x6000000)) << c.panel;   // the charging stations
    }
}

// Guidance keeps showing and moving the remaining-route block while a panel is open (the
// side column shown with it hides the second manoeuvre, which moves the block): it goes
// under the panel as well and comes back when the panel closes.
TEST_P(MapReachable, GuidanceUpdatesPutNothingOverAnOpenPanel) {
    WithChargingStations();
    ToMap(false);
    ASSERT_TRUE(GuideTrip());
    Reshow(0);
    auto update = [this] {
        for (uint32_t event : {277u, 323u}) {
            PostModel(event);
            Pump();
        }
    };
    struct Case {
        const char* panel;
        void (*open)(Cell_FU&);
        void (*close)(Cell_FU&);
    } cases[] = {
        {"function", [](Cell_FU& m) { m.GoNormalMap(); }, [](Cell_FU& m) { m.RestoreNormalButtons(); }},
        {"volume", [](Cell_FU& m) { m.OpenVolumePanel(); }, [](Cell_FU& m) { m.CloseVolumePanel(); }},
        {"layout", [](Cell_FU& m) { m.OpenLayoutPanel(); }, [](Cell_FU& m) { m.CloseLayoutPanel(); }},
    };
    for (const Case& c : cases) {
        map().RestoreNormalButtons();
        update();
        const bool remaining = Visible(0x6000014);
        c.open(map());
        Pump();
        for (int round = 0; round < 2; ++round) {
            update();
            EXPECT_EQ(OverPanels(), "") << c.panel << ", update " << round;
        }
        c.close(map());
        Pump();
        update();
        EXPECT_EQ(ShownMapForms(), " 6") << c.panel;
        EXPECT_EQ(Visible(0x6000014), remaining) << c.panel;
        EXPECT_EQ(Covered(), "") << c.panel;
    }
}

// What the guidance engine shows of the road ahead (the lanes, a camera warning, a road sign,
// the expressway board) lies clear of the figures and of the map's buttons, in each layout,
// on the expressway and off it.
TEST_P(MapReachable, TheRoadAheadLiesClearOfTheFiguresAndTheButtons) {
    WithChargingStations();
    ToMap(false);
    ASSERT_TRUE(GuideTrip());
    UG_LaneNotice lanes = {};
    lanes.state = 1;
    lanes.laneCount = 6;
    lanes.value36 = 0x2;
    for (int i = 0; i < 6; ++i) lanes.lanes[i].code = 0x1;
    UG_ZoneNotice camera = {};
    camera.kind = 1;
    camera.position = 1000;
    camera.end = 1400;
    camera.byte30 = 2;
    camera.byte31 = 60;
    UGD_SignRecord sign = {};
    sign.state = 1;
    sign.byte29 = 14;
    GuideListEntry facility = {};
    facility.flag = 0x100;
    facility.remaining = 1200;
    facility.word28 = 1;
    std::snprintf(facility.texts[1], sizeof facility.texts[1], "Toll");
    auto check = [&](const std::string& state) {
        EXPECT_EQ(OverFigures(), "") << state;
        EXPECT_EQ(OverPanels(), "") << state;
        EXPECT_EQ(Covered(), "") << state;
        EXPECT_EQ(RoadsideOverRoadside(), "") << state;
        EXPECT_EQ(MarksUnderForms(), "") << state;
    };
    for (bool expressway : {false, true}) {
        if (expressway) PostModel(326);
        for (int32_t layout : {0, 1, 2, 3}) {
            Reshow(layout);
            map().RestoreNormalButtons();
            if (expressway && layout == 0) {
                for (int i = 0; i < 3; ++i) map().SetFacility(i, facility);
                map().ShowHighwayBoard();
                map().FillHighwayBoard();
                ASSERT_TRUE(FormShown(8));
            }
            const std::string state = std::string(expressway ? "expressway" : "off it") + ", layout " +
                                      std::to_string(layout) + ", forms" + ShownMapForms();
            ASSERT_EQ(RGP_OnLane(0, &lanes), 0);
            map().UpdateLanes();
            // The crossing list names the manoeuvres itself, in the lanes' place.
            EXPECT_NE(Visible(0x6000023), FormShown(9)) << state;
            EXPECT_TRUE(Visible(0x6000022)) << state;   // the compass
            check(state + ", the lanes");
            const bool board = FormShown(8), list = FormShown(9);
            ASSERT_EQ(UGD_PutZoneRecord(&camera), 0);
            PostModel(ME_SF_ZONE_BEGIN);
            ASSERT_EQ(UGD_PutSignRecord(&sign), 0);
            PostModel(ME_SF_SIGN);
            ASSERT_TRUE(FormShown(90)) << state;
            EXPECT_TRUE(Visible(0x6000021)) << state;   // the sign
            check(state + ", a camera and a sign");
            PostModel(ME_SF_ZONE_END);
            // What gave way to the warning comes back with its end.
            EXPECT_EQ(FormShown(8), board) << state;
            EXPECT_EQ(FormShown(9), list) << state;
            EXPECT_FALSE(FormShown(90)) << state;
        }
    }
    PostModel(327);
}

// On the cross map the volume panel lies over the crossing list's last row: the list gives
// way while the panel is open and comes back when it closes, by itself or by a tap.
TEST_P(MapReachable, TheCrossingListGivesWayToTheVolumePanel) {
    ToMap(false);
    ASSERT_TRUE(GuideTrip());
    Reshow(3);
    ASSERT_TRUE(FormShown(9));
    map().OpenVolumePanel();
    Pump();
    EXPECT_FALSE(FormShown(9)) << ShownMapForms();
    EXPECT_EQ(Covered(), "");
    PostModel(277);   // a guidance update shows the layout again
    Pump();
    EXPECT_FALSE(FormShown(9)) << ShownMapForms();
    Tick(6500);
    EXPECT_TRUE(FormShown(9)) << ShownMapForms();
    EXPECT_EQ(Covered(), "");
}

// In each layout the vehicle and the road just ahead of it lie clear of the map's buttons
// and offers, the side buttons and the zoom buttons shown or not, in the left map of the
// double map, of the bird map and beside the junction view, and in the single and cross
// maps; and nothing shows empty, also after a simulated drive ended.
TEST_P(MapReachable, TheVehicleAndTheRoadAheadLieClearOfTheButtons) {
    WithChargingStations();
    ToMap(false);
    ASSERT_TRUE(GuideTrip());
    struct Case {
        int32_t layout;
        bool junction;
        int32_t mapRecord;
    } cases[] = {{0, false, 1}, {1, false, 2}, {2, false, 2}, {3, false, 1}, {0, true, 4}};
    auto check = [&](const std::string& state) {
        for (const Case& c : cases) {
            Reshow(c.layout);
            if (c.junction) map().EnterGuideView();
            for (bool side : {false, true}) {
                if (side)
                    map().GoNormalMap();
                else
                    map().RestoreNormalButtons();
                Pump();
                const std::string where = state + ", layout " + std::to_string(c.layout) +
                                          (c.junction ? " beside the junction" : "") +
                                          (side ? ", side buttons" : "") + ", forms" + ShownMapForms();
                EXPECT_EQ(OverVehicle(c.mapRecord), "") << where;
                EXPECT_EQ(EmptyShown(), "") << where;
                EXPECT_EQ(Covered(), "") << where;
            }
            if (c.junction) map().LeaveGuideView();
        }
    };
    // Before the route's length is known the bird map has no share to show.
    const int32_t total = UILib_Status::Instance().RouteTotal;
    UILib_Status::Instance().RouteTotal = 0;
    Reshow(2);
    PostModel(323);
    Pump();
    EXPECT_EQ(EmptyShown(), "") << "no route length, forms" << ShownMapForms();
    UILib_Status::Instance().RouteTotal = total;
    check("guiding");
    // A drive simulated in the cross map, stopped on its panel.
    Reshow(3);
    ASSERT_EQ(UILib_Route::Instance().SetSimulatorFlag(1), 0);
    ASSERT_TRUE(StartSimulator(3));
    Reshow(3);
    Tick(3000);
    map().OpenSimPanel();
    Pump();
    const size_t from = ModelEventCount();
    Click(0x5000001);
    ASSERT_GE(WaitModel(ME_SF_DS_STOPPED, from), 0);
    Pump();
    UILib_Route::Instance().SetSimulatorFlag(0);   // the loop mode outlives the test's card
    EXPECT_EQ(EmptyShown(), "") << "after the drive, forms" << ShownMapForms();
    check("after a simulated drive");
}

TEST_P(MapReachable, TheStartMenuTakesItsOwnTaps) {
    ToMap(true);
    EXPECT_EQ(Covered(), "") << ShownMapForms();
}

MAP_BOTH_SKINS(MapReachable);
