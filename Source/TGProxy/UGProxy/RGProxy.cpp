/*
 * Stands between the guidance engine and the interface. Engine notices arrive in the RGP_On
 * handlers, which convert them, keep the results in the UGD store, and then fire a model event or
 * set or clear a map mark. A handler that both stores and fires stores first, so that a listener
 * reading back finds the new value. The queries go the other way: they read the store or ask the
 * engine, convert the answer and fill the caller's buffers. Handlers are attached in
 * SF_RGProxy_Initialize and detached in SF_RGProxy_Finalize, while start and stop do no work.
 */
#include "Source/TGProxy/UGProxy/RGProxy.h"

#include <cstring>

#include "Source/Library/SF_Assert.h"
#include "Source/Library/SF_Library.h"
#include "Source/Proxy/SF_Common.h"
#include "Source/Proxy/SF_ProxyThread.h"
#include "Source/Proxy/UserGuide_Pending.h"
#include "Source/TGProxy/TPProxy/RCProxy.h"
#include "Source/TGProxy/UGProxy/RGProxy_Pending.h"
#include "platform/edbs/EDBS.h"
#include "platform/vkl/VKL.h"

namespace {

const uint32_t kRequestPassInfo = 4;
// Valid section indices are 0 to 5.
const uint32_t kSectionCount = 6;
const uint32_t kItemFoldedLink = 0x100;
// Either bit is enough to fold an item, since the mask is tested for any common bit.
const uint32_t kItemFolded = 0x200 | 0x400;
const uint32_t kItemValid = 1;
const uint32_t kEngineWalkKind = 1;
const int32_t kNextMode = 2;
const uint32_t kListShownKind = 1;

// Asserts and yields -1 in one expression, so that a bad argument can be refused with a single
// return.
int Refuse() {
    SF_ASSERT_FAIL();
    return -1;
}

// An engine failure that the caller does not see.
void LogFailure(int32_t ret) {
    if (ret != 0) SF_ASSERT_FAIL();
}

void Fire(uint32_t id) { UIFW_fireModelEvent(id, 0, 256); }

// The store's return code is ignored; the id starts out invalid and stays so if the store writes
// nothing.
CourseID GuidedCourse() {
    CourseID course = EDBA_INVALID_COURSEID;
    UGD_GetCourseID(&course);
    return course;
}

// Any answer other than 1 counts as not guided.
bool Guided(CourseID course) { return UGD_IsGuidedCourse(course) == 1; }

// The course whose roads are listed: the current one, calculated and maybe not yet
// guided; the guided one when there is no current course.
CourseID ListedCourse() {
    CourseID course = EDBA_INVALID_COURSEID;
    // A failed lookup and an invalid id are treated alike. The guided course used instead can
    // itself be invalid, and that is left to the callee.
    if (RCP_GetCourseID(&course) != 0 || course == EDBA_INVALID_COURSEID) course = GuidedCourse();
    return course;
}

// Starts from 0 so that the result is defined even when the converter writes nothing.
uint32_t EngineState(uint32_t state) {
    uint32_t converted = 0;
    SF_LIB_ConvGuideStateB(state, &converted);
    return converted;
}

void SetMark(uint32_t mark, int32_t x, int32_t y, uint32_t extra) {
    const int32_t position[2] = {x, y};
    ISP_VIEW_SetMarkItem(mark, position, extra);
}

void ClearMark(uint32_t mark) { ISP_VIEW_ClearMarkItem(mark, 0); }

// Shows the mark on state 1 and hides it on state 3.
void ShowOrHide(uint32_t mark, uint32_t state, int32_t x, int32_t y) {
    // Any other state leaves the mark as it is.
    if (state == UG_STATE_SHOW)
        SetMark(mark, x, y, 0);
    else if (state == UG_STATE_HIDE)
        ClearMark(mark);
}

// Stores a value of the guided course and reports it when it changed.
int32_t PutGuideState(CourseID course, uint32_t value, uint32_t (*get)(uint32_t*), int (*put)(uint32_t),
                      uint32_t event) {
    // Values for a course that is not guided are dropped, yet the engine still gets 0.
    if (!Guided(course)) return 0;
    // The old value must be read before the put, or the comparison below would find no change and
    // the event would never fire.
    const uint32_t old = get(nullptr);
    put(value);
    if (old != value) Fire(event);
    return 0;
}

// The engine's item and the record converter's view of it are one layout.
static_assert(sizeof(UG_GuideItem) == sizeof(UG_GuideItemRecord), "guide item sizes");

// Releases the three buffers that ConvertItem reads through the same handles, so it must run after
// the conversion.
void FreeAttached(const UG_GuideItemRecord& item) {
    UG_FreeAttachedBuffer(item.attachedWord);
    UG_FreeAttachedBuffer(item.attachedB);
    UG_FreeAttachedBuffer(item.attachedA);
}

// Converts one engine item (flag word reduced first, distance replaced when given)
// into the interface record.
void ConvertItem(const UG_GuideItemRecord& engine, const uint32_t* distance, GuideItemInfo* out) {
    UG_GuideItem item;
    // The two types share one layout, so the bytes are copied whole; the flag word, and the
    // distance if one is given, are then overwritten in the copy while the engine's item stays
    // unchanged.
    std::memcpy(&item, &engine, sizeof item);
    SF_LIB_ReduceGuideItemFlags(engine.flags, &item.flags);
    if (distance) item.words148[0] = *distance;
    UG_GuideItemAttach attach;
    // These pointers are borrowed from the engine's attached buffers and must not be used after
    // FreeAttached.
    attach.word = static_cast<const uint32_t*>(UG_AttachedBuffer(engine.attachedWord));
    attach.textsB = static_cast<const char*>(UG_AttachedBuffer(engine.attachedB));
    attach.textsA = static_cast<const char*>(UG_AttachedBuffer(engine.attachedA));
    SF_LIB_ConvGuideItem(&item, &attach, out);
}

// Kind 4: the engine's walk list, items without a manoeuvre folded into the next one.
int WalkFoldedItems(CourseID course, int32_t mode, uint32_t n, uint32_t* count, GuideItemInfo* out) {
    uint32_t key = 0;
    if (UG_GetGuideListHead(course, kEngineWalkKind, &key) == UG_NO_DATA) {
        *count = 0;
        return UG_NO_DATA;
    }
    // pending gathers the distance of folded items until an item with a manoeuvre takes it; kept
    // counts the records written to out.
    uint32_t pending = 0, kept = 0;
    int result = 0;
    uint32_t steps = 0;
    while (kept < n) {
        // Counts items visited, not items kept: folded items take no place in out, so n alone
        // would not bound the walk.
        if (++steps > RGP_GUIDE_WALK_LIMIT) {
            // The engine's chain does not end: keep what was gathered.
            SF_ASSERT_FAIL();
            result = -1;
            break;
        }
        UG_GuideItemRecord item;
        // Cleared on each round because FreeAttached below runs on the item even when the read
        // failed.
        std::memset(&item, 0, sizeof item);
        uint32_t got = 0;
        const int32_t ret = UG_GetGuideItems(course, kEngineWalkKind, key, mode, 1, &got, &item);
        // The stop is only noted here, so that the item's buffers are released before the loop is
        // left. An item that is not valid ends the walk whatever its flags say.
        bool stop = false;
        if (ret == 0) {
            if (item.flags & kItemFoldedLink) {
                if (item.validity == kItemValid)
                    pending += item.distance;
                else
                    stop = true;
            } else if (item.validity != kItemValid) {
                stop = true;
            } else if (item.flags & kItemFolded) {
                pending += item.distance;
            } else {
                // Folded items of 120 and 80 followed by a manoeuvre at 300 give one record with
                // distance 500, after which pending starts again from 0.
                const uint32_t distance = item.distance + pending;
                ConvertItem(item, &distance, &out[kept]);
                pending = 0;
                ++kept;
            }
        } else if (ret != UG_NO_DATA) {
            // A failed read is asserted but does not end the walk; the item is skipped and the
            // next key is tried. UG_NO_DATA is skipped the same way without an assert.
            SF_ASSERT_FAIL();
        }
        FreeAttached(item);
        if (stop) break;
        // Leaves before asking for another key, because a nonzero result of that step would become
        // the return value although out is already full.
        if (kept >= n) break;
        uint32_t next = key;
        const int32_t step = UG_NextGuideItem(static_cast<int32_t>(kEngineWalkKind), key, kNextMode, &next);
        if (step != 0) {
            // The step's result is returned as it is, and the items gathered up to here are still
            // counted in *count.
            result = step;
            break;
        }
        // A key that does not move on marks the end of the chain and counts as success.
        if (next == key) break;
        key = next;
        // The caller's mode applies to the first item only; the following reads use the mode that
        // the stepping call uses.
        mode = kNextMode;
    }
    *count = kept;
    // Distance still pending here belongs to folded items with no manoeuvre after them and is
    // dropped.
    return result;
}

// Entries of the shown list: with their valid word set, not of the two hidden
// kinds, and with a text to show.
bool Shown(const UG_GuideListRecord& entry) {
    return entry.valid == 1 && (entry.flagsA & (0x40 | 0x20)) == 0 &&
           !(entry.nextRoad[0] == '\0' && entry.action[0] == '\0');
}

// Maps 1 to 'A' and 26 to 'Z'; 0 and anything above 26 give the null character, which means no
// letter.
char RoadLetter(uint8_t code) { return code >= 1 && code <= 26 ? static_cast<char>('A' + code - 1) : 0; }

// The getter's return code is ignored. The record is cleared first, so the caller sees zeros
// wherever the store writes nothing.
template <typename Record>
int CopyRecord(Record* record, int (*get)(Record*)) {
    if (!record) return Refuse();
    std::memset(record, 0, sizeof *record);
    get(record);
    return 0;
}

int CopyPair(uint32_t* a, uint32_t* b, int (*get)(uint32_t*, uint32_t*)) {
    if (!a || !b) return Refuse();
    *a = *b = 0;
    get(a, b);
    return 0;
}

}  // namespace

