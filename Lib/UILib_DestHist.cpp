/*
 * Binds the shared history list to the destination history's storage calls through a table of
 * operations, with page rows carrying the entry's kind in kindCode.
 */
#include "Lib/UILib_DestHist.h"

#include "Source/Proxy/UserData.h"

namespace {

const UserListOps kOps = {
    "UILib_DestHist",
    sizeof(HistoryEntry),
    PIF_DestHist_GetCount,
    UILIB_PAGE_READ(PIF_DestHist_GetPage, HistoryEntry),
    UILIB_GET(PIF_DestHist_Get, HistoryEntry),
    UILIB_UPDATE(PIF_DestHist_Update, HistoryEntry),
    PIF_DestHist_Delete,
    PIF_DestHist_DeleteAll,
    PIF_DestHist_Import,
    PIF_DestHist_Export,
};

}  // namespace

UILib_DestHist::UILib_DestHist() : UILib_HistoryList(kOps, DELETE_CURRENT_STOP, false) {}
