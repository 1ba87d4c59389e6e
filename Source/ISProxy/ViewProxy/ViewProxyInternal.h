// Module state of the view proxy shared by its source files; guarded by "ViewProxySema".
#pragma once

#include <cstdint>

#include "Source/ISProxy/ViewProxy/ViewProperty.h"
#include "Source/ISProxy/ViewProxy/ViewProxy.h"
#include "Source/ISProxy/ViewProxy/ViewScale.h"

namespace viewproxy {
extern uint32_t s_screenMode;            // 3 until a mode is applied
extern uint32_t s_guideSubView;
extern uint16_t s_lastDirection[VIEW_COUNT];
extern uint32_t s_autoActive[VIEW_COUNT];
extern uint8_t s_dayStart[VIEW_COUNT][3];
extern uint8_t s_nightStart[VIEW_COUNT][3];
}  // namespace viewproxy

// Holds "ViewProxySema" for a scope.
class ViewLock {
public:
    ViewLock() { ISP_VIEW_SemaLock(); }
    ~ViewLock() { ISP_VIEW_SemaUnlock(); }
    ViewLock(const ViewLock&) = delete;
    ViewLock& operator=(const ViewLock&) = delete;
};

// The record of a created view, or null.
inline ViewRecord* CreatedRecord(uint32_t view) {
    ViewRecord* r = ISP_VIEW_FindRecord(view);
    return r && (r->state & VIEW_ST_CREATED) ? r : nullptr;
}