// ---- Lifecycle ---------------------------------------------------------------------

int RGP_Initialize(void) { return 0; }
int RGP_Start(void) { return 0; }
int RGP_Stop(void) { return 0; }
int RGP_Finalize(void) { return 0; }

// Guidance control registers the arrival and route-change notices and, with the road
// data service, the road-data notice; the guidance information and the guide-view
// notices are registered here.
int RGP_RegisterHandlers(void) {
    // Each registration needs its counterpart in RGP_UnregisterHandlers; the two lists run in the
    // same order to make that easy to check.
    UG_RegisterGuidePoint(RGP_OnGuidePoint);
    UG_RegisterGuidePointShort(RGP_OnGuidePointShort);
    UG_RegisterMark80(RGP_OnMark80);
    UG_RegisterNoticeNoop(RGP_OnNoticeNoop);
    UG_RegisterLane(RGP_OnLane);
    UG_RegisterSign(RGP_OnSign);
    UG_RegisterMark200(RGP_OnMark200);
    UG_RegisterMark2000(RGP_OnMark2000);
    UG_RegisterGuideUpdate(RGP_OnGuideUpdate);
    UG_RegisterGuideState1(RGP_OnGuideState1);
    UG_RegisterGuideState2(RGP_OnGuideState2);
    UG_RegisterListProgress(RGP_OnListProgress);
    UG_RegisterNotice304(RGP_OnNotice304);
    UG_RegisterPassInfo(RGP_OnPassInfo);
    UG_RegisterNotice270(RGP_OnNotice270);
    UG_RegisterNotice271(RGP_OnNotice271);
    UG_RegisterNotice269(RGP_OnNotice269);
    UG_RegisterNotice268(RGP_OnNotice268);
    // The progress and display notices go to GVP handlers and the MV guide information to a UG
    // function, but their registration is still owned by this proxy.
    UG_RegisterProgressNotice(GVP_OnProgressNotice);
    UG_RegisterRouteProgress(RGP_OnRouteProgress);
    UG_RegisterDisplayNotice(GVP_OnDisplayNotice);
    UG_RegisterMVGuideInfo(UG_NotifyMVGuideInfo);
    UG_RegisterNotice284(RGP_OnNotice284);
    UG_RegisterNotice287(RGP_OnNotice287);
    UG_RegisterZone(RGP_OnZone);
    UG_RegisterNotice328(RGP_OnNotice328);
    UG_RegisterNotice309(RGP_OnNotice309);
    UG_RegisterValuePair(RGP_OnValuePair);
    return 0;
}

