// Registry of objects polled on each tick; a flush follows when one asks.
#pragma once

#include <vector>

#include "Cell/UIAllocator.h"
#include "Cell/UIObject.h"

class RefreshObject;

class RefreshScheduler : public UIObject {
public:
    static RefreshScheduler& GetInstance();

    void Register(RefreshObject* object);     // null or already registered: ignored
    void Unregister(RefreshObject* object);   // null or unknown: ignored
    void Poll();
    // Gives back the registry's memory before the UI allocator goes.
    void Final();

private:
    RefreshScheduler();
    ~RefreshScheduler() override {}

    std::vector<RefreshObject*, UIAllocator<RefreshObject*>> objects_;
};
