// Calls of guidance control and the guidance interface into modules that are not
// built yet (map view, driving simulator, map matching, guidance information).
// Each has a neutral definition in UserGuide_Pending.cpp until its module defines it.
#pragma once

#include <cstdint>

#include "Source/ISProxy/ViewProxy/ViewProxy.h"
#include "Source/TGProxy/MMProxy/DSProxy.h"
#include "Source/TGProxy/MMProxy/RMProxy.h"
#include "platform/edbs/EDBS_Records.h"
#include "Source/TGProxy/UGProxy/RGProxy.h"
#include "platform/engines/RoadDataService.h"

// Map view: the guidance interface asks whether all of `flags` are set through an
// out-parameter; the view proxy answers 1 or 0.
inline int ISP_VIEW_CheckDispFlags(int32_t view, uint32_t flags, int32_t* set) {
    if (!set) return -1;
    *set = ISP_VIEW_CheckDispFlags(static_cast<uint32_t>(view), flags);
    return 0;
}
