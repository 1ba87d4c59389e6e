// One-key backup: the address book, the quick points, the histories and the own cameras
// written to files in the storage card's root, and read back into the stored lists.
#pragma once

#include <cstdint>
#include <vector>

#include "Cell/Base/CellNavi.h"
#include "Cell/UIAllocator.h"
#include "Cell/UIString.h"

class UILib_SearchBase;

class Cell_OneKeyBackup : public CellNavi {
public:
    enum {
        FORM = 122,
        BIT_ADDRBOOK = 1,
        BIT_QUICKPOINTS = 2,
        BIT_HISTORIES = 4,
        BIT_CAMERAS = 8,
        PATH_SIZE = 256,
        FILE_COUNT = 7,
        NO_CARD_TEXT = 11,
        RESULTS_FORM = 125,    // the run's results, one line a kind, until closed
        RESULTS_LAYER = 303,
        RESULT_ROWS = 7,
        LEFT_OUT_TEXT = 693,   // "%1 taken, %2 left out: the list is full."
    };
    // The files in the order of the paths.
    enum { ADDRBOOK, DEST_HIST, START_HIST, ROUTE_HIST, TRACKS, QUICKPOINTS, CAMERAS };

    Cell_OneKeyBackup() {}
    ~Cell_OneKeyBackup() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    int ImportAll();
    int ExportAll();
    void RefreshCheckBoxes();
    // false without a card or when a path does not fit its buffer.
    bool BuildPaths();

    uint32_t GetSelection() const { return selection; }
    const char* GetPath(int32_t file) const { return paths[file]; }

protected:
    uint32_t selection = 0;
    UILib_SearchBase* libraries[5] = {};
    char folder[PATH_SIZE] = {};
    char paths[FILE_COUNT][PATH_SIZE] = {};
    bool pathsValid = false;
    bool resultsShown = false;

private:
    // A kind's result on one line: its text, then the path or the counts.
    static UIString ResultLine(uint32_t textId, const char* detail);
    static UIString& LeftOutText(UIString& out, uint32_t taken, uint32_t leftOut);
    // A run's results, every kind's line visible at once and kept until the driver closes
    // them, so that none is cut off or hides another.
    void ShowResults(const std::vector<UIString, UIAllocator<UIString>>& lines);
    void CloseResults();
};
