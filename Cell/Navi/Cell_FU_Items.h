// The fields of a guidance item (a manoeuvre or a highway facility) as the main map
// reads them from the guidance service's list entry.
#pragma once

#include <cstdint>

#include "Source/Library/SF_Records.h"

namespace fu_item {

inline uint32_t Flags(const GuideListEntry& e) { return e.flag; }
inline uint32_t Distance(const GuideListEntry& e) { return e.remaining; }
inline int32_t Direction(const GuideListEntry& e) { return static_cast<int32_t>(e.word12); }
inline uint32_t NameChoice(const GuideListEntry& e) { return e.word20; }
inline uint16_t IconCode(const GuideListEntry& e) { return e.category; }
inline uint32_t Present(const GuideListEntry& e) { return e.word28; }   // a facility entry is filled
inline const char* FacilityName(const GuideListEntry& e) { return e.texts[1]; }
inline const char* RoadName(const GuideListEntry& e) { return e.texts[2]; }
inline const char* AltName(const GuideListEntry& e) { return e.texts[3]; }

}  // namespace fu_item
