// The program's start as the shell runs it, on the real service layer: the engine
// database, then the first screen, whose show starts the rest. The services are
// stopped and torn down after the screens are gone.
#pragma once

#include <filesystem>
#include <fstream>

#include "Cell/Base/Cell_ViewBase.h"
#include "Form/Components/UIComponent.h"
#include "Lib/UILib_Singleton.h"
#include "Lib/UILib_Status.h"
#include "Source/Proxy/SF_SysDirector.h"
#include "Source/ServerMain.h"
#include "platform/vkl/VKL.h"
#include "shell/ShellState.h"
#include "tests/screens/harness/JourneyHarness.h"

class StartFixture : public JourneyHarness {
protected:
    StartFixture() { bootOnSetUp_ = false; }
    void SetUp() override {
        JourneyHarness::SetUp();
        if (HasFatalFailure()) return;
        // The view's scale table is the program folder's data item 2.
        std::filesystem::copy_file(NAVI_TEST_ROOT "/Data/Item2.dat", Home() + "/Data/Item2.dat");
        Shell_SetStopServicesFlag(0);
        Cell_ViewBase::ForgetPanels();
    }
    void TearDown() override {
        CloseScreens();
        UILib_DestroySingletons();
        if (started_) {
            SF_SysDirector_ClearStarted();
            SF_SysDirector_Stop();
            SF_SysDirector_Finalize();
        }
        Shell_SetStopServicesFlag(0);
        Cell_ViewBase::ForgetPanels();
        JourneyHarness::TearDown();
    }
    void Configure(const char* lines) {
        std::ofstream(Home() + "/navi.ini") << lines;
        VKL_Config_Reload();
    }
    void Database() {
        if (!database_) EDBS_Start();
        database_ = true;
    }
    // A setting stored on the card before the start, as a former run left it.
    template <class Set>
    void Stored(Set set) {
        Database();
        UILib_Status::Instance().LoadSettings();
        set(UILib_Status::Instance());
        UILib_DestroySingletons();
    }
    void Start() {
        Database();
        started_ = true;
        OpenCell(0);
    }
    bool Reached(int32_t cell) { return PumpUntil([&] { return TopCell() == cell; }); }
    bool started_ = false;
    bool database_ = false;
};
