/*
 * Keeps the travel planner's shared state in file-level variables: the current and temporary
 * course ids, four multi-route ids, and the flags and counters around rerouting and recalculation.
 * Single-field accessors go through small helpers that take one common lock, while functions
 * touching several values hold that lock for the whole step, so that readers see a consistent set.
 * TPD_Initialize creates the lock and has to run before threads share the store. TPD_Finalize
 * destroys it, so no accessor may still be running by then.
 */
#include "Source/TGProxy/TPProxy/TPData.h"

#include "Source/Library/SF_Assert.h"
#include "Source/Library/SF_Library.h"
#include "platform/vkl/VKL.h"

namespace {

// Null means no lock exists. TPD_Initialize relies on this to create the lock just once, and
// TPD_Finalize restores it after destroying the lock.
VKL_FenrikLock tpd_hLock = nullptr;

// The 0 here lasts only until tpd_InitializeGValue writes EDBA_INVALID_COURSEID, the value that
// stands for "no course".
CourseID tpd_stCourseID = 0;
CourseID tpd_stCourseIDTemp = 0;
// Indexed by route condition, 0 to 3; an empty slot holds EDBA_INVALID_COURSEID once the store is
// initialized.
CourseID tpd_stMultiRoute[TPD_MULTI_ROUTE_COUNT] = {};
// Idles at 1 after initialization. A notice may lower it, and TPD_TakeRerouteSound raises it
// again.
uint8_t tpd_ucRerouteAnnounce = 0;
uint8_t tpd_ucRerouteCancel = 0;
uint32_t tpd_ulRerouteCount = 0;
uint8_t tpd_ucUserCalcPending = 0;
uint8_t tpd_ucRecalcRequest = 0;
uint8_t tpd_ucValueA = 0;
uint8_t tpd_ucValueB = 0;
uint8_t tpd_ucRerouteParamA = 0;
uint32_t tpd_ulRerouteParamB = 0;
uint8_t tpd_ucAvoidNotice = 0;
uint8_t tpd_ucRecalcLatch = 0;

// Every field access holds "C_SF_TPD"; before Initialize and after Finalize
// there is no lock and the fields are left unguarded rather than failing.
class TpdLock : public SF_ScopedLock {
public:
    TpdLock() : SF_ScopedLock(tpd_hLock) {}
};

// The return value is copied before the lock's destructor runs, so the read is guarded. The result
// is 8 bits wide, so wider fields need tpd_GetWord instead.
template <typename T>
uint8_t tpd_GetByte(const T& field) {
    TpdLock lock;
    return field;
}

// The field arrives by reference, so it is first touched after the lock is held.
template <typename T, typename V>
void tpd_PutField(T& field, V value) {
    TpdLock lock;
    field = value;
}

// The caller's variable is made invalid before waiting for the lock, so it never keeps a stale id;
// a null pointer returns -1 without locking.
int tpd_GetCourse(const CourseID& field, CourseID* id) {
    if (!id) {
        SF_ASSERT_FAIL();
        return -1;
    }
    *id = EDBA_INVALID_COURSEID;
    TpdLock lock;
    *id = field;
    return 0;
}

int tpd_GetWord(const uint32_t& field, uint32_t* out) {
    if (!out) {
        SF_ASSERT_FAIL();
        return -1;
    }
    TpdLock lock;
    *out = field;
    return 0;
}

}  // namespace

int SF_TPData_Initialize(void) { return TPD_Initialize(); }
int SF_TPData_Start(void) { return TPD_Start(); }
int SF_TPData_Stop(void) { return TPD_Stop(); }
int SF_TPData_Finalize(void) { return TPD_Finalize(); }

int TPD_Initialize(void) {
    // A repeated call keeps the existing lock but still resets the fields below.
    if (!tpd_hLock && VKL_Fenrik_Lock_Create(&tpd_hLock, "C_SF_TPD") != 0) {
        SF_ASSERT_FAIL();
        tpd_hLock = nullptr;
        return -1;
    }
    tpd_InitializeGValue();
    return 0;
}