// A handler missing from this list would stay registered with the engine after the proxy has been
// finalized.
int RGP_UnregisterHandlers(void) {
    UG_UnregisterGuidePoint();
    UG_UnregisterGuidePointShort();
    UG_UnregisterMark80();
    UG_UnregisterNoticeNoop();
    UG_UnregisterLane();
    UG_UnregisterSign();
    UG_UnregisterMark200();
    UG_UnregisterMark2000();
    UG_UnregisterGuideUpdate();
    UG_UnregisterGuideState1();
    UG_UnregisterGuideState2();
    UG_UnregisterListProgress();
    UG_UnregisterNotice304();
    UG_UnregisterPassInfo();
    UG_UnregisterNotice270();
    UG_UnregisterNotice271();
    UG_UnregisterNotice269();
    UG_UnregisterNotice268();
    UG_UnregisterProgressNotice();
    UG_UnregisterRouteProgress();
    UG_UnregisterDisplayNotice();
    UG_UnregisterMVGuideInfo();
    UG_UnregisterNotice284();
    UG_UnregisterNotice287();
    UG_UnregisterZone();
    UG_UnregisterNotice328();
    UG_UnregisterNotice309();
    UG_UnregisterValuePair();
    return 0;
}

// Handlers are attached here and not in start, so notices can be handled before SF_RGProxy_Start
// has run.
int SF_RGProxy_Initialize(void) {
    RGP_Initialize();
    return RGP_RegisterHandlers();
}
int SF_RGProxy_Start(void) { return RGP_Start(); }
int SF_RGProxy_Stop(void) { return RGP_Stop(); }
// Detaches the handlers before finalizing, so that notices stop first.
int SF_RGProxy_Finalize(void) {
    RGP_UnregisterHandlers();
    return RGP_Finalize();
}

// ---- Notification handlers ------------------------------------------------------------

int32_t RGP_OnGuidePoint(CourseID, const UG_GuidePointNotice* notice) {
    if (!notice) return Refuse();
    UGD_GuidePointRecord record;
    std::memset(&record, 0, sizeof record);
    record.word0 = notice->id;
    uint16_t category = 0;
    SF_LIB_ConvGuidePointType(notice->type, &category);
    record.category = category;
    // The store gets the converted state, while the mark below is decided on the engine's raw
    // state.
    record.state = EngineState(notice->state);
    record.distance = notice->distance;
    record.x = notice->x;
    record.y = notice->y;
    record.routePosition = notice->routePosition;
    SF_LIB_CopyText(record.name, notice->name, sizeof record.name);
    UGD_PutGuidePoint(&record);
    // A hide notice with keepMark set updates the stored record but leaves the mark on the map.
    if (notice->state == UG_STATE_SHOW)
        SetMark(RGP_MARK_GUIDE_POINT, notice->x, notice->y, 0);
    else if (notice->state == UG_STATE_HIDE && notice->keepMark == 0)
        ClearMark(RGP_MARK_GUIDE_POINT);
    return 0;
}

int32_t RGP_OnGuidePointShort(CourseID, const UG_ShortGuidePointNotice* notice) {
    if (!notice) return Refuse();
    UGD_GuidePointShort record;
    record.word0 = notice->id;
    record.state = EngineState(notice->state);
    record.distance = notice->distance;
    record.x = notice->x;
    record.y = notice->y;
    record.routePosition = notice->routePosition;
    UGD_PutGuidePointShort(&record);
    // Works on the same mark as RGP_OnGuidePoint, but a hide here clears it without a keepMark
    // test.
    ShowOrHide(RGP_MARK_GUIDE_POINT, notice->state, notice->x, notice->y);
    return 0;
}

