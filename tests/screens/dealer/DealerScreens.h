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
#include "tests/screens/harness/Opener.h"
#include "tests/screens/navi/NaviScreens.h"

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
