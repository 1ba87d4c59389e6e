// The booted system in both skins with stand-ins for the screens these open.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Cell/UIString.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"
#include "Lib/UIText.h"
#include "tests/screens/harness/JourneyHarness.h"
#include "tests/screens/navi/NaviScreens.h"

// A screen below the one under test: opens the cell of `OPEN`'s first parameter, as
// the screen that opens it would, inside an event.
class Opener : public CellNavi {
public:
    enum : uint32_t { OPEN = 0x2FFF2 };
    int OnEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
        if (id == OPEN) return PushCell(static_cast<int32_t>(p1)), 0;
        return CellNavi::OnEvent(id, p1, p2);
    }
};

class DealerScreens : public InBothSkins<JourneyHarness> {
protected:
    // Opens `id` over the opener (cell `below`).
    bool OpenOver(int32_t below, int32_t id) {
        UseCell(below, [] { return static_cast<Cell*>(new Opener); });
        if (!OpenCell(below)) return false;
        PostUI(Opener::OPEN, static_cast<uint32_t>(id));
        Pump();
        return TopCell() == id;
    }
    void SetUp() override {
        InBothSkins<JourneyHarness>::SetUp();
        if (HasFatalFailure()) return;
        UILib_Status& status = UILib_Status::Instance();
        status.SearchMode = UISTATUS_SEARCH_NONE;
        status.DataUpdateState = 0;
        status.ShowOnMap = 0;
        status.ParkingSearchBusy = 0;
        UILib_Common& common = UILib_Common::Instance();
        common.SetDealerCode(0xFFFF);
        common.SetDealerName(UIString());
        common.SetHotelBrandCode(0xFFFF);
        common.SetHotelBrandName(UIString());
        common.SetCurrentAreaCode(kBeijing);
        UILib_SearchMgr::Instance().SetCurrentLibraryId(0);
    }
    // Beijing, as the search areas go by bytes.
    static constexpr int32_t kBeijing = 0x11000000;

    // Waits for the answer of the search this screen started and for it to be shown.
    bool SearchAnswered(size_t from) { return WaitModel(365, from) >= 0; }
};
