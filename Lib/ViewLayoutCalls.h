// The view-service calls that lay a screen layout out, as one table, so that a test can
// put a recording in their place and compare what a layout change asks of the views.
#pragma once

#include <cstdint>

#include "platform/engines/IS_View.h"

struct ViewLayoutCalls {
    int (*SetScreenMode)(uint32_t mode);
    int (*SetViewRect)(uint32_t view, const uint16_t* rect4);
    int (*ResetToCarPosition)(uint32_t view, uint32_t word);
    int (*SetModeAndScale)(uint32_t view, int32_t mode, int32_t index);
    int (*SetViewMode)(uint32_t view, int32_t mode);
    int (*SetCenterPoint)(uint32_t view, const IS_ViewPoint* point);
    int (*FitRectChecked)(uint32_t view, const uint16_t* outer4, const uint16_t* inner4, int32_t* bounds4);
    int (*SetSubViewRect)(uint32_t view, const uint16_t* rect4);
    int (*ShowGuideView)();
    int (*HideGuideView)();
};

// The view service's own calls.
const ViewLayoutCalls& ViewLayoutCalls_Service();
