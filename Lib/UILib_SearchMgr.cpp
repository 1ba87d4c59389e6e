/*
 * Hands out one library object per id: GetLibrary searches the list and falls back to
 * CreateLibrary, which builds the class for the id and puts it at the front. The list owns its
 * libraries as raw pointers, so they are deleted by DestroyLibrary or by the manager's destructor.
 * The constructor also obtains the search user that Login and Logout pass to the service, with
 * loggedIn_ recording which of the two last succeeded.
 */
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_Singleton.h"

#include <algorithm>

#include "Cell/UICheck.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_AddrMenu.h"
#include "Lib/UILib_BlockedArea.h"
#include "Lib/UILib_CateMenu.h"
#include "Lib/UILib_DealerMenu.h"
#include "Lib/UILib_DestHist.h"
#include "Lib/UILib_EEye.h"
#include "Lib/UILib_RouteHist.h"
#include "Lib/UILib_SavedRoute.h"
#include "Lib/UILib_SearchByCate.h"
#include "Lib/UILib_SearchByName.h"
#include "Lib/UILib_SearchByPoiR.h"
#include "Lib/UILib_SearchByRoadR.h"
#include "Lib/UILib_SearchDealer.h"
#include "Lib/UILib_SearchIntersection.h"
#include "Lib/UILib_SearchLocationCode.h"
#include "Lib/UILib_SearchNearby.h"
#include "Lib/UILib_SearchPickup.h"
#include "Lib/UILib_SearchPower.h"
#include "Lib/UILib_SearchQuickCross.h"
#include "Lib/UILib_SearchRoad.h"
#include "Lib/UILib_StartHist.h"
#include "Source/ISProxy/SearchProxy/UserManager.h"

namespace {

// The class of each library id; null for an id without one.
UILib_SearchBase* NewLibrary(int32_t id) {
    switch (id) {
    case 1: return new UILib_AddrMenu();
    case 2: return new UILib_DestHist();
    case 3: return new UILib_StartHist();
    case 4: return new UILib_AddrBook();
    case 5: return new UILib_CateMenu();
    case 14: return new UILib_BlockedArea();
    case 16: return new UILib_DealerMenu();
    case 22: return new UILib_RouteHist();
    case 23: return new UILib_SavedRoute();
    case 24: return new UILib_EEye();
    case 6: return new UILib_SearchByCate();
    case 7: return new UILib_SearchNearby();
    case 11: return new UILib_SearchPickup();
    case 13: return new UILib_SearchIntersection();
    case 15: return new UILib_SearchDealer();
    case 28: return new UILib_SearchPower();
    case 17: return new UILib_SearchLocationCode();
    // One class serves several ids here, so the constructor is told which: id 18 gives
    // UILib_SearchByName(18).
    case 8: case 18: case 20: return new UILib_SearchByName(id);
    case 9: case 19: case 21: return new UILib_SearchByPoiR(id);
    case 10: return new UILib_SearchByRoadR(id);
    case 12: return new UILib_SearchRoad(id);
    case 26: case 27: return new UILib_SearchQuickCross(id);
    default: return nullptr;
    }
}

}  // namespace

// Built on first use; it goes with the interface's other single objects, before the UI
// allocator that its libraries live on.
UILib_SearchMgr& UILib_SearchMgr::Instance() { return UILib_Singleton<UILib_SearchMgr>::Get(); }

UILib_SearchMgr::UILib_SearchMgr() : currentLibraryId_(0), searchUser_(-1), loggedIn_(0) {
    // The member starts at -1, the value that the check below takes as having no user.
    SP_AllocUser(&searchUser_);
    // Without a search user the lists still work; only the searches fail.
    if (searchUser_ == -1) VKL_Fenrik_AssertHook(0);
}

UILib_SearchMgr::~UILib_SearchMgr() {
    for (UILib_SearchBase* library : libraries_) delete library;
    libraries_.clear();
}

UILib_SearchBase* UILib_SearchMgr::GetLibrary(int32_t id) {
    for (UILib_SearchBase* library : libraries_)
        if (library->GetLibraryId() == id) return library;
    return CreateLibrary(id);
}

// Does not look for an existing library: a second call with the same id puts another object in
// front, and GetLibrary then finds that one first.
UILib_SearchBase* UILib_SearchMgr::CreateLibrary(int32_t id) {
    if (id < 1 || id > 28 || id == 25) return nullptr;
    UILib_SearchBase* library = NewLibrary(id);
    if (!library) return nullptr;
    // The id must be set before the library is in use, because GetLibrary matches on GetLibraryId.
    library->SetLibraryId(id);
    try {
        libraries_.push_front(library);
    } catch (...) {   // the allocator refused the node
        // The list did not take the pointer, so nothing else would delete the object.
        delete library;
        return nullptr;
    }
    return library;
}

void UILib_SearchMgr::MoveToFront(UILib_SearchBase* library) {
    auto at = std::find(libraries_.begin(), libraries_.end(), library);
    // Splicing relinks the existing node, so it allocates nothing and cannot fail as push_front
    // can. A pointer that is not in the list changes nothing.
    if (at != libraries_.end()) libraries_.splice(libraries_.begin(), libraries_, at);
}

int UILib_SearchMgr::DestroyLibrary(UILib_SearchBase* library) {
    // Unlinked before the delete, so that the list keeps no dangling pointer. A null library
    // matches no entry, and deleting null does nothing.
    libraries_.remove(library);
    delete library;
    return 0;
}

UILib_SearchBase* UILib_SearchMgr::GetFirstLibrary() { return libraries_.empty() ? nullptr : libraries_.front(); }

int UILib_SearchMgr::Login() {
    if (loggedIn_) return 0;
    if (SP_Login(searchUser_) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    // Set only after the service accepted the login, so a failed call can be repeated; once set,
    // further calls return 0 without reaching the service.
    loggedIn_ = 1;
    return 0;
}

int UILib_SearchMgr::Logout() {
    if (!loggedIn_) return 0;
    if (SP_Logout(searchUser_) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    // A failed logout leaves the flag set, and the next Logout tries again.
    loggedIn_ = 0;
    return 0;
}
