// The user help: the pages of one of five sections, each a picture with text items
// laid over it; in the quick manual a touch selects the item under it.
#pragma once

#include <cstdint>
#include <string>

#include "Cell/Base/CellNavi.h"
#include "Cell/Tools/XmlPages.h"

class PicturePanel;
class TiXmlElement;

class Cell_NaviHelp : public CellNavi {
public:
    enum { FORM = 103, SECTIONS = 5, QUICK = 4, MAX_ITEMS = 64 };

    Cell_NaviHelp() {}
    ~Cell_NaviHelp() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    void FillPage();
    void UpdateKeys();

protected:
    XmlPages document;
    const TiXmlElement* page = nullptr;
    std::string folder;
    const char* sectionName = nullptr;
    int32_t section = 0;

private:
    PicturePanel* Panel();
    int Step(bool forward);
    int OnPanelClick(uint32_t point);
};
