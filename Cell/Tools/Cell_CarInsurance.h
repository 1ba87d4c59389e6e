// The car-insurance pages: insurers and their telephone numbers, twelve a page, from
// the rescue folder's page file.
#pragma once

#include <cstdint>

#include "Cell/Tools/Cell_XmlPage.h"

class Cell_CarInsurance : public Cell_XmlPage {
public:
    enum { FORM = 112, ROWS = 12 };

    Cell_CarInsurance();
    ~Cell_CarInsurance() override {}

    int OnCreate(int32_t mode) override;
    // The frame's texts, then the page (this page fills when its texts are set).
    void SetTexts() override;
    void FillPage() override;

protected:
    int32_t HeadingText() const override { return 712; }
};
