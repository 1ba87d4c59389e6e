// The category and nearby screens on the booted service (the search service answers from
// the generated map), in both skins, with stand-ins for the screens they open.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Form/Components/Button.h"
#include "Form/Components/EditBox.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_SearchBase.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UILib_View.h"
#include "tests/screens/harness/JourneyHarness.h"
#include "tests/screens/harness/Opener.h"
#include "tests/screens/navi/NaviScreens.h"


// Gives each category or nearby test the same starting state in the shared singletons, then offers
// short ways to open a screen over another, read its controls and wait for search results. A test
// changes the shared values it cares about after SetUp and before it opens its list. TearDown
// closes the screens and resets most of those values.
class CateScreens : public InBothSkins<JourneyHarness> {
protected:
    void SetUp() override {
        InBothSkins<JourneyHarness>::SetUp();
        StandIns({2, 3, 8, 53});
        KeyboardStandIns();
        UILib_Common& common = UILib_Common::Instance();
        common.SearchCategory = 0x2180;
        // The nearby list test compares its title text with these same bytes, so the two change
        // together.
        common.SetNearbyCategoryName(UIString("\xcd\xa3\xb3\xb5\xb3\xa1"));
        common.NearbySource = 0;
        common.KeyboardReturn = 92;
        common.NearbyMode = 2;
        UILib_Status& status = UILib_Status::Instance();
        status.NearbyCateState = 0;
        status.DetailMode = 0;
        status.EditMode = 0;
        UILib_KeyBoard::Instance().SetInputText("");
        // The row checks measure distance and order from home, so the search centre has to start
        // there.
        UILib_View::Instance().SetNearbyCentre(e2e::kHome.x, e2e::kHome.y);
    }
    void TearDown() override {
        // Screens go first, while the state they were opened on is still in place.
        CloseScreens();
        UILib_Common& common = UILib_Common::Instance();
        common.SearchCategory = 0x2180;
        common.NearbySource = 0;
        common.KeyboardReturn = 92;
        common.NearbyMode = 2;
        UILib_Status::Instance().NearbyCateState = 0;
        UILib_Status::Instance().DetailMode = 0;
        InBothSkins<JourneyHarness>::TearDown();
    }
    void UsePusher(int32_t id) { UseCell(id, [] { return static_cast<Cell*>(new Opener); }); }
    // The screen `id` opened over the stand-in on top.
    bool PushOver(int32_t id) {
        // The cell on top must be an Opener, put there through UsePusher, to take this message.
        PostUI(Opener::OPEN, static_cast<uint32_t>(id));
        return TopCell() == id;
    }
    bool Selected(uint32_t id) {
        UIComponent* c = Control(id);
        // A missing control, or one that is no button, also gives false.
        return c && c->AsButton() && c->AsButton()->IsSelected();
    }
    std::string BoxText(uint32_t id) {
        UIComponent* c = Control(id);
        // The marker text keeps a missing box from passing as an empty one.
        return c && c->AsEditBox() ? c->AsEditBox()->GetText().c_str() : std::string("(no edit box)");
    }
    static std::string Gbk(const UIString& s) { return s.c_str(); }
    UILib_SearchBase* Lib(int32_t id) { return UILib_SearchMgr::Instance().GetLibrary(id); }
    // Until the library's answer has been taken by the list.
    bool Answered(int32_t id) {
        // This also holds when no search was started, so tests expecting a new one wait for its
        // model event first.
        return PumpUntil([&] { return !Lib(id)->IsDeferredPending(); });
    }
};
