// The data-update pages of the tool menu: the increment page checks an update package on
// the storage card, writes the request for the separate updater, starts it and ends the
// navigator once the updater's window is up; the upgrade-service page shows "Upgrade.ini"
// and leads to the upgrade outlets.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Cell/UIString.h"

class Cell_DataUpdate : public CellNavi {
public:
    enum {
        INCREMENT_CELL = 65,
        UPGRADE_CELL = 66,
        INCREMENT_FORM = 87,
        UPGRADE_FORM = 88,
        PATH_SIZE = 256,
        NO_PACKAGE_TEXT = 34,
        NO_CARD_TEXT = 11,
        NOT_WRITTEN_TEXT = 31,
        WAIT_STEPS = 10,
        WAIT_STEP_MS = 200,
    };
    enum Kind { SEARCH_DATA, CAMERA_DATA };

    Cell_DataUpdate() {}
    ~Cell_DataUpdate() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    int StartSearchUpdate();
    int StartEeyeUpdate();
    // 1 when the updater we started showed its window and the navigator is ending.
    int LaunchUpdater(const char* requestPath);
    int OpenOutlets();

    // The seven request lines, each value checked; false when one holds a control character
    // or a folder is unknown. The lines end with a line feed each.
    bool BuildRequest(Kind kind, const char* storageRoot, UIString& out) const;

    const char* GetMapDataVersion() const { return mapDataVersion; }
    const char* GetSearchDataVersion() const { return searchDataVersion; }
    const char* GetCameraDataVersion() const { return cameraDataVersion; }
    bool HasMapDataVersion() const { return versionRead; }
    uint32_t GetUpdaterProcessId() const { return updaterPid; }
    bool HandedOver() const { return handedOver; }

protected:
    int32_t cellId = 0;
    int32_t formId = 0;
    char mapDataVersion[3] = {};
    char searchDataVersion[3] = {};
    char cameraDataVersion[8] = {};
    bool versionRead = false;
    uint32_t updaterPid = 0;
    bool handedOver = false;   // the navigator was told to end for the updater

private:
    void ReadInstalledVersions();
    // The card's root, and a file in it; false (the driver told) without a card or when
    // a path is cut.
    bool CardRoot(char* root);
    static bool CardFile(const char* root, const char* name, char* path);
    int HandOver(Kind kind, const char* storageRoot);
};
