// Rows and place records of road results, shared by the two road searches.
#pragma once

#include <cstdint>

#include "Lib/PlaceRecord.h"
#include "Lib/UIListItem.h"
#include "platform/engines/IS_Search.h"

// First text the road, second the area's full name and the road; the kind code is the
// record's category when withCategory is set, else 0.
void RoadRow(const IS_SearchDataRecord& record, bool withCategory, UIListItem* item);
// The name, position and detail words only.
void RoadPlace(const IS_SearchDataRecord& record, PlaceRecord* out);
// The detail of one result; nothing and 0 without an output.
int RoadDetail(int32_t user, int32_t index, void* out);