int32_t RGP_OnMark80(CourseID, const UG_MarkNotice* notice) {
    if (!notice) return Refuse();
    MarkRecord16 engine;
    MarkRecord16 record;
    std::memcpy(&engine, notice, sizeof engine);
    std::memset(&record, 0, sizeof record);
    SF_LIB_ConvMark80Record(&engine, &record);
    // In the converted record, word 0 is the state, word 1 selects the mark's extra value, and
    // words 2 and 3 are the position.
    const int32_t x = static_cast<int32_t>(record.words[2]);
    const int32_t y = static_cast<int32_t>(record.words[3]);
    // The extra value is inverted: word 1 equal to 1 passes 0, anything else passes 1.
    if (record.words[0] == UG_STATE_SHOW)
        SetMark(RGP_MARK_80, x, y, record.words[1] == 1 ? 0 : 1);
    else if (record.words[0] == UG_STATE_HIDE)
        ClearMark(RGP_MARK_80);
    return 0;
}

int32_t RGP_OnNoticeNoop(CourseID, const UG_SmallNotice* notice) {
    if (!notice) return Refuse();
    UG_NoticeRecord engine;
    GuideNoticeRecord record;
    std::memcpy(&engine, notice, sizeof engine);
    std::memset(&record, 0, sizeof record);
    SF_LIB_ConvNoticeRecord(&engine, &record);
    return 0;
}

int32_t RGP_OnLane(CourseID, const UG_LaneNotice* notice) {
    if (!notice) return Refuse();
    LaneRecord record;
    std::memset(&record, 0, sizeof record);
    const uint32_t state = EngineState(notice->state);
    uint16_t category = 0;
    SF_LIB_ConvGuidePointType(notice->type, &category);
    // The head is filled by byte offset: id at 0, converted state at 4, category at 8, value12 at
    // 12 and six bytes at 16. The category takes two bytes, so bytes 10 and 11 keep the zeros of
    // the memset unless the lane conversion below writes them.
    std::memcpy(record.head + 0, &notice->id, 4);
    std::memcpy(record.head + 4, &state, 4);
    std::memcpy(record.head + 8, &category, 2);
    std::memcpy(record.head + 12, &notice->value12, 4);
    // Copies six bytes starting at laneCount, so the bytes that follow that member in the notice
    // go along with it.
    std::memcpy(record.head + 16, &notice->laneCount, 6);
    UG_LaneBlock block;
    // The lane block starts at byte 16 of the notice and is copied out to get an object of the
    // converter's type.
    std::memcpy(&block, reinterpret_cast<const uint8_t*>(notice) + 16, sizeof block);
    SF_LIB_ConvLaneBlock(&block, &record);
    UGD_PutLaneRecord(&record);
    // A converted state of 0 is stored as well, but no event is fired for it.
    if (state != 0) Fire(ME_SF_LANE);
    return 0;
}

int32_t RGP_OnSign(CourseID, const UG_SignNotice* notice) {
    if (!notice) return Refuse();
    UGD_SignRecord record;
    std::memset(&record, 0, sizeof record);
    record.word0 = notice->id;
    record.value4 = notice->value4;
    record.value8 = notice->value8;
    // Source and target members carry different offsets in their names: value16 goes to value12
    // here, and byte25 to byte29 below.
    record.value12 = notice->value16;
    // States other than 1 and 2 are stored as 0 and cause neither an event nor a change of the
    // mark.
    record.state = (notice->state == 1 || notice->state == 2) ? notice->state : 0;
    record.x = notice->x;
    record.y = notice->y;
    record.byte29 = notice->byte25;
    UGD_PutSignRecord(&record);
    if (notice->state == 1) {
        Fire(ME_SF_SIGN);
        SetMark(RGP_MARK_SIGN, notice->x, notice->y, 0);
    } else if (notice->state == 2) {
        // The sign is hidden on state 2, not on UG_STATE_HIDE, so ShowOrHide cannot be used for
        // this notice.
        Fire(ME_SF_SIGN);
        ClearMark(RGP_MARK_SIGN);
    }
    return 0;
}

int32_t RGP_OnMark200(CourseID, const UG_MarkNotice* notice) {
    if (!notice) return Refuse();
    // State and position are taken raw from the notice, whereas RGP_OnMark2000 converts its record
    // first.
    ShowOrHide(RGP_MARK_200, notice->state, notice->x, notice->y);
    return 0;
}

int32_t RGP_OnMark2000(CourseID, const UG_MarkNotice* notice) {
    if (!notice) return Refuse();
    MarkRecord16 engine;
    MarkRecord16 record;
    std::memcpy(&engine, notice, sizeof engine);
    std::memset(&record, 0, sizeof record);
    SF_LIB_ConvMark2000Record(&engine, &record);
    ShowOrHide(RGP_MARK_2000, record.words[0], static_cast<int32_t>(record.words[2]),
               static_cast<int32_t>(record.words[3]));
    return 0;
}

int32_t RGP_OnGuideUpdate(CourseID course) {
    if (Guided(course)) Fire(ME_SF_GUIDE_UPDATE);
    return 0;
}

int32_t RGP_OnGuideState1(CourseID course, uint32_t value) {
    return PutGuideState(course, value, UGD_GetGuideState1, UGD_PutGuideState1, ME_SF_GUIDE_STATE1);
}

