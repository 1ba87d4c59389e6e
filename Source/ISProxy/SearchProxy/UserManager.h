// Search users and their engine requests: login, reset and cancel, the list frame and the
// search conditions, searches, sorts and filters, and the synchronous list, detail and
// point-information requests.
#pragma once

#include <cstdint>

#include "Source/ISProxy/SearchProxy/SearchProxyComn.h"

void SP_InitUsers(void);   // caller holds the lock

int SP_AllocUser(int32_t* id);
int SP_Login(int32_t id);
int SP_Logout(int32_t id);
int SP_ResetUser(int32_t id);
int SP_CancelAllRequests(int32_t id);
// The serial of the user's latest asynchronous request and of the one whose results the
// last done event announced (0 when a newer request has started since); 0, or -1.
int SP_GetRequestSerials(int32_t id, uint32_t* latest, uint32_t* answered);
// Cancels the user's outstanding request only when it is request `serial`; 0, or -1 for an
// unknown user.
int SP_CancelRequest(int32_t id, uint32_t serial);

int SP_RecordRequest(int32_t id, int32_t handle);     // first empty request slot; -1 when none
int32_t SP_FindRequestOwner(int32_t handle);          // user 0..3 or -1
void SP_ForgetRequest(int32_t id, int32_t handle);

uint32_t SP_ListToBits(int32_t listKind);
int32_t SP_BitsToList(uint32_t bits);
void SP_ConvertCondition(int32_t kind, const uint8_t* source, uint8_t* destination);

int SP_Search(int32_t id, uint32_t uiValue, int32_t listKind, int32_t kind, const void* condition, uint32_t option,
              int async);
int SP_SearchSync(int32_t id, uint32_t uiValue, int32_t listKind, int32_t kind, const void* condition, uint32_t option,
                  int async, void* out52);
int SP_SearchCandidates(int32_t id, uint32_t uiValue, int32_t listKind, int32_t kind, const void* condition,
                        uint32_t option, int async);
int SP_Sort(int32_t id, uint32_t uiValue, int32_t resultList, int32_t sourceList, int32_t kind,
            const uint32_t sortCondition[3], int async);
int SP_Filter(int32_t id, uint32_t uiValue, int32_t resultList, int32_t kind, const void* filterCondition,
              uint32_t option, int async);

int SP_GetListSync(int32_t id, int32_t listKind, uint32_t recordSize, uint32_t maxCount, uint32_t* count, void* buffer);
int SP_GetItemDetail(int32_t id, int32_t listKind, uint32_t index, void* buffer);
int SP_GetRecordPointInfo(int32_t id, int32_t listKind, uint32_t index, void* buffer);
int SP_GetPointInfoByCode(int32_t id, uint32_t code, void* buffer);
int SP_GetPointInfo(int32_t id, const void* point20, void* buffer);

int SP_GetClassInfo32(uint32_t code, void* out104);
int SP_GetClassWord8(uint16_t code16, uint32_t* value);
int SP_GetClassWord4(uint16_t code16, uint32_t* value);
int SP_PrepareClassMenu(uint32_t code);

// Readiness poll of the searches: 20 ms steps for up to this long.
enum { SP_READY_WAIT_MS = 2000, SP_READY_STEP_MS = 20 };
