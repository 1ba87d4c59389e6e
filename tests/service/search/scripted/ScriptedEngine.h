#pragma once
#include "platform/engines/IS_Search.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// What a request handed to the engine looked like.
struct ScriptedCall {
    uint8_t frame[232] = {};
    uint32_t indexSource = 0;   // the list the handed index records came from
    uint32_t indexCount = 0;
    bool handedIndex = false;
    bool ran = false;           // run on the caller's thread, else started
};

struct Script {
    uint32_t total = 0;        // records of every index list answered
    bool dropData = false;     // data fetches are never answered
    bool holdAsync = false;    // started requests wait until ReleaseHeld()
    // Class records by 16-bit code: {detail range at +4, nearby range at +8}.
    std::map<uint16_t, std::pair<uint32_t, uint32_t>> classes;
    // The engine's other entry points: the last arguments they were given.
    uint32_t currentArea = 0;
    int32_t dealerLevel = 99;
    uint32_t areaNamesCode = 0;
    uintptr_t passThrough[6] = {};
};
extern Script g_script;

// Every request given a condition since the engine was loaded, in order.
std::vector<ScriptedCall> Scripted_Calls();
void Scripted_ReleaseHeld();
