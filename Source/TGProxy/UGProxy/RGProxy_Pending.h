// The modules the guidance information calls into: map marks and guide-view
// overlays of the map view, the road data service and the guidance engine.
#pragma once

#include <cstdint>

#include "Source/ISProxy/ViewProxy/GuideViewProxy.h"
#include "Source/ISProxy/ViewProxy/ViewProxy.h"
#include "platform/engines/RoadDataService.h"
#include "platform/engines/UG.h"
