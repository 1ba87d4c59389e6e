// The start-up picture manager: the BMP files of the card's picture folder, six a page,
// the touched one previewed; Save makes it the picture the boot shows.
#pragma once

#include <cstdint>
#include <vector>

#include "Cell/Base/CellNavi.h"
#include "Cell/UIAllocator.h"
#include "Cell/UIString.h"
#include "Lib/UILib_Status.h"

class Cell_LogoDIY : public CellNavi {
public:
    enum { FORM = 111, ROWS = 6 };

    Cell_LogoDIY() {}
    ~Cell_LogoDIY() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    void ScanFiles();
    void FillList();
    void ChooseFile(int32_t row);
    void Save();
    // A picture the boot can show: a BMP of 16 or 24 bits no larger than the screen.
    static bool IsBootPicture(const char* path);

protected:
    void Preview(const UIString& name);

    std::vector<UIString, UIAllocator<UIString>> FileNames;
    int32_t FirstIndex = 0;
    int32_t FileCount = 0;
    int32_t ChosenIndex = 0;
    char CurrentName[UISTATUS_LOGO_NAME_SIZE] = {};
};
