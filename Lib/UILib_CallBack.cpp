/*
 * Installs two platform callbacks and turns what they report into queued UI events. Register
 * installs both and Unregister clears the same two slots with null; in between, the callbacks
 * translate driver states into events and hand them to Post.
 */
#include "Lib/UILib_CallBack.h"

#include "Cell/UICheck.h"
#include "Cell/UIFW.h"
#include "platform/vkl/VKL.h"

namespace {
void Post(uint32_t id, uint32_t param1) {
    const UIEventRecord record = {id, param1, 0};
    UIFW_PostEvent(&record, UIEVENT_KIND_INPUT, -1);
}
}  // namespace

int32_t UILibCallBack_Register(void* /*owner*/) {
    // A refusal by the GPS driver is reported inside this call and does not stop the device watch
    // from being installed.
    UILibCallBack_RegisterGps();
    return UILibCallBack_RegisterDeviceWatch();
}

int32_t UILibCallBack_RegisterGps() {
    if (VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, 3, reinterpret_cast<const void*>(&UILibCallBack_OnGpsState), 0,
                          nullptr, 0) != 0) {
        UICheckFailed("..\\Lib\\UILib_CallBack", 91);
        return -1;
    }
    return 0;
}

int32_t UILibCallBack_RegisterDeviceWatch() {
    VKL_SMI_Register_Device_Watch_Callback(2, UILibCallBack_OnDeviceWatch);
    return 0;
}

void UILibCallBack_Unregister() {
    VKL_VDD_GPS_Ioctl(VKL_GPS_DEVICE, 3, nullptr, 0, nullptr, 0);
    VKL_SMI_Register_Device_Watch_Callback(2, nullptr);
}

void UILibCallBack_OnGpsState(int32_t state) {
    // The same mapping as UILib_Common::GetGpsDriverState, so polled and posted values agree.
    Post(UIEVENT_GPS_STATE, state == 2 ? 1u : state == 4 ? 2u : 0u);
}

void UILibCallBack_OnDeviceWatch(int32_t /*device*/, int32_t state) {
    if (state == 1) Post(UIEVENT_CARD_REMOVED, 0);
    else if (state == 0) Post(UIEVENT_DEVICE_STATE0, 0);
}
