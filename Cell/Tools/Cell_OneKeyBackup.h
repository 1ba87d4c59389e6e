// One-key backup: the address book, the quick points, the histories and the own cameras
// written to files in the storage card's root, and read back into the stored lists.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Cell/Base/MessagePart.h"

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

private:
    // A run's results, shown together as one notice so that none hides another.
    void Result(MessageParts& parts, uint32_t textId, const char* path);
    void ShowResults(const MessageParts& parts);
};
