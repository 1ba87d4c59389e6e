/*
 * Supplies the start history's service operations to the common history list, which does the work.
 */
#include "Lib/UILib_StartHist.h"

#include "Source/Proxy/UserData.h"

namespace {

// The user-data list keeps a reference to its table, hence the static storage.
const UserListOps kOps = {
    "UILib_StartHist",
    sizeof(HistoryEntry),
    PIF_StartHist_GetCount,
    UILIB_PAGE_READ(PIF_StartHist_GetPage, HistoryEntry),
    UILIB_GET(PIF_StartHist_Get, HistoryEntry),
    UILIB_UPDATE(PIF_StartHist_Update, HistoryEntry),
    PIF_StartHist_Delete,
    PIF_StartHist_DeleteAll,
    PIF_StartHist_Import,
    PIF_StartHist_Export,
};

}  // namespace

UILib_StartHist::UILib_StartHist() : UILib_HistoryList(kOps, DELETE_GETCURRENT_GO_ON, true) {}
