/*
 * Keeps a list of object pointers and, on Poll, refreshes those that are due, then flushes the
 * form host once at most. The list does not own its objects, so each has to unregister before it
 * is destroyed.
 */
#include "Cell/RefreshScheduler.h"

#include <algorithm>

#include "Cell/FormHost.h"
#include "Cell/RefreshObject.h"

RefreshScheduler& RefreshScheduler::GetInstance() {
    static RefreshScheduler instance;
    return instance;
}

RefreshScheduler::RefreshScheduler() { objects_.reserve(10); }

void RefreshScheduler::Register(RefreshObject* object) {
    if (!object || std::find(objects_.begin(), objects_.end(), object) != objects_.end()) return;
    objects_.push_back(object);
}

void RefreshScheduler::Unregister(RefreshObject* object) {
    auto found = std::find(objects_.begin(), objects_.end(), object);
    if (object && found != objects_.end()) objects_.erase(found);
}

void RefreshScheduler::Final() {
    // Swapping with an empty vector frees the storage, which clear() would keep.
    std::vector<RefreshObject*, UIAllocator<RefreshObject*>>().swap(objects_);
}

void RefreshScheduler::Poll() {
    bool flush = false;
    // By index: an object may unregister itself while it refreshes.
    for (size_t i = 0; i < objects_.size(); ++i) {
        RefreshObject* object = objects_[i];
        // Only exactly 1 counts as due.
        if (object->IsDue() == 1 && object->Refresh() != 0) flush = true;
    }
    if (flush) FormHost::Get()->Flush();
}
