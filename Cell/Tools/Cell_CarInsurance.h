// The car-insurance pages: insurers and their telephone numbers, twelve a page, from
// the rescue folder's page file.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Cell/Tools/XmlPages.h"

class TiXmlElement;

class Cell_CarInsurance : public CellNavi {
public:
    enum { FORM = 112, ROWS = 12 };

    Cell_CarInsurance() {}
    ~Cell_CarInsurance() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    void FillPage();

protected:
    XmlPages document;
    const TiXmlElement* page = nullptr;

private:
    int Step(bool forward);
};
