// The blocked areas' edit list (cell 45): a row shows the area on the map to be moved
// or resized there, ADD places a new one (at most 10) from a name search.
#pragma once

#include "Cell/Tools/Cell_ListEdit.h"

class Cell_ListEditBlocked : public Cell_ListEdit {
public:
    enum { MAX_AREAS = 10 };

    Cell_ListEditBlocked();
    ~Cell_ListEditBlocked() override {}

    int OnDestroy(int32_t mode) override;

protected:
    void BeforeShow() override;
    int OnRow(int32_t row) override;
    int OnEdit(int32_t row) override;
    bool OnOwnControl(uint32_t id) override;
    void FillOwnPage(uint32_t total) override;
    void EmptyOwn() override;
    void OwnTexts() override;

private:
    int AddArea();
};