int32_t RGP_OnGuideState2(CourseID course, uint32_t value) {
    return PutGuideState(course, value, UGD_GetGuideState2, UGD_PutGuideState2, ME_SF_GUIDE_STATE2);
}

int32_t RGP_OnListProgress(CourseID course, uint32_t value, uint32_t kind) {
    // Only the guided course updates the stored progress, but the event below fires for any
    // course.
    if (Guided(course)) UGD_PutListProgress(value);
    if (kind > 4) return Refuse();
    // Kinds 0 to 4 map to five consecutive event ids, so the ids after ME_SF_LIST_PROGRESS must
    // keep that order.
    Fire(ME_SF_LIST_PROGRESS + kind);
    return 0;
}

// Accepts only flag 0 and reports it with the same event as list progress of kind 0.
int32_t RGP_OnRoadData(uint32_t flag) {
    if (flag != 0) return Refuse();
    Fire(ME_SF_LIST_PROGRESS);
    return 0;
}

int32_t RGP_OnNotice304(uint32_t kind) {
    if (kind > 1) return Refuse();
    Fire(kind == 0 ? ME_SF_NOTICE_304 : ME_SF_NOTICE_305);
    return 0;
}

int32_t RGP_OnPassInfo(CourseID course, uint32_t linkValue, uint32_t total, uint32_t passed) {
    if (!Guided(course)) return 0;
    // Stored before the point lookup, so the values are available even if the link belongs to no
    // known section point.
    UGD_PutPassInfo(linkValue, passed);
    SectionPointInfo info;
    std::memset(&info, 0, sizeof info);
    const CourseID guided = GuidedCourse();
    const bool found =
        EDBS_GetSectionPointOfLinkValue(guided, static_cast<int32_t>(linkValue), &info) == EDBS_OK;
    if (!found) SF_ASSERT_FAIL();
    // The point is marked as passed when one step is left: with total 5, passed 4 marks it and
    // passed 3 does not.
    if (found && total == passed + 1 &&
        EDBS_SetPointPassed(guided, static_cast<int32_t>(info.pointIndex), 1) != EDBS_OK)
        SF_ASSERT_FAIL();
    // The request and the event go out even when the lookup or the marking failed; those failures
    // are only asserted.
    SF_PT_PostRequest(kRequestPassInfo);
    Fire(ME_SF_PASS_INFO);
    return 0;
}

int32_t RGP_OnNotice270(void) {
    Fire(ME_SF_NOTICE_270);
    return 0;
}
int32_t RGP_OnNotice271(void) {
    Fire(ME_SF_NOTICE_271);
    return 0;
}
int32_t RGP_OnNotice269(void) {
    Fire(ME_SF_NOTICE_269);
    return 0;
}
int32_t RGP_OnNotice268(void) {
    Fire(ME_SF_NOTICE_268);
    return 0;
}

// Stores the value silently: no event is fired, and a course that is not guided is ignored.
int32_t RGP_OnRouteProgress(CourseID course, uint32_t value) {
    if (Guided(course)) UGD_PutRouteProgress(value);
    return 0;
}

int32_t RGP_OnNotice284(void) {
    Fire(ME_SF_NOTICE_284);
    return 0;
}
int32_t RGP_OnNotice287(void) {
    Fire(ME_SF_NOTICE_287);
    return 0;
}

int32_t RGP_OnZone(const UG_ZoneNotice* notice) {
    if (!notice) return Refuse();
    // Other kinds are ignored with 0 rather than refused. Kind 2 updates the stored record below
    // but fires no event and leaves the mark alone.
    if (notice->kind < 1 || notice->kind > 3) return 0;
    UGD_PutZoneRecord(notice);
    if (notice->kind == 1) {
        Fire(ME_SF_ZONE_BEGIN);
        SetMark(RGP_MARK_ZONE, notice->x, notice->y, 0);
    } else if (notice->kind == 3) {
        Fire(ME_SF_ZONE_END);
        ClearMark(RGP_MARK_ZONE);
    }
    return 0;
}

int32_t RGP_OnNotice328(const UG_KindNotice* notice) {
    if (!notice) return Refuse();
    // Kinds 1 to 3 map to ME_SF_NOTICE_328 and the two ids after it; other kinds are ignored
    // without an assert.
    if (notice->kind >= 1 && notice->kind <= 3) Fire(ME_SF_NOTICE_328 + notice->kind - 1);
    return 0;
}

int32_t RGP_OnNotice309(const UG_KindNotice* notice) {
    if (!notice) return Refuse();
    // Kinds above 1 are refused here, whereas RGP_OnNotice328 passes over unknown kinds quietly.
    if (notice->kind > 1) return Refuse();
    Fire(notice->kind == 0 ? ME_SF_NOTICE_309 : ME_SF_NOTICE_310);
    return 0;
}

int32_t RGP_OnValuePair(uint32_t a, uint32_t b) {
    UGD_PutValuePair(a, b);
    return 0;
}

// ---- Queries ---------------------------------------------------------------------------

int RGP_GetLinkGuidance(CourseID course, int32_t section, uint32_t link, uint32_t* a, uint32_t* b) {
    // Cleared before the arguments are checked, so a refused call leaves no old values in
    // whichever output was given.
    if (a) *a = 0;
    if (b) *b = 0;
    if (!a || !b || section < 0 || static_cast<uint32_t>(section) >= kSectionCount) return Refuse();
    // An engine failure is asserted but still returns 0, so the caller cannot tell it from an
    // answer of zeros.
    LogFailure(UG_GetPointGuidance(course, section, static_cast<int32_t>(link), a, b));
    return 0;
}

