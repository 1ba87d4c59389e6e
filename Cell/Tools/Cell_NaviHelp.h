// The user help: the pages of one of five sections, each a picture with text items
// laid over it; in the quick manual a touch selects the item under it.
#pragma once

#include <cstdint>

#include "Cell/Tools/Cell_XmlPage.h"

class PicturePanel;

class Cell_NaviHelp : public Cell_XmlPage {
public:
    enum { FORM = 103, SECTIONS = 5, QUICK = 4, MAX_ITEMS = 64 };

    Cell_NaviHelp();
    ~Cell_NaviHelp() override {}

    int OnCreate(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void FillPage() override;

protected:
    int32_t HeadingText() const override { return sectionName ? 701 + section : -1; }

    const char* sectionName = nullptr;
    int32_t section = 0;

private:
    PicturePanel* Panel();
    int OnPanelClick(uint32_t point);
};
