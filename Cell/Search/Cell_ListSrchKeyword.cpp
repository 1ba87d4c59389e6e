#include "Cell/Search/Cell_ListSrchKeyword.h"

#include <cstring>

#include "Cell/UICheck.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_KeyBoard.h"
#include "Lib/UILib_KeywordSearch.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Status.h"

namespace {

constexpr int32_t kTextSearching = 17;

}  // namespace

int Cell_ListSrchKeyword::OnCreate(int32_t) {
    UILib_SearchMgr& mgr = UILib_SearchMgr::Instance();
    Names = mgr.GetLibrary(NamesLibrary);
    Initials = mgr.GetLibrary(InitialsLibrary);
    for (UILib_SearchBase* lib : {Names, Initials}) {
        if (!lib) continue;
        lib->SetPageSize(Rows);
        lib->SetPager(0);
    }
    UILib_KeyBoard& keyboard = UILib_KeyBoard::Instance();
    Keyword = GetID() == InitialsCell ? keyboard.InitialsText : keyboard.NameText;
    return 0;
}

int Cell_ListSrchKeyword::OnShow(int32_t) {
    if (ShowListForm(FormId)) {
        const bool initials = GetID() == InitialsCell;
        LibraryId = initials ? InitialsLibrary : NamesLibrary;
        Library = initials ? Initials : Names;
        Reload();
    }
    return 0;
}

int Cell_ListSrchKeyword::OnHide(int32_t) {
    if (!Visible) return 0;
    HidePopup(0);
    HideForm(FormId, 0);
    return 0;
}

int Cell_ListSrchKeyword::OnDestroy(int32_t) {
    DetachForm(FormId);
    return 0;
}

bool Cell_ListSrchKeyword::StartCondition(uint8_t* condition) {
    if (!Library) {
        UI_CHECK_FAILED();
        return false;
    }
    UILib_Status::Instance().SearchMode = LibraryId;
    UILib_SearchMgr::Instance().SetCurrentLibraryId(LibraryId);
    std::memset(condition, 0, UILib_KeywordSearch::CONDITION_SIZE);
    Library->GetCondition(condition);
    const int32_t area = UILib_Common::Instance().GetCurrentAreaCode();
    std::memcpy(condition, &area, sizeof area);
    return true;
}

void Cell_ListSrchKeyword::Search(const uint8_t* condition) {
    Library->SetCondition(condition);
    if (Library->ResetAndFill() == 0) ShowMessage(MSG_CHANNEL_LASTING, kTextSearching, MSG_NO_TAG);
}
