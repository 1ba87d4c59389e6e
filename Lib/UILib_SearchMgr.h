// The library registry: creates the list, menu and search library of a library id
// (1 to 28) on first request and keeps it to the end of the run, so that one screen can
// leave a search and its results for the next. It holds the interface's one search user.
#pragma once

#include <cstdint>
#include <list>

#include "Cell/UIAllocator.h"
#include "Cell/UIObject.h"
#include "Lib/UILib_SearchBase.h"

template <class T>
class UILib_Singleton;

class UILib_SearchMgr : public UIObject {
public:
    static UILib_SearchMgr& Instance();
    ~UILib_SearchMgr() override;   // deletes every library

    // The library of the id, created when there is none yet; null for an id without a class.
    UILib_SearchBase* GetLibrary(int32_t id);
    UILib_SearchBase* CreateLibrary(int32_t id);
    void MoveToFront(UILib_SearchBase* library);
    int DestroyLibrary(UILib_SearchBase* library);
    UILib_SearchBase* GetFirstLibrary();
    int Login();
    int Logout();

    int32_t GetCurrentLibraryId() const { return currentLibraryId_; }
    void SetCurrentLibraryId(int32_t id) { currentLibraryId_ = id; }
    int32_t GetSearchUser() const { return searchUser_; }
    bool IsLoggedIn() const { return loggedIn_ != 0; }

private:
    friend class UILib_Singleton<UILib_SearchMgr>;
    UILib_SearchMgr();
    UILib_SearchMgr(const UILib_SearchMgr&) = delete;
    UILib_SearchMgr& operator=(const UILib_SearchMgr&) = delete;

    typedef std::list<UILib_SearchBase*, UIAllocator<UILib_SearchBase*>> LibraryList;

    int32_t currentLibraryId_;
    LibraryList libraries_;   // newest first
    int32_t searchUser_;
    uint8_t loggedIn_;
};
