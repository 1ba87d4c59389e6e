// The rows of the charging-station lists: a station's own name, address and telephone
// fields, as the charging library fills them into its page records.
#pragma once

#include <cstdint>

#include "Cell/UIString.h"

struct PlaceRecord;
class MultiTextButton;

const char* PowerRows_Address(const PlaceRecord& record);
const char* PowerRows_Telephone(const PlaceRecord& record);
// Texts 1 to 3, 5 and the row number's picture of a station; `distance` as text 4 when
// not null. `areaFirst`: text 2 is the area name followed by the address, else the address
// or, without one, the area name.
void PowerRows_Fill(MultiTextButton* row, int32_t index, const PlaceRecord& record, bool areaFirst,
                    const UIString& highlight, const UIString* distance);
