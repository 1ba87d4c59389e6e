// Link-time stand-ins (--wrap) for the database calls that the tests fail or watch.
#include "tests/service/userdata/UserDataTestEnv.h"

// Puts test code between the program and four database calls: the linker sends each call to its
// __wrap_ function, which consults the one shared EdbsSeams object and then fails, answers itself
// or forwards to the __real_ function. The linker matches symbols, so the names are spelled in
// their mangled C++ form under extern "C".
EdbsSeams& Seams() {
    static EdbsSeams seams;
    return seams;
}

extern "C" int __real__Z21EDBS_UserData_GetPageijjjPjPv(int32_t, uint32_t, uint32_t, uint32_t, uint32_t*, void*);
extern "C" int __wrap__Z21EDBS_UserData_GetPageijjjPjPv(int32_t list, uint32_t first, uint32_t count,
                                                         uint32_t capacity, uint32_t* filled, void* buffer) {
    // Noted before forwarding, so a page call that the database refuses is recorded too.
    Seams().pageCounts.push_back(count);
    Seams().pageCapacities.push_back(capacity);
    return __real__Z21EDBS_UserData_GetPageijjjPjPv(list, first, count, capacity, filled, buffer);
}

extern "C" int __real__Z17EDBS_UserData_AddiPKvP12EDBS_EntryId(int32_t, const void*, EDBS_EntryId*);
extern "C" int __wrap__Z17EDBS_UserData_AddiPKvP12EDBS_EntryId(int32_t list, const void* record, EDBS_EntryId* id) {
    // Compares the number of calls made before this one, then counts it. With failAddAfter 0 and
    // addCalls 0 this add fails and the next, numbered 1, goes through.
    if (Seams().addCalls++ == Seams().failAddAfter) return EDBS_ERR_FAIL;
    return __real__Z17EDBS_UserData_AddiPKvP12EDBS_EntryId(list, record, id);
}

extern "C" int __real__Z20EDBS_UserData_Deleteij(int32_t, uint32_t);
extern "C" int __wrap__Z20EDBS_UserData_Deleteij(int32_t list, uint32_t index) {
    if (Seams().deleteCalls++ == Seams().failDeleteAfter) return EDBS_ERR_FAIL;
    return __real__Z20EDBS_UserData_Deleteij(list, index);
}

extern "C" int __real__Z21EDBS_Track_ReadLatestP11TrackRecordii(TrackRecord*, int32_t, int32_t);
extern "C" int __wrap__Z21EDBS_Track_ReadLatestP11TrackRecordii(TrackRecord* records, int32_t n, int32_t value) {
    if (!Seams().fakeTracks) return __real__Z21EDBS_Track_ReadLatestP11TrackRecordii(records, n, value);
    if (Seams().tracksResult != EDBS_OK) return Seams().tracksResult;
    // At most five records are copied, the size of the prepared array.
    memcpy(records, Seams().tracks, sizeof(TrackRecord) * static_cast<size_t>(n < 5 ? n : 5));
    return EDBS_OK;
}