// Gives the guidance of the last link in the section that holds the current route point; a section
// of 8 links is asked for link 7. Errors from the route calls are returned unchanged.
int RGP_GetSectionEndGuidance(uint32_t* a, uint32_t* b) {
    CourseID course = EDBA_INVALID_COURSEID;
    if (RCP_GetActiveCourseID(&course) != 0 || course == EDBA_INVALID_COURSEID) return -1;
    int32_t section = 0, link = 0;
    int ret = RCP_GetRoutePointDetail(&section, &link);
    if (ret != 0) return ret;
    uint32_t links = 0;
    ret = RCP_GetSectionLinkCount(section, &links);
    if (ret != 0) return ret;
    // Without this test an empty section would make links - 1 wrap round to the largest unsigned
    // value.
    if (links == 0) return -1;
    return RGP_GetLinkGuidance(course, section, links - 1, a, b);
}

int RGP_GetAddressTexts(char texts[3][SF_TEXT_SIZE]) {
    if (!texts) return Refuse();
    char local[3 * UG_ADDRESS_TEXT] = {0};
    LogFailure(UG_GetAddress(local));
    // Slots are UG_ADDRESS_TEXT apart but SF_TEXT_SIZE bytes are copied from each, so the last
    // copy stays inside local only while SF_TEXT_SIZE is not the larger of the two.
    for (int i = 0; i < 3; ++i) std::memcpy(texts[i], local + i * UG_ADDRESS_TEXT, SF_TEXT_SIZE);
    return 0;
}

int RGP_GetPointAddressTexts(int32_t x, int32_t y, char texts[3][SF_TEXT_SIZE]) {
    char local[3 * UG_ADDRESS_TEXT] = {0};
    if (UG_GetPointAddress(x, y, local) != 0) return -1;
    // A null texts is allowed and turns the call into a test of whether the engine finds an
    // address for the point.
    if (texts) {
        for (int i = 0; i < 3; ++i) SF_LIB_CopyText(texts[i], local + i * UG_ADDRESS_TEXT, SF_TEXT_SIZE);
    }
    return 0;
}

int RGP_GetPlaceName(char name[SF_TEXT_SIZE]) {
    if (!name) return Refuse();
    char local[UG_ADDRESS_TEXT] = {0};
    const int rc = UG_GetPlaceName(local);
    // The text is copied even when the engine failed; only the return value tells the two cases
    // apart.
    SF_LIB_CopyText(name, local, SF_TEXT_SIZE);
    return rc == 0 ? 0 : -1;
}

int RGP_GetRoadNumbers(RGP_RoadNumberRecord* record) {
    if (!record) return Refuse();
    std::memset(record, 0, sizeof *record);
    UG_RoadNumbers engine;
    std::memset(&engine, 0, sizeof engine);
    if (UG_GetRoadNumbers(&engine) != 0) {
        SF_ASSERT_FAIL();
        // An engine failure gives 1 with a cleared record, which sets it apart from the -1 for a
        // null pointer.
        return 1;
    }
    record->number1 = engine.number1;
    record->number2 = engine.number2;
    record->letter1 = RoadLetter(engine.letter1);
    record->letter2 = RoadLetter(engine.letter2);
    SF_LIB_CopyText(record->text, engine.text, sizeof record->text);
    return 0;
}

int RGP_GetAreaCode(uint32_t* code) {
    if (!code) return Refuse();
    LogFailure(UG_GetAreaCode(code));
    return 0;
}

int RGP_TouchSound(void) {
    LogFailure(UG_TouchSound());
    return 0;
}

int RGP_SetUserCalcFlag(uint32_t flag) { return UG_SetUserCalcFlag(static_cast<int32_t>(flag)); }

int RGP_GetParam(uint32_t* value, uint32_t key1, uint32_t key2) {
    if (!value) return Refuse();
    *value = 0;
    LogFailure(UG_GetParam(value, key1, key2));
    return 0;
}

int RGP_SetParam(const uint32_t* value, uint32_t word1, uint32_t word2, uint32_t word3) {
    if (!value) return Refuse();
    LogFailure(UG_SetParam(value, word1, word2, word3));
    return 0;
}

// The first argument is ignored: the figures are those of the guided course. An engine failure is
// asserted and still returns 0.
int RGP_GetCourseData(uint32_t, uint32_t* total, uint32_t* remaining, uint32_t* points) {
    if (!total || !remaining || !points) return Refuse();
    LogFailure(UG_GetCourseData(GuidedCourse(), total, remaining, points));
    return 0;
}

// Accepts kinds 0 to 2. A larger kind asserts and answers 0, not -1; otherwise the engine's answer
// is returned as it is.
int RGP_CheckGuideItem(uint32_t kind, uint32_t item) {
    if (kind > 2) {
        SF_ASSERT_FAIL();
        return 0;
    }
    uint32_t engineKind = 0;
    SF_LIB_ConvListKind(kind, &engineKind);
    return UG_CheckGuideItem(GuidedCourse(), static_cast<int32_t>(engineKind), item);
}

