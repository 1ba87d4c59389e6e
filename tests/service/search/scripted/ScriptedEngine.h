#pragma once
#include "platform/engines/IS_Search.h"

struct Script {
    uint32_t total = 0;        // records of every index list answered
    bool dropData = false;     // data fetches are never answered
};
extern Script g_script;
