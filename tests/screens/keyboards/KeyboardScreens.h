// The keyboards under test in both skins on the booted system (the name searches answer
// from the small map), with stand-ins for the screens they open and an opener that
// pushes a keyboard as an editing screen does.
#pragma once

#include <filesystem>
#include <string>

#include "Cell/Base/Cell_Keyboard.h"
#include "Form/Components/Button.h"
#include "Form/Components/EditBox.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_Status.h"
#include "tests/screens/harness/JourneyHarness.h"
#include "tests/screens/harness/Opener.h"
#include "tests/screens/navi/NaviScreens.h"

class KeyboardScreens : public InBothSkins<JourneyHarness> {
protected:
    enum { OPENER = 50 };
    void SetUp() override {
        InBothSkins<JourneyHarness>::SetUp();
        if (HasFatalFailure()) return;
        std::filesystem::create_directory_symlink(std::string(NAVI_TEST_ROOT) + "/InputData", Home() + "/InputData");
        UILib_KeyBoard& kb = UILib_KeyBoard::Instance();
        kb.NameText = kb.InitialsText = kb.InputText = "";
        kb.SetCarryText(0);
        kb.SetInputMode(1);
        kb.CurrentInputMode = 1;
        UILib_Status& status = UILib_Status::Instance();
        status.EditMode = 0;
        status.SearchMode = 0;
        status.DetailMode = 0;
        status.SavedRouteEdit = 0;
        status.RoutePlanState = 0;
        UILib_Common& common = UILib_Common::Instance();
        common.KeyboardFlag = 0;
        common.KeyboardReturn = 92;
        common.NearbyMode = 2;
        common.TrafficSuccor = 0;
        StandIns({2, 7, 8, 23, 26, 27, 29, 32, 33, 34, 35, 36, 47, 83, 86, 87});
        UseCell(OPENER, [] { return static_cast<Cell*>(new Opener); });
    }
    // A keyboard pushed over the opener, as the screens of the program open it.
    bool Open(int32_t cell) {
        if (!OpenCell(OPENER)) return false;
        PostUI(Opener::OPEN, static_cast<uint32_t>(cell));
        Pump();
        return TopCell() == cell;
    }
    bool OpenEdit(int32_t cell, uint32_t kind, const char* text) {
        UILib_Status::Instance().EditMode = 1;
        UILib_Status::Instance().DetailMode = static_cast<int32_t>(kind);
        UILib_KeyBoard::Instance().SetInputText(text);
        return Open(cell);
    }
    Cell_Keyboard* Keyboard() { return static_cast<Cell_Keyboard*>(Top()); }
    EditBox* Box(uint32_t id) { return Control(id) ? Control(id)->AsEditBox() : nullptr; }
    std::string BoxText(uint32_t id) { return Box(id) ? Box(id)->GetText().c_str() : "<none>"; }
    uint32_t Caret(uint32_t id) { return Box(id) ? Box(id)->GetCaretPos() : 0xFFFFFFFFu; }
};
