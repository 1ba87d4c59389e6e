// The detail of a recorded track (cell 90) over the map: its name, time range and length,
// whether it is drawn and in which of five colours; each change is stored at once.
#pragma once

#include <cstdint>

#include "Cell/Base/Cell_List.h"
#include "platform/edbs/EDBS_Records.h"

class Cell_LocusDetail : public Cell_List {
public:
    enum { FORM = 120, COLOURS = 5 };
    static const uint32_t kColours[COLOURS];

    Cell_LocusDetail();
    ~Cell_LocusDetail() override {}

    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    void SetTexts() override;
    void FillPage() override;

    int ToggleDisplay();
    int SelectColour(int32_t index);

    // "yy/mm/dd hh:mm-yy/mm/dd hh:mm" of the track's start and end.
    static UIString TimeRange(const TrackRecord& track);

private:
    void SetIcon(uint32_t id, int32_t icon);
    void ShowColours();
    void SetText(uint32_t id, const UIString& text);
    int Store();

    TrackRecord Record;
    int32_t ColourIndex = 0;
    int32_t TrackId = 0;
};