int RGP_GetGuideItemCount(uint32_t kind, uint32_t* count) {
    if (!count) return Refuse();
    *count = 0;
    uint32_t engineKind = 0;
    SF_LIB_ConvListKind(kind, &engineKind);
    // The number comes from the same engine call that gives WalkFoldedItems its first key. The
    // result is 0 with a value, 1 when there is no data and -1 on failure.
    const int32_t ret = UG_GetGuideListHead(GuidedCourse(), static_cast<int32_t>(engineKind), count);
    if (ret == 0) return 0;
    if (ret == UG_NO_DATA) return 1;
    return Refuse();
}

// Fetches no items, only the key that follows the given one; the engine's result is returned
// unmapped.
int RGP_GetGuideItems(uint32_t kind, uint32_t key, int32_t mode, uint32_t* next) {
    if (!next) return Refuse();
    uint32_t engineKind = 0;
    SF_LIB_ConvListKind(kind, &engineKind);
    return UG_NextGuideItem(static_cast<int32_t>(engineKind), key, mode, next);
}

int RGP_GetGuideItemInfo(uint32_t kind, uint32_t start, int32_t mode, uint32_t n, uint32_t* count,
                         GuideItemInfo* out) {
    // Accepts kinds 0, 1, 2 and 4.
    if (n == 0 || !count || !out || kind == 3 || kind > 4) return Refuse();
    *count = 0;
    // All n entries are cleared, so those beyond *count read as zeros.
    std::memset(out, 0, sizeof(GuideItemInfo) * n);
    const CourseID course = GuidedCourse();
    uint32_t engineKind = 0;
    SF_LIB_ConvListKind(kind, &engineKind);
    // Tested on the converted kind. The walk finds its own first key, so start has no effect on
    // this path.
    if (engineKind == 4) return WalkFoldedItems(course, mode, n, count, out);

    auto* block =
        static_cast<UG_GuideItemRecord*>(SF_Common_Malloc(SF_ALLOC_TG, sizeof(UG_GuideItemRecord) * n));
    if (!block) return Refuse();
    // Zeroed because FreeAttached runs over all n entries below, including those the engine did
    // not fill.
    std::memset(block, 0, sizeof(UG_GuideItemRecord) * n);
    uint32_t got = 0;
    const int32_t ret = UG_GetGuideItems(course, static_cast<int32_t>(engineKind), start, mode, n, &got, block);
    int result = 0;
    if (ret == UG_NO_DATA) {
        // No data is a success with *count 0, unlike the failure branch below.
        got = 0;
    } else if (ret != 0) {
        got = 0;
        result = Refuse();
    }
    // Guards both buffers, which hold n entries, against a larger count from the engine.
    if (got > n) got = n;
    for (uint32_t i = 0; i < got; ++i) ConvertItem(block[i], nullptr, &out[i]);
    // Runs over n and not got, because got is reset to 0 after a failure while the engine may
    // already have attached buffers.
    for (uint32_t i = 0; i < n; ++i) FreeAttached(block[i]);
    *count = got;
    SF_Common_Free(SF_ALLOC_TG, block);
    return result;
}

int RGP_GetGuideItemList(uint32_t kind, uint32_t n, uint32_t* count, GuideListEntry* out) {
    if (!count || !out) return Refuse();
    *count = 0;
    if (n == 0) return -1;
    // Only kinds 0 and 1 have a list; any other kind is answered like an empty one.
    if (kind > kListShownKind) return 1;
    auto* block =
        static_cast<UG_GuideListRecord*>(SF_Common_Malloc(SF_ALLOC_TG, sizeof(UG_GuideListRecord) * n));
    if (!block) return Refuse();
    std::memset(block, 0, sizeof(UG_GuideListRecord) * n);
    uint32_t got = 0;
    const int32_t ret = UG_GetGuideItemList(GuidedCourse(), n, static_cast<int32_t>(kind), &got, block);
    // A failed call counts as an empty list, so the function returns 1 and not -1.
    if (ret != 0) got = 0;
    if (got > n) got = n;
    uint32_t progress = 0;
    UGD_GetListProgress(&progress);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < got; ++i) {
        // Hidden entries are dropped for kind 1 only. The rest are packed from out[0], since kept
        // advances only for entries that are written.
        if (kind == kListShownKind && !Shown(block[i])) continue;
        UG_GuideListEntry entry;
        std::memcpy(&entry, &block[i], sizeof entry);
        std::memset(&out[kept], 0, sizeof out[kept]);
        SF_LIB_ConvGuideListEntry(&entry, progress, &out[kept]);
        ++kept;
    }
    *count = kept;
    SF_Common_Free(SF_ALLOC_TG, block);
    // Judged on the entries read, not on those kept: five read with two hidden give 0 and *count
    // 3, and five read with all hidden give 0 and *count 0.
    return got > 0 ? 0 : 1;
}