int TPD_Start(void) { return 0; }
int TPD_Stop(void) { return 0; }

int TPD_Finalize(void) {
    // The reset comes before the destroy so that it still runs under the lock.
    tpd_InitializeGValue();
    if (tpd_hLock) {
        VKL_Fenrik_Lock_Destroy(tpd_hLock);
        tpd_hLock = nullptr;
    }
    return 0;
}

void tpd_InitializeGValue(void) {
    {
        // The inner block ends the lock before the debug print, which uses constants and needs no
        // guard.
        TpdLock lock;
        tpd_stCourseID = EDBA_INVALID_COURSEID;
        tpd_stCourseIDTemp = EDBA_INVALID_COURSEID;
        for (CourseID& id : tpd_stMultiRoute) id = EDBA_INVALID_COURSEID;
        tpd_ucRerouteAnnounce = 1;
        tpd_ucRerouteCancel = 0;
        tpd_ucUserCalcPending = 0;
        tpd_ucRecalcRequest = 0;
        tpd_ucRerouteParamA = 0;
        tpd_ucAvoidNotice = 0;
        tpd_ulRerouteCount = 0;
    }
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:tpd_InitializeGValue(): tpd_stCourseID[%d],  tpd_stCourseIDTemp[%d]\n",
                           EDBA_INVALID_COURSEID, EDBA_INVALID_COURSEID);
}

int TPD_GetCourseID(CourseID* id) { return tpd_GetCourse(tpd_stCourseID, id); }

int TPD_PutCourseID(CourseID id) {
    tpd_PutField(tpd_stCourseID, id);
    // Prints the argument rather than the field, so no second lock is needed.
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:TPD_PutCourseID(): tpd_stCourseID[%d] \n", id);
    return 0;
}

int TPD_GetCourseIDTemp(CourseID* id) { return tpd_GetCourse(tpd_stCourseIDTemp, id); }

int TPD_PutCourseIDTemp(CourseID id) {
    tpd_PutField(tpd_stCourseIDTemp, id);
    VKL_Fenrik_DebugPrintf("[UG]-[SF]:TPD_PutCourseIDTemp(): tpd_stCourseIDTemp[%d] \n", id);
    return 0;
}

int TPD_GetMultiRouteCourseIDs(CourseID ids[TPD_MULTI_ROUTE_COUNT]) {
    if (!ids) {
        SF_ASSERT_FAIL();
        return -1;
    }
    for (int i = 0; i < TPD_MULTI_ROUTE_COUNT; ++i) ids[i] = EDBA_INVALID_COURSEID;
    // One lock spans all four copies; reading slot by slot could mix ids from before and after a
    // clear.
    TpdLock lock;
    for (int i = 0; i < TPD_MULTI_ROUTE_COUNT; ++i) ids[i] = tpd_stMultiRoute[i];
    return 0;
}

int TPD_PutMultiRouteCourseID(const CourseID* id, uint32_t routeCondition) {
    // Only four slots exist; a condition not read from a course is refused.
    if (!id || routeCondition >= TPD_MULTI_ROUTE_COUNT) {
        SF_ASSERT_FAIL();
        return -1;
    }
    tpd_PutField(tpd_stMultiRoute[routeCondition], *id);
    return 0;
}

int TPD_ClearMultiRouteCourseIDs(void) {
    TpdLock lock;
    for (CourseID& slot : tpd_stMultiRoute) slot = EDBA_INVALID_COURSEID;
    return 0;
}

// Empties each slot that differs from the given id. With slots 10, 11, 12, 13 and id 12, the
// result is -1, -1, 12, -1. If no slot matches, all four end up invalid; duplicates of the id all
// stay.
int TPD_KeepMultiRouteCourseID(const CourseID* id) {
    if (!id) {
        SF_ASSERT_FAIL();
        return -1;
    }
    TpdLock lock;
    for (CourseID& slot : tpd_stMultiRoute) {
        if (slot != *id) slot = EDBA_INVALID_COURSEID;
    }
    return 0;
}

