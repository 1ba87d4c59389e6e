// The rescue guides (first aid, changing the spare wheel, saving fuel): a text and one
// or two pictures a page.
#pragma once

#include <cstdint>
#include <string>

#include "Cell/Base/CellNavi.h"
#include "Cell/Tools/XmlPages.h"

class TiXmlElement;

class Cell_RescueGuide : public CellNavi {
public:
    enum { FORM = 109, KINDS = 3 };

    Cell_RescueGuide() {}
    ~Cell_RescueGuide() override {}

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
    const char* guideName = nullptr;
    int32_t kind = 0;

private:
    int Step(bool forward);
    void ShowPicture(uint32_t controlId, const char* attribute, const TiXmlElement* item);
};
