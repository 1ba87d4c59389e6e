// The history edit list (cell 44): four tabs over the destination, start, route and track
// histories, five rows a page. A point row shows the point on the map or routes to it; a
// route row calculates the stored route again and starts guidance; a track row opens the
// track's detail. Routes and tracks get new names on the keyboard.
#pragma once

#include <cstdint>

#include "Cell/Tools/Cell_ListEdit.h"
#include "platform/edbs/EDBS_Records.h"

class UILib_UserDataList;
class UILib_RouteHist;

class Cell_ListEditHist : public Cell_ListEdit {
public:
    enum {
        HIST_ROWS = 5,
        KIND_DEST = 10,
        KIND_START = 11,
        KIND_ROUTE = 22,
        KIND_TRACK = 27,
        MAX_TRACKS = 5,
        CALC_TIMEOUT_MS = 120000,
    };

    Cell_ListEditHist();
    ~Cell_ListEditHist() override {}

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnMessageConfirm(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;
    void FillPage() override;
    void ShowEmpty() override;

    int32_t GetKind() const { return LibraryId; }
    // The route label of a row: the name and the time of calculation.
    static UIString RouteLabel(const RouteHistEntry& route);

private:
    void LoadTab();
    void SelectTab(int32_t kind);
    void ReadTracks();
    void ShowTabs();
    void PlaceRowPictures();
    void SetEditLook(bool points);
    int OnRowClick(int32_t row);
    int OnEditClick(int32_t row);
    int OnDeleteClick(int32_t row);
    int OnClearAllClick();
    int Recalculate(int32_t row);
    int OnCalcResult(uint32_t id, uint32_t param1, uint32_t param2);
    int OpenTrack(int32_t row);
    void TakeNewName();
    bool IsPointKind() const { return LibraryId == KIND_DEST || LibraryId == KIND_START; }

    UILib_UserDataList* StartHist = nullptr;
    UILib_UserDataList* DestHist = nullptr;
    UILib_RouteHist* RouteHist = nullptr;
    RouteHistEntry RouteRecord;
    uint8_t RouteNamePending = 0;
    int32_t TrackCount = 0;
    uint8_t TrackRecording = 0;
    int32_t SelectedTrackRow = 0;
    TrackRecord Tracks[MAX_TRACKS];
    uint8_t TrackNamePending = 0;
    int16_t PointPictureLeft = 0;   // skin parameter record 29, byte 6
    int16_t RoutePictureLeft = 0;   // record 30
};