int TPD_PutRerouteNotice(uint32_t cancelled, uint32_t announce) {
    TpdLock lock;
    // A cancelled reroute overrides the announce argument: the sound is held back and the cancel
    // flag raised. Both flags change under one lock, so no reader sees a new cancel flag with an
    // old announce value.
    if (cancelled != 0) {
        tpd_ucRerouteAnnounce = 0;
        tpd_ucRerouteCancel = 1;
    } else {
        tpd_ucRerouteAnnounce = static_cast<uint8_t>(announce);
        tpd_ucRerouteCancel = 0;
    }
    return 0;
}

int TPD_GetRerouteCancel(uint32_t* cancelled) {
    if (!cancelled) {
        SF_ASSERT_FAIL();
        return -1;
    }
    TpdLock lock;
    *cancelled = tpd_ucRerouteCancel;
    return 0;
}

// Reads and re-arms in one step. After a cancelled notice the first call yields 0 and the next
// yields 1, so a notice silences one take only. The cancel flag is not consumed here and stays
// until the next notice or reset.
int TPD_TakeRerouteSound(uint32_t* announce) {
    if (!announce) {
        SF_ASSERT_FAIL();
        return -1;
    }
    TpdLock lock;
    *announce = tpd_ucRerouteAnnounce;
    tpd_ucRerouteAnnounce = 1;
    return 0;
}

int TPD_IncRerouteCount(void) {
    TpdLock lock;
    // Read, add and write share one lock, so concurrent increments are not lost; a separate get
    // and put would lose some.
    ++tpd_ulRerouteCount;
    return 0;
}

int TPD_ResetRerouteCount(void) {
    tpd_PutField(tpd_ulRerouteCount, 0u);
    return 0;
}

int TPD_GetRerouteCount(uint32_t* count) { return tpd_GetWord(tpd_ulRerouteCount, count); }

void TPD_SetUserCalcPending(uint8_t pending) { tpd_PutField(tpd_ucUserCalcPending, pending); }
uint8_t TPD_IsUserCalcPending(void) { return tpd_GetByte(tpd_ucUserCalcPending); }
void TPD_PutRecalcRequest(uint8_t request) { tpd_PutField(tpd_ucRecalcRequest, request); }
uint8_t TPD_GetRecalcRequest(void) { return tpd_GetByte(tpd_ucRecalcRequest); }
void TPD_PutTPDValueA(uint8_t value) { tpd_PutField(tpd_ucValueA, value); }
uint8_t TPD_GetTPDValueA(void) { return tpd_GetByte(tpd_ucValueA); }
void TPD_PutTPDValueB(uint8_t value) { tpd_PutField(tpd_ucValueB, value); }
uint8_t TPD_GetTPDValueB(void) { return tpd_GetByte(tpd_ucValueB); }
void TPD_PutRerouteParamA(uint8_t value) { tpd_PutField(tpd_ucRerouteParamA, value); }
uint8_t TPD_GetRerouteParamA(void) { return tpd_GetByte(tpd_ucRerouteParamA); }
void TPD_PutRerouteParamB(uint32_t value) { tpd_PutField(tpd_ulRerouteParamB, value); }
int TPD_GetRerouteParamB(uint32_t* value) { return tpd_GetWord(tpd_ulRerouteParamB, value); }
void TPD_PutAvoidNotice(uint8_t value) { tpd_PutField(tpd_ucAvoidNotice, value); }
uint8_t TPD_GetAvoidNotice(void) { return tpd_GetByte(tpd_ucAvoidNotice); }
void TPD_PutRecalcLatch(uint8_t value) { tpd_PutField(tpd_ucRecalcLatch, value); }
uint8_t TPD_GetRecalcLatch(void) { return tpd_GetByte(tpd_ucRecalcLatch); }