int RGP_GetRoadListPage(uint32_t first, uint32_t mode, uint32_t n, uint32_t* count, uint32_t option,
                        RGP_RoadListRow* rows) {
    if (!count || !rows || n == 0) return Refuse();
    *count = 0;
    auto* block = static_cast<UG_RoadListRecord*>(SF_Common_Malloc(SF_ALLOC_TG, sizeof(UG_RoadListRecord) * n));
    if (!block) return Refuse();
    std::memset(block, 0, sizeof(UG_RoadListRecord) * n);
    uint32_t got = 0;
    // Stays -1 unless the engine call succeeds, so that every path after the allocation reaches
    // the free below.
    int result = -1;
    if (UG_GetRoadList(ListedCourse(), first, mode, n, &got, option, block) == 0) {
        if (got > n) got = n;
        for (uint32_t i = 0; i < got; ++i) {
            const UG_RoadListRecord& engine = block[i];
            RGP_RoadListRow& row = rows[i];
            std::memset(&row, 0, sizeof row);
            // Engine kind 9 is shown as kind 0; other kinds pass unchanged.
            row.kind = engine.kind == 9 ? 0 : engine.kind;
            row.value4 = engine.number;
            row.value6 = engine.attributes;
            row.length = engine.length;
            row.x = engine.x;
            row.y = engine.y;
            std::memcpy(row.pairs, engine.pairs, sizeof row.pairs);
            SF_LIB_CopyText(row.name, engine.name, sizeof row.name);
        }
        *count = got;
        result = 0;
    }
    SF_Common_Free(SF_ALLOC_TG, block);
    return result;
}

int RGP_GetCurrentRoad(uint32_t* number) {
    if (!number) return Refuse();
    *number = 0;
    // A listed course that is not guided is ahead from its first road.
    if (!Guided(ListedCourse())) return -1;
    return UG_GetCurrentRoad(number) == 0 ? 0 : -1;
}

int RGP_GetCourseGuidance(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, uint32_t g,
                          uint32_t h) {
    CourseID current = EDBA_INVALID_COURSEID;
    if (RCP_GetCourseID(&current) != 0 || current == EDBA_INVALID_COURSEID) return -1;
    // The current course goes in as the second argument, between a and b. The engine's result is
    // not looked at, so 0 only means that there was a course to ask about.
    UG_GetCourseGuidance(a, current, b, c, d, e, f, g, h);
    return 0;
}

int RGP_GetGuidanceEntries(uint32_t first, uint32_t* count, UG_GuidanceEntry* entries, uint32_t option) {
    if (!count || !entries) return Refuse();
    *count = 0;
    UG_GetGuidanceEntries(first, count, entries, option);
    for (uint32_t i = 0; i < *count; ++i) {
        const uint32_t state = entries[i].state;
        // Rewrites the state in the caller's entries: 0 becomes 1, 1 becomes 2 and anything else
        // becomes 3.
        entries[i].state = state == 0 ? 1 : state == 1 ? 2 : 3;
    }
    return 0;
}

int RGP_GetGuidanceValueA(uint32_t* value, uint32_t key) {
    if (!value) return Refuse();
    *value = 0;
    return UG_GetGuidanceValueA(value, key);
}

int RGP_GetGuidancePairs(int32_t n, uint32_t (*pairs)[2]) {
    // Tested before the pointer, so an empty request succeeds even with null pairs.
    if (n < 1) return 0;
    if (!pairs) return Refuse();
    int32_t ret = 0;
    for (int32_t i = 0; i < n; ++i) ret = UG_GetGuidancePair(static_cast<uint32_t>(i), pairs[i]);
    // The result is that of the last index read.
    return ret;
}

int RGP_GetGuidanceValueB(uint32_t a, uint32_t b, uint32_t* out, uint32_t d) {
    return UG_GetGuidanceValueB(a, b, out, d) == 0 ? 0 : -1;
}

int RGP_GuidanceCommandC(uint32_t command) { return UG_GuidanceCommandC(command) == 0 ? 0 : -1; }

int RGP_GuidanceQueryD(uint32_t* out, uint32_t b, uint32_t c, uint32_t d) {
    if (!out) return Refuse();
    return UG_GuidanceQueryD(out, b, c, d) == 0 ? 0 : -1;
}

int RGP_StartDataLog(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return RoadDataService_StartDataLog(a, b, c, d);
}
int RGP_DataLogOn(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return RoadDataService_DataLogOn(a, b, c, d); }
int RGP_DataLogOff(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return RoadDataService_DataLogOff(a, b, c, d);
}

int RGP_GetGuideValues(uint32_t values[4]) {
    if (!values) return Refuse();
    std::memset(values, 0, sizeof(uint32_t) * 4);
    UGD_GetGuideValues(values);
    return 0;
}
int RGP_GetAuxRecord(GuideNoticeRecord* record) { return CopyRecord(record, UGD_GetAuxRecord); }
int RGP_GetPassInfo(uint32_t* linkValue, uint32_t* passed) { return CopyPair(linkValue, passed, UGD_GetPassInfo); }
int RGP_GetLaneRecord(LaneRecord* record) { return CopyRecord(record, UGD_GetLaneRecord); }
int RGP_GetSignRecord(UGD_SignRecord* record) { return CopyRecord(record, UGD_GetSignRecord); }
int RGP_GetZoneRecord(UGD_ZoneRecord* record) { return CopyRecord(record, UGD_GetZoneRecord); }
int RGP_GetValuePair(uint32_t* a, uint32_t* b) { return CopyPair(a, b, UGD_GetValuePair); }
int RGP_GetListProgress(uint32_t* value) {
    if (!value) return Refuse();
    *value = 0;
    UGD_GetListProgress(value);
    return 0;
}
// Hands the record straight to the store without the clearing that CopyRecord does, and returns 0
// whatever the store answers.
int RGP_GetGuidePoint(uint32_t wanted, UGD_GuidePointRecord* record) {
    UGD_GetGuidePoint(wanted, record);
    return 0;
}
int RGP_GetGuidePointShort(UGD_GuidePointShort* record) {
    UGD_GetGuidePointShort(record);
    return 0;
}
