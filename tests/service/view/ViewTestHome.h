// The view service's test home: a fresh program folder and storage card (VklTestHome)
// with the service's common block and the engine database started, and helpers to
// write data item 2 and the configuration.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Source/ISProxy/ViewProxy/ViewMark.h"
#include "Source/ISProxy/ViewProxy/ViewProxy.h"
#include "Source/ISProxy/ViewProxy/ViewProperty.h"
#include "Source/Proxy/SF_Common.h"
#include "platform/edbs/EDBS.h"
#include "platform/vkl/VKL.h"
#include "tests/platform/vkl/VklTestHome.h"

class ViewTestHome : public VklTestHome {
protected:
    void SetUp() override {
        VklTestHome::SetUp();
        std::filesystem::create_directories(card_);
        SF_Common_Initialize();
        ASSERT_EQ(EDBS_Prepare(1), 0);
        ASSERT_EQ(EDBS_StartService(), 0);
    }
    void TearDown() override {
        EDBS_Finalize();
        SF_Common_Finalize();
        VklTestHome::TearDown();
    }

    void WriteConfigText(const std::string& text) { WriteFile(home_ + "/Data/Item2.dat", text); }
    void UseProjectConfig() {
        std::filesystem::copy_file(std::string(NAVI_SOURCE_DIR) + "/data/viewcfg/ViewPreConfig.xml",
                                   home_ + "/Data/Item2.dat",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void WriteIni(const std::string& text) {
        WriteFile(home_ + "/navi.ini", text);
        VKL_Config_Reload();
    }
    // The mark slots and the colour override outlive the property store's start (the
    // services place marks before it): a test that needs them empty says so.
    static void EmptyEverySlot() {
        const ViewMarkPoint p[1] = {{1, 1}};
        const uint32_t v[1] = {2000};
        for (int32_t view = 0; view < VIEW_COUNT; ++view) {
            ViewProp_StoreMark1(view, 0, p, v);
            ViewProp_StoreMark2(view, 0, p, "");
            ViewProp_StoreMark40(view, 0, p);
            ViewProp_StoreMark80(view, 0, p, v);
            ViewProp_StoreMark100(view, 0, p);
            ViewProp_StoreMark200(view, 0, p);
            ViewProp_StoreMark400(view, 0, p);
            ViewProp_StoreMark800(view, 0, p);
            ViewProp_StoreMark1000(view, 0, p);
            ViewProp_StoreMark2000(view, 0, p);
            ViewProp_StoreMark4000(view, 0, p, v);
            ViewProp_StoreMark8000(view, 0, p);
            ViewProp_StoreMark10000(view, 0, p, v);
            ViewProp_StoreMark20000(view, 0, p, v, nullptr);
            ViewProp_StoreMark40000(view, 0, p);
            ViewProp_StoreMark100000(view, 0, p);
            ViewProp_StoreMarkPoints(view, 0, p, nullptr);
        }
    }
    static void ClearColorOverrides() {
        for (int32_t view = 0; view < VIEW_COUNT; ++view) ViewProp_SetColorOverride(view, 0, 0);
    }
    // The view service started headless on the project's pre-configuration, its model events
    // going to `catcher`; with `emptyMarks` the mark slots and colour overrides are emptied
    // between its initialisation and its start. StopViewService undoes it.
    void StartViewService(VKL_UIFW_ModelStub catcher, bool emptyMarks = false) {
        setenv("NAVI_HEADLESS", "1", 1);
        UseProjectConfig();
        VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, catcher);
        ASSERT_EQ(ISP_VIEW_Initialize(1), ISP_VIEW_OK);
        if (emptyMarks) {
            EmptyEverySlot();
            ClearColorOverrides();
        }
        ASSERT_EQ(ISP_VIEW_Start(), ISP_VIEW_OK);
    }
    static void StopViewService() {
        ISP_VIEW_Stop();
        ISP_VIEW_UnInitialize();
        VKL_Fenrik_UIFW_Stubs_Set(nullptr, nullptr, nullptr);
    }
    void ReopenDatabase() {
        ASSERT_EQ(EDBS_Stop(), 0);
        ASSERT_EQ(EDBS_StartService(), 0);
    }
};

// Counts the failed-check traces written while it lives.
class AssertCounter {
public:
    AssertCounter() : start_(VKL_Fenrik_AssertHookCount()) {}
    uint32_t Count() const { return VKL_Fenrik_AssertHookCount() - start_; }

private:
    uint32_t start_;
};
