// An object that the refresh registry polls on every tick.
#pragma once

class RefreshObject {
public:
    virtual ~RefreshObject() {}
    virtual int IsDue() = 0;     // 1 when it wants to run on this tick
    virtual int Refresh() = 0;   // nonzero asks for a flush
};
