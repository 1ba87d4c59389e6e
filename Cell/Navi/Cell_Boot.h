// The first screen: loads the settings and the skin, shows the start-up
// picture and its progress bar while the service layer comes up phase by
// phase, and hands over to the warning screen when the start is done.
#pragma once

#include <cstdint>

#include "Cell/Base/CellFW.h"
#include "Cell/UIObject.h"
#include "Cell/UIString.h"

enum {
    BOOT_FORM = 1,
    BOOT_PICTURE = 0x01000001,
    BOOT_STEP = 0x01000000,
    // Not in the unit's timer table: the start that never reports its end.
    BOOT_TIMEOUT_TIMER = 0x1002A,
    BOOT_EXIT_TIMER = 0x1002B,
};

class Cell_Boot : public CellFW {
public:
    // What the device callbacks are registered for.
    class CallbackHolder : public UIObject {
    public:
        ~CallbackHolder() override {}
    };
    static CallbackHolder* GetCallbackHolder();

    Cell_Boot();
    ~Cell_Boot() override {}

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;

    uint8_t IsLogoLoaded() const { return LogoLoaded; }
    uint8_t IsStepLoaded() const { return StepLoaded; }

private:
    int Boot_OnFinished();
    void StepBar(int32_t& drawn, int32_t target, int32_t& left);
    void RestoreViewStates();
    void OnStartTimeout();

    char ProgramDir[261] = {};
    UIString ResolutionDir;
    uint8_t LogoLoaded = 0;
    uint8_t StepLoaded = 0;
    int32_t StepWidth = 0;
    int32_t BarInterval = 0;
    uint32_t TimeoutTimer = 0;
};
