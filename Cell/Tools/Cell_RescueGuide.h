// The rescue guides (first aid, changing the spare wheel, saving fuel): a text and one
// or two pictures a page.
#pragma once

#include <cstdint>

#include "Cell/Tools/Cell_XmlPage.h"

class TiXmlElement;

class Cell_RescueGuide : public Cell_XmlPage {
public:
    enum { FORM = 109, KINDS = 3 };

    Cell_RescueGuide();
    ~Cell_RescueGuide() override {}

    int OnCreate(int32_t mode) override;
    void FillPage() override;

protected:
    int32_t HeadingText() const override { return guideName ? 713 + kind : -1; }

    const char* guideName = nullptr;
    int32_t kind = 0;

private:
    void ShowItemPicture(uint32_t controlId, const char* attribute, const TiXmlElement* item);
};
