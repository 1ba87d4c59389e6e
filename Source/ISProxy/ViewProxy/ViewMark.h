// Map marks and POI display masks of the view property store: which POI categories a
// view shows (a bit mask over the pre-configuration's POI code table) and the map marks
// the route, guidance and simulator services place on it (17 slots per view).
// No lock: the callers hold "ViewProxySema".
#pragma once

#include <cstddef>
#include <cstdint>

// MapMarkItem and the mask and mark sizes are the map-view engine's records; all slots
// together have the room of one mark block (VIEW_MARK_ITEM_COUNT).
#include "platform/engines/IS_ViewRecords.h"

enum {
    VIEW_MARK_SLOT_COUNT = 17,
    VIEW_MARK_POINT_ROOM = 16,
};

// The mark slots of one view, in the order of the mark list: a count per slot and the
// items of all slots one behind the other.
struct ViewMarkSlots {
    int32_t counts[VIEW_MARK_SLOT_COUNT];
    MapMarkItem items[VIEW_MARK_ITEM_COUNT];
};

struct ViewMarkPoint {
    int32_t x;
    int32_t y;
};

// Input of ViewProp_ApplyCategoryList / ViewProp_ReadCategoryList.
struct ViewCategoryEntry {
    uint16_t code;
    uint8_t on;
    uint8_t spare;
};
static_assert(sizeof(ViewCategoryEntry) == 4, "category list entry");

// ---- POI categories ---------------------------------------------------------------------
// key = category code << 16; index into the POI code table or -1.
int32_t ViewProp_FindPOICode(uint32_t key);
// count -1: all 384 bits on; else each listed code's bit set (on nonzero) or cleared.
void ViewProp_ApplyCategoryList(uint32_t* mask, int32_t count, const ViewCategoryEntry* entries);
// Writes each entry's on byte from the mask; entries whose code is not found stay.
void ViewProp_ReadCategoryList(const uint32_t* mask, int32_t count, ViewCategoryEntry* entries);
int ViewProp_CategoryMaskEquals(const uint32_t* a, const uint32_t* b);   // 1 equal, 0 not
int ViewProp_SetCategoryMask(int32_t view, const uint32_t* mask, int32_t* changed);
// Group mask (an OR of POI group masks) to category mask and back. changed may be null.
int ViewProp_SetPOIMarkMask(int32_t view, uint32_t groupMask, int32_t* changed);
int ViewProp_GetPOIMarkMask(int32_t view, uint32_t* groupMask);

// ---- Map marks ----------------------------------------------------------------------------
// Each setter stores `count` items (cut to the slot's room; 0 or less empties the slot)
// at `points`; they return 0, or -1 when nothing could be stored (bad view, no points).
int ViewProp_StoreMark1(int32_t view, int32_t count, const ViewMarkPoint* points, const uint32_t* values);
int ViewProp_StoreMark2(int32_t view, int32_t count, const ViewMarkPoint* points, const char* label);
int ViewProp_StoreMark40(int32_t view, int32_t count, const ViewMarkPoint* points);
int ViewProp_StoreMark80(int32_t view, int32_t count, const ViewMarkPoint* points, const uint32_t* flags);
int ViewProp_StoreMark100(int32_t view, int32_t count, const ViewMarkPoint* points);
int ViewProp_StoreMark200(int32_t view, int32_t count, const ViewMarkPoint* points);
int ViewProp_StoreMark400(int32_t view, int32_t count, const ViewMarkPoint* points);
int ViewProp_StoreMark800(int32_t view, int32_t count, const ViewMarkPoint* points);
int ViewProp_StoreMark1000(int32_t view, int32_t count, const ViewMarkPoint* points);
int ViewProp_StoreMark2000(int32_t view, int32_t count, const ViewMarkPoint* points);
int ViewProp_StoreMark4000(int32_t view, int32_t count, const ViewMarkPoint* points, const uint32_t* values);
int ViewProp_StoreMark8000(int32_t view, int32_t count, const ViewMarkPoint* points);
// values: 2000, 4000, 6000 or 8000 choose the symbol.
int ViewProp_StoreMark10000(int32_t view, int32_t count, const ViewMarkPoint* points, const uint32_t* values);
// secondValues may be null.
int ViewProp_StoreMark20000(int32_t view, int32_t count, const ViewMarkPoint* points,
                            const uint32_t* firstValues, const uint32_t* secondValues);
int ViewProp_StoreMark40000(int32_t view, int32_t count, const ViewMarkPoint* points);
int ViewProp_StoreMark100000(int32_t view, int32_t count, const ViewMarkPoint* points);
// Up to 16 points; flags may be null.
int ViewProp_StoreMarkPoints(int32_t view, int32_t count, const ViewMarkPoint* points, const uint32_t* flags);

// Copies the items of all slots, in slot order, into `buffer` (room for 40 items);
// returns their number, also written to *count.
int32_t ViewProp_BuildMarkBlock(int32_t view, int32_t* count, MapMarkItem* buffer);
