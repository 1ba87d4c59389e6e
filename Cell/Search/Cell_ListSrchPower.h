// The charging stations of the current area, five a page, with the area button and the
// recent areas; the area changed, the list loads again.
#pragma once

#include <cstdint>

#include "Cell/Base/Cell_List.h"
#include "Lib/NearbyCondition.h"

class UILib_SearchPower;
class UIComponent;

class Cell_ListSrchPower : public Cell_List {
public:
    enum : uint32_t {
        FORM = 68,
        GO_TO_MAP = 0x44000001,
        RETURN = 0x44000002,
        AREA = 0x44000003,
        RECENT_AREAS = 0x44000004,
        ROW_0 = 0x44000005,   // five rows
        PAGE = 0x4400000B,
        PAGES = 0x4400000C,
        PAGE_UP = 0x44020000,
        PAGE_DOWN = 0x44020001,
    };
    enum { ROWS = 5 };

    Cell_ListSrchPower();

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    void Reload() override;
    void OnAreaSelected() override;
    void FillPage() override;
    void ShowEmpty() override;

    const PowerCondition& Condition() const { return Condition_; }

private:
    UIComponent* Control(uint32_t id);
    void SetText(uint32_t id, const UIString& text);
    void ShowAreaButtons();

    UILib_SearchPower* PowerLibrary = nullptr;
    PowerCondition Condition_;
    int32_t Extra = 0;
};
