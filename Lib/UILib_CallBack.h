// The GPS driver's state callback and the platform's device watch, turned into UI events
// (0x38000 GPS state, 0x38001 storage card removed, 0x38002 device state 0) for the screens.
// The callbacks run on platform threads and only post.
#pragma once

#include <cstdint>

enum {
    UIEVENT_GPS_STATE = 0x38000,
    UIEVENT_CARD_REMOVED = 0x38001,
    UIEVENT_DEVICE_STATE0 = 0x38002,
};

int32_t UILibCallBack_Register(void* owner);   // owner unused; 0
int32_t UILibCallBack_RegisterGps();           // 0, or -1 when the driver refuses
int32_t UILibCallBack_RegisterDeviceWatch();   // 0
// Takes both callbacks off the platform, so that nothing posts once the interface stops.
void UILibCallBack_Unregister();

void UILibCallBack_OnGpsState(int32_t state);
void UILibCallBack_OnDeviceWatch(int32_t device, int32_t state);
