// The function menu: route plan, address book, history, service, 3D demo, saved routes,
// settings and quit; it returns to the map by itself after a minute with a fix.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Cell/Navi/MenuPattern.h"

class Cell_FuncMenu : public CellNavi {
public:
    enum { FORM = 53, AUTO_RETURN_EVENT = 0x10025, QUIT_TAG = 5 };

    Cell_FuncMenu() {}
    ~Cell_FuncMenu() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnMessageConfirm(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnMessageCancel(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    int OpenRoutePlan();
    int OpenAddressBook();
    int OpenHistory();
    int OpenService();
    int Open3DDemo();
    int OpenMyPlans();
    int OpenSettings();
    int AskQuit();
    int LabelRoutePlan(uint32_t controlId);
    int LabelAddressBook(uint32_t controlId);
    int LabelHistory(uint32_t controlId);
    int LabelService(uint32_t controlId);
    int Label3DDemo(uint32_t controlId);
    int LabelMyPlans(uint32_t controlId);
    int LabelSettings(uint32_t controlId);
    int LabelQuit(uint32_t controlId);

protected:
    MenuPattern<Cell_FuncMenu> Menu;
    uint32_t Timer = 0;

private:
    void ArmAutoReturn();   // started with a fix, killed without
    void KillAutoReturn();
    int OnAutoReturn();
};
