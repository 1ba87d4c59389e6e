// The own safety camera's detail: type, speed limit and direction chosen here, position and
// direction set on the map-browse screen; "OK" stores the camera.
#pragma once

#include <cstdint>

#include "Cell/Base/CellNavi.h"
#include "Lib/UIListItem.h"

class UILib_SearchBase;

class Cell_DetailEEye : public CellNavi {
public:
    enum { FORM = 74, POPUP_FORM = 77, ALL_DIRECTIONS = 0x7FFF, MIN_SPEED = 40, MAX_SPEED = 120 };

    Cell_DetailEEye() {}
    ~Cell_DetailEEye() override {}

    int OnCreate(int32_t mode) override;
    int OnShow(int32_t mode) override;
    int OnHide(int32_t mode) override;
    int OnDestroy(int32_t mode) override;
    int OnEvent(uint32_t id, uint32_t param1, uint32_t param2) override;
    void SetTexts() override;

    // Compass degrees <-> the map's pick heading (65536 a turn, 0 east, counter-clockwise).
    static uint16_t DirectionToHeading(int32_t degrees);
    static int32_t HeadingToDirection(uint16_t heading);

    const UIListItem& GetItem() const { return Item; }

protected:
    void ShowValues();
    void SetType(uint8_t type);
    void SetSpeed(int32_t speed);
    int OpenPopup();
    void HidePopup(int32_t refresh);
    int PickDirection();
    int MoveCamera();
    // The map-browse screen centred on the camera in a pick mode.
    int OpenMap(int32_t browseMode);
    int Store();
    int16_t ItemDirection() const;
    void SetItemDirection(int16_t direction);

    UILib_SearchBase* Library = nullptr;
    UIListItem Item;
    int16_t Direction = 0;
    uint8_t Type = 0;
    uint8_t Speed = MIN_SPEED;
    uint8_t AllDirections = 0;
    uint8_t PopupShown = 0;
    uint8_t DirectionPicked = 0;   // a direction was set on the map during this visit
};
