// The start-up declaration between the boot and the main map: accept once,
// accept always (later starts pass it after 100 ms unseen) or deny; and the
// watermark laid over the screens that follow, when configured.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"

enum {
    WARNING_FORM = 49,
    WATERMARK_FORM = 52,
    WARNING_ACCEPT_ALWAYS = 0x31000000,
    WARNING_ACCEPT_ONCE = 0x31000001,
    WARNING_DENY = 0x31000002,
    WARNING_PASS_TIMER = 0x10003,
};

class Cell_Warning : public CellNavi {
public:
    Cell_Warning();
    ~Cell_Warning() override {}

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    void SetTexts() override;

private:
    uint8_t Accepted = 0;
    uint8_t Watermark = 0;
    uint8_t Destroyed = 0;
    uint32_t PassTimer = 0;
};
